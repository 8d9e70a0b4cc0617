// Window work handed from other threads to the main thread.
#include "platform/sdl/main_thread.h"

#include "platform/platform.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

struct work_item {
    std::function<void()> work;
    bool done = false;
};

std::mutex queue_lock;
std::condition_variable work_done;
std::condition_variable work_arrived;
std::deque<std::shared_ptr<work_item>> queue;
std::thread::id main_id;
bool main_known = false;

} // namespace

void main_thread_mark()
{
    std::lock_guard<std::mutex> hold(queue_lock);
    main_id = std::this_thread::get_id();
    main_known = true;
}

bool sys_on_main_thread()
{
    std::lock_guard<std::mutex> hold(queue_lock);
    return main_known && main_id == std::this_thread::get_id();
}

void main_thread_run(std::function<void()> work, bool wait)
{
    if (sys_on_main_thread()) {
        work();
        return;
    }
    auto item = std::make_shared<work_item>();
    item->work = std::move(work);
    std::unique_lock<std::mutex> hold(queue_lock);
    queue.push_back(item);
    work_arrived.notify_one();
    if (wait)
        work_done.wait(hold, [&] { return item->done; });
}

void main_thread_serve_queue()
{
    for (;;) {
        std::shared_ptr<work_item> item;
        {
            std::lock_guard<std::mutex> hold(queue_lock);
            if (queue.empty())
                return;
            item = queue.front();
            queue.pop_front();
        }
        item->work();
        {
            std::lock_guard<std::mutex> hold(queue_lock);
            item->done = true;
        }
        work_done.notify_all();
    }
}

void sys_main_thread_serve()
{
    main_thread_serve_queue();
}

void sys_main_thread_idle(uint32_t ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        main_thread_serve_queue();
        std::unique_lock<std::mutex> hold(queue_lock);
        if (!work_arrived.wait_until(hold, until, [] { return !queue.empty(); }))
            return;
    }
}
