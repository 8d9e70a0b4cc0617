// Kernels on a 1280 x 720 frame, each timed beside a memcpy of that frame (paired.h).
#include "bench/support/paired.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "kernels/blur.h"
#include "kernels/block_swap.h"
#include "kernels/border.h"
#include "kernels/difference.h"
#include "kernels/emboss.h"
#include "kernels/emboss_blur.h"
#include "kernels/luma.h"
#include "kernels/mosaic.h"
#include "kernels/pixelate.h"
#include "kernels/rotate_scale.h"
#include "kernels/shift.h"
#include "kernels/vertical3d.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;
constexpr size_t frame_pixels_count = static_cast<size_t>(W) * (H + 1);
constexpr size_t frame_bytes = static_cast<size_t>(W) * H * 4;

struct bench_frames {
    std::vector<uint32_t> a, b, c, pristine, history;
    std::vector<uint8_t> light_map, light_picture;
    uint32_t *frame, *work;
    picture texture{}; // the picture-like frame as a 32-bit picture
    bench_frames()
        : a(frame_pixels_count), b(frame_pixels_count), c(frame_pixels_count), pristine(frame_pixels_count),
          history(frame_pixels_count), light_map(emboss_light_map_bytes), light_picture(256 * 256)
    {
        render_size = {W, H};
        coltab_fill_default();
        mosaic_weight_tables_init();
        sat_sub_table_init();
        // A picture-like frame: smooth gradients with noise, so that luma-driven kernels see
        // a spread of brightness.
        uint32_t s = 12345;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                s = s * 1664525u + 1013904223u;
                int n = static_cast<int>(s >> 27);
                int b_ = (x * 255 / W + n) & 0xFF, g = (y * 255 / H + n) & 0xFF, r = ((x + y) / 8 + n) & 0xFF;
                pristine[static_cast<size_t>(y) * W + x] = 0xFF000000u | r << 16 | g << 8 | b_;
            }
        a = pristine;
        for (size_t i = 0; i < light_map.size(); ++i)
            light_map[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        for (size_t i = 0; i < light_picture.size(); ++i)
            light_picture[i] = static_cast<uint8_t>(i ^ (i >> 8));
        emboss_light_picture = picture{1, 256, 256, light_picture.data(), nullptr, nullptr, 0};
        frame = a.data();
        work = b.data();
        texture = picture{2, W, H, reinterpret_cast<uint8_t *>(pristine.data()), nullptr, nullptr, 0};
    }
};

bench_frames &frames()
{
    static bench_frames f;
    return f;
}

// Times body per call beside a frame memcpy. Before every call (untimed) the frame the
// kernel will read is refilled from the same picture, so that kernels whose cost depends on
// the content (heights, radii, block splits) are measured on the picture and not on their
// own earlier output.
void run(benchmark::State &state, const std::function<void(bench_frames &)> &body)
{
    bench_frames &f = frames();
    paired::run(
        state, [&] { std::memcpy(f.frame, f.pristine.data(), frame_bytes); }, [&] { body(f); });
}

#define KERNEL_BENCH(name, ...)                                                                                       \
    void name(benchmark::State &state) { run(state, [&](bench_frames &f) { (void)f; __VA_ARGS__; }); }           \
    PAIRED_BENCHMARK(name)

KERNEL_BENCH(blur_cross4_1280, blur_cross4(&f.frame, &f.work));
KERNEL_BENCH(blur_ring8_1280, blur_ring8(&f.frame, &f.work));
KERNEL_BENCH(blur_cross4_d2_1280, blur_cross4_d2(&f.frame, &f.work));
KERNEL_BENCH(blur_sparse16_r2_1280, blur_sparse16_r2(&f.frame, &f.work));
KERNEL_BENCH(blur_cross4_d4_1280, blur_cross4_d4(&f.frame, &f.work));
KERNEL_BENCH(blur_sparse16_r4_1280, blur_sparse16_r4(&f.frame, &f.work));
KERNEL_BENCH(smooth3x3_1280, smooth3x3(f.frame, f.work));
KERNEL_BENCH(frame_border_mirror4_1280, frame_border_mirror(f.frame, 4));
KERNEL_BENCH(frame_fill_odd_lines_1280, frame_fill_odd_lines(f.frame));
KERNEL_BENCH(frame_shift_wrap_1280, frame_shift_wrap(f.work, f.frame, 333, 111));
KERNEL_BENCH(row_channel_rotate_mod_1280, {
    for (int y = 0; y < H; ++y)
        for (int c = 0; c < 3; ++c)
            row_channel_rotate_mod(reinterpret_cast<uint8_t *>(f.frame + y * W) + c,
                                   reinterpret_cast<uint8_t *>(f.work + y * W) + c, y * 7 - 2000);
});
KERNEL_BENCH(row_channel_rotate_1280, {
    for (int y = 0; y < H; ++y)
        for (int c = 0; c < 3; ++c)
            row_channel_rotate(reinterpret_cast<uint8_t *>(f.frame + y * W) + c,
                               reinterpret_cast<uint8_t *>(f.work + y * W) + c, (y % 9) - 4);
});
KERNEL_BENCH(frame_difference_normal_1280, frame_difference(f.history.data(), 0, f.frame));
KERNEL_BENCH(frame_difference_light_1280, frame_difference(f.history.data(), 1, f.frame));
KERNEL_BENCH(frame_difference_grey_light_1280, frame_difference_grey(f.history.data(), 1, f.frame));
KERNEL_BENCH(luma_pixelate_1280, luma_pixelate(&f.frame, &f.work, 0, 128));
KERNEL_BENCH(luma_pixelate_rgb_1280, luma_pixelate_rgb(&f.frame, &f.work, 0, 128));
KERNEL_BENCH(luma_blur_1280, luma_blur(&f.frame, &f.work, 0, 128));
KERNEL_BENCH(luma_blur_rgb_1280, luma_blur_rgb(&f.frame, &f.work, 0, 128));
KERNEL_BENCH(emboss_blur_1280, emboss_blur(&f.frame, &f.work, 128));
KERNEL_BENCH(mosaic_repeat_sqr7_1280, mosaic_repeat(&f.frame, 0, 7));
KERNEL_BENCH(mosaic8_plain_1280, mosaic8_plain(&f.frame));
KERNEL_BENCH(mosaic16_plain_1280, mosaic16_plain(&f.frame));
KERNEL_BENCH(mosaic8_bilinear_1280, mosaic8_bilinear(&f.frame, &f.work));
KERNEL_BENCH(mosaic16_bilinear_1280, mosaic16_bilinear(&f.frame, &f.work));
KERNEL_BENCH(mosaic8_bilinear_avg_1280, mosaic8_bilinear_avg(&f.frame, &f.work));
KERNEL_BENCH(mosaic16_bilinear_avg_1280, mosaic16_bilinear_avg(&f.frame, &f.work));
KERNEL_BENCH(block_swap_sqr16_1280, block_swap_shuffle(f.work, f.frame, f.c.data(), 0, 16, 256, 0, 77));
KERNEL_BENCH(block_swap_hor64_1280, block_swap_shuffle(f.work, f.frame, f.c.data(), 1, 64, 256, 0, 77));
KERNEL_BENCH(pixelate_interpolate_1280, pixelate_interpolate(f.frame, 24));
// Vertical 3D at size 32; the fading bars also at 128, where each pixel blends over about
// 65 rows on this picture (their cost grows with the heights).
KERNEL_BENCH(vertical3d_bars_1280, vertical3d_bars(&f.frame, &f.work, 32));
KERNEL_BENCH(vertical3d_bars_rgb_1280, vertical3d_bars_rgb(&f.frame, &f.work, 32));
KERNEL_BENCH(vertical3d_points_1280, vertical3d_points(&f.frame, &f.work, 32));
KERNEL_BENCH(vertical3d_points_rgb_1280, vertical3d_points_rgb(&f.frame, &f.work, 32));
KERNEL_BENCH(vertical3d_bars_fade_1280, vertical3d_bars_fade(&f.frame, &f.work, 32));
KERNEL_BENCH(vertical3d_bars_fade_size128_1280, vertical3d_bars_fade(&f.frame, &f.work, 128));
KERNEL_BENCH(emboss_lightmap_normal_1280, emboss_lightmap(f.frame, f.work, f.light_map.data(), 0, 100));
KERNEL_BENCH(emboss_lightmap_light_1280, emboss_lightmap(f.frame, f.work, f.light_map.data(), 1, 100));
KERNEL_BENCH(emboss_light_map_build_1280, emboss_light_map_build(f.light_map.data(), 5, -7, 100));
// The rotozoom source's default (angle 0, one texel a pixel: the rows walk down the picture's
// columns) and a turned, zoomed picture.
KERNEL_BENCH(rotate_scale_blit_1280, rotate_scale_blit(f.work, &f.texture, 0, 0, 0.0f, 1.0f));
KERNEL_BENCH(rotate_scale_blit_turned_1280, rotate_scale_blit(f.work, &f.texture, 100, -50, 0.785f, 1.3f));

// The grey emboss works at 640 x 480 only; its x_memcpy is still against the 1280 x 720 copy.
void emboss_lightmap_grey640_at_640(benchmark::State &state)
{
    run(state, [](bench_frames &f) {
        render_size = {640, 480};
        emboss_lightmap_grey640(f.frame, f.work, f.light_map.data(), 1);
        render_size = {W, H};
    });
}
PAIRED_BENCHMARK(emboss_lightmap_grey640_at_640);

} // namespace
