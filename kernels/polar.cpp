// Polar tables and the sphere mapping.
#include "kernels/polar.h"

#include "core/memory.h"
#include "gfx/picture.h"
#include "kernels/channel_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Builds lookup tables for the current render size and uses them to bulge a picture outwards by
// brightness. polar_tables_init has to succeed first; sphere3d_polar returns without drawing when
// the tables are empty or belong to another size. A mapping lifts the steps of each ray, settles
// which source pixel each distance on a ray shows, then copies pixels through that answer. The
// tables are one shared global, so they must not be rebuilt or freed during a mapping.
polar_tables_t polar_tables;

namespace {

constexpr int ray_count = 512;

// Steps needed so that the last one lies beyond the farthest pixel from the centre.
int steps_for(int w, int h)
{
    const int cx = w / 2, cy = h / 2;
    const int64_t fx = cx > w - 1 - cx ? cx : w - 1 - cx;
    const int64_t fy = cy > h - 1 - cy ? cy : h - 1 - cy;
    // The root is truncated, so adding 2 puts the last step, index far - 1, past the farthest
    // pixel: at 1920 x 1080 the distance is about 1101.45, far is 1103 and the last step 1102.
    const int far = static_cast<int>(std::sqrt(static_cast<double>(fx * fx + fy * fy))) + 2;
    return far > 512 ? far : 512;
}

template <typename T>
bool alloc_counted(T **p, int64_t bytes)
{
    return bytes <= INT32_MAX && alloc_mem(p, static_cast<int32_t>(bytes), 1);
}

} // namespace

void polar_tables_free()
{
    polar_tables_t &t = polar_tables;
    std::free(t.angle_map);
    std::free(t.radius_map);
    std::free(t.ray_map);
    for (int32_t *&h : t.sphere_heights)
        std::free(h);
    for (int32_t *&p : t.sphere_picks)
        std::free(p);
    t = polar_tables_t{};
}

int polar_tables_init()
{
    polar_tables_free();
    polar_tables_t &t = polar_tables;
    const int w = render_size.width, h = render_size.height;
    const int cx = w / 2, cy = h / 2;
    const int steps = steps_for(w, h);
    const int64_t pixels = static_cast<int64_t>(w) * h;
    const int64_t ray_bytes = static_cast<int64_t>(ray_count) * steps * 4;
    bool ok = alloc_counted(&t.angle_map, pixels * 4) && alloc_counted(&t.radius_map, pixels * 4);
    // ok ends the chain at the first failure; pointers not reached are still null, so
    // polar_tables_free can release a partial set.
    for (int c = 0; ok && c < 4; ++c)
        ok = alloc_counted(&t.sphere_heights[c], ray_bytes) && alloc_counted(&t.sphere_picks[c], ray_bytes);
    ok = ok && alloc_counted(&t.ray_map, ray_bytes);
    if (!ok) {
        polar_tables_free();
        return 0;
    }
    t.width = w;
    t.height = h;
    t.ray_steps = steps;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (x == cx && y == cy)
                continue; // the centre keeps 0 in both maps
            t.angle_map[i] = direction_angle_512(cx, cy, x, y) * steps;
            const float dx = static_cast<float>(cx - x), dy = static_cast<float>(cy - y);
            const float sum = dx * dx + dy * dy;
            t.radius_map[i] = static_cast<int32_t>(std::sqrt(static_cast<double>(sum)));
        }

    for (int j = 0; j < ray_count; ++j) {
        // Dividing by 511 makes ray 511 a full turn, in practice the direction of ray 0 again.
        const double angle = 2.0 * j * 3.141592653 / 511.0;
        const double s = std::sin(angle), c = std::cos(angle);
        int32_t *ray = t.ray_map + static_cast<size_t>(j) * steps;
        t.ray_length[j] = steps;
        for (int k = 0; k < steps; ++k) {
            // The casts truncate towards zero, so a position such as -0.6 still counts as column
            // or row 0.
            const int x = static_cast<int>(k * c + cx), y = static_cast<int>(k * s + cy);
            const bool inside = x >= 0 && x < w && y >= 0 && y < h;
            ray[k] = inside ? x + y * w : -1;
            // Only the first step outside is recorded. A straight ray cannot re-enter the frame,
            // so the steps below ray_length all have a valid pixel index.
            if (!inside && t.ray_length[j] == steps)
                t.ray_length[j] = k;
        }
    }
    return 1;
}

void sphere3d_polar(uint32_t **frame_ref, uint32_t **work_ref, int channel, int size, int invert)
{
    polar_tables_t &t = polar_tables;
    const int s = size & 255;
    if (s == 0 || channel < 0 || channel > 3 || !t.ray_map || t.width != render_size.width || t.height != render_size.height)
        return;
    const bool inverted = (invert & 255) != 0;
    const int steps = t.ray_steps;

    uint8_t luma_height[768];
    // Byte sums reach at most 765 and heights stay within 0..s - 1, so the divisor s - hgt below
    // is at least 1.
    for (int i = 0; i < 768; ++i)
        luma_height[i] = static_cast<uint8_t>((inverted ? 767 - i : i) * (s - 1) / 767);
    thread_local std::vector<int32_t> step_lift;
    step_lift.resize(static_cast<size_t>(steps));
    for (int k = 0; k < steps; ++k)
        step_lift[k] = k * s / 511;

    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    int32_t *heights = t.sphere_heights[channel];
    for (int j = 0; j < ray_count; ++j) {
        const int32_t *ray = t.ray_map + static_cast<size_t>(j) * steps;
        int32_t *lifted = heights + static_cast<size_t>(j) * steps;
        for (int k = 0; k < t.ray_length[j]; ++k) {
            const uint8_t *px = reinterpret_cast<const uint8_t *>(src + ray[k]);
            const int hgt = luma_height[px[0] + px[1] + px[2]];
            // Not inverted, with s = 128 and a byte sum of 383, hgt is 63; step 256 has lift 64
            // and moves to 256 + 64 * 63 / 65 = 318.
            lifted[k] = k + step_lift[k] * hgt / (s - hgt);
        }
    }

    // A pixel at distance d on ray a takes the first step k >= d / 2 whose lifted radius
    // reaches d. That step never moves back as d grows (both bounds only rise), so one walk
    // along each ray answers every distance, and each pixel looks its answer up (every
    // distance is below ray_steps: the rays reach past the farthest pixel).
    int32_t *picks = t.sphere_picks[channel];
    for (int j = 0; j < ray_count; ++j) {
        const int32_t *ray = t.ray_map + static_cast<size_t>(j) * steps;
        const int32_t *lifted = heights + static_cast<size_t>(j) * steps;
        int32_t *pick = picks + static_cast<size_t>(j) * steps;
        const int length = t.ray_length[j];
        int k = 0;
        for (int d = 0; d < steps; ++d) {
            k = std::max(k, d / 2);
            // Lifts are never negative, so the walk stops at k = d at the latest. The length test
            // comes first because this call wrote no lifted values from there on.
            while (k < length && lifted[k] < d)
                ++k;
            pick[d] = k < length ? ray[k] : -1;
        }
    }

    const int64_t pixels = static_cast<int64_t>(t.width) * t.height;
    for (int64_t i = 0; i < pixels; ++i) {
        // angle_map already holds ray * ray_steps, so adding the truncated radius indexes the pick
        // table directly.
        const int32_t p = picks[t.angle_map[i] + t.radius_map[i]];
        if (p >= 0)
            dst[i] = src[p];
    }
    kernel_exchange_frames(frame_ref, work_ref);
}
