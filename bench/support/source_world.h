// source_world.h: the engine around one deck, for the sources benchmark (bench/sources.cpp).
//
// Set up once per process as the program starts: the render size 1280x720, the built-in
// configuration lines, the data pack beside the program (its folder current), the graphics
// tables, the TrueType engine, the 3D row table, the module registry, the engine's frames
// (the 27 of engine_start and the faders' deck images). No mixer, no posteffects, no render
// workers: the deck renders on this thread, and its posteffects channel is empty.
//
// Put back before every row, so that a row draws the same whatever ran before it in the
// process: the thread's random generator (state 1, as a thread starts), the engine clock (0),
// the input state (no event, the mouse in the middle of every layer), the registry rows and
// decks as at start, the frames (the work frames black; the output frame, the frame store
// and the decks' images a test picture, as sources before them left them), the sources'
// background frames, the sound spectrum (flat, as nothing in the program fills it, or a
// fixed pattern for the rows that ask for one) and the picture registry, which then holds
// two 1280x720 test pictures under the owner "bench", as pictures that other modules of the
// program would register. The local time that the ms-dos machine's BIOS reads is fixed.
#pragma once

#include "bench/support/data_pack.h"
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/config.h"
#include "core/decks.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/modules.h"
#include "demo/part/nuv.h"
#include "engine/clock.h"
#include "engine/module_start.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/truetype.h"
#include "platform/platform.h"
#include "r3d/ytable.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace source_world {

constexpr int32_t W = paired::frame_width, H = paired::frame_height;
constexpr size_t frame_pixels = static_cast<size_t>(W) * (H + 1); // a frame with its spare row

inline int32_t engine_now()
{
    return engine_clock.now_ms;
}

inline std::array<float, 1024> spectrum{};

inline float *spectrum_get()
{
    return spectrum.data();
}

// The engine's frames, in blocks of the render size and a spare row, and the pictures the
// registry holds for a row.
struct frames_block {
    std::vector<std::vector<uint32_t>> blocks =
        std::vector<std::vector<uint32_t>>(37, std::vector<uint32_t>(frame_pixels));
    std::array<picture, 2> pictures{};
    std::vector<uint32_t> test = std::vector<uint32_t>(frame_pixels); // the test picture

    // Points the engine's frame pointers at the blocks, in a fixed order (a module may have
    // exchanged two of them).
    void assign()
    {
        size_t n = 0;
        const auto next = [&] { return blocks[n++].data(); };
        work_frame = next();
        output_frame = next();
        scene_fade_frame = next();
        for (uint32_t *&frame : channel_work_frames)
            frame = next();
        for (int row = 0; row < 4; ++row) {
            channel_work_frames_b[row] = next();
            channel_work_frames_c[row] = next();
        }
        scene_fade_start_frame = next();
        work_frame_copy = next();
        for (uint32_t *&frame : frame_store)
            frame = next();
        for (uint32_t *&frame : deck_image_buffers)
            frame = next();
        fader_tool_deck_frame = next();
    }
};

// The process-wide set-up, once: null, or why the benchmark cannot run.
inline const char *start()
{
    static const char *failure = [] () -> const char * {
        render_size = {W, H};
        config_load_builtin(nullptr, false, false);
        if (!bench_data::open_pack("wendarolith\\coltab.dat"))
            return "no wendarolith.dat beside the program (build the target wl_data)";
        gfxlib_init(false);
        font_truetype_init();
        ytable_init();
        modules_reset();
        pfx_module_proc = nullptr; // the deck's posteffects channel stays empty
        source_links = {engine_now, spectrum_get, nullptr};
        nuv_clock_ms = engine_now;
        const sys_local_time noon{2024, 5, 17, 12, 0, 0, 5, 137, 0};
        sys_fix_local_time(&noon);
        return nullptr;
    }();
    return failure;
}

inline frames_block &frames()
{
    static frames_block f = [] {
        frames_block b;
        fill_test_picture(b.test.data(), W, H);
        // The registry's pictures: the test picture and its mirror image with red and blue
        // exchanged.
        for (int k = 0; k < 2; ++k) {
            img_alloc_rgba(&b.pictures[k], W, H);
            auto *px = reinterpret_cast<uint32_t *>(b.pictures[k].pixels);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    const uint32_t p = b.test[static_cast<size_t>(y) * W + (k == 0 ? x : W - 1 - x)];
                    px[static_cast<size_t>(y) * W + x] =
                        k == 0 ? p : (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
                }
        }
        return b;
    }();
    return f;
}

// Everything a row starts from; spectrum_on fills the spectrum with a fixed pattern.
inline void reset(bool spectrum_on)
{
    frames_block &f = frames();
    f.assign();
    sys_srand(1);
    engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
    input_state = {};
    input_state.kind = -1;
    input_state.mouse_x = W / 2;
    input_state.mouse_y = H / 2;
    for (mouse_layer &layer : mouse_layers)
        layer = {W / 2, H / 2, 0, 0, 0, 0};
    focus_layer = 0;
    mixer_mode = 0;
    modules_reset();
    pfx_module_proc = nullptr;
    decks_reset();
    // Background frames made anew, as engine start makes them.
    source_bg_frames_free();
    source_bg_frames_make();
    for (std::vector<uint32_t> &block : f.blocks)
        std::fill(block.begin(), block.end(), 0u);
    std::copy(f.test.begin(), f.test.end(), output_frame);
    for (uint32_t *frame : frame_store)
        std::copy(f.test.begin(), f.test.end(), frame);
    for (int deck = 0; deck < 8; ++deck)
        std::copy(f.test.begin(), f.test.end(), deck_image_buffers[deck]);
    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = spectrum_on ? static_cast<float>(i % 37) / 37.0f : 0.0f;
    imgcache_reset();
    imgcache_register(&f.pictures[0], "bench\\picture1.tga", "bench");
    imgcache_register(&f.pictures[1], "bench\\picture2.tga", "bench");
}

} // namespace source_world
