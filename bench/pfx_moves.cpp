// The posteffects that move, coarsen, sort and keep pixels, each alone in a channel's chain
// on a 1280x720 frame, beside a memcpy of the frame (paired.h): LENS and TWIRL (mouse in the
// middle), FLIP, MIRROR and MIRROR SMOOTH (both parts each), ZOOM2X halfway and doubling,
// ZOOM by table and by Lanczos, MOSAIC, MOSAIC 8/16 flat and smooth, VECTORIZE at levels
// 200 and 1000 (filled, and outlined at 1000), RASTER with a 2 x 2, a fixed 4 x 4 and the
// random 8 x 8 permutation, MEDIAN at radius 1 and 16 along rows and down columns, and
// PIXEL SORT by value and by grey; OFFSET at full and half level (over a ripple map made
// here), SHIFT, VERTICAL 3D as bars and fading bars, 3D SPHERE, 3D PLANE, KALEIDO in both
// cell shapes, TILE; FEEDBACK (OUT and IN together) by cross-fade up and down and by
// offset, MERGE IN, SWAP and OUT, MERGE SWAP alone, GAPPER averaging, DIFFERENCE in colour
// and in grey (with GRAY on, which the grey mode needs), FADER SNAP; ROTATE 90 plain and
// scaled, STRETCH, BLOCK SWAP and ANAGLYPH. The frame is refilled before every call (not
// timed); maps and tables are built before timing starts, as they are after a level change.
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

namespace {

constexpr int W = paired::frame_width, H = paired::frame_height;
constexpr size_t frame_pixels = static_cast<size_t>(W) * (H + 1);

void quiet_log(const char *, void *) {}

// The module started at 1280x720, channel 0's work and scratch frames, a picture-like
// frame (gradients with noise) and channel 0's state.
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

world &shared()
{
    static world w;
    return w;
}

// Channel 0 with nothing on but what setup switches on; setup runs again before every
// call, so it sets only what a run moves on (such as ZOOM2X's step).
void effect(benchmark::State &state, void (*setup)(pfx_state &))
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

#define EFFECT(name, ...)                                                                              \
    BENCHMARK_CAPTURE(effect, name, [](pfx_state &s) { __VA_ARGS__; })                                  \
        ->UseManualTime()                                                                              \
        ->Unit(benchmark::kMillisecond)

EFFECT(lens, s.lens_twirl_on = 1; s.twirl_mode = 0);
EFFECT(twirl, s.lens_twirl_on = 1; s.twirl_mode = 1);
EFFECT(flip_both, s.flip_hor = s.flip_ver = 1);
EFFECT(mirror_both, s.mirror_hor = s.mirror_ver = 1);
EFFECT(mirror_smooth_both, s.mirror_hor_cross = s.mirror_ver_cross = 1);
EFFECT(zoom2x_halfway, s.zoom2x_on = s.zoom2x_target = 1; s.zoom2x_fade = 3);
EFFECT(zoom2x_doubling, s.zoom2x_on = s.zoom2x_target = 1; s.zoom2x_fade = 8);
EFFECT(zoom_table_160, s.zoom_on = 1; s.zoom_size = 160);
EFFECT(zoom_lanczos_160, s.zoom_on = 1; s.zoom_size = 160; s.zoom_aa = 1);
EFFECT(mosaic_sqr_8, s.mosaic_on = 1; s.mosaic_size = 8);
EFFECT(mosaic816_8, s.mosaic816_on = 1; s.mosaic816_type = 0);
EFFECT(mosaic816_16_smooth, s.mosaic816_on = 1; s.mosaic816_type = 5);
EFFECT(vectorize_flat_200, s.vectorize_on = 1; s.vectorize_level = 200);
EFFECT(vectorize_flat_1000, s.vectorize_on = 1; s.vectorize_level = 1000);
EFFECT(vectorize_wire_1000, s.vectorize_on = 1; s.vectorize_level = 1000; s.vectorize_type = 0);
EFFECT(raster_2x2_diagonal, s.raster_on = 1; s.raster_type = 0);
EFFECT(raster_4x4_scramble, s.raster_on = 1; s.raster_type = 5);
EFFECT(raster_8x8_random, s.raster_on = 1; s.raster_type = 7);
EFFECT(median_hor_1, s.median_on = 1; s.median_level = 1);
EFFECT(median_hor_16, s.median_on = 1; s.median_level = 16);
EFFECT(median_ver_1, s.median_on = 1; s.median_level = 1; s.median_type = 1);
EFFECT(median_ver_16, s.median_on = 1; s.median_level = 16; s.median_type = 1);
EFFECT(pixel_sort_rgb_asc, s.pixel_sort_on = 1; s.pixel_sort_type = 0);
EFFECT(pixel_sort_gray_asc, s.pixel_sort_on = 1; s.pixel_sort_type = 2);
EFFECT(offset_full, s.offset_on = 1; s.offset_level = 255);
EFFECT(offset_half, s.offset_on = 1; s.offset_level = 128);
EFFECT(shift, s.pos_x = 100; s.pos_y = 50);
EFFECT(vertical3d_bars_128, s.vertical3d_on = 1; s.vertical3d_size = 128);
EFFECT(vertical3d_fade_128, s.vertical3d_on = 1; s.vertical3d_size = 128; s.vertical3d_type = 4);
EFFECT(sphere3d_light_128, s.sphere3d_on = 1; s.sphere3d_size = 128);
EFFECT(plane3d_turned, s.plane3d_on = 1; s.plane3d_angle_z = 300; s.plane3d_angle_x = 230);
EFFECT(kaleido_square_256, s.kaleido_on = 1; s.kaleido_rot = 10);
EFFECT(kaleido_hex_256, s.kaleido_on = 1; s.kaleido_type = 1; s.kaleido_rot = 10);
EFFECT(tile_64, s.tile_on = 1; s.tile_size = 64);
EFFECT(feedback_cross_up, s.feedback_on = 1; s.feedback_level = 128);
EFFECT(feedback_cross_down, s.feedback_on = 1; s.feedback_level = 128; s.feedback_level_dir = 1);
EFFECT(feedback_offset_up_200, s.feedback_on = 1; s.feedback_level = 200; s.feedback_fader = 7);
EFFECT(merge_in_swap_out, s.merge_on = s.merge_swap_on = 1; s.merge_level = 128);
EFFECT(merge_swap_alone, s.merge_swap_on = 1);
EFFECT(gapper_mean_8, s.gapper_on = 1);
EFFECT(difference_colour, s.difference_on = 1);
EFFECT(difference_grey, s.difference_on = 1; s.gray_on = 1);
EFFECT(fader_snap, s.fader_snap = 1);
EFFECT(rotate_90, s.rotate_90_on = 1);
EFFECT(rotate_90_scaled, s.rotate_90_on = 1; s.rotate_90_scale = 1);
EFFECT(stretch_hor_192, s.stretch_on = 1; s.stretch_level = 192);
EFFECT(block_swap_64, s.block_swap_on = 1; s.block_swap_rand = 256);
EFFECT(anaglyph_160, s.anaglyph_on = 1; s.anaglyph_level = 160);

} // namespace
