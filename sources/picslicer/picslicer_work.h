// picslicer_work.h: the work tables that picslicer's render keeps from one render to the next
// (its composed tables, up to 8 MB, the bands' searches, the gathered sequences and blends),
// one store of each kind a rendering thread, owned by the module.
//
// Two decks may render at once on two threads, so each thread works in its own store; the
// module keeps every store it hands out, and picslicer_work_release (message 9, when no render
// runs) lets go of all of them, whichever thread made them. A thread that ends lets go of its
// own. A store's size is bounded by what one render of the frame's size needs, and the
// composed tables by picslicer_most_tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace picslicer_work_detail {

struct store_base {
    virtual ~store_base() = default;
};

// The stores handed out, kept under a lock: adopt keeps one, drop lets go of one whose thread
// ends (unless a release let go of it already). picslicer_work_release lets go of every one
// and moves to the next generation, so that each thread makes its stores anew when it next
// asks.
void adopt(store_base *store);
void drop(store_base *store, uint64_t generation);
uint64_t generation();

} // namespace picslicer_work_detail

// The calling thread's store of kind T (a plain record of the tables one step keeps), made
// empty on the thread's first ask and after each release.
template <class T>
T &picslicer_thread_work()
{
    struct store : picslicer_work_detail::store_base {
        T value{};
    };
    // The thread's own pointer to its store, which the module owns; the store is dropped with
    // the thread where the module still holds it.
    struct held {
        store *mine = nullptr;
        uint64_t made_in = 0;
        ~held()
        {
            if (mine)
                picslicer_work_detail::drop(mine, made_in);
        }
    };
    thread_local held here;
    const uint64_t now = picslicer_work_detail::generation();
    if (here.mine == nullptr || here.made_in != now) {
        auto made = std::make_unique<store>();
        here.mine = made.get();
        here.made_in = now;
        picslicer_work_detail::adopt(made.release());
    }
    return here.mine->value;
}

// Lets go of every thread's stores (message 9); no render may run meanwhile.
void picslicer_work_release();

// The stores held now, of every thread and kind.
size_t picslicer_work_stores();
