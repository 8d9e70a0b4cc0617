// The work tables of picslicer's render, one store of each kind a thread, owned by the module.
#include "sources/picslicer/picslicer_work.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace picslicer_work_detail {

namespace {

// Never destroyed: a render thread that ends after the program's statics are gone still finds
// it.
struct registry {
    std::mutex lock;
    std::vector<std::unique_ptr<store_base>> stores; // under lock
    std::atomic<uint64_t> current{1};
};

registry &the_registry()
{
    static registry *const r = new registry;
    return *r;
}

} // namespace

void adopt(store_base *store)
{
    std::unique_ptr<store_base> owned(store);
    registry &r = the_registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.stores.push_back(std::move(owned));
}

void drop(store_base *store, uint64_t made_in)
{
    registry &r = the_registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    // A store of an earlier generation was let go of at the release.
    if (made_in != r.current.load(std::memory_order_relaxed))
        return;
    for (auto &s : r.stores)
        if (s.get() == store) {
            s = std::move(r.stores.back());
            r.stores.pop_back();
            return;
        }
}

uint64_t generation()
{
    return the_registry().current.load(std::memory_order_acquire);
}

} // namespace picslicer_work_detail

size_t picslicer_work_stores()
{
    picslicer_work_detail::registry &r = picslicer_work_detail::the_registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    return r.stores.size();
}

void picslicer_work_release()
{
    picslicer_work_detail::registry &r = picslicer_work_detail::the_registry();
    std::vector<std::unique_ptr<picslicer_work_detail::store_base>> gone;
    {
        const std::lock_guard<std::mutex> hold(r.lock);
        gone.swap(r.stores);
        r.current.fetch_add(1, std::memory_order_acq_rel);
    }
    // The stores go here, outside the lock.
}
