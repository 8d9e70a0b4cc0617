// Ring sums grouped by radius in runs of 128 bytes, two AVX-512 registers each. A run twice
// the width of a register holds only a few more radii than one register would, so each
// radius's sweep (its scalar work, and the mispredicted test that ends a run's sweeps) serves
// twice the bytes. Each run holds its own row from 256 bytes before it to 256 after it. For
// each radius, the rows above and below are loaded 64 bytes at a time at whole multiples of
// 64 from the run (which starts a cache line where rows are a multiple of 64 bytes long) and
// summed down their columns with the own row; byte permutes of two such lines of sums shift
// each lane's side samples into place. Loading the side samples unaligned instead would cross
// a cache line with nearly every load, which costs about as much as two. The frame is taken
// in strips of two runs, each down all its rows.
#include "gfx/vector_lanes.h"
#include "kernels/lanes.h"
#include "kernels/ring_runs.h"

#include <algorithm>

#define AVX512_VBMI __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace kernel_detail
{

bool ring_lanes_avx512_available()
{
    return kernel_widest_lanes().vbmi;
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

// A run of 128 bytes of a row, and its own row from 256 bytes before the run to 256 after
// it: line[j + 4] holds the 64 bytes from 64 j on, the run itself in lines 0 and 1.
struct run128 {
    const uint8_t *at;          // the run's first byte in the plane of eighths
    ptrdiff_t stride;           // bytes per row
    int32_t up_last, down_last; // y and h - 1 - y
    int32_t x0, w;              // the run's first column and the row's width
    __m512i line[10];
};

// Lanes of the first count of 64 bytes.
inline uint64_t first_lanes(ptrdiff_t count)
{
    return count >= 64 ? ~0ull : count <= 0 ? 0 : (1ull << count) - 1;
}

// Lanes whose sample r to the left, or to the right, lies in the row, of the 64 bytes from x0.
inline uint64_t left_in(int32_t x0, ptrdiff_t r)
{
    const ptrdiff_t out = r - x0;
    return out <= 0 ? ~0ull : out >= 64 ? 0 : ~0ull << out;
}

inline uint64_t right_in(int32_t x0, int32_t w, ptrdiff_t r)
{
    return first_lanes(w - x0 - r);
}

// A register for each half of a run.
struct pair {
    __m512i low, high;
};

// Lane i holds i.
AVX512_VBMI inline __m512i lane_index()
{
    return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40,
                           39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                           15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// The column sums of line J of the rows above, below and the run's own row; own holds those
// of lines 0 and 1.
template <int J>
AVX512_VBMI inline __m512i column(const run128 &p, const uint8_t *u, const uint8_t *d, pair own)
{
    if constexpr (J == 0)
        return own.low;
    else if constexpr (J == 1)
        return own.high;
    else
        return add(add(load64(u + 64 * J), load64(d + 64 * J)), p.line[J + 4]);
}

// The side samples of radii 64 M < r <= 64 (M + 1) (and r = 0 for M = 0), summed down
// their columns: each lies 64 M to 64 (M + 2) bytes from its lane, in a byte permute of two
// lines of column sums.
template <int M>
AVX512_VBMI inline void side_sums(const run128 &p, const uint8_t *u, const uint8_t *d, __m512i rv, pair own,
                                  pair &to_left, pair &to_right)
{
    // Permute indices 0..63 pick from the first line, 64..127 from the second; only their
    // low seven bits count: lane + 64 (M + 1) - r to the left, lane + r - 64 M to the right.
    const __m512i lane = lane_index(), lane_after = add(lane, _mm512_set1_epi8(64));
    const __m512i left = _mm512_sub_epi8(M % 2 == 1 ? lane : lane_after, rv);
    const __m512i right = add(M % 2 == 1 ? lane_after : lane, rv);
    const __m512i left0 = column<-M - 1>(p, u, d, own), left1 = column<-M>(p, u, d, own),
                  left2 = column<1 - M>(p, u, d, own);
    const __m512i right0 = column<M>(p, u, d, own), right1 = column<M + 1>(p, u, d, own),
                  right2 = column<M + 2>(p, u, d, own);
    to_left = {_mm512_permutex2var_epi8(left0, left, left1), _mm512_permutex2var_epi8(left1, left, left2)};
    to_right = {_mm512_permutex2var_epi8(right0, right, right1), _mm512_permutex2var_epi8(right1, right, right2)};
}

// Per radius present (bits, from base on), the run's ring sums of that radius are put into
// the lanes of that radius of sums. Vertical: a radius may pass the first or last row, whose
// samples fall back to row y. Sides: a radius may pass either end of the row, whose samples
// fall back to the lane's own column.
template <bool Vertical, bool Sides>
AVX512_VBMI inline pair run_sums(const run128 &p, pair radii, uint64_t bits, int32_t base, pair sums)
{
    while (bits != 0) {
        const ptrdiff_t r = base + __builtin_ctzll(bits);
        bits &= bits - 1;
        const row_offsets rows = rows_at<Vertical>(r, p.stride, p.up_last, p.down_last);
        const uint8_t *u = p.at - rows.up, *d = p.at + rows.down;
        const __m512i rv = _mm512_set1_epi8(static_cast<char>(r));
        const pair middle{add(load64(u), load64(d)), add(load64(u + 64), load64(d + 64))};
        // Down three columns: the lane's own (the sample at the lane itself is not in the
        // ring), r to its left and r to its right.
        const pair own{add(middle.low, p.line[4]), add(middle.high, p.line[5])};
        pair to_left, to_right;
        if (r <= 64)
            side_sums<0>(p, u, d, rv, own, to_left, to_right);
        else if (r <= 128)
            side_sums<1>(p, u, d, rv, own, to_left, to_right);
        else if (r <= 192)
            side_sums<2>(p, u, d, rv, own, to_left, to_right);
        else
            side_sums<3>(p, u, d, rv, own, to_left, to_right);
        if (Sides) {
            to_left.low = _mm512_mask_blend_epi8(left_in(p.x0, r), own.low, to_left.low);
            to_left.high = _mm512_mask_blend_epi8(left_in(p.x0 + 64, r), own.high, to_left.high);
            to_right.low = _mm512_mask_blend_epi8(right_in(p.x0, p.w, r), own.low, to_right.low);
            to_right.high = _mm512_mask_blend_epi8(right_in(p.x0 + 64, p.w, r), own.high, to_right.high);
        }
        sums.low = _mm512_mask_mov_epi8(sums.low, _mm512_cmpeq_epi8_mask(radii.low, rv),
                                        add(add(to_left.low, to_right.low), middle.low));
        sums.high = _mm512_mask_mov_epi8(sums.high, _mm512_cmpeq_epi8_mask(radii.high, rv),
                                         add(add(to_left.high, to_right.high), middle.high));
    }
    return sums;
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
            run128 place{at, w, y, h - 1 - y, x0, w, {}};
            for (int j = 0; j < 10; ++j)
                place.line[j] = load64(at + 64 * (j - 4));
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
