// The posteffects that split and mask colour planes, lay gradients and pictures over the
// frame, smear edges, fold it into a hologram and sharpen it, each alone in a channel's
// chain on a 1280x720 frame beside a memcpy of the frame (see bench/support/pfx_one_effect.h):
// RGB SPLIT with plain and turning offsets, CRT in its three patterns, GRAP MAP by
// cross-fade, luma key and offset over a fader map made here, OVERLAY of a half-size
// picture with its alpha and by cross-fade, COPPER at both sides shaded, hologram and
// SHARPEN; and the stroke painter with the video source's arguments (400 walks of up to 75
// segments) and as 400 filled triangles, timed the same way.
#include "bench/support/pfx_one_effect.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "posteffects/painter/strokes.h"

#include <algorithm>
#include <vector>

namespace {

using pfx_bench::H;
using pfx_bench::W;

// Fader map 0 (rings round the middle) and one registered 640 x 360 picture whose alpha
// ramps diagonally, made once after the module's start (which fills the picture list).
const bool pictures_ready = [] {
    pfx_bench::shared();
    picture &map = fader_maps[0].map;
    img_alloc_grey(&map, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            map.pixels[static_cast<size_t>(y) * W + x] =
                static_cast<uint8_t>(((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2)) >> 9);
    fader_map_count = 1;
    static picture overlay;
    img_alloc_rgba(&overlay, W / 2, H / 2);
    auto *px = reinterpret_cast<uint32_t *>(overlay.pixels);
    fill_test_picture(px, W / 2, H / 2);
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x)
            px[y * (W / 2) + x] = (px[y * (W / 2) + x] & 0x00FFFFFFu) | static_cast<uint32_t>((x + y) & 255) << 24;
    imgcache_reset();
    imgcache_register(&overlay, "overlay", "bench");
    pfx_picture_list_fill();
    return true;
}();

#define RGB_OFFSETS s.rgb_split_rx = 7, s.rgb_split_ry = 3, s.rgb_split_gx = -5, s.rgb_split_by = -4

EFFECT(rgb_split_int, s.rgb_split_on = 1; RGB_OFFSETS);
EFFECT(rgb_split_int_rot, s.rgb_split_on = 1; s.rgb_split_level_type = 2; s.rgb_split_level = 80; RGB_OFFSETS);
EFFECT(crt_v1, s.crt_on = 1; s.crt_type = 0);
EFFECT(crt_v2, s.crt_on = 1; s.crt_type = 1);
EFFECT(crt_v3, s.crt_on = 1; s.crt_type = 2);
EFFECT(grad_map_cross, s.grad_map_on = 1; s.grad_map_level = 128; s.grad_interval = 64);
EFFECT(grad_map_lumakey, s.grad_map_on = 1; s.grad_map_level = 128; s.grad_map_fader = 1; s.grad_interval_type = 2);
EFFECT(grad_map_offset_down, s.grad_map_on = 1; s.grad_map_level = 200; s.grad_map_fader = 7; s.grad_map_level_dir = 1);
EFFECT(overlay_alfa, s.overlay_on = 1; s.overlay_level = 200; s.overlay_fader = 10);
EFFECT(overlay_cross, s.overlay_on = 1; s.overlay_level = 128; s.overlay_fader = 0);
EFFECT(copper_left_right_shaded, s.copper_on = s.copper_shade = 1; s.copper_level = 128; s.copper_type = 5);
EFFECT(copper_top_bottom, s.copper_on = 1; s.copper_level = 128; s.copper_type = 6);
EFFECT(hologram, s.hologram_on = 1);
EFFECT(sharpen, s.sharpen_on = 1);

// The painter from the picture-like frame into a cleared frame, as the video source calls it.
void strokes(benchmark::State &state, int32_t walk, int32_t mode)
{
    static std::vector<uint32_t> src(pfx_bench::frame_pixels), dst(pfx_bench::frame_pixels);
    pfx_bench::shared();
    fill_test_picture(src.data(), W, H);
    paired::run(
        state, [] { std::fill(dst.begin(), dst.end(), 0u); },
        [&] {
            gpf_paint_strokes(dst.data(), 0, src.data(), 400, walk, mode, 255, 1, 8, 16, 0, 360, 360, 10, 0,
                              nullptr);
        });
}
BENCHMARK_CAPTURE(strokes, walks_400x75, 75, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(strokes, filled_triangles_400, 0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
