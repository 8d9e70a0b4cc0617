// Ring sums grouped by radius in runs of 128 bytes, two AVX-512 registers each: a run twice
// the width of a register holds only a few more radii than one register's width would, so
// each radius's sweep, with its scalar work and the loop's last, mispredicted test, serves
// twice the bytes. Each run holds its own row from 128 bytes before it to 128 after it. For
// radii up to 64, the rows above and below are loaded aligned as well, 64 bytes before the
// run to 64 after it, and summed down their columns with the own row; byte permutes of those
// sums shift the side samples into place. Up to 128, only the own row's side samples are
// permutes. The frame is taken in strips of two runs, each down all its rows.
#include "gfx/vector_lanes.h"
#include "kernels/ring_runs.h"

#include <algorithm>

#define AVX512_VBMI __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace kernel_detail
{

bool ring_lanes512_available()
{
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi");
    return vbmi && vector_lanes::avx512_lanes();
}

namespace
{

AVX512_VBMI inline __m512i load64(const uint8_t *p)
{
    return _mm512_loadu_si512(p);
}

AVX512_VBMI inline __m512i add(__m512i a, __m512i b)
{
    return _mm512_add_epi8(a, b);
}

// A run of 128 bytes of a row in two registers, and its own row from 128 bytes before the
// run to 128 after it.
struct run128 {
    const uint8_t *at;          // the run's first byte in the plane of eighths
    ptrdiff_t stride;           // bytes per row
    int32_t up_last, down_last; // y and h - 1 - y
    int32_t x0, w;              // the run's first column and the row's width
    __m512i before2, before, own0, own1, after, after2;
};

// Lanes whose sample r to the left, or to the right, lies in the row, of the 64 bytes from x0.
inline uint64_t left_in(int32_t x0, ptrdiff_t r)
{
    const ptrdiff_t out = r - x0;
    return out <= 0 ? ~0ull : out >= 64 ? 0 : ~0ull << out;
}

inline uint64_t right_in(int32_t x0, int32_t w, ptrdiff_t r)
{
    const ptrdiff_t in = w - x0 - r;
    return in >= 64 ? ~0ull : in <= 0 ? 0 : (1ull << in) - 1;
}

// The sums of one radius for the two halves of a run.
struct pair {
    __m512i low, high;
};

// Per radius present (bits, from base on), the run's ring sums of that radius are put into
// the lanes of that radius of sums. Vertical: a radius may pass the first or last row, whose
// samples fall back to row y. Sides: a radius may pass either end of the row, whose samples
// fall back to the lane's own column.
template <bool Vertical, bool Sides>
AVX512_VBMI inline pair run_sums(const run128 &p, pair radii, uint64_t bits, int32_t base, pair sums)
{
    const __m512i lane = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44,
                                         43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24,
                                         23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                         1, 0);
    // Permute indices 0..63 pick from the first register, 64..127 from the second; only their
    // low seven bits count.
    const __m512i lane_after = add(lane, _mm512_set1_epi8(64));
    while (bits != 0) {
        const ptrdiff_t r = base + __builtin_ctzll(bits);
        bits &= bits - 1;
        const row_offsets rows = rows_at<Vertical>(r, p.stride, p.up_last, p.down_last);
        const uint8_t *u = p.at - rows.up, *d = p.at + rows.down;
        const __m512i rv = _mm512_set1_epi8(static_cast<char>(r));
        const __m512i middle0 = add(load64(u), load64(d)), middle1 = add(load64(u + 64), load64(d + 64));
        // Down three columns: the lane's own (the sample at the lane itself is not in the
        // ring), r to its left and r to its right.
        const __m512i own0 = add(middle0, p.own0), own1 = add(middle1, p.own1);
        pair to_left, to_right;
        if (r <= 64) {
            // The columns 64 bytes before the run and 64 after it, aligned as the run is,
            // hold every side sample: each side is a byte permute of two of them.
            const __m512i before = add(add(load64(u - 64), load64(d - 64)), p.before);
            const __m512i after = add(add(load64(u + 128), load64(d + 128)), p.after);
            const __m512i left = _mm512_sub_epi8(lane_after, rv), right = add(lane, rv);
            to_left = {_mm512_permutex2var_epi8(before, left, own0), _mm512_permutex2var_epi8(own0, left, own1)};
            to_right = {_mm512_permutex2var_epi8(own0, right, own1), _mm512_permutex2var_epi8(own1, right, after)};
        } else if (r <= 128) {
            // The own row's side samples lie in the 128 bytes before each half and the 128
            // after: indices lane + 128 - r and lane + r - 64, in their low seven bits.
            const __m512i left = _mm512_sub_epi8(lane, rv), right = add(lane_after, rv);
            to_left = {add(add(load64(u - r), load64(d - r)), _mm512_permutex2var_epi8(p.before2, left, p.before)),
                       add(add(load64(u + 64 - r), load64(d + 64 - r)),
                           _mm512_permutex2var_epi8(p.before, left, p.own0))};
            to_right = {add(add(load64(u + r), load64(d + r)), _mm512_permutex2var_epi8(p.own1, right, p.after)),
                        add(add(load64(u + 64 + r), load64(d + 64 + r)),
                            _mm512_permutex2var_epi8(p.after, right, p.after2))};
        } else {
            to_left = {add(add(load64(u - r), load64(d - r)), load64(p.at - r)),
                       add(add(load64(u + 64 - r), load64(d + 64 - r)), load64(p.at + 64 - r))};
            to_right = {add(add(load64(u + r), load64(d + r)), load64(p.at + r)),
                        add(add(load64(u + 64 + r), load64(d + 64 + r)), load64(p.at + 64 + r))};
        }
        if (Sides) {
            to_left.low = _mm512_mask_blend_epi8(left_in(p.x0, r), own0, to_left.low);
            to_left.high = _mm512_mask_blend_epi8(left_in(p.x0 + 64, r), own1, to_left.high);
            to_right.low = _mm512_mask_blend_epi8(right_in(p.x0, p.w, r), own0, to_right.low);
            to_right.high = _mm512_mask_blend_epi8(right_in(p.x0 + 64, p.w, r), own1, to_right.high);
        }
        sums.low = _mm512_mask_mov_epi8(sums.low, _mm512_cmpeq_epi8_mask(radii.low, rv),
                                        add(add(to_left.low, to_right.low), middle0));
        sums.high = _mm512_mask_mov_epi8(sums.high, _mm512_cmpeq_epi8_mask(radii.high, rv),
                                         add(add(to_left.high, to_right.high), middle1));
    }
    return sums;
}

// Lanes of the first count of 64 bytes.
inline uint64_t first_lanes(int32_t count)
{
    return count >= 64 ? ~0ull : count <= 0 ? 0 : (1ull << count) - 1;
}

// The ring sums of the columns x_begin <= x < x_end of every row of the job, runs of 128
// bytes from x_begin on.
AVX512_VBMI void strip_sums(const ring_job &job, int32_t x_begin, int32_t x_end)
{
    constexpr int32_t run_bytes = 128;
    const int32_t w = job.w, h = job.h;
    const auto run_count = static_cast<size_t>(x_end - x_begin + run_bytes - 1) / run_bytes;
    thread_local row_runs row;
    row.runs.resize(run_count);
    row.radii.resize(run_bytes * run_count);
    for (int32_t y = job.y_begin; y < job.y_end; ++y) {
        const ptrdiff_t row_at = static_cast<ptrdiff_t>(y) * w;
        const uint8_t *q_row = job.q->data() + row_at;
        const int32_t vertical_last = std::min(y, h - 1 - y);
        find_run_radii<4>(job.radius->data() + row_at, x_begin, x_end, row);
        for (size_t k = 0; k < run_count; ++k) {
            const int32_t x0 = x_begin + static_cast<int32_t>(run_bytes * k);
            const int32_t count = std::min(run_bytes, x_end - x0);
            const uint8_t *kept = row.radii.data() + run_bytes * k;
            const run_radii run = row.runs[k];
            const uint8_t *at = q_row + x0;
            const run128 place{at,
                               w,
                               y,
                               h - 1 - y,
                               x0,
                               w,
                               load64(at - 128),
                               load64(at - 64),
                               load64(at),
                               load64(at + 64),
                               load64(at + 128),
                               load64(at + 192)};
            const pair radii{load64(kept), load64(kept + 64)};
            const bool sides = x0 < run.high || x0 + run_bytes + run.high > w, vertical = run.high > vertical_last;
            pair s{_mm512_setzero_si512(), _mm512_setzero_si512()};
            for (int32_t base = run.low;;) {
                const uint64_t bits = base == run.low ? run.bits : radius_bits<4>(kept, base, false);
                if (sides)
                    s = run_sums<true, true>(place, radii, bits, base, s);
                else if (vertical)
                    s = run_sums<true, false>(place, radii, bits, base, s);
                else
                    s = run_sums<false, false>(place, radii, bits, base, s);
                if (run.high < base + 64)
                    break;
                base = next_window<4>(kept, base);
            }
            // The last bytes of a row: nothing past them is touched.
            _mm512_mask_storeu_epi8(job.out + row_at + x0, first_lanes(count), s.low);
            _mm512_mask_storeu_epi8(job.out + row_at + x0 + 64, first_lanes(count - 64), s.high);
        }
    }
}

} // namespace

AVX512_VBMI void ring_sums512(const ring_job &job)
{
    // Strips of two runs, each down all the rows: the rows that a strip's rings reach from
    // one row stay in the first-level cache for the next, which rows of a whole frame's width
    // would push out.
    constexpr int32_t strip_bytes = 256;
    for (int32_t x = job.x_begin; x < job.x_end; x += strip_bytes)
        strip_sums(job, x, std::min(job.x_end, x + strip_bytes));
}

} // namespace kernel_detail
