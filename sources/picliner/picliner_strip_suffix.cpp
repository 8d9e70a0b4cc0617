// A frame row under many strips worked out from each pixel's last strips: sixteen pixels at a
// time, two runs of their last blends (from 0 and from 255) in 16-bit lanes, B and R in one
// register and G and A in another. The A lanes of the runs are carried along but never read:
// the A byte is the capped sum of the rises.
#include "sources/picliner/picliner_strip_suffix.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_blend_stretches.h"
#include "sources/picliner/picliner_frame_runs.h"
#include "sources/picliner/picliner_lane_runs.h"
#include "sources/picliner/picliner_same_pixels.h"
#include "sources/picliner/picliner_settle_runs.h"
#include "sources/picliner/picliner_strip_terms.h"
#include "sources/picliner/picliner_suffix_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using namespace picliner_suffix;

// Blocks of sixteen pixels at bx[j] (masks on[j] of their pixels, A bytes a[j]) run side by
// side from their last window blends, from 0 and from 255 in every colour byte, the window
// doubling up to longest blends while any of them is left unsettled; each block whose runs
// agree stored and flagged in done. Some photo values hold both runs at fixed points of their
// own a step apart, so a block that the first doublings leave unsettled seldom settles at
// all; runs that agree settle the pixels whatever came before them, even where they took
// every blend given. terms: photo holds the photo's terms (picliner_strip_terms.h).
template <int n, bool terms>
PICLINER_AVX512 void settle_blocks(uint32_t *row, const uint32_t *photo, std::span<const picliner_row_blend> blends,
                                 int32_t window, int32_t longest, const int32_t (&bx)[n], const __mmask16 (&on)[n],
                                 const __m512i (&a)[n], uint8_t *done)
{
    const auto m = static_cast<int32_t>(blends.size());
    bool open[n];
    for (int j = 0; j < n; ++j)
        open[j] = true;
    for (int32_t k = std::min(window, longest); k > 0; k = std::min(2 * k, longest)) {
        settle_runs r[n];
        for (int j = 0; j < n; ++j)
            r[j] = settle_start();
        for (int32_t i = m - k; i < m; ++i) {
            const picliner_row_blend &b = blends[static_cast<size_t>(i)];
            __m512i sv[n];
            for (int j = 0; j < n; ++j)
                sv[j] = _mm512_maskz_loadu_epi32(on[j], photo + b.at + bx[j]);
            settle_blend<n, terms>(r, sv, b.opaque, b.alpha, b.count);
        }
        int left = 0;
        for (int j = 0; j < n; ++j) {
            if (open[j] && settle_agree(r[j])) {
                _mm512_mask_storeu_epi32(row + bx[j], on[j], _mm512_or_si512(settle_colour(r[j]), _mm512_slli_epi32(a[j], 24)));
                done[bx[j] / 16] = 1;
                open[j] = false;
            }
            left += open[j];
        }
        if (left == 0 || k == longest)
            return;
        if constexpr (n == 2) {
            // One block left: on alone.
            if (left == 1) {
                const int j = open[0] ? 0 : 1;
                settle_blocks<1, terms>(row, photo, blends, std::min(2 * k, longest), longest, {bx[j]}, {on[j]}, {a[j]},
                                        done);
                return;
            }
        }
    }
}

// The blocks of sixteen pixels of row_blends' columns, from the one holding column lo on (a
// block's pixels outside lo .. hi - 1 left as they are). Settling (done[b] is block b's flag,
// for the block holding frame columns 16 b .. 16 b + 15): each block is run from ever more of
// its last blends, two blocks side by side (settle_blocks), and stored where that settles
// every pixel of it, A byte included, flagged where those are all of its columns in the frame
// (fw wide); the window doubles up to doublings times. Else
// each block not flagged is run from the frame's pixels through every blend, four blocks side
// by side (picliner_frame_runs.h). terms: photo holds the photo's terms of blends all opaque
// and of one table row (picliner_strip_terms.h).
template <bool terms>
PICLINER_AVX512 void suffix16(uint32_t *row, int32_t fw, const uint32_t *photo, const picliner_row_blends &rb,
                            int32_t window, int32_t doublings, bool settling, uint8_t *done, uint32_t opaque_rise,
                            std::span<const int32_t> translucent, std::span<const picliner_blend_cycle> cycles = {})
{
    const auto m = static_cast<int32_t>(rb.blends.size());
    const picliner_row_blend *blends = rb.blends.data();
    // A block that the window's first doublings leave unsettled seldom settles at all.
    const int32_t longest = std::min(m, window << doublings);
    constexpr int batch = 4;
    struct {
        int32_t bx[batch];
        __mmask16 on[batch];
        __m512i d[batch], a[batch];
    } queue;
    int queued = 0;
    bool first_pair = true;
    for (int32_t bx = rb.lo - rb.lo % 16; bx < rb.hi; bx += 16) {
        uint8_t &flag = done[bx / 16];
        // Settling takes only blocks whose frame columns all lie in lo .. hi - 1, so that every
        // block it stores is flagged, and none flagged before (a second run from a longer tail).
        if (flag != 0 || (settling && (bx < rb.lo || std::min(bx + 16, fw) > rb.hi)))
            continue;
        const int32_t from = std::max(rb.lo - bx, 0), to = std::min(rb.hi - bx, 16);
        const auto on = static_cast<__mmask16>(((1u << to) - 1) & ~((1u << from) - 1));
        // A whole block's pixels are loaded plainly: masked, this load of the frame row (after
        // the masked stores of the blocks before) stalled.
        const __m512i d = on == 0xFFFF ? _mm512_loadu_si512(row + bx) : _mm512_maskz_loadu_epi32(on, row + bx);
        // The A byte: the frame's plus every blend's rise, at most 255.
        __m512i rise = _mm512_set1_epi32(static_cast<int32_t>(opaque_rise));
        if (opaque_rise < 255)
            for (const int32_t i : translucent) {
                const picliner_row_blend &b = blends[i];
                const __m512i sa = _mm512_srli_epi32(_mm512_maskz_loadu_epi32(on, photo + b.at + bx), 24);
                const __m512i step = _mm512_srli_epi32(_mm512_mullo_epi32(sa, _mm512_set1_epi32(b.alpha)), 8);
                rise = _mm512_min_epu32(_mm512_set1_epi32(255),
                                        _mm512_add_epi32(rise, _mm512_mullo_epi32(step, _mm512_set1_epi32(b.count))));
            }
        const __m512i a = _mm512_min_epu32(_mm512_set1_epi32(255), _mm512_add_epi32(_mm512_srli_epi32(d, 24), rise));
        if (!settling) {
            // Run from the frame's pixels several blocks at a time: blocks wait for a batch.
            queue.bx[queued] = bx, queue.on[queued] = on, queue.d[queued] = d, queue.a[queued] = a;
            if (++queued == batch) {
                run_from_frame<batch, terms>(row, photo, rb, queue.bx, queue.on, queue.d, queue.a, cycles);
                queued = 0;
            }
            continue;
        }
        // The frame's A byte still counts where the blends raise it by less than 255.
        if (_mm512_mask_cmplt_epu32_mask(on, rise, _mm512_set1_epi32(255)) != 0)
            continue;
        // Settled two blocks at a time: blocks wait for a pair.
        queue.bx[queued] = bx, queue.on[queued] = on, queue.a[queued] = a;
        if (++queued == 2) {
            settle_blocks<2, terms>(row, photo, rb.blends, window, longest, {queue.bx[0], queue.bx[1]}, {queue.on[0], queue.on[1]},
                             {queue.a[0], queue.a[1]}, done);
            queued = 0;
            // Under strips of one table row a row's blocks mostly settle all together or hardly
            // any do (their last strips' photo values hold the runs a step apart or not, row by
            // row): where the row's first pair is left open, its other blocks are left to run
            // from the frame rather than tried. Either way each pixel comes out the same.
            if (terms && first_pair && !done[queue.bx[0] / 16] && !done[queue.bx[1] / 16])
                return;
            first_pair = false;
        }
    }
    if (settling) {
        if (queued == 1)
            settle_blocks<1, terms>(row, photo, rb.blends, window, longest, {queue.bx[0]}, {queue.on[0]}, {queue.a[0]},
                                    done);
        return;
    }
    // The last blocks of the row, two and then one at a time.
    int k = 0;
    for (; k + 2 <= queued; k += 2)
        run_from_frame<2, terms>(row, photo, rb, {queue.bx[k], queue.bx[k + 1]}, {queue.on[k], queue.on[k + 1]},
                          {queue.d[k], queue.d[k + 1]}, {queue.a[k], queue.a[k + 1]}, cycles);
    if (k < queued)
        run_from_frame<1, terms>(row, photo, rb, {queue.bx[k]}, {queue.on[k]}, {queue.d[k]}, {queue.a[k]}, cycles);
}

// What a blend maps a pixel by besides its photo pixels: its opaque flag with its table row
// (opaque) or its alpha (translucent). Consecutive blends of the same photo pixels and key
// merge into one of their summed count.
uint32_t merge_key(const picliner_row_blend &b)
{
    return static_cast<uint32_t>(b.opaque) << 8 | (b.opaque ? opaque_blends[b.alpha].row : b.alpha);
}

// The 8-bit store mask of four blends (two 8-byte words each) from their four start bits.
constexpr std::array<uint8_t, 16> blend_word_masks = [] {
    std::array<uint8_t, 16> t{};
    for (uint32_t k = 0; k < 16; ++k)
        for (uint32_t b = 0; b < 4; ++b)
            if (k >> b & 1)
                t[k] = static_cast<uint8_t>(t[k] | 3u << (2 * b));
    return t;
}();

// The first blend of each run of blends alike (merge_key), eight blends at a time from
// blends[0]: each such blend stored at o[m], m moving on, with sums[m] the counts of the
// blends before it; total the counts of all blends looked at. Returns the number looked at
// (a multiple of eight). o and sums take eight places past the last one stored.
PICLINER_AVX512 size_t merge_starts_avx512(const picliner_row_blend *blends, size_t n, picliner_row_blend *o, int64_t *sums,
                                       size_t &m, int64_t &total)
{
    static_assert(sizeof(picliner_row_blend) == 16);
    const __m512i even = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), odd = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    const __m512i zero = _mm512_setzero_si512(), byte = _mm512_set1_epi64(255), last = _mm512_set1_epi64(7);
    __m512i at_before = zero, key_before = zero, carry = _mm512_set1_epi64(total);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512i lo = _mm512_loadu_si512(blends + i), hi = _mm512_loadu_si512(blends + i + 4);
        const __m512i at = _mm512_permutex2var_epi64(lo, even, hi), rest = _mm512_permutex2var_epi64(lo, odd, hi);
        const __m512i alpha = _mm512_and_si512(_mm512_srli_epi64(rest, 32), byte);
        const __m512i opaque = _mm512_and_si512(_mm512_srli_epi64(rest, 40), byte);
        // The table row (255 x alpha) >> 9, as opaque_blends holds it.
        const __m512i row = _mm512_srli_epi64(_mm512_sub_epi64(_mm512_slli_epi64(alpha, 8), alpha), 9);
        const __mmask8 is_opaque = _mm512_test_epi64_mask(opaque, opaque);
        const __m512i key = _mm512_or_si512(_mm512_slli_epi64(opaque, 8), _mm512_mask_mov_epi64(alpha, is_opaque, row));
        // Each blend against the one before it (the first blend of all starts a run).
        auto starts = static_cast<uint32_t>(_mm512_cmpneq_epi64_mask(at, _mm512_alignr_epi64(at, at_before, 7)) |
                                            _mm512_cmpneq_epi64_mask(key, _mm512_alignr_epi64(key, key_before, 7)));
        if (i == 0)
            starts |= 1;
        at_before = at, key_before = key;
        // The counts summed up to and with each blend, then less its own: those before it.
        const __m512i count = _mm512_srai_epi64(_mm512_slli_epi64(rest, 32), 32);
        __m512i sum = _mm512_add_epi64(count, _mm512_alignr_epi64(count, zero, 7));
        sum = _mm512_add_epi64(sum, _mm512_alignr_epi64(sum, zero, 6));
        sum = _mm512_add_epi64(sum, _mm512_alignr_epi64(sum, zero, 4));
        sum = _mm512_add_epi64(sum, carry);
        _mm512_storeu_si512(sums + m, _mm512_maskz_compress_epi64(static_cast<__mmask8>(starts), _mm512_sub_epi64(sum, count)));
        carry = _mm512_permutexvar_epi64(last, sum);
        const uint32_t low = starts & 15u, high = starts >> 4;
        _mm512_storeu_si512(o + m, _mm512_maskz_compress_epi64(blend_word_masks[low], lo));
        m += static_cast<size_t>(__builtin_popcount(low));
        _mm512_storeu_si512(o + m, _mm512_maskz_compress_epi64(blend_word_masks[high], hi));
        m += static_cast<size_t>(__builtin_popcount(high));
    }
    total = _mm_cvtsi128_si64(_mm512_castsi512_si128(carry));
    return i;
}

// The places in blends of the blends of translucent photo rows, in order, into out (cleared
// first). Rows are mostly all opaque: four blends are looked at a time, and listed one by one
// only where one of them is translucent.
PICLINER_AVX512 void list_translucent(std::span<const picliner_row_blend> blends, std::vector<int32_t> &out)
{
    static_assert(sizeof(picliner_row_blend) == 16 && offsetof(picliner_row_blend, opaque) == 13);
    out.clear();
    const size_t n = blends.size();
    // The opaque byte of each blend: byte 5 of its second 8-byte word.
    const __m512i opaque_byte = _mm512_set1_epi64(int64_t{0xFF} << 40);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m512i v = _mm512_loadu_si512(blends.data() + i);
        if (_mm512_mask_testn_epi64_mask(0xAA, v, opaque_byte) == 0)
            continue;
        for (size_t j = i; j < i + 4; ++j)
            if (!blends[j].opaque)
                out.push_back(static_cast<int32_t>(j));
    }
    for (; i < n; ++i)
        if (!blends[i].opaque)
            out.push_back(static_cast<int32_t>(i));
}

} // namespace

int32_t picliner_row_suffix_window(std::span<const picliner_row_blend> blends)
{
    // Some twelve halvings of the runs' difference of 255 leave most pixels settled (the
    // rounding down keeps a difference of 1 alive a while; a longer window takes the rest).
    constexpr float settled = -12.0f;
    const auto m = static_cast<int32_t>(blends.size());
    float shrunk = 0;
    for (int32_t k = 1; 2 * k <= m; ++k) {
        const picliner_row_blend &b = blends[static_cast<size_t>(m - k)];
        if (b.opaque)
            shrunk += opaque_blends[b.alpha].shrink * static_cast<float>(b.count);
        if (shrunk <= settled)
            return k;
    }
    return 0;
}

void picliner_row_suffix_avx512(uint32_t *row, int32_t fw, const uint32_t *photo, const picliner_row_blends &row_blends,
                                int32_t window, bool settling, uint8_t *done)
{
    // The A rise of the blends of opaque photo rows, the same for every pixel, and the blends
    // whose rise goes pixel by pixel.
    thread_local std::vector<int32_t> translucent;
    translucent.clear();
    uint32_t opaque_rise = 0;
    bool one_map = true; // every blend opaque, all of one table row
    if (settling) {
        for (size_t i = 0; i < row_blends.blends.size(); ++i) {
            const picliner_row_blend &b = row_blends.blends[i];
            one_map = one_map && b.opaque && opaque_blends[b.alpha].row == opaque_blends[row_blends.blends[0].alpha].row;
            if (!b.opaque)
                translucent.push_back(static_cast<int32_t>(i));
            else if (opaque_rise < 255)
                opaque_rise = std::min<uint32_t>(255, opaque_rise + opaque_blends[b.alpha].rise * static_cast<uint32_t>(b.count));
        }
    } else {
        // The run from the frame reads only the rise here (it lists the translucent blends of
        // the merged blends below), and the rise stays at 255 once it gets there: the row's
        // first few blends mostly take it there.
        for (size_t i = 0; i < row_blends.blends.size() && opaque_rise < 255; ++i) {
            const picliner_row_blend &b = row_blends.blends[i];
            if (b.opaque)
                opaque_rise = std::min<uint32_t>(255, opaque_rise + opaque_blends[b.alpha].rise * static_cast<uint32_t>(b.count));
        }
    }
    // Where every blend is opaque and of one table row, the photo's part of them made once.
    thread_local std::vector<uint32_t> terms;
    thread_local std::vector<picliner_row_blend> rebased;
    // Blends that all read the same opaque photo pixels are worked out value by value.
    if (picliner_blends_same_pixels(row_blends.blends)) {
        thread_local std::vector<picliner_row_blend> same_store;
        const std::span<const picliner_row_blend> same = picliner_merge_row_blends(row_blends.blends, same_store);
        if (picliner_same_pixels_row_avx512(row, fw, photo, {same, row_blends.lo, row_blends.hi}, picliner_row_suffix_window(same),
                                            settling, done, opaque_rise))
            return;
    }
    if (settling) {
        // Where every blend maps a byte d to floor(h s / 127) + floor((127 - h) d / 127) with
        // one h, the window (some twelve halvings at that h) leaves the runs apart only where
        // both sit a step apart at fixed points of their photo values, which longer windows of
        // the same maps seldom break: its doublings settled some 3 % more blocks at four times
        // the blends, so the window is tried once. Either way a block is stored only where its
        // runs agree, so the pixels come out the same.
        if (one_map && picliner_strip_terms_avx512(photo, row_blends, terms, rebased))
            suffix16<true>(row, fw, terms.data(), {rebased, row_blends.lo, row_blends.hi}, std::max(window, 1), 0,
                           settling, done, opaque_rise, translucent);
        else
            suffix16<false>(row, fw, photo, row_blends, std::max(window, 1), one_map ? 0 : 2, settling, done,
                            opaque_rise, translucent);
        return;
    }
    // Through every blend from the frame's pixels, blends in a row that make the same map are
    // one blend repeated, which stops once it leaves the pixels as they are (the opaque rise is
    // already summed above, so opaque blends merge on their table row alone).
    thread_local std::vector<picliner_row_blend> merged_store;
    const std::span<const picliner_row_blend> merged = picliner_merge_row_blends(row_blends.blends, merged_store);
    list_translucent(merged, translucent);
    const picliner_row_blends merged_blends{merged, row_blends.lo, row_blends.hi};
    // Rebasing moves every at alike, so the rebased blends come round where the merged ones do.
    // Where no one round runs through the row, stretches of it may each come round.
    thread_local std::vector<picliner_blend_cycle> cycles;
    cycles.clear();
    if (const picliner_blend_cycle cycle = picliner_find_blend_cycle(merged, picliner_lanes::avx512); cycle.period != 0)
        cycles.push_back(cycle);
    else
        picliner_find_blend_stretches(merged, picliner_lanes::avx512, cycles);
    // Where the last blends all read one photo row's pixels, the blocks' colour bytes mostly
    // settle over those alone: only the few left open run through every blend.
    if (translucent.empty() && picliner_lane_runs_row_avx512(row, photo, merged_blends, cycles, done, opaque_rise))
        return;
    if (picliner_strip_terms_avx512(photo, merged_blends, terms, rebased))
        suffix16<true>(row, fw, terms.data(), {rebased, row_blends.lo, row_blends.hi}, 1, 0, false, done, opaque_rise,
                       translucent, cycles);
    else
        suffix16<false>(row, fw, photo, merged_blends, 1, 0, false, done, opaque_rise, translucent, cycles);
}

std::span<const picliner_row_blend> picliner_merge_row_blends(std::span<const picliner_row_blend> blends,
                                                               std::vector<picliner_row_blend> &out)
{
    const size_t n = blends.size();
    if (n == 0)
        return blends;
    // Both only grow, so that a row's merge neither frees nor fills them again; the eight
    // spare places take the wide body's whole-register stores.
    thread_local std::vector<int64_t> before;
    if (out.size() < n + 8)
        out.resize(n + 8);
    if (before.size() < n + 9)
        before.resize(n + 9);
    picliner_row_blend *o = out.data();
    int64_t *sums = before.data();
    size_t m = 0, i = 0;
    int64_t total = 0;
    i = merge_starts_avx512(blends.data(), n, o, sums, m, total);
    // The blends the wide body left, one at a time.
    for (; i < n; ++i) {
        const picliner_row_blend &b = blends[i];
        if (i == 0 || b.at != blends[i - 1].at || merge_key(b) != merge_key(blends[i - 1])) {
            o[m] = b;
            sums[m++] = total;
        }
        total += b.count;
    }
    // Each run's count: the counts summed before the next run less those before it.
    sums[m] = total;
    for (size_t j = 0; j < m; ++j)
        o[j].count = static_cast<int32_t>(sums[j + 1] - sums[j]);
    return {o, m};
}
