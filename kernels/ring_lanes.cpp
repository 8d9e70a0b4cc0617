// Ring sums grouped by radius, and byte planes, in AVX2 registers; the ring sums hand over to
// the AVX-512 body where the processor has one.
#include "kernels/ring_lanes.h"

#include "gfx/vector_lanes.h"
#include "kernels/lanes.h"
#include "kernels/ring_runs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kernel_detail
{

bool ring_lanes_available()
{
    return kernel_widest_lanes().widest >= vector_lanes::lanes::avx2;
}

void ring_plane::resize(int32_t w, int32_t h)
{
    // The sums read up to 256 bytes (the largest radius, in whole lines of 64) before a run
    // and 384 after its first byte (its 128 bytes and the 256 past them), also in the first
    // and last rows.
    // The first byte starts a cache line, so that runs of rows whose width is a multiple of 64
    // load whole lines above and below them.
    constexpr size_t reach = 256 + 128, line = 64;
    storage.resize(static_cast<size_t>(w) * h + 2 * reach + line);
    guard = reach + (line - (reinterpret_cast<uintptr_t>(storage.data()) + reach) % line) % line;
}

namespace
{

// How far the side samples of each column of a row may reach (255 at most).
struct side_rooms {
    std::vector<uint8_t> left, right;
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
            _mm256_add_epi8(_mm256_add_epi8(load32(at - r), load32(at + r)), _mm256_add_epi8(load32(u), load32(d))),
            _mm256_add_epi8(_mm256_add_epi8(load32(u - r), load32(u + r)), _mm256_add_epi8(load32(d - r), load32(d + r))));
    // Down three columns: the lane's own, r to its left and r to its right.
    const __m256i above_below = _mm256_add_epi8(load32(u), load32(d));
    const __m256i own = _mm256_add_epi8(above_below, load32(at));
    const __m256i to_left = _mm256_add_epi8(_mm256_add_epi8(load32(u - r), load32(at - r)), load32(d - r));
    const __m256i to_right = _mm256_add_epi8(_mm256_add_epi8(load32(u + r), load32(at + r)), load32(d + r));
    const __m256i left_reach = load32(left_room), right_reach = load32(right_room);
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
        const row_offsets rows = rows_at<Vertical>(r, p.stride, p.up_last, p.down_last);
        const __m256i rv = _mm256_set1_epi8(static_cast<char>(r));
        for (int i = 0; i < Regs; ++i) {
            const uint8_t *at = p.at + 32 * i;
            const __m256i sum =
                ring32<Sides>(at, at - rows.up, at + rows.down, r, rv, p.left_room + 32 * i, p.right_room + 32 * i);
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
    thread_local side_rooms room;
    row.runs.resize(run_count);
    row.radii.resize(run_bytes * run_count);
    room.left.resize(static_cast<size_t>(w) + run_bytes);
    room.right.resize(static_cast<size_t>(w) + run_bytes);
    for (int32_t x = 0; x < w + run_bytes; ++x) {
        room.left[x] = static_cast<uint8_t>(std::min(x, 255));
        room.right[x] = static_cast<uint8_t>(std::clamp(w - 1 - x, 0, 255));
    }
    for (int32_t y = job.y_begin; y < job.y_end; ++y) {
        const ptrdiff_t row_at = static_cast<ptrdiff_t>(y) * w;
        const uint8_t *q_row = job.q->data() + row_at;
        const int32_t up_last = y, down_last = h - 1 - y, vertical_last = std::min(up_last, down_last);
        find_run_radii<Regs>(job.radius->data() + row_at, job.x_begin, job.x_end, row);
        for (size_t k = 0; k < run_count; ++k) {
            const int32_t x0 = job.x_begin + static_cast<int32_t>(run_bytes * k);
            const int32_t count = std::min(run_bytes, job.x_end - x0);
            const uint8_t *kept = row.radii.data() + run_bytes * k;
            __m256i radii[Regs], s[Regs];
            for (int i = 0; i < Regs; ++i) {
                radii[i] = load32(kept + 32 * i);
                s[i] = _mm256_setzero_si256();
            }
            const run_radii run = row.runs[k];
            const run_place place{q_row + x0, w, up_last, down_last, room.left.data() + x0, room.right.data() + x0};
            const bool sides = x0 < run.high || x0 + run_bytes + run.high > w, vertical = run.high > vertical_last;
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
                base = next_window<Regs>(kept, base);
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
    if (job.x_begin >= job.x_end)
        return;
    if (ring_lanes_avx512_available())
        ring_sums512(job);
    else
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
