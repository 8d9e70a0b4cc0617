// The render workers and the deck phase.
#include "app/render_workers.h"

#include "core/decks.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/mixer_state.h"
#include "core/shell.h"
#include "faders/maps.h"
#include "platform/platform.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

void (*render_deck)(uint32_t row, uint32_t **slot) = deck_render;

namespace {

// One worker's hand-over with the core thread. The core raises released once a frame; the
// worker renders and sets finished to the frame it rendered. A worker that ends marks
// itself ended, so that no deck phase waits for it.
struct worker_slot {
    std::mutex lock;
    std::condition_variable wake;     // the core has released a frame, or asks the end
    std::condition_variable finished; // the worker has rendered a frame, or ended
    uint64_t released = 0;
    uint64_t rendered = 0;
    bool stop = false;
    bool ended = false;
};

worker_slot slots[3];
sys_thread workers[3];
int32_t count_in_use = 0;
int worker_count = 0; // 1 (dual) or 3 (quad)

// A deck into its current frame (deck_image_buffers[deck]), marked rendered.
void render_into_current(uint32_t deck)
{
    render_deck(deck, &deck_image_buffers[deck]);
    mixer_state.deck_rendered[deck] = 1;
}

// The worker's side of the lock step, every frame until the run state is 2 or the stop.
template <typename Render>
void worker_loop(worker_slot &slot, Render &&render)
{
    uint64_t done = 0;
    std::unique_lock<std::mutex> hold(slot.lock);
    for (;;) {
        slot.wake.wait(hold, [&] { return slot.released != done || slot.stop; });
        if (slot.stop || shell_state.run_state == 2)
            break;
        done = slot.released;
        hold.unlock();
        render();
        hold.lock();
        slot.rendered = done;
        slot.finished.notify_one();
    }
    slot.ended = true;
    slot.finished.notify_one();
}

bool deck_frames_present()
{
    if (!work_frame)
        return false;
    for (int k = 0; k < 8; ++k)
        if (!deck_image_buffers[k])
            return false;
    return true;
}

} // namespace

void render_worker_dual_proc()
{
    worker_loop(slots[0], [] {
        render_into_current(1);
        render_into_current(3);
    });
}

void render_worker1_proc()
{
    worker_loop(slots[0], [] { render_into_current(1); });
}

void render_worker2_proc()
{
    worker_loop(slots[1], [] { render_into_current(2); });
}

void render_worker3_proc()
{
    worker_loop(slots[2], [] { render_into_current(3); });
}

bool dual_deck2_wanted(bool shown_by_a_deck, int32_t cross_fade2, uint8_t mode)
{
    return shown_by_a_deck || (cross_fade2 > 0 && cross_fade2 < 255) ||
           (cross_fade2 == 0 && (mode == 3 || mode == 7)) ||
           (cross_fade2 == 255 && (mode == 1 || mode == 3 || mode == 7));
}

int32_t render_count_for_processors(int processors)
{
    return processors >= 4 ? 4 : processors >= 2 ? 2 : 0;
}

int32_t render_workers_count()
{
    return count_in_use;
}

void render_workers_start(int32_t count)
{
    static void (*const quad[3])() = {render_worker1_proc, render_worker2_proc, render_worker3_proc};
    count_in_use = count == 2 || count == 4 ? count : 0;
    worker_count = count_in_use == 4 ? 3 : count_in_use == 2 ? 1 : 0;
    for (int k = 0; k < worker_count; ++k) {
        worker_slot &slot = slots[k];
        slot.released = slot.rendered = 0;
        slot.stop = slot.ended = false;
        workers[k] = sys_thread(worker_count == 1 ? render_worker_dual_proc : quad[k]);
    }
}

void render_deck_phase()
{
    // Without the deck frames (their allocation failed) no deck can render.
    if (worker_count == 0 || !deck_frames_present())
        return;
    const bool dual = worker_count == 1;
    bool deck2_shown = false;
    if (dual)
        for (int r = 0; r < 4; ++r)
            deck2_shown = deck2_shown || mixer_state.deck_uses[r][2] != 0;

    // Before any deck renders: what was rendered last frame becomes the previous frame.
    for (int k = 0; k < 4; ++k)
        sys_swap_pointers(deck_image_buffers[k], deck_image_buffers[4 + k]);

    for (int k = 0; k < worker_count; ++k) {
        std::lock_guard<std::mutex> hold(slots[k].lock);
        ++slots[k].released;
        slots[k].wake.notify_one();
    }

    render_deck(0, nullptr);
    std::memcpy(deck_image_buffers[0], work_frame,
                static_cast<size_t>(render_size.width) * 4 * static_cast<size_t>(render_size.height));
    mixer_state.deck_rendered[0] = 1;
    if (dual && dual_deck2_wanted(deck2_shown, mixer_state.cross_fade2, mixer_mode))
        render_into_current(2);

    for (int k = 0; k < worker_count; ++k) {
        worker_slot &slot = slots[k];
        std::unique_lock<std::mutex> hold(slot.lock);
        slot.finished.wait(hold, [&] { return slot.rendered == slot.released || slot.ended; });
    }
}

void render_workers_stop()
{
    // With the run state at 2 a worker leaves its loop as soon as it is woken.
    shell_state.run_state = 2;
    for (int k = 0; k < worker_count; ++k) {
        std::lock_guard<std::mutex> hold(slots[k].lock);
        slots[k].stop = true;
        slots[k].wake.notify_one();
    }
    for (int k = 0; k < worker_count; ++k)
        if (workers[k].joinable())
            workers[k].join();
    worker_count = 0;
    count_in_use = 0;
}
