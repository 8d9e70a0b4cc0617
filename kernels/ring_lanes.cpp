// Ring sums grouped by radius, and byte planes, in AVX2 registers.
#include "kernels/ring_lanes.h"

#include "gfx/vector_lanes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kernel_detail
{

bool ring_lanes_available()
{
    return vector_lanes::avx2_lanes();
}

void ring_plane::resize(int32_t w, int32_t h)
{
    // The sums read up to 255 bytes (the largest radius) before a byte and 255 plus a run's
    // 64 bytes after it, also in the first and last rows.
    // The first byte starts a cache line, so that runs of rows whose width is a multiple of 64
    // load whole lines above and below them.
    constexpr size_t reach = 256 + 64, line = 64;
    storage.resize(static_cast<size_t>(w) * h + 2 * reach + line);
    guard = reach + (line - (reinterpret_cast<uintptr_t>(storage.data()) + reach) % line) % line;
}

namespace
{

__attribute__((target("avx2"))) inline __m256i load(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The smallest of 32 bytes.
__attribute__((target("avx2"))) inline int32_t smallest(__m256i v)
{
    __m128i m = _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_min_epu8(m, _mm_srli_epi16(m, 8));
    return _mm_cvtsi128_si32(_mm_minpos_epu16(_mm_and_si128(m, _mm_set1_epi16(0xFF)))) & 0xFF;
}

// Bit i set for each radius base + i (i < 64, or i < 32 where narrow) that one of the
// 32 x Regs bytes at r holds; bytes below base or past the window set no bit.
template <int Regs>
__attribute__((target("avx2"))) inline uint64_t radius_bits(const uint8_t *r, int32_t base, bool narrow)
{
    if (narrow) {
        const __m256i b = _mm256_set1_epi32(base), one = _mm256_set1_epi32(1);
        __m256i acc = _mm256_setzero_si256();
        for (int k = 0; k < 4 * Regs; ++k) {
            const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + 8 * k)));
            acc = _mm256_or_si256(acc, _mm256_sllv_epi32(one, _mm256_sub_epi32(v, b)));
        }
        __m128i h = _mm_or_si128(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        h = _mm_or_si128(h, _mm_unpackhi_epi64(h, h));
        h = _mm_or_si128(h, _mm_srli_epi64(h, 32));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(h));
    }
    const __m256i b = _mm256_set1_epi64x(base), one = _mm256_set1_epi64x(1);
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < 8 * Regs; ++k) {
        int32_t four;
        std::memcpy(&four, r + 4 * k, 4);
        const __m256i v = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
        acc = _mm256_or_si256(acc, _mm256_sllv_epi64(one, _mm256_sub_epi64(v, b)));
    }
    const __m128i h = _mm_or_si128(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(h, _mm_unpackhi_epi64(h, h))));
}

// The radii of a run of a row: the smallest and the largest, and which are present from the
// smallest on.
struct run_radii {
    uint64_t bits;
    int32_t low, high;
};

// One row's runs with their radii (lanes past the row's end repeat the run's first), and for
// each column how far its side samples may reach (255 at most).
struct row_runs {
    std::vector<run_radii> runs;
    std::vector<uint8_t> radii, left_room, right_room;
};

struct run_place {
    const uint8_t *at;                     // the run's first byte in the plane of eighths
    ptrdiff_t stride;                      // bytes per row
    int32_t up_last, down_last;            // y and h - 1 - y
    const uint8_t *left_room, *right_room; // the reach of the run's columns
};

// The ring sums of radius r of the 32 bytes at `at`, the rows above and below at u and d.
// Sides: where r passes the reach of a lane's column, that side's samples fall back to the
// lane's own column.
template <bool Sides>
__attribute__((target("avx2"))) inline __m256i ring32(const uint8_t *at, const uint8_t *u, const uint8_t *d,
                                                      ptrdiff_t r, __m256i rv, const uint8_t *left_room,
                                                      const uint8_t *right_room)
{
    if (!Sides)
        return _mm256_add_epi8(
            _mm256_add_epi8(_mm256_add_epi8(load(at - r), load(at + r)), _mm256_add_epi8(load(u), load(d))),
            _mm256_add_epi8(_mm256_add_epi8(load(u - r), load(u + r)), _mm256_add_epi8(load(d - r), load(d + r))));
    // Down three columns: the lane's own, r to its left and r to its right.
    const __m256i above_below = _mm256_add_epi8(load(u), load(d));
    const __m256i own = _mm256_add_epi8(above_below, load(at));
    const __m256i to_left = _mm256_add_epi8(_mm256_add_epi8(load(u - r), load(at - r)), load(d - r));
    const __m256i to_right = _mm256_add_epi8(_mm256_add_epi8(load(u + r), load(at + r)), load(d + r));
    const __m256i left_reach = load(left_room), right_reach = load(right_room);
    const __m256i left_in = _mm256_cmpeq_epi8(_mm256_max_epu8(rv, left_reach), left_reach);
    const __m256i right_in = _mm256_cmpeq_epi8(_mm256_max_epu8(rv, right_reach), right_reach);
    return _mm256_add_epi8(_mm256_add_epi8(_mm256_blendv_epi8(own, to_left, left_in), above_below),
                           _mm256_blendv_epi8(own, to_right, right_in));
}

// Per radius present (bits, from base on), the sums of the run are blended into its sums in
// the lanes of that radius. Vertical: a radius may pass the first or last row, whose samples
// fall back to row y. Sides: a radius may pass either end of the row. Each radius is summed
// independently of the others.
template <int Regs, bool Vertical, bool Sides>
__attribute__((target("avx2"))) inline void run_sums(const run_place &p, const __m256i *radii, uint64_t bits,
                                                     int32_t base, __m256i *sums)
{
    __m256i s[Regs];
    for (int i = 0; i < Regs; ++i)
        s[i] = sums[i];
    while (bits != 0) {
        const ptrdiff_t r = base + __builtin_ctzll(bits);
        bits &= bits - 1;
        ptrdiff_t up = r * p.stride, down = up;
        if (Vertical) {
            up &= -static_cast<ptrdiff_t>(r <= p.up_last);
            down &= -static_cast<ptrdiff_t>(r <= p.down_last);
        }
        const __m256i rv = _mm256_set1_epi8(static_cast<char>(r));
        for (int i = 0; i < Regs; ++i) {
            const uint8_t *at = p.at + 32 * i;
            const __m256i sum =
                ring32<Sides>(at, at - up, at + down, r, rv, p.left_room + 32 * i, p.right_room + 32 * i);
            s[i] = _mm256_blendv_epi8(s[i], sum, _mm256_cmpeq_epi8(radii[i], rv));
        }
    }
    for (int i = 0; i < Regs; ++i)
        sums[i] = s[i];
}

// The ring sums of one plane in runs of 32 x Regs bytes.
template <int Regs>
__attribute__((target("avx2"))) void runs_of(const ring_job &job)
{
    constexpr int32_t run_bytes = 32 * Regs;
    const int32_t w = job.w, h = job.h;
    const auto run_count = static_cast<size_t>(job.x_end - job.x_begin + run_bytes - 1) / run_bytes;
    thread_local row_runs row;
    row.runs.resize(run_count);
    row.radii.resize(run_bytes * run_count);
    row.left_room.resize(static_cast<size_t>(w) + run_bytes);
    row.right_room.resize(static_cast<size_t>(w) + run_bytes);
    for (int32_t x = 0; x < w + run_bytes; ++x) {
        row.left_room[x] = static_cast<uint8_t>(std::min(x, 255));
        row.right_room[x] = static_cast<uint8_t>(std::clamp(w - 1 - x, 0, 255));
    }
    const __m256i lane_index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i ones = _mm256_set1_epi8(-1);
    for (int32_t y = job.y_begin; y < job.y_end; ++y) {
        const ptrdiff_t row_at = static_cast<ptrdiff_t>(y) * w;
        const uint8_t *q_row = job.q->data() + row_at;
        const uint8_t *r_row = job.radius->data() + row_at;
        const int32_t up_last = y, down_last = h - 1 - y, vertical_last = std::min(up_last, down_last);
        // First every run's radii, so that the sums below do not wait on them.
        for (size_t k = 0; k < run_count; ++k) {
            const int32_t x0 = job.x_begin + static_cast<int32_t>(run_bytes * k);
            const int32_t count = std::min(run_bytes, job.x_end - x0);
            uint8_t *kept = row.radii.data() + run_bytes * k;
            const __m256i first = _mm256_set1_epi8(static_cast<char>(r_row[x0]));
            __m256i low = ones, high = _mm256_setzero_si256();
            for (int i = 0; i < Regs; ++i) {
                __m256i radii = load(r_row + x0 + 32 * i);
                if (count < run_bytes) {
                    const __m256i in_row = _mm256_set1_epi8(static_cast<char>(std::clamp(count - 32 * i, 0, 32)));
                    radii = _mm256_blendv_epi8(first, radii, _mm256_cmpgt_epi8(in_row, lane_index));
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(kept + 32 * i), radii);
                low = _mm256_min_epu8(low, radii);
                high = _mm256_max_epu8(high, radii);
            }
            const int32_t smallest_radius = smallest(low);
            const int32_t largest_radius = 255 - smallest(_mm256_xor_si256(high, ones));
            row.runs[k] = {radius_bits<Regs>(kept, smallest_radius, largest_radius - smallest_radius < 32),
                           smallest_radius, largest_radius};
        }
        for (size_t k = 0; k < run_count; ++k) {
            const int32_t x0 = job.x_begin + static_cast<int32_t>(run_bytes * k);
            const int32_t count = std::min(run_bytes, job.x_end - x0);
            const uint8_t *kept = row.radii.data() + run_bytes * k;
            __m256i radii[Regs], s[Regs];
            for (int i = 0; i < Regs; ++i) {
                radii[i] = load(kept + 32 * i);
                s[i] = _mm256_setzero_si256();
            }
            const run_radii run = row.runs[k];
            const run_place place{q_row + x0, w, up_last, down_last, row.left_room.data() + x0,
                                  row.right_room.data() + x0};
            const bool sides = x0 < run.high || x0 + run_bytes + run.high > w, vertical = run.high > vertical_last;
            // Radii spanning 64 or more are taken in windows of 64 from the smallest on.
            for (int32_t base = run.low;;) {
                const uint64_t bits = base == run.low ? run.bits : radius_bits<Regs>(kept, base, false);
                if (sides)
                    run_sums<Regs, true, true>(place, radii, bits, base, s);
                else if (vertical)
                    run_sums<Regs, true, false>(place, radii, bits, base, s);
                else
                    run_sums<Regs, false, false>(place, radii, bits, base, s);
                if (run.high < base + 64)
                    break;
                const __m256i window_end = _mm256_set1_epi8(static_cast<char>(base + 63));
                __m256i rest = ones;
                for (int i = 0; i < Regs; ++i) {
                    const __m256i done = _mm256_cmpeq_epi8(_mm256_min_epu8(radii[i], window_end), radii[i]);
                    rest = _mm256_min_epu8(rest, _mm256_or_si256(radii[i], done));
                }
                base = smallest(rest);
            }
            uint8_t *to = job.out + row_at + x0;
            if (count == run_bytes) {
                for (int i = 0; i < Regs; ++i)
                    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 32 * i), s[i]);
            } else { // the last bytes of a row: nothing past them is touched
                alignas(32) uint8_t last[run_bytes];
                for (int i = 0; i < Regs; ++i)
                    _mm256_store_si256(reinterpret_cast<__m256i *>(last + 32 * i), s[i]);
                std::memcpy(to, last, static_cast<size_t>(count));
            }
        }
    }
}

} // namespace

__attribute__((target("avx2"))) void ring_sums(const ring_job &job)
{
    if (job.x_begin < job.x_end)
        runs_of<2>(job);
}

namespace
{

__attribute__((target("avx2"))) inline void merge32(uint32_t *pixels, __m256i b, __m256i g, __m256i r)
{
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i bg_lo = _mm256_unpacklo_epi8(b, g), bg_hi = _mm256_unpackhi_epi8(b, g);
    const __m256i r_lo = _mm256_unpacklo_epi8(r, zero), r_hi = _mm256_unpackhi_epi8(r, zero);
    // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
    const __m256i p0 = _mm256_unpacklo_epi16(bg_lo, r_lo), p1 = _mm256_unpackhi_epi16(bg_lo, r_lo);
    const __m256i p2 = _mm256_unpacklo_epi16(bg_hi, r_hi), p3 = _mm256_unpackhi_epi16(bg_hi, r_hi);
    const __m256i in_order[4] = {_mm256_permute2x128_si256(p0, p1, 0x20), _mm256_permute2x128_si256(p2, p3, 0x20),
                                 _mm256_permute2x128_si256(p0, p1, 0x31), _mm256_permute2x128_si256(p2, p3, 0x31)};
    for (int i = 0; i < 4; ++i) {
        auto *to = reinterpret_cast<__m256i *>(pixels + 8 * i);
        _mm256_storeu_si256(to, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(to), alpha), in_order[i]));
    }
}

} // namespace

__attribute__((target("avx2"))) void split_bytes(const uint32_t *pixels, size_t n, uint8_t *b, uint8_t *g, uint8_t *r)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const bgr32 v = split32(pixels + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(b + i), v.b);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(g + i), v.g);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + i), v.r);
    }
    for (; i < n; ++i) {
        b[i] = static_cast<uint8_t>(pixels[i]);
        g[i] = static_cast<uint8_t>(pixels[i] >> 8);
        r[i] = static_cast<uint8_t>(pixels[i] >> 16);
    }
}

__attribute__((target("avx2"))) void merge_bytes(uint32_t *pixels, size_t n, const uint8_t *b, const uint8_t *g,
                                                 const uint8_t *r)
{
    auto merge_at = [&](size_t i) __attribute__((target("avx2"))) {
        merge32(pixels + i, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(g + i)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + i)));
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        merge_at(i);
    if (i < n && n >= 32) { // the last 32 again: writing a pixel twice writes the same
        merge_at(n - 32);
        return;
    }
    for (; i < n; ++i)
        pixels[i] =
            (pixels[i] & 0xFF000000u) | b[i] | static_cast<uint32_t>(g[i]) << 8 | static_cast<uint32_t>(r[i]) << 16;
}

} // namespace kernel_detail
