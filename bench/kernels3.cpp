// Box blurs at growing radii and the vectoriser, each beside a memcpy of a 1280x720 frame
// (paired.h).
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "kernels/box_blur.h"
#include "kernels/vectorize.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times the horizontal and vertical box blur at three radii and the triangulation at two point
// settings. Each benchmark builds its own noise frame before timing starts and hands the kernels
// pointers into it. The frame is not refilled between calls, so a later call works on whatever the
// earlier ones left.
constexpr int W = 1280, H = 720;

struct frames {
    // b takes its size from a, so a must stay declared first.
    std::vector<uint32_t> a, b;
    // These point into a and b of this same object; a copy of the struct would still point at the
    // original's buffers.
    uint32_t *frame, *work;
    frames() : a(static_cast<size_t>(W) * (H + 1)), b(a.size())
    {
        render_size = {W, H};
        uint32_t seed = 1;
        for (auto &p : a)
            p = seed = seed * 1664525u + 1013904223u;
        frame = a.data();
        work = b.data();
    }
};

void box_blur_h_radius(benchmark::State &state)
{
    frames f;
    // Window width from radius: 1, 8 and 32 give 3, 17 and 65, always odd.
    const int n = static_cast<int>(2 * state.range(0) + 1);
    paired::run(state, [&] { box_blur_h(&f.frame, &f.work, n); });
}
PAIRED_BENCHMARK(box_blur_h_radius)->Arg(1)->Arg(8)->Arg(32);

void box_blur_v_radius(benchmark::State &state)
{
    frames f;
    const int n = static_cast<int>(2 * state.range(0) + 1);
    paired::run(state, [&] { box_blur_v(&f.frame, &f.work, n); });
}
PAIRED_BENCHMARK(box_blur_v_radius)->Arg(1)->Arg(8)->Arg(32);

void vectorize_frame(benchmark::State &state)
{
    frames f;
    vectorize_pool pool;
    // The bounds are the last valid coordinates, 1279 and 719. The pool is set up once and reused
    // by every timed call.
    pfx_vectorize_points_init(&pool, 1000, 0, 0, W - 1, H - 1);
    vectorize_triangle *tris;
    vectorize_point *points;
    int tri_count = 0, point_count = 0;
    paired::run(state, [&] {
        delaunay_triangulate(&pool, f.frame, W, &tris, &tri_count, &points, &point_count,
                             static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(tris);
    });
    // Reports the count left by the last call.
    state.counters["triangles"] = tri_count;
    pfx_vectorize_points_free(&pool);
}
PAIRED_BENCHMARK(vectorize_frame)->Arg(200)->Arg(1000);

} // namespace
