// The stroke painter: ring searches from random pixels, the probes of the line and the
// triangle, and the five drawing modes.
#include "posteffects/painter/strokes.h"

#include "gfx/disc.h"
#include "gfx/fill.h"
#include "gfx/line.h"
#include "gfx/vector_lanes.h"
#include "posteffects/painter/ring_floors.h"
#include "platform/platform.h"
#include "r3d/triangle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <immintrin.h>
#include <utility>
#include <vector>

namespace {

struct point {
    int32_t x, y;
};

struct colour {
    int32_t r, g, b;
};

colour colour_of(uint32_t p)
{
    return {static_cast<int32_t>((p >> 16) & 255), static_cast<int32_t>((p >> 8) & 255), static_cast<int32_t>(p & 255)};
}

bool similar(colour a, colour b, int32_t tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The 20 probe positions along a segment: 0, 0.05, ... in single precision while <= 1.
constexpr int probe_steps = 20;

// The sines and cosines of a run of ring angles, in two rows so that several points are
// worked out at once.
struct angle_run {
    std::vector<double> sines, cosines;
    void clear()
    {
        sines.clear();
        cosines.clear();
    }
};

// Rings of radius 0 up to this have their pixels listed.
constexpr int32_t listed_radius = 32;

// The pixels a ring visits: each pixel once, in the order of its first visit, as the floors of
// the sine and cosine times the radius. Every point on one such pixel lies on the same frame
// pixel, in the frame or outside it alike (see ring_angles::list), so testing the pixels in
// this order stops where testing every point stops: at the first point outside the frame or
// the first like the reference, whichever comes first, since a later point on a pixel already
// tested is neither. dx and dy run on past count to a whole group of eight (zeros).
struct ring_pixels {
    const int8_t *dx, *dy;
    size_t count;
};

// Where a search of a ring's pixels stopped: at pixel k (count when at none), which is like
// the reference when found, else outside the frame.
struct ring_stop {
    size_t k;
    bool found;
};

// The sines and cosines of the angles a ring visits from each random start offset: a ring
// starts at a0 = offset 2 pi / 360 + start angle and steps by 0.031415926 in single
// precision while below a0 + arc. Every ring of every stroke walks one of these few hundred
// angle runs, so each run's sines and cosines (the very doubles std::sin and std::cos give
// for its float angles) are worked out on its first use and kept for the thread, as long as
// the start angle and the arc stay the same; so are the pixel lists of its rings.
class ring_angles {
public:
    const angle_run &of(int32_t offset, float start_angle, double arc)
    {
        if (start_angle != start_angle_ || arc != arc_) {
            for (angle_run &run : runs_)
                run.clear();
            built_.assign(built_.size(), false);
            for (radius_lists &lists : lists_)
                lists = {};
            start_angle_ = start_angle;
            arc_ = arc;
        }
        if (offset < 0 || offset >= kept_offsets) {
            fill(once_, offset);
            return once_;
        }
        const auto slot = static_cast<size_t>(offset);
        if (slot >= runs_.size()) {
            runs_.resize(slot + 1);
            built_.resize(slot + 1, false);
        }
        if (!built_[slot]) {
            fill(runs_[slot], offset);
            built_[slot] = true;
        }
        return runs_[slot];
    }

    // The pixels of the ring of radius d (0..listed_radius) around (cx, cy) in a frame of
    // w x h, from a start offset, once of() has given that offset's run. False for offsets
    // worked out anew and for the rare rings that list() leaves out: those rings are worked
    // out point by point.
    bool pixels(int32_t offset, int32_t d, int32_t cx, int32_t cy, int32_t w, int32_t h, ring_pixels &out)
    {
        if (offset < 0 || offset >= kept_offsets)
            return false;
        radius_lists &lists = lists_[static_cast<size_t>(d)];
        const auto slot = static_cast<size_t>(offset);
        if (slot >= lists.by_offset.size())
            lists.by_offset.resize(slot + 1);
        const angle_run &run = runs_[slot];
        ring_list *ring = &lists.by_offset[slot];
        if (ring->state == ring_list::unbuilt)
            list(run, d, lists, *ring);
        if (ring->state == ring_list::by_centre) {
            centred_ring &centred = lists.centred[ring->first];
            // The way its centre-bound points fall for this centre picks the list.
            std::array<int8_t, centred_ring::most> shift{};
            uint16_t way = 0;
            for (int i = 0; i < centred.count; ++i) {
                const bool on_x = centred.on_x[static_cast<size_t>(i)];
                const int8_t fall = fall_of(run, d, centred.at[static_cast<size_t>(i)], on_x ? cx : cy, on_x ? w : h, on_x);
                if (fall == no_fall)
                    return false;
                shift[static_cast<size_t>(i)] = fall;
                way = static_cast<uint16_t>(way * 3 + (fall + 1));
            }
            ring = nullptr;
            for (auto &[kept_way, kept] : centred.ways)
                if (kept_way == way)
                    ring = &kept;
            if (!ring) {
                floors(run, d);
                centred.ways.emplace_back(way, append(d, lists, &centred, shift.data()));
                ring = &centred.ways.back().second;
            }
        }
        if (ring->state != ring_list::listed)
            return false;
        out = {lists.dx.data() + ring->first, lists.dy.data() + ring->first, ring->count};
        return true;
    }

private:
    // Offsets beyond this (a random start angle range above ten turns) are worked out anew.
    static constexpr int32_t kept_offsets = 3600;

    // Where a ring's pixels lie in the lists of its radius (by_centre: first is the ring's
    // entry in the centre-bound rings).
    struct ring_list {
        enum : uint8_t { unbuilt, listed, by_points, by_centre } state = unbuilt;
        uint16_t count = 0;
        uint32_t first = 0;
    };
    // A ring with points whose column (on_x) or row lies within 2^-30 of a whole number, or on
    // a whole number below 0 (see list): which pixel such a point lies on depends on the
    // centre, by a column or row at most. Each way those points fall (shifted by -1, 0 or 1
    // from cx + floor(v)) has a list of its own, made when a search first meets it.
    struct centred_ring {
        static constexpr int most = 4;
        std::array<uint16_t, most> at{}; // the points' places in the run
        std::array<bool, most> on_x{};
        int count = 0;
        std::vector<std::pair<uint16_t, ring_list>> ways; // by the shifts in base 3
    };
    // The rings of one radius, small and side by side, as the searches read them.
    struct radius_lists {
        std::vector<ring_list> by_offset;
        std::vector<centred_ring> centred;
        std::vector<int8_t> dx, dy;
    };

    static constexpr int8_t no_fall = 2;

    // How far from cx + floor(v) the list must put the column (or row) of point k of the run
    // so that the list's rule (see list) gives what the point gives itself around the centre
    // column c of a frame `size` wide: -1, 0 or 1, or no_fall when no shift does.
    static int8_t fall_of(const angle_run &run, int32_t d, uint16_t k, int32_t c, int32_t size, bool on_x)
    {
        const double v = (on_x ? run.sines[k] : run.cosines[k]) * d;
        const auto own = static_cast<int32_t>(v + c); // as the search works out the point
        const bool own_outside = own < 0 || own >= size;
        const int64_t floored = int64_t{c} + static_cast<int64_t>(std::floor(v));
        for (const int8_t shift : {0, 1, -1}) {
            const int64_t listed = floored + shift;
            const bool outside = listed < -1 || listed >= size;
            if (outside ? own_outside : !own_outside && std::max<int64_t>(listed, 0) == own)
                return shift;
        }
        return no_fall;
    }

    void fill(angle_run &run, int32_t offset) const
    {
        run.clear();
        const float a0 = static_cast<float>(static_cast<float>(offset) * 6.283185306 / 360 + start_angle_);
        const float a1 = static_cast<float>(a0 + arc_);
        // Room for the run's angles at once (one or two more than the arc holds steps), so
        // that the first frame's few hundred runs do not grow their rows step by step.
        if (arc_ > 0 && arc_ < 1000) {
            const auto steps = static_cast<size_t>(arc_ / 0.031415926) + 2;
            run.sines.reserve(steps);
            run.cosines.reserve(steps);
        }
        for (float a = a0; a < a1; a = static_cast<float>(a + 0.031415926)) {
            run.sines.push_back(std::sin(double{a}));
            run.cosines.push_back(std::cos(double{a}));
        }
    }

    // The floors of the run's sines and cosines times d, and which points lie near a whole
    // number (ring_point_floors), into floor_x_, floor_y_ and near_; returns how many do.
    size_t floors(const angle_run &run, int32_t d)
    {
        const size_t n = run.sines.size();
        floor_x_.resize(n);
        floor_y_.resize(n);
        near_.resize(n);
        return ring_point_floors(run.sines.data(), run.cosines.data(), n, d, floor_x_.data(), floor_y_.data(),
                                 near_.data());
    }

    // With v = sine d and a centre column cx in the frame (w at most 2^20), the sum v + cx
    // rounds (by at most 2^-33 below 2^21) into the same stretch between whole numbers as
    // cx + floor(v), unless v lies within 2^-30 of a whole number without being one. So with
    // X = cx + floor(v) the point's column trunc(v + cx) is X for X >= 0 and 0 for X = -1
    // (v + cx lies between -1 and 0), and the point lies left of the frame for X <= -2.
    // Likewise for the rows. A ring with a point whose v lies that near a whole number, or on
    // a whole number below 0, is listed by the centre (centred_ring); one with more such
    // points than a centred ring keeps is worked out point by point.
    void list(const angle_run &run, int32_t d, radius_lists &lists, ring_list &ring)
    {
        centred_ring centred;
        if (floors(run, d) > 0)
            for (size_t k = 0; k < run.sines.size(); ++k) {
                if (!near_[k])
                    continue;
                for (const bool on_x : {true, false})
                    if (ring_value_unlistable((on_x ? run.sines[k] : run.cosines[k]) * d)) {
                        if (centred.count == centred_ring::most || k > UINT16_MAX) {
                            ring.state = ring_list::by_points;
                            return;
                        }
                        centred.at[static_cast<size_t>(centred.count)] = static_cast<uint16_t>(k);
                        centred.on_x[static_cast<size_t>(centred.count++)] = on_x;
                    }
            }
        if (centred.count == 0) {
            ring = append(d, lists, nullptr, nullptr);
            return;
        }
        ring = {ring_list::by_centre, 0, static_cast<uint32_t>(lists.centred.size())};
        lists.centred.push_back(std::move(centred));
    }

    // Appends the pixels of the ring whose floors floors() gave last to the lists of its
    // radius: the floors of v, those of the centre-bound points shifted by shift[i], each
    // pixel once in the order of its first visit, padded to a whole group of eight.
    ring_list append(int32_t d, radius_lists &lists, const centred_ring *centred, const int8_t *shift)
    {
        const size_t n = floor_x_.size();
        const size_t first = lists.dx.size();
        const int32_t side = 2 * d + 3; // a shift reaches one further on either side
        // A pixel is seen in this ring when its entry holds this ring's stamp, so the entries
        // need no clearing from ring to ring.
        seen_.resize(static_cast<size_t>(side) * side);
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0u);
            stamp_ = 1;
        }
        lists.dx.resize(first + n + 8); // new entries are zeros
        lists.dy.resize(first + n + 8);
        size_t count = 0;
        for (size_t k = 0; k < n; ++k) {
            int32_t x = floor_x_[k], y = floor_y_[k];
            for (int i = 0; centred && i < centred->count; ++i)
                if (centred->at[static_cast<size_t>(i)] == k)
                    (centred->on_x[static_cast<size_t>(i)] ? x : y) += shift[i];
            const auto at = static_cast<size_t>(y + d + 1) * side + static_cast<size_t>(x + d + 1);
            if (seen_[at] == stamp_)
                continue;
            seen_[at] = stamp_;
            lists.dx[first + count] = static_cast<int8_t>(x);
            lists.dy[first + count] = static_cast<int8_t>(y);
            ++count;
        }
        // The room made above is zeros past the pixels written: the padding.
        const size_t padded = first + (count + 7) / 8 * 8;
        lists.dx.resize(padded);
        lists.dy.resize(padded);
        return {ring_list::listed, static_cast<uint16_t>(count), static_cast<uint32_t>(first)};
    }

    float start_angle_ = 0.0f;
    double arc_ = 0.0;
    std::vector<angle_run> runs_;
    std::vector<bool> built_;
    angle_run once_;
    std::array<radius_lists, listed_radius + 1> lists_;
    // Scratch of list() and append(): the floors of the last run listed, and the stamps of
    // the pixels seen.
    std::vector<int32_t> floor_x_, floor_y_;
    std::vector<uint8_t> near_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
};

// A ring around (cx, cy) at radius d: its point k lies at the sine times d plus cx and the
// cosine times d plus cy, both truncated.
struct ring {
    const angle_run &run;
    double d, cx, cy;
};

// All ones in the lanes where channel and reference differ by more than tolerance.
__attribute__((target("avx2"))) inline __m128i unlike(__m128i channel, __m128i reference, __m128i tolerance)
{
    return _mm_cmpgt_epi32(_mm_abs_epi32(_mm_sub_epi32(channel, reference)), tolerance);
}

// Skips, four points at a time from the first, the ring's points that lie in the frame and
// whose pixel is not like ref (each of R, G, B within tolerance): the points the search
// passes over. Returns the first point it did not skip, where the search's own test takes
// over: the same sums and truncations as that test, so the two agree on every point.
__attribute__((target("avx2"))) size_t passed_points_avx2(const ring &rg, const uint32_t *src, int32_t w, int32_t h,
                                                           uint32_t ref, int32_t tolerance)
{
    const size_t n = rg.run.sines.size();
    const __m256d d = _mm256_set1_pd(rg.d), cx = _mm256_set1_pd(rg.cx), cy = _mm256_set1_pd(rg.cy);
    const __m128i width = _mm_set1_epi32(w), height = _mm_set1_epi32(h), bytes = _mm_set1_epi32(255);
    const __m128i tol = _mm_set1_epi32(tolerance);
    const __m128i ref_r = _mm_set1_epi32(static_cast<int32_t>((ref >> 16) & 255));
    const __m128i ref_g = _mm_set1_epi32(static_cast<int32_t>((ref >> 8) & 255));
    const __m128i ref_b = _mm_set1_epi32(static_cast<int32_t>(ref & 255));
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d x = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(&rg.run.sines[k]), d), cx);
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(&rg.run.cosines[k]), d), cy);
        const __m128i px = _mm256_cvttpd_epi32(x), py = _mm256_cvttpd_epi32(y);
        // In the frame: 0 <= px < w and 0 <= py < h.
        const __m128i inside = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(px, _mm_set1_epi32(-1)), _mm_cmpgt_epi32(width, px)),
            _mm_and_si128(_mm_cmpgt_epi32(py, _mm_set1_epi32(-1)), _mm_cmpgt_epi32(height, py)));
        // The pixels one by one (a gather is slower here); a point off the frame reads pixel 0.
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(at), _mm_and_si128(_mm_add_epi32(_mm_mullo_epi32(py, width), px), inside));
        const __m128i pixel = _mm_setr_epi32(static_cast<int32_t>(src[at[0]]), static_cast<int32_t>(src[at[1]]),
                                             static_cast<int32_t>(src[at[2]]), static_cast<int32_t>(src[at[3]]));
        const __m128i other = _mm_or_si128(
            _mm_or_si128(unlike(_mm_and_si128(_mm_srli_epi32(pixel, 16), bytes), ref_r, tol),
                         unlike(_mm_and_si128(_mm_srli_epi32(pixel, 8), bytes), ref_g, tol)),
            unlike(_mm_and_si128(pixel, bytes), ref_b, tol));
        const int passed = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(inside, other)));
        if (passed != 0xF)
            return k + static_cast<size_t>(std::countr_one(static_cast<unsigned>(passed)));
    }
    return k;
}

// Where the search of a ring's pixels around (cx, cy) stops in a frame of w x h (w h below
// 2^31), eight pixels at a time: at the first pixel outside the frame or the first whose B, G
// and R are each within tolerance (0..255) of ref's. A pixel in column or row -1 lies on
// column or row 0 (see ring_angles::list).
__attribute__((target("avx2"))) ring_stop ring_stop_avx2(ring_pixels ring, int32_t cx, int32_t cy,
                                                         const uint32_t *src, int32_t w, int32_t h, uint32_t ref,
                                                         int32_t tolerance)
{
    const __m256i width = _mm256_set1_epi32(w), height = _mm256_set1_epi32(h), before = _mm256_set1_epi32(-1);
    const __m256i column = _mm256_set1_epi32(cx), row = _mm256_set1_epi32(cy), zero = _mm256_setzero_si256();
    const __m256i colours = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i reference = _mm256_set1_epi32(static_cast<int32_t>(ref & 0x00FFFFFFu));
    const __m256i tol = _mm256_set1_epi8(static_cast<char>(tolerance));
    for (size_t k = 0; k < ring.count; k += 8) {
        const __m256i x = _mm256_add_epi32(
            column, _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&ring.dx[k]))));
        const __m256i y = _mm256_add_epi32(
            row, _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&ring.dy[k]))));
        const __m256i outside = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(before, x), _mm256_cmpgt_epi32(before, y)),
            _mm256_or_si256(_mm256_cmpgt_epi32(x, _mm256_sub_epi32(width, _mm256_set1_epi32(1))),
                            _mm256_cmpgt_epi32(y, _mm256_sub_epi32(height, _mm256_set1_epi32(1)))));
        // Pixels outside read pixel 0.
        const __m256i at = _mm256_andnot_si256(
            outside, _mm256_add_epi32(_mm256_mullo_epi32(_mm256_max_epi32(y, zero), width), _mm256_max_epi32(x, zero)));
        const __m256i pixel = _mm256_i32gather_epi32(reinterpret_cast<const int *>(src), at, 4);
        // Per byte |pixel - ref| (one of the two saturated differences is 0), then the excess
        // over the tolerance: a pixel is like ref when its three colour bytes have none.
        const __m256i apart = _mm256_or_si256(_mm256_subs_epu8(pixel, reference), _mm256_subs_epu8(reference, pixel));
        const __m256i excess = _mm256_and_si256(_mm256_subs_epu8(apart, tol), colours);
        const __m256i like = _mm256_andnot_si256(outside, _mm256_cmpeq_epi32(excess, zero));
        unsigned stop = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(like, outside))));
        if (ring.count - k < 8)
            stop &= (1u << (ring.count - k)) - 1;
        if (stop != 0) {
            const auto lane = static_cast<unsigned>(std::countr_zero(stop));
            const auto liked = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(like)));
            return {k + lane, ((liked >> lane) & 1) != 0};
        }
    }
    return {ring.count, false};
}

struct painter {
    uint32_t *dst;
    int channel;
    const uint32_t *src;
    int32_t w, h;
    int32_t first_ring, last_ring; // ring radii, in order
    int32_t angle_rand;            // degrees of random start angle, 0 for none
    float start_angle;             // radians
    double arc;                    // radians
    int32_t tolerance;

    colour at(int32_t x, int32_t y) const { return colour_of(src[static_cast<size_t>(y) * w + x]); }

    // Where the search of a ring's pixels around c stops, one pixel at a time (as
    // ring_stop_avx2 does eight at a time).
    ring_stop stop_of(ring_pixels ring, point c, colour ref) const
    {
        for (size_t k = 0; k < ring.count; ++k) {
            const int32_t x = c.x + ring.dx[k], y = c.y + ring.dy[k];
            if (x < -1 || y < -1 || x >= w || y >= h)
                return {k, false};
            if (similar(at(std::max(x, 0), std::max(y, 0)), ref, tolerance))
                return {k, true};
        }
        return {ring.count, false};
    }

    // The first pixel like ref on the rings around c. Each ring starts at a random angle and
    // is left at its first point outside the frame.
    bool ring_search(point c, colour ref, point &found) const
    {
        thread_local ring_angles angles;
        // The vector scan's pixel indices must fit 32 bits.
        const bool four_at_once = vector_lanes::avx2_lanes() && int64_t{w} * h < (int64_t{1} << 31);
        const uint32_t ref_pixel = (static_cast<uint32_t>(ref.r) << 16) | (static_cast<uint32_t>(ref.g) << 8) |
                                   static_cast<uint32_t>(ref.b);
        const bool listable = w <= (1 << 20) && h <= (1 << 20);
        for (int32_t d = first_ring; d <= last_ring; ++d) {
            const int32_t offset = angle_rand > 0 ? sys_rand() % angle_rand : 0;
            const angle_run &run = angles.of(offset, start_angle, arc);
            // A listed ring tests its pixels.
            ring_pixels ring;
            if (listable && d >= 0 && d <= listed_radius && angles.pixels(offset, d, c.x, c.y, w, h, ring)) {
                const ring_stop stop =
                    four_at_once && tolerance >= 0
                        ? ring_stop_avx2(ring, c.x, c.y, src, w, h, ref_pixel, std::min(tolerance, 255))
                        : stop_of(ring, c, ref);
                if (!stop.found)
                    continue;
                found = {std::max(c.x + ring.dx[stop.k], 0), std::max(c.y + ring.dy[stop.k], 0)};
                return true;
            }
            const size_t first = four_at_once ? passed_points_avx2({run, double(d), double(c.x), double(c.y)}, src, w,
                                                                   h, ref_pixel, tolerance)
                                              : 0;
            for (size_t k = first; k < run.sines.size(); ++k) {
                const int32_t px = static_cast<int32_t>(run.sines[k] * d + c.x);
                const int32_t py = static_cast<int32_t>(run.cosines[k] * d + c.y);
                if (px < 0 || py < 0 || px >= w || py >= h)
                    break;
                if (similar(at(px, py), ref, tolerance)) {
                    found = {px, py};
                    return true;
                }
            }
        }
        return false;
    }

    // One probe sample: a match moves the running colour halfway to the sample.
    void sample(float x, float y, colour &running, int &matches) const
    {
        const colour s = at(static_cast<int32_t>(x), static_cast<int32_t>(y));
        if (!similar(s, running, tolerance))
            return;
        ++matches;
        running = {(running.r + s.r) >> 1, (running.g + s.g) >> 1, (running.b + s.b) >> 1};
    }

    // 15 of the 20 samples from c toward p (p itself not sampled) match.
    bool line_probe(point c, point p, colour &running) const
    {
        int matches = 0;
        for (float t = 0; t <= 1.0f; t += 0.05f)
            sample(c.x + t * (p.x - c.x), c.y + t * (p.y - c.y), running, matches);
        return matches * 4 >= probe_steps * 3;
    }

    // 360 of the 400 samples over the triangle c, p1, p2 match.
    bool triangle_probe(point c, point p1, point p2, colour &running) const
    {
        int matches = 0;
        for (float s = 0; s <= 1.0f; s += 0.05f) {
            const float ax = c.x + s * (p1.x - c.x), ay = c.y + s * (p1.y - c.y);
            const float bx = c.x + s * (p2.x - c.x), by = c.y + s * (p2.y - c.y);
            for (float t = 0; t <= 1.0f; t += 0.05f)
                sample(ax + t * (bx - ax), ay + t * (by - ay), running, matches);
        }
        return matches * 10 >= probe_steps * probe_steps * 9;
    }
};

void fill_triangle(const painter &pt, point a, point b, point c, const uint8_t *rgb)
{
    obj3d_vertex corners[3]{};
    obj3d_face face{};
    const point at[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        corners[i].screen_x = at[i].x;
        corners[i].screen_y = at[i].y;
        face.corner[i] = &corners[i];
    }
    tri_fill(pt.dst, pt.channel, &face, rgb);
}

} // namespace

// From 100 alfa / 255 without fade to alfa at full fade, so always within 0..255.
int32_t stroke_outline_alpha(int32_t alfa, int32_t dist_fade)
{
    alfa = std::clamp(alfa, 0, 255);
    dist_fade = std::clamp(dist_fade, 0, 100);
    return (100 - dist_fade) * alfa / 255 + alfa * dist_fade / 100;
}

void gpf_paint_strokes(uint32_t *dst, int channel, const uint32_t *src, int32_t steps, int32_t walk_steps,
                       int32_t shader, int32_t alfa, int32_t fill, int32_t pixel_start_dist, int32_t pixel_dist,
                       int32_t angle_start, int32_t angle_start_rand, int32_t arc_length, int32_t pixel_similiar,
                       int32_t dist_fade, stroke_callback callback)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (steps <= 0 || !dst || !src || w <= 0 || h <= 0)
        return;
    const auto outline_alpha = static_cast<uint8_t>(stroke_outline_alpha(alfa, dist_fade));
    // A ring of a radius of w + h + 2 or more lies wholly outside the frame: its search would
    // end at its first point, so the rings stop there.
    const int32_t reach = w + h + 2;
    const painter pt{dst,
                     channel,
                     src,
                     w,
                     h,
                     std::max(pixel_start_dist, -reach),
                     std::min(pixel_dist, reach),
                     std::max(angle_start_rand, 0),
                     static_cast<float>((angle_start % 360 + 360) % 360 * 6.283185306 / 360),
                     2 * std::clamp(arc_length, -1, 360) * 3.141592653 / 360,
                     pixel_similiar};
    for (int32_t i = 0; i < steps; ++i) {
        for (int attempt = 0; attempt < stroke_probe_tries; ++attempt) {
            const int32_t x = sys_rand() % w;
            const point start{x, sys_rand() % h};
            const colour ref = pt.at(start.x, start.y);
            uint8_t rgb[3] = {static_cast<uint8_t>(ref.r), static_cast<uint8_t>(ref.g), static_cast<uint8_t>(ref.b)};
            if (pixel_start_dist > pixel_dist)
                break;
            if (shader == 4) {
                point at = start, next;
                for (int32_t segment = 0; segment < walk_steps && pt.ring_search(at, ref, next); ++segment) {
                    line_aa(dst, at.x, at.y, next.x, next.y, rgb, 255, 0);
                    if (callback)
                        callback(stroke_kind_line, at.x, at.y, next.x, next.y, 0, 0, rgb, 255);
                    at = next;
                }
                break;
            }
            point p1{}, p2{}; // p2 is found for the triangle shader only
            if (!pt.ring_search(start, ref, p1) || (shader == 1 && !pt.ring_search(start, ref, p2)))
                break;
            colour running = ref;
            if (shader == 0 || shader == 1) {
                const bool pass =
                    shader == 0 ? pt.line_probe(start, p1, running) : pt.triangle_probe(start, p1, p2, running);
                if (!pass)
                    continue; // the same stroke again from another pixel
                rgb[0] = static_cast<uint8_t>(running.r), rgb[1] = static_cast<uint8_t>(running.g),
                rgb[2] = static_cast<uint8_t>(running.b);
            }
            switch (shader) {
            case 0: line_aa(dst, start.x, start.y, p1.x, p1.y, rgb, 255, 0); break;
            case 1:
                if (fill) {
                    fill_triangle(pt, start, p2, p1, rgb);
                    if (callback)
                        callback(stroke_kind_triangle, start.x, start.y, p2.x, p2.y, p1.x, p1.y, rgb, 255);
                } else {
                    line_aa(dst, start.x, start.y, p2.x, p2.y, rgb, outline_alpha, 0);
                    line_aa(dst, p2.x, p2.y, p1.x, p1.y, rgb, outline_alpha, 0);
                    line_aa(dst, p1.x, p1.y, start.x, start.y, rgb, outline_alpha, 0);
                }
                break;
            case 2: draw_rect_outline_aa(dst, start.x, start.y, p1.x, p1.y, rgb, outline_alpha); break;
            case 3: {
                const double dx = p1.x - start.x + 1, dy = p1.y - start.y + 1;
                draw_circle(dst, (start.x + p1.x) / 2, (start.y + p1.y) / 2,
                            static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)), rgb, outline_alpha);
                break;
            }
            default: break;
            }
            break;
        }
    }
}
