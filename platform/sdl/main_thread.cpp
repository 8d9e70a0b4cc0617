// Window work handed from other threads to the main thread.
#include "platform/sdl/main_thread.h"

#include "platform/platform.h"
#include "platform/sdl/x11_display.h"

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

struct work_queue {
    std::mutex lock;
    std::condition_variable work_done;
    std::condition_variable work_arrived;
    std::deque<std::shared_ptr<work_item>> items;
    std::thread::id main_id;
    bool main_known = false;
};

// Made once and never destroyed: a thread may still wait on it while the process ends (a
// condition variable destroyed under a waiting thread blocks the ending for ever).
work_queue &queue()
{
    static work_queue *const q = new work_queue;
    return *q;
}

} // namespace

void main_thread_mark()
{
    work_queue &q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.main_id = std::this_thread::get_id();
    q.main_known = true;
}

bool sys_on_main_thread()
{
    work_queue &q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.main_known && q.main_id == std::this_thread::get_id();
}

void main_thread_run(std::function<void()> work, bool wait)
{
    if (sys_on_main_thread()) {
        if (!video_lost())
            work();
        return;
    }
    auto item = std::make_shared<work_item>();
    item->work = std::move(work);
    work_queue &q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    q.items.push_back(item);
    q.work_arrived.notify_one();
    if (wait)
        q.work_done.wait(hold, [&] { return item->done; });
}

void main_thread_serve_queue()
{
    work_queue &q = queue();
    for (;;) {
        std::shared_ptr<work_item> item;
        {
            std::lock_guard<std::mutex> hold(q.lock);
            if (q.items.empty())
                return;
            item = q.items.front();
            q.items.pop_front();
        }
        // Once the window system is lost its work is not done: the callers see the
        // results of failed calls.
        if (!video_lost())
            item->work();
        {
            std::lock_guard<std::mutex> hold(q.lock);
            item->done = true;
        }
        q.work_done.notify_all();
    }
}

void sys_main_thread_serve()
{
    main_thread_serve_queue();
}

void sys_main_thread_idle(uint32_t ms)
{
    work_queue &q = queue();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        main_thread_serve_queue();
        std::unique_lock<std::mutex> hold(q.lock);
        if (!q.work_arrived.wait_until(hold, until, [&] { return !q.items.empty(); }))
            return;
    }
}
