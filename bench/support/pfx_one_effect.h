// pfx_one_effect.h: one posteffect alone in channel 0's chain on a 1280x720 picture-like
// frame, timed beside a memcpy of the frame (paired.h).
//
// EFFECT(name, statements) registers the benchmark effect/<name>: it starts from the reset
// state with SHIFT's generator, ZOOM and MOSAIC off and runs the statements on the state s,
// which switch the effect on; they run again before every call, so they set only what a
// run moves on (such as ZOOM2X's step). The frame is refilled before every call (not
// timed); maps and tables are built before timing starts, as they are after a level change.
#pragma once

#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/log.h"
#include "core/mixer_state.h"
#include "core/modules.h"
#include "faders/maps.h"
#include "gfx/picture.h"
#include "posteffects/module_data.h"
#include "posteffects/posteffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pfx_bench {

constexpr int W = paired::frame_width, H = paired::frame_height;
constexpr size_t frame_pixels = static_cast<size_t>(W) * (H + 1);

inline void quiet_log(const char *, void *) {}

// The module started at 1280x720, channel 0's work and scratch frames, a picture-like
// frame (gradients with noise), channel 0's state, OFFSET's map 0 and one fader map.
struct world {
    std::vector<std::vector<uint32_t>> buffers;
    std::vector<uint32_t> pristine;
    uint32_t *frame;
    pfx_state state;

    world() : pristine(frame_pixels)
    {
        render_size = {W, H};
        log_set_sink(quiet_log, nullptr);
        auto buffer = [this] {
            buffers.emplace_back(frame_pixels);
            return buffers.back().data();
        };
        channel_work_frames[0] = buffer();
        channel_work_frames_b[0] = buffer();
        channel_work_frames_c[0] = buffer();
        frame = buffer();
        fill_test_picture(pristine.data(), W, H);
        module_msg msg{};
        posteffects_proc(module_msg_load, &msg);
        log_set_sink(nullptr, nullptr);
        input_state.mouse_x = W / 2;
        input_state.mouse_y = H / 2;
        offset_map_make();
        img_alloc_grey(&fader_maps[0].map, W, H);
        fader_map_count = 1;
        mixer_state.fader_map = 0;
    }

    // OFFSET's map 0: a ripple of a few pixels around each pixel's own place.
    static void offset_map_make()
    {
        pfx_offset_map &map = pfx_offset_maps[0];
        img_alloc_grey(&map.x_picture, W, H);
        img_alloc_grey(&map.y_picture, W, H);
        map.table = static_cast<int32_t *>(std::malloc(static_cast<size_t>(W) * H * 4));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double rx = x + 6 * std::sin(y / 9.0), ry = y + 6 * std::cos(x / 11.0);
                map.x_picture.pixels[y * W + x] = static_cast<uint8_t>(std::clamp(rx * 255 / (W - 1), 0.0, 255.0));
                map.y_picture.pixels[y * W + x] = static_cast<uint8_t>(std::clamp(ry * 255 / (H - 1), 0.0, 255.0));
            }
        pfx_offset_table_fill(map.table, map, 255, true);
        pfx_offset_map_count = 1;
    }

    void refill() { std::memcpy(frame, pristine.data(), paired::frame_bytes); }

    void chain()
    {
        module_msg msg{};
        msg.row = 0;
        msg.instance = &state;
        msg.extra_pfx_row = -1;
        msg.frame = &frame;
        posteffects_proc(module_msg_render, &msg);
    }
};

inline world &shared()
{
    static world w;
    return w;
}

// Channel 0 with nothing on but what setup switches on; setup runs again before every
// call, so it sets only what a run moves on (such as ZOOM2X's step).
inline void effect(benchmark::State &state, void (*setup)(pfx_state &))
{
    world &w = shared();
    pfx_state_set_defaults(&w.state, W, H);
    w.state.pos_gen = 0;
    w.state.zoom_on = w.state.mosaic_on = 0;
    setup(w.state);
    w.refill();
    w.chain(); // builds the maps and tables the effect keeps
    paired::run(
        state,
        [&] {
            setup(w.state);
            w.refill();
        },
        [&] { w.chain(); });
}

} // namespace pfx_bench

using pfx_bench::effect; // the benchmarks' names read effect/<name>

#define EFFECT(name, ...)                                                                              \
    BENCHMARK_CAPTURE(effect, name, [](pfx_state &s) { __VA_ARGS__; })                                  \
        ->UseManualTime()                                                                              \
        ->Unit(benchmark::kMillisecond)

