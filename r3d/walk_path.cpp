// A walk drawn as a curved path. The curve's samples are worked out several at a time: the
// Bezier weights of every sample parameter are taken once per step from a table, the three
// coordinates summed two samples at a time (four with AVX2) in double precision and projected
// four (eight with AVX2) at a time in single precision, in the same operations and order as
// bezier_quad and project_point, so every sample lands on the pixel that one sample at a time
// gives it.
#include "r3d/face_walk.h"

#include "core/frames.h"
#include "gfx/line_channel.h"
#include "gfx/vector_lanes.h"
#include "r3d/lanes.h"
#include "r3d/walk_path_avx.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

struct point3 {
    float x, y, z;
};

// The most segments a path has: (obj3d_path_points - 2) / 2, rounded up to a whole number.
constexpr int most_segments = obj3d_path_points / 2;

// The samples of one step: u = 0, step, 2 step, ... summed in single precision while u is
// below most_segments. A path of s segments takes the samples below s, a prefix of these.
// Sample k lies on segment trunc(u) at t = u - floor(u), where bezier_quad weighs the
// segment's points by (1 - t)^2, 2 (1 - t) t and t^2, formed in double precision; the
// weights are kept per sample, padded with zeros for the lanes past the last.
struct step_samples {
    std::vector<int32_t> first; // first[s]: the first sample on segment s or a later one
    std::vector<double> from, control, to;
    int32_t longest = 0; // the most samples on one segment
};

// Room past a block's last sample: the wider projection works out eight samples at a time.
constexpr int sample_padding = 8;

step_samples samples_of_step(float step)
{
    step_samples t;
    t.first.assign(static_cast<size_t>(most_segments) + 1, 0);
    int32_t segment = 0;
    for (float u = 0.0f; u < static_cast<float>(most_segments); u += step) {
        const int32_t j = static_cast<int32_t>(u);
        const int32_t k = static_cast<int32_t>(t.from.size());
        while (segment <= j)
            t.first[static_cast<size_t>(segment++)] = k;
        const double f = u - std::floor(u);
        const double s = 1.0 - f;
        t.from.push_back(s * s);
        t.control.push_back(2.0 * s * f);
        t.to.push_back(f * f);
    }
    const int32_t all = static_cast<int32_t>(t.from.size());
    while (segment <= most_segments)
        t.first[static_cast<size_t>(segment++)] = all;
    for (int32_t s = 0; s < most_segments; ++s)
        t.longest = std::max(t.longest, t.first[static_cast<size_t>(s) + 1] - t.first[static_cast<size_t>(s)]);
    for (int i = 0; i < sample_padding; ++i) {
        t.from.push_back(0.0);
        t.control.push_back(0.0);
        t.to.push_back(0.0);
    }
    return t;
}

// The samples of the path's step: 0.05, 0.1 or 0.2.
const step_samples &samples_of(float step)
{
    static const step_samples fine = samples_of_step(0.05f), middle = samples_of_step(0.1f),
                              coarse = samples_of_step(0.2f);
    return step == 0.05f ? fine : step == 0.1f ? middle : coarse;
}

// Samples first..last - 1 (and up to one more) of the segment with points a, b, c, two at a
// time: bezier_quad of x, y and z, sample k written at k - base.
void sample_segment(const step_samples &t, int32_t first, int32_t last, int32_t base, const point3 &a,
                    const point3 &b, const point3 &c, float *x, float *y, float *z)
{
    const __m128d ax = _mm_set1_pd(a.x), ay = _mm_set1_pd(a.y), az = _mm_set1_pd(a.z);
    const __m128d bx = _mm_set1_pd(b.x), by = _mm_set1_pd(b.y), bz = _mm_set1_pd(b.z);
    const __m128d cx = _mm_set1_pd(c.x), cy = _mm_set1_pd(c.y), cz = _mm_set1_pd(c.z);
    for (int32_t k = first; k < last; k += 2) {
        const __m128d w0 = _mm_loadu_pd(&t.from[static_cast<size_t>(k)]);
        const __m128d w1 = _mm_loadu_pd(&t.control[static_cast<size_t>(k)]);
        const __m128d w2 = _mm_loadu_pd(&t.to[static_cast<size_t>(k)]);
        auto curve = [&](__m128d p, __m128d q, __m128d r) {
            return _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, p), _mm_mul_pd(w1, q)), _mm_mul_pd(w2, r)));
        };
        _mm_storel_pi(reinterpret_cast<__m64 *>(x + (k - base)), curve(ax, bx, cx));
        _mm_storel_pi(reinterpret_cast<__m64 *>(y + (k - base)), curve(ay, by, cy));
        _mm_storel_pi(reinterpret_cast<__m64 *>(z + (k - base)), curve(az, bz, cz));
    }
}

// One coordinate of four samples: the weighted points summed as bezier_quad sums them.
__attribute__((target("avx2"))) inline __m128 curve_four(__m256d w0, __m256d w1, __m256d w2, __m256d p, __m256d q,
                                                         __m256d r)
{
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(w0, p), _mm256_mul_pd(w1, q)), _mm256_mul_pd(w2, r)));
}

// sample_segment four samples at a time (writing up to three more), the segment's points
// given as doubles: x, y, z of its start, control and end one after another.
__attribute__((target("avx2"))) inline void sample_segment_avx2(
    const step_samples &t, int32_t first, int32_t last, int32_t base, const double *points, float *x, float *y,
    float *z)
{
    const __m256d ax = _mm256_broadcast_sd(points + 0), ay = _mm256_broadcast_sd(points + 1),
                  az = _mm256_broadcast_sd(points + 2);
    const __m256d bx = _mm256_broadcast_sd(points + 3), by = _mm256_broadcast_sd(points + 4),
                  bz = _mm256_broadcast_sd(points + 5);
    const __m256d cx = _mm256_broadcast_sd(points + 6), cy = _mm256_broadcast_sd(points + 7),
                  cz = _mm256_broadcast_sd(points + 8);
    // The table's weights through pointers of their own: the stores below may not move them.
    const double *from = t.from.data(), *control = t.control.data(), *to = t.to.data();
    for (int32_t k = first; k < last; k += 4) {
        const __m256d w0 = _mm256_loadu_pd(from + k);
        const __m256d w1 = _mm256_loadu_pd(control + k);
        const __m256d w2 = _mm256_loadu_pd(to + k);
        _mm_storeu_ps(x + (k - base), curve_four(w0, w1, w2, ax, bx, cx));
        _mm_storeu_ps(y + (k - base), curve_four(w0, w1, w2, ay, by, cy));
        _mm_storeu_ps(z + (k - base), curve_four(w0, w1, w2, az, bz, cz));
    }
}

// Segments j0..j1 - 1 sampled by sample_segment_avx2 from the path's widened points, their
// samples written one after another from x, y, z on; returns how many were written. A segment
// j of three samples or more whose bit 2j is set in beyond (segments_beyond) keeps only its first
// and last samples: its samples all lie deeper than 40 and beyond one side of the frame, so
// every piece between two of them, and the one piece from its first to its last, draws
// nothing, while the pieces that join it to the samples before and after it keep their ends.
// Each sample is the lane of a vector of four whatever lane it takes, so it gets the same bits
// wherever it is written.
__attribute__((target("avx2"))) int32_t sample_segments_avx2(const step_samples &t, int32_t j0, int32_t j1,
                                                             const double *points, uint32_t beyond, float *x,
                                                             float *y, float *z)
{
    const int32_t base = t.first[static_cast<size_t>(j0)];
    if (j0 >= 16 || beyond >> 2 * j0 == 0) {
        for (int32_t j = j0; j < j1; ++j)
            sample_segment_avx2(t, t.first[static_cast<size_t>(j)], t.first[static_cast<size_t>(j) + 1], base,
                                points + 6 * j, x, y, z);
        return t.first[static_cast<size_t>(j1)] - base;
    }
    int32_t written = 0;
    for (int32_t j = j0; j < j1; ++j) {
        const int32_t first = t.first[static_cast<size_t>(j)], last = t.first[static_cast<size_t>(j) + 1];
        const double *p = points + 6 * j;
        if (j < 16 && (beyond >> 2 * j & 1) != 0 && last - first > 2) {
            sample_segment_avx2(t, first, first + 1, first - written, p, x, y, z);
            sample_segment_avx2(t, last - 1, last, last - 1 - (written + 1), p, x, y, z);
            written += 2;
        } else {
            sample_segment_avx2(t, first, last, first - written, p, x, y, z);
            written += last - first;
        }
    }
    return written;
}

// The largest depth that project_point replaces: it compares the depth as a double with
// 0.0001.
float replaced_depth()
{
    float near = static_cast<float>(0.0001);
    if (static_cast<double>(near) > 0.0001)
        near = std::nextafter(near, 0.0f);
    return near;
}

const float near = replaced_depth();

// project_point with focal 4096 of samples 0..count - 1 (and up to three more), the screen
// position as a pixel coordinate (truncated, held within +-2^30, not a number at -2^30) and
// the depth as project_point leaves it, four at a time.
void project_samples(int32_t count, const float *x, const float *y, float *z, int32_t *sx, int32_t *sy)
{
    const __m128 w = _mm_set1_ps(static_cast<float>(render_size.width >> 1));
    const __m128 h = _mm_set1_ps(static_cast<float>(render_size.height >> 1));
    const __m128 focal = _mm_set1_ps(4096.0f), limit = _mm_set1_ps(1073741824.0f), below = _mm_set1_ps(-1073741824.0f);
    // max_ps gives its second operand for a lane that is not a number.
    auto pixel = [&](__m128 v) { return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, below), limit)); };
    for (int32_t k = 0; k < count; k += 4) {
        const __m128 vz = _mm_loadu_ps(z + k);
        const __m128 replaced = _mm_cmple_ps(vz, _mm_set1_ps(near));
        const __m128 depth = _mm_or_ps(_mm_and_ps(replaced, _mm_set1_ps(0.00001f)), _mm_andnot_ps(replaced, vz));
        const __m128 px = _mm_add_ps(w, _mm_div_ps(_mm_mul_ps(_mm_loadu_ps(x + k), focal), depth));
        const __m128 py = _mm_sub_ps(h, _mm_div_ps(_mm_mul_ps(_mm_loadu_ps(y + k), focal), depth));
        _mm_storeu_ps(z + k, depth);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sx + k), pixel(px));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sy + k), pixel(py));
    }
}

// Samples deeper than 40 in a row are joined: each such run is handed to draw_run, a long run
// in parts that share their end points. With drop_repeats a sample on the pixel of the one
// before it in the run is left out: the piece between them has no length, and a piece of no
// length drawn without its first position draws nothing.
template <class run_drawer, bool drop_repeats>
struct strip_runs {
    // Where no run is open: no sample lies there, since their coordinates are held within
    // +-2^30.
    static constexpr line_point none = {INT32_MAX, INT32_MAX};

    run_drawer draw_run;
    line_point run[256]; // left unset: only the first held are read
    size_t held = 0;
    line_point last = none; // the run's last sample

    explicit strip_runs(run_drawer drawer) : draw_run(drawer) {}

    void draw() { draw_run(std::span<const line_point>(run, held)); }
    void end()
    {
        if (held > 1)
            draw();
        held = 0;
        last = none;
    }
    // Adds samples 0..count - 1 (screen positions sx, sy and depths z) to the runs.
    void add_all(const int32_t *sx, const int32_t *sy, const float *z, int32_t count)
    {
        size_t n = held;
        line_point at = last;
        add_one_by_one(sx, sy, z, count, n, at);
        held = n;
        last = at;
    }

    // add_all four samples at a time where all four lie deeper than 40 and the run has room
    // for them: the samples on the pixel of the one before them are packed out by a shuffle.
    __attribute__((target("avx2"))) void add_all_avx2(const int32_t *sx, const int32_t *sy, const float *z,
                                                      int32_t count)
    {
        static_assert(drop_repeats);
        size_t n = held;
        line_point at = last;
        int32_t k = 0;
        for (; k + 4 <= count; k += 4) {
            const bool deep = _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(z + k), _mm_set1_ps(40.0f))) == 0xF;
            if (!deep || n + 4 > std::size(run)) {
                add_one_by_one(sx + k, sy + k, z + k, 4, n, at);
                continue;
            }
            const __m128i xs = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sx + k));
            const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sy + k));
            const __m256i points = _mm256_set_m128i(_mm_unpackhi_epi32(xs, ys), _mm_unpacklo_epi32(xs, ys));
            // Each sample beside the one before it: the last of the run for the first.
            const __m256i before = _mm256_blend_epi32(_mm256_permute4x64_epi64(points, _MM_SHUFFLE(2, 1, 0, 0)),
                                                      _mm256_set1_epi64x(std::bit_cast<int64_t>(at)), 0x03);
            const auto same = static_cast<unsigned>(
                _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(points, before))));
            const unsigned kept = ~same & 0xFu;
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(run + n),
                                _mm256_permutevar8x32_epi32(points, _mm256_load_si256(&packed_lanes.of[kept])));
            n += static_cast<size_t>(std::popcount(kept));
            at = std::bit_cast<line_point>(_mm256_extract_epi64(points, 3));
        }
        add_one_by_one(sx + k, sy + k, z + k, count - k, n, at);
        held = n;
        last = at;
    }

    // add_all eight samples at a time where all eight lie deeper than 40 and the run has room
    // for them.
    void add_all_avx512(const int32_t *sx, const int32_t *sy, const float *z, int32_t count)
    {
        static_assert(drop_repeats);
        size_t n = held;
        line_point at = last;
        for (int32_t k = 0; k < count;) {
            k += walk_path_avx::join_deep_samples_avx512(sx + k, sy + k, z + k, count - k, run, std::size(run), n, at);
            const int32_t some = std::min<int32_t>(8, count - k);
            add_one_by_one(sx + k, sy + k, z + k, some, n, at);
            k += some;
        }
        held = n;
        last = at;
    }

private:
    // For each set of kept lanes of four points (bit i for lane i), the 32-bit lanes that
    // gather the kept points to the front, in order.
    struct lane_packs {
        __m256i of[16];
        lane_packs() : of{}
        {
            for (unsigned kept = 0; kept < 16; ++kept) {
                alignas(32) int32_t lanes[8] = {};
                int to = 0;
                for (int lane = 0; lane < 4; ++lane)
                    if (kept >> lane & 1u) {
                        lanes[2 * to] = 2 * lane;
                        lanes[2 * to + 1] = 2 * lane + 1;
                        ++to;
                    }
                std::memcpy(&of[kept], lanes, sizeof lanes);
            }
        }
    };
    static inline const lane_packs packed_lanes;

    // Adds the samples one at a time, the run's length and last sample in n and at, kept in
    // registers between the calls that draw.
    void add_one_by_one(const int32_t *sx, const int32_t *sy, const float *z, int32_t count, size_t &n,
                        line_point &at)
    {
        for (int32_t k = 0; k < count; ++k) {
            const int32_t x = sx[k], y = sy[k];
            if (!(z[k] > 40.0f)) {
                held = n;
                end();
                n = 0;
                at = none;
                continue;
            }
            if (n == std::size(run)) {
                held = n;
                draw();
                run[0] = run[n - 1];
                n = 1;
            }
            run[n] = {x, y};
            if constexpr (drop_repeats) {
                // Without a branch: about half the samples of a near curve repeat a pixel.
                n += static_cast<size_t>((x != at.x) | (y != at.y));
                at = {x, y};
            } else {
                ++n;
            }
        }
    }
};

// The fan-out factors of points 0..count - 1 of a path spread by time into out: 1 for the
// first, each next one the last plus time * 0.001 * (k >> 3), then plus time * 0.005 * (k >> 4)
// for point k, in double precision and rounded to single precision after each sum.
void fan_factors_into(float time, int begin, int count, float *out)
{
    float f = begin == 0 ? 1.0f : out[begin - 1];
    for (int k = std::max(begin, 1); k < count; ++k) {
        f = static_cast<float>(f + ((k - 1) >> 3) * static_cast<double>(time) * 0.001);
        f = static_cast<float>(f + ((k - 1) >> 4) * static_cast<double>(time) * 0.005);
        out[k] = f;
    }
    if (begin == 0 && count > 0)
        out[0] = 1.0f;
}

// The factors of a short path (at most 65 points, 32 pairs). The sums run one after another,
// each waiting for the last, and the faces of a model share few spreads: each thread keeps
// the factors of the spreads it met last, one slot per spread's bit pattern.
constexpr int cached_factors = 65;

struct factor_slot {
    uint32_t time_bits = 0;
    int32_t count = 0; // factors held; 0 for an empty slot
    float f[cached_factors];
};

// The factors of a path of count points spread by time: kept ones, or own filled in.
const float *fan_factors(float time, int count, float *own)
{
    if (count > cached_factors) {
        fan_factors_into(time, 0, count, own);
        return own;
    }
    thread_local factor_slot slots[64];
    const auto bits = std::bit_cast<uint32_t>(time);
    factor_slot &slot = slots[(bits * 2654435761u) >> 26];
    if (slot.count == 0 || slot.time_bits != bits) {
        slot.time_bits = bits;
        slot.count = 0;
    }
    if (slot.count < count) {
        fan_factors_into(time, slot.count, count, slot.f);
        slot.count = count;
    }
    return slot.f;
}

// The sides of the frame beyond which a point lies so far that every sample of a segment whose
// three points all do lies beyond it too, as a pixel coordinate: left (x < 0), right (x >=
// width), top (y < 0) or bottom (y >= height); none for a point at a depth below 41 or above
// 2^100. A point is beyond the right side when x > c z, with c the single-precision (width + 1
// - width / 2) / 4096 (1 + 2^-15), and likewise for the others.
//
// Why the samples follow: a sample sums the weights w0, w1, w2 >= 0 (as doubles) times its
// segment's points, all of whose x lie above c z > 0 here, so the sum of positive terms X
// lies above c Z, the same sum of depths Z >= 41 (w0 + w1 + w2 >= 1 - 2^-50); rounded in
// double and then to single precision, x and z move by less than 2^-23.9 of themselves. The
// quotient 4096 x / z, rounded, thus lies above 4096 c (1 - 2^-22) > width + 1 - width / 2,
// so the screen position width / 2 + that quotient rounds to width + 1 or more and truncates
// to width or more (an infinite quotient is held at 2^30), and the depth stays above 40. The
// constant c and the products c z taken here in single precision are each at most 2^-24 of
// themselves too small, which the factor 1 + 2^-15 covers many times over.
struct frame_sides {
    int32_t width = 0, height = 0; // the render size of the slopes
    float slopes[4] = {};          // c of the left, right, top and bottom sides
};

// The sides of the render size: each thread keeps those of the size it met last.
const frame_sides &frame_sides_now()
{
    thread_local frame_sides frame;
    const int32_t width = render_size.width, height = render_size.height;
    if (frame.width != width || frame.height != height) {
        const int32_t half_width = width >> 1, half_height = height >> 1;
        auto slope = [](int32_t beyond) { return static_cast<float>(beyond / 4096.0 * (1.0 + 0x1p-15)); };
        frame = {width, height,
                 {slope(half_width + 1), slope(width + 1 - half_width), slope(half_height + 1),
                  slope(height + 1 - half_height)}};
    }
    return frame;
}

// All ones in lanes 0..n - 1.
__attribute__((target("avx2"))) inline __m256i lanes_below(int32_t n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Bit i for each lane i deep in which v > slope * z.
__attribute__((target("avx2"))) inline uint32_t points_past(__m256 v, __m256 z, __m256 slope, __m256 deep)
{
    const __m256 past = _mm256_cmp_ps(v, _mm256_mul_ps(z, slope), _CMP_GT_OQ);
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_and_ps(deep, past)));
}

// Bit 2j for each segment j whose three points 2j, 2j + 1 and 2j + 2 are among points
// 0..min(count, 32) - 1 of the path and all lie beyond one side of the frame (frame_sides),
// the points fanned out about the first by the factors f in the single-precision operations of
// fan_out_widened_avx2, so each is tested with the bits that the sampling widens. Eight points at a
// time with their x, y and z in lanes of their own: a side's test of eight points is one
// compare and one bit mask, and a segment's three points are three neighbouring bits of it.
__attribute__((target("avx2"))) uint32_t segments_beyond(const point3 *points, int count, const float *f,
                                                         const frame_sides &frame)
{
    const int marked = std::min(count, 32);
    const auto *floats = reinterpret_cast<const float *>(points);
    const __m256 ox = _mm256_set1_ps(points[0].x), oy = _mm256_set1_ps(points[0].y), oz = _mm256_set1_ps(points[0].z);
    const __m256 left = _mm256_set1_ps(frame.slopes[0]), right = _mm256_set1_ps(frame.slopes[1]);
    const __m256 top = _mm256_set1_ps(frame.slopes[2]), bottom = _mm256_set1_ps(frame.slopes[3]);
    const __m256 nearest = _mm256_set1_ps(41.0f), deepest = _mm256_set1_ps(0x1p100f), sign = _mm256_set1_ps(-0.0f);
    // The three loads of eight points hold x0 y0 z0 x1 y1 z1 x2 y2 | z2 x3 y3 z3 x4 y4 z4 x5 |
    // y5 z5 x6 y6 z6 x7 y7 z7: two blends gather each coordinate in the lane order 0 3 6 1 4 7
    // 2 5 (x), 5 0 3 6 1 4 7 2 (y) or 2 5 0 3 6 1 4 7 (z), and a permutation puts it in point
    // order.
    const __m256i x_order = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5);
    const __m256i y_order = _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6);
    const __m256i z_order = _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7);
    uint32_t beyond_left = 0, beyond_right = 0, beyond_top = 0, beyond_bottom = 0;
    for (int b = 0; b < marked; b += 8) {
        // Floats and factors past the marked points are not read.
        const int32_t floats_left = 3 * (marked - b);
        const __m256 m0 = _mm256_maskload_ps(floats + 3 * b, lanes_below(floats_left));
        const __m256 m1 = _mm256_maskload_ps(floats + 3 * b + 8, lanes_below(floats_left - 8));
        const __m256 m2 = _mm256_maskload_ps(floats + 3 * b + 16, lanes_below(floats_left - 16));
        const __m256 fb = _mm256_maskload_ps(f + b, lanes_below(marked - b));
        const __m256 x = _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(m0, m1, 0x92), m2, 0x24), x_order);
        const __m256 y = _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(m0, m1, 0x24), m2, 0x49), y_order);
        const __m256 z = _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(m0, m1, 0x49), m2, 0x92), z_order);
        const __m256 fx = _mm256_add_ps(ox, _mm256_mul_ps(_mm256_sub_ps(x, ox), fb));
        const __m256 fy = _mm256_add_ps(oy, _mm256_mul_ps(_mm256_sub_ps(y, oy), fb));
        const __m256 fz = _mm256_add_ps(oz, _mm256_mul_ps(_mm256_sub_ps(z, oz), fb));
        const __m256 deep =
            _mm256_and_ps(_mm256_cmp_ps(fz, nearest, _CMP_GE_OQ), _mm256_cmp_ps(fz, deepest, _CMP_LE_OQ));
        // -x, x, y, -y against the slopes times the depth: left, right, top, bottom (y upwards).
        beyond_left |= points_past(_mm256_xor_ps(fx, sign), fz, left, deep) << b;
        beyond_right |= points_past(fx, fz, right, deep) << b;
        beyond_top |= points_past(fy, fz, top, deep) << b;
        beyond_bottom |= points_past(_mm256_xor_ps(fy, sign), fz, bottom, deep) << b;
    }
    // Bit k of a side's mask stands for point k; the points past the marked ones have none.
    const auto segments = [](uint32_t points_beyond) {
        return points_beyond & (points_beyond >> 1) & (points_beyond >> 2);
    };
    return (segments(beyond_left) | segments(beyond_right) | segments(beyond_top) | segments(beyond_bottom)) &
           0x55555555u;
}

// Points 0..count - 1 fanned out about the first by the factors f, in the operations of
// single precision that draw_path's own loop takes, the three coordinates in lanes of one
// vector, and widened into out, three doubles a point.
__attribute__((target("avx2"))) void fan_out_widened_avx2(const point3 *points, int count, const float *f, double *out)
{
    auto lanes_of = [](const point3 &p) {
        return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(&p.x)),
                             _mm_load_ss(&p.z));
    };
    const __m128 origin = lanes_of(points[0]);
    for (int k = 0; k < count; ++k) {
        const __m128 p = lanes_of(points[k]);
        const __m128 fanned = _mm_add_ps(origin, _mm_mul_ps(_mm_sub_ps(p, origin), _mm_set1_ps(f[k])));
        _mm_storeu_pd(out + 3 * k, _mm_cvtps_pd(fanned));
        _mm_store_sd(out + 3 * k + 2, _mm_cvtps_pd(_mm_movehl_ps(fanned, fanned)));
    }
}

// The path's runs, each handed to draw_run with the path's alpha.
template <bool drop_repeats, class run_drawer>
void draw_path(const obj3d *object, const int32_t *walk, int32_t m, int32_t level, float time, int32_t n,
               run_drawer draw_run)
{
    if (int64_t{n} * 2 > obj3d_path_points - 1 || m < 1)
        return;
    const int32_t file_vertices = object->record_count - object->face_count;
    auto vertex_at = [&](int32_t i) -> const obj3d_vertex * {
        const int32_t index = walk[i];
        return index >= 0 && index < file_vertices ? &object->vertices[index] : nullptr;
    };
    const obj3d_vertex *first = vertex_at(0);
    if (!first)
        return;
    point3 points[obj3d_path_points];
    int count = 0;
    points[count++] = {first->cam_x, first->cam_y, first->cam_z};
    for (int32_t i = 1; i < m - 1 && count < 2 * n; ++i) {
        const obj3d_vertex *v = vertex_at(i);
        const obj3d_vertex *after = vertex_at(i + 1);
        if (!v || !after || v->clipped)
            break;
        points[count++] = {v->cam_x, v->cam_y, v->cam_z};
        points[count++] = {(v->cam_x + after->cam_x) * 0.5f, (v->cam_y + after->cam_y) * 0.5f,
                           (v->cam_z + after->cam_z) * 0.5f};
    }

    float depth_sum = 0.0f;
    for (int k = 0; k < count; ++k)
        depth_sum += points[k].z;
    const float depth = depth_sum / static_cast<float>(count + 1);

    const int segments = (count - 2) / 2;
    if (segments <= 0)
        return;
    float own_factors[obj3d_path_points];
    const float *f = fan_factors(time, count, own_factors);
    const vector_lanes::lanes lanes = r3d_widest_lanes();
    const bool wide = lanes >= vector_lanes::lanes::avx2, widest = lanes == vector_lanes::lanes::avx512;
    // The wide sampling takes the points widened once, each point's three coordinates after
    // the last's: a point ends one segment and starts the next.
    double wide_points[obj3d_path_points * 3];
    // The strips on a plane leave out the inner samples of segments beyond a side of the frame
    // (sample_segments_avx2): curves spread far out lay many of their samples there.
    uint32_t beyond = 0;
    if (widest) {
        const uint32_t marks =
            walk_path_avx::fan_out_widened_avx512(&points[0].x, count, f, frame_sides_now().slopes, wide_points);
        if constexpr (drop_repeats)
            beyond = marks;
    } else if (wide) {
        if constexpr (drop_repeats)
            beyond = segments_beyond(points, count, f, frame_sides_now());
        fan_out_widened_avx2(points, count, f, wide_points);
    } else {
        const point3 origin = points[0];
        for (int k = 0; k < count; ++k) {
            point3 &p = points[k];
            p.x = origin.x + (p.x - origin.x) * f[k];
            p.y = origin.y + (p.y - origin.y) * f[k];
            p.z = origin.z + (p.z - origin.z) * f[k];
        }
    }
    const step_samples &t = samples_of(depth < 1000.0f ? 0.05f : depth < 5000.0f ? 0.1f : 0.2f);
    const auto alpha = static_cast<uint8_t>((int64_t{level} * 128) >> 8);
    const auto draw_with_alpha = [&](std::span<const line_point> run) { draw_run(run, alpha); };
    strip_runs<decltype(draw_with_alpha), drop_repeats> runs{draw_with_alpha};
    // The segments a few at a time: their samples, then their pixels, then the runs.
    constexpr int32_t room = 512;
    const int32_t per_block = std::max<int32_t>(1, (room - sample_padding) / std::max<int32_t>(1, t.longest + 2));
    alignas(16) float x[room], y[room], z[room];
    alignas(16) int32_t sx[room], sy[room];
    for (int32_t j0 = 0; j0 < segments; j0 += per_block) {
        const int32_t j1 = std::min(segments, j0 + per_block);
        const int32_t base = t.first[static_cast<size_t>(j0)];
        int32_t samples = t.first[static_cast<size_t>(j1)] - base;
        if (wide) {
            samples = sample_segments_avx2(t, j0, j1, wide_points, beyond, x, y, z);
        } else {
            for (int32_t j = j0; j < j1; ++j) {
                const point3 *p = points + 2 * j;
                sample_segment(t, t.first[static_cast<size_t>(j)], t.first[static_cast<size_t>(j) + 1], base, p[0],
                               p[1], p[2], x, y, z);
            }
        }
        if (wide)
            walk_path_avx::project_samples_avx2(samples, near, static_cast<float>(render_size.width >> 1),
                                            static_cast<float>(render_size.height >> 1), x, y, z, sx, sy);
        else
            project_samples(samples, x, y, z, sx, sy);
        if constexpr (drop_repeats) {
            if (widest)
                runs.add_all_avx512(sx, sy, z, samples);
            else if (wide)
                runs.add_all_avx2(sx, sy, z, samples);
            else
                runs.add_all(sx, sy, z, samples);
        } else {
            runs.add_all(sx, sy, z, samples);
        }
    }
    runs.end();
}

} // namespace

void obj3d_walk_path_draw(uint32_t *dst, obj3d *object, const int32_t *walk, int32_t m, int32_t level, float time,
                          int32_t n, decltype(&line_aa_strip) strip)
{
    static const uint8_t white[3] = {255, 255, 255};
    draw_path<false>(object, walk, m, level, time, n,
                     [&](std::span<const line_point> run, uint8_t alpha) { strip(dst, run, white, alpha); });
}

void obj3d_walk_path_draw_channel(uint8_t *plane, const obj3d *object, const int32_t *walk, int32_t m, int32_t level,
                                  float time, int32_t n)
{
    draw_path<true>(object, walk, m, level, time, n, [&](std::span<const line_point> run, uint8_t alpha) {
        line_aa_strip_channel(plane, run, 255, alpha);
    });
}
