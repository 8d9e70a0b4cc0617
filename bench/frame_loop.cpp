// The core thread's frame loop at 1280x720 as "win" runs it, with the frame-rate limiter off:
// two painted decks crossed half way, three render workers beside the benchmark's thread
// (the core thread here), the engine's frame step and the windowed GUI's presentation in
// a window of the window system (under bench/run.sh a virtual X display). A thread of its
// own owns the window system, as the program's main thread does, so that every window call
// is handed over to it. Timed beside a memcpy of the frame (paired.h): the whole pass, then
// its three large stages on their own (the window messages, keys, mouse and clock tick
// before them take the rest, a few microseconds).
#include "bench/support/paired.h"
#include "bench/support/painter_source.h"

#include "app/core_thread.h"
#include "app/render_workers.h"
#include "app/shell.h"
#include "app/shell_links.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/mixer_state.h"
#include "core/modules.h"
#include "engine/clock.h"
#include "faders/maps.h"
#include "mixer/mixer.h"
#include "tests/support/mixer_frames.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t W = paired::frame_width, H = paired::frame_height;
constexpr size_t frame_pixels = size_t{W} * (H + 1);

// The window system's own thread: it serves the window work handed to it until the end.
struct window_thread {
    std::atomic<bool> started{false}, ok{false}, stop{false};
    sys_thread thread;

    window_thread()
    {
        thread = sys_thread([this] {
            ok = sys_video_init();
            started = true;
            while (!stop)
                sys_main_thread_idle(5);
            sys_video_quit();
        });
        while (!started)
            sys_sleep_ms(1);
    }
    ~window_thread()
    {
        stop = true;
        thread.join();
    }
};

struct loop_scene {
    std::vector<std::vector<uint32_t>> buffers;
    std::vector<std::vector<uint32_t>> previous;
    window_thread windows;

    loop_scene() : buffers(mixer_frame_buffer_count, std::vector<uint32_t>(frame_pixels)), previous(4, std::vector<uint32_t>(frame_pixels))
    {
        log_set_sink(quiet_log, nullptr);
        render_size = {W, H};
        mixer_frames_attach(buffers);
        for (int i = 0; i < 4; ++i)
            deck_image_buffers[4 + i] = previous[i].data();
        mixer_init();
        mixer_state_reset();
        mixer_state.cross_fade = mixer_state.cross_fade_mix = 128;
        module_registry[0].proc = painter_source;
        decks[0].module = 0;
        decks[1].module = 0;

        engine_settings = {};
        engine_settings.display_primary = 1;
        engine_settings.display_secondary = -1;
        engine_settings.gui_windowed = 1;
        engine_settings.fps_nolimit = 1;
        engine_settings.render_cores = 4;
        engine_settings.frame_loop = 1;
        shell_state.engine_running = 1;
        shell_state.main_window = sys_window_create(shell_title, 0, 0, 1, 1, sys_window_borderless);
        windowed_gui_create();
        sys_window_place(shell_state.main_window, 0, 0, W, H);
        render_workers_start(4);
    }
    ~loop_scene()
    {
        render_workers_stop();
        windowed_gui_release();
        shell_state_reset();
    }
};

loop_scene &scene()
{
    static loop_scene s;
    return s;
}

void deck_phase()
{
    std::memset(mixer_state.deck_rendered, 0, sizeof mixer_state.deck_rendered);
    render_deck_phase();
}

void frame_step()
{
    mixer_crossfade_swap();
    engine_frame();
}

void frame_loop_whole(benchmark::State &state)
{
    scene();
    paired::run(state, frame_loop_pass);
}
PAIRED_BENCHMARK(frame_loop_whole);

void frame_loop_deck_phase(benchmark::State &state)
{
    scene();
    paired::run(state, deck_phase);
}
PAIRED_BENCHMARK(frame_loop_deck_phase);

void frame_loop_frame_step(benchmark::State &state)
{
    scene();
    paired::run(state, frame_step);
}
PAIRED_BENCHMARK(frame_loop_frame_step);

void frame_loop_present(benchmark::State &state)
{
    scene();
    paired::run(state, frame_present);
}
PAIRED_BENCHMARK(frame_loop_present);

} // namespace
