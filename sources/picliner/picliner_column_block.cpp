// The column set's runs over a band, sixteen columns turned on their side at a time.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picliner/picliner_column_block.h"

#include "sources/picliner/picliner_column_chain.h"
#include "sources/picliner/picliner_column_suffix.h"
#include "sources/picliner/picliner_photo_window.h"
#include "sources/picliner/picliner_repeat.h"
#include "sources/picliner/picliner_transpose.h"
#include "sources/picliner/picliner_avx512.h"

#include <algorithm>
#include <climits>


namespace {

// The fewest runs over a column for which it is held split from the first to the last.
constexpr size_t few_runs = 8;

// One run over band rows lo .. hi - 1 (band row 0 at y0) of the column held in column[16],
// blended where it lies, its photo pixels gathered; repeated: the table of its blends, if any
// (picliner_repeat_table.h).
PICLINER_AVX512 void blend_packed(uint32_t column[16], const picliner_column_run &run, int32_t y0, int32_t lo, int32_t hi,
                             const uint32_t *photo, int32_t pw, const uint8_t *repeated)
{
    const bool watch = run.count > 1;
    const uint32_t *s = photo + static_cast<int64_t>(run.sy + lo - run.y) * pw + run.sx; // the photo at row lo
    const auto rows = static_cast<__mmask16>(((1u << (hi - lo)) - 1) << (lo - y0));
    const __m512i at = _mm512_mullo_epi32(
        _mm512_sub_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(lo - y0)),
        _mm512_set1_epi32(pw));
    const __m512i sv = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), rows, at, s, 4);
    if (_mm512_mask_cmplt_epu32_mask(rows, sv, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u))) != 0) {
        // Some photo pixel below A 255: the rows one by one through the table.
        picliner_composite_repeat_column(column + (lo - y0), 1, s, pw, hi - lo, run.alpha, run.count, watch,
                                         picliner_lanes::sse2);
        return;
    }
    if (repeated != nullptr) { // split for the table's lookups, its rows alone changed
        picliner_column_chain::split_column c = picliner_column_chain::split(column);
        picliner_column_chain::blend_opaque(c, sv, rows, picliner_column_chain::constants_of(run.alpha, run.count),
                                            run.count, repeated);
        picliner_column_chain::join(c, column);
        return;
    }
    const picliner_avx512_lanes lanes(run.alpha);
    const picliner_avx512_lanes::photo_part s_part = lanes.of_photo(sv);
    __m512i dv = _mm512_loadu_si512(column);
    for (int32_t c = 0; c < run.count; ++c) {
        const __m512i out = lanes.blend(dv, s_part);
        if (watch && _mm512_mask_cmpneq_epu32_mask(rows, out, dv) == 0)
            break;
        dv = _mm512_mask_mov_epi32(dv, rows, out);
    }
    _mm512_storeu_si512(column, dv);
}

// The table of a run's blends where tables are given and it has one.
inline const uint8_t *table_of(picliner_repeat_tables *tables, const picliner_column_run &run)
{
    return tables != nullptr && run.count >= picliner_repeat_fewest ? tables->of(run.alpha, run.count) : nullptr;
}

// Whether any of the column's runs reaches into rows y0 .. y1 - 1.
inline bool reaches(const picliner_column_lines &l, int32_t y0, int32_t y1)
{
    return l.first < l.end && l.reach_top < y1 && l.reach_bottom > y0;
}

// The window of the runs of columns c0 .. c0 + width - 1 over rows y0 .. y1 - 1 (at most 16),
// from the photo columns and row offsets that their block's runs read; left
// empty where it would be too large, or serve too few runs to pay for its turns. Only photo
// rows of the photo (ph rows) are loaded: every run reads within them. True where the window
// is filled and every pixel of it is opaque (those past the photo are 0, so not).
PICLINER_AVX512 bool fill_window(picliner_photo_window &w, const uint32_t *photo, int32_t pw, int32_t ph,
                               std::span<const picliner_column_lines> columns, const picliner_block_reads &reads,
                               int32_t c0, int32_t width, int32_t y0, int32_t y1)
{
    w.width = 0;
    const int32_t lo_x = reads.sx_lo, hi_x = reads.sx_hi, lo_d = reads.offset_lo, hi_d = reads.offset_hi;
    int32_t served = 0;
    for (int32_t c = c0; c < c0 + width; ++c) {
        const picliner_column_lines &l = columns[static_cast<size_t>(c)];
        if (reaches(l, y0, y1))
            served += l.end - l.first;
    }
    if (lo_x > hi_x || lo_d > hi_d || lo_x < 0 || hi_x - lo_x > picliner_photo_window::most - 16 || hi_d - lo_d > picliner_photo_window::most - 16)
        return false;
    const int32_t across = (hi_x - lo_x + 16) / 16, down = (hi_d - lo_d + 31) / 16;
    if (served < 32 * across * down)
        return false;
    w.x0 = lo_x, w.width = 16 * across, w.top = lo_d, w.height = 16 * down;
    __m512i all = _mm512_set1_epi32(-1); // every pixel turned, and-ed together
    for (int32_t i = 0; i < down; ++i)
        for (int32_t j = 0; j < across; ++j) {
            const int32_t x = lo_x + 16 * j;
            const auto inside = static_cast<__mmask16>(pw - x >= 16 ? 0xFFFF : (1u << (pw - x)) - 1);
            __m512i v[16];
            for (int32_t k = 0; k < 16; ++k) {
                const int32_t y = y0 + lo_d + 16 * i + k; // the photo row
                v[k] = y >= 0 && y < ph ? _mm512_maskz_loadu_epi32(inside, photo + static_cast<int64_t>(y) * pw + x)
                                        : _mm512_setzero_si512();
                all = _mm512_and_si512(all, v[k]);
            }
            picliner_transpose16(v);
            for (int32_t c = 0; c < 16; ++c)
                _mm512_store_si512(w.px[16 * j + c] + 16 * i, v[c]);
        }
    return _mm512_cmplt_epu32_mask(all, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u))) == 0;
}

// The window of the band of rows y0 .. y0 + 15 right below the band of upper (filled, width not
// 0), for the same runs: the same photo columns and row offsets, so its pixels are upper's
// sixteen rows further down; only its last sixteen rows are turned anew. True where every pixel
// turned anew is opaque (those past the photo are 0, so not).
PICLINER_AVX512 bool fill_window_below(picliner_photo_window &w, const picliner_photo_window &upper, const uint32_t *photo,
                                     int32_t pw, int32_t ph, int32_t y0)
{
    w.x0 = upper.x0, w.width = upper.width, w.top = upper.top, w.height = upper.height;
    for (int32_t x = 0; x < w.width; ++x)
        for (int32_t r = 0; r + 16 < w.height; r += 16)
            _mm512_store_si512(w.px[x] + r, _mm512_load_si512(upper.px[x] + r + 16));
    const int32_t r0 = w.height - 16; // the rows turned anew
    __m512i all = _mm512_set1_epi32(-1); // every pixel turned anew, and-ed together
    for (int32_t j = 0; j < w.width / 16; ++j) {
        const int32_t x = w.x0 + 16 * j;
        const auto inside = static_cast<__mmask16>(pw - x >= 16 ? 0xFFFF : (1u << (pw - x)) - 1);
        __m512i v[16];
        for (int32_t k = 0; k < 16; ++k) {
            const int32_t y = y0 + w.top + r0 + k; // the photo row
            v[k] = y >= 0 && y < ph ? _mm512_maskz_loadu_epi32(inside, photo + static_cast<int64_t>(y) * pw + x)
                                    : _mm512_setzero_si512();
            all = _mm512_and_si512(all, v[k]);
        }
        picliner_transpose16(v);
        for (int32_t c = 0; c < 16; ++c)
            _mm512_store_si512(w.px[16 * j + c] + r0, v[c]);
    }
    return _mm512_cmplt_epu32_mask(all, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u))) == 0;
}

} // namespace

PICLINER_AVX512 void picliner_column_band_avx512(uint32_t *frame, int32_t fw, const uint32_t *photo, int32_t pw, int32_t ph,
                                             std::span<const picliner_column_run> runs,
                                             std::span<const picliner_column_lines> columns,
                                             std::span<const picliner_block_reads> reads, int32_t y0, int32_t y1,
                                             const uint8_t *settled, const uint32_t *turned, int32_t first_block,
                                             int32_t end_block, int32_t turned_x0, const picliner_ready_run *ready,
                                             picliner_repeat_tables *repeat_tables)
{
    const int32_t blocks = (fw + 15) / 16;
    thread_local picliner_photo_window window;
    window.whole = turned, window.stride = ph + 2 * picliner_turned_pad, window.whole_x0 = turned_x0, window.y0 = y0;
    const auto band = static_cast<int32_t>(y1 - y0);
    // Band row k's photo pixel lies k photo rows below row 0's.
    const __m512i down =
        _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(pw));
    // The blocks of sixteen columns that hold runs, from the runs (sorted by column) on.
    // The runs of the blocks drawn, from those of their first column on.
    const auto run_at = [&](int32_t block) {
        return block < blocks ? static_cast<size_t>(columns[static_cast<size_t>(16 * block)].first) : runs.size();
    };
    for (size_t k = run_at(first_block), end = run_at(end_block); k < end;) {
        const int32_t c0 = runs[k].x - runs[k].x % 16;
        const int32_t width = fw - c0 < 16 ? fw - c0 : 16;
        // Whether any run of columns c0 .. c0 + 15 reaches into the band.
        bool any = false;
        for (int32_t c = c0; c < c0 + width; ++c) {
            const picliner_column_lines &l = columns[static_cast<size_t>(c)];
            any = any || (l.first < l.end && l.reach_top < y1 && l.reach_bottom > y0);
            k = std::max(k, static_cast<size_t>(l.end));
        }
        if (!any)
            continue;
        // The band rows whose pixels of these columns are final already: nothing to draw where
        // that is all of them.
        uint32_t final_rows = 0;
        for (int32_t r = 0; settled && r < band; ++r)
            final_rows |= settled[static_cast<int64_t>(y0 + r) * blocks + c0 / 16] != 0 ? 1u << r : 0u;
        if (final_rows == (1u << band) - 1)
            continue;
        const auto lanes = static_cast<__mmask16>((1u << width) - 1);
        alignas(64) uint32_t block[16][16]; // block[column][band row]
        __m512i v[16];
        for (int32_t r = 0; r < 16; ++r)
            v[r] = r < band ? _mm512_maskz_loadu_epi32(lanes, frame + static_cast<int64_t>(y0 + r) * fw + c0)
                            : _mm512_setzero_si512();
        picliner_transpose16(v);
        for (int32_t c = 0; c < 16; ++c)
            _mm512_store_si512(block[c], v[c]);
        fill_window(window, photo, pw, ph, columns, reads[static_cast<size_t>(c0 / 16)], c0, width, y0, y1);
        // Runs made ready read their pixels from their place in the window, which holds all of
        // the block's runs where it is filled, else in the turned photo where given.
        const uint32_t *ready_pixels = ready == nullptr ? nullptr
                                       : window.width != 0 ? &window.px[0][0]
                                                           : window.whole;
        for (int32_t c = c0; c < c0 + width; ++c) {
            const picliner_column_lines &l = columns[static_cast<size_t>(c)];
            if (l.first >= l.end || l.reach_top >= y1 || l.reach_bottom <= y0)
                continue;
            // From the column's last runs where it lies under many that all cover the band.
            const std::span<const picliner_column_run> own = runs.subspan(static_cast<size_t>(l.first),
                                                                          static_cast<size_t>(l.end - l.first));
            if (l.window > 0 && l.top <= y0 && l.bottom >= y1) {
                picliner_column_suffix(block[c - c0], own, y0, band, photo, pw, l.window, &window, l.cycle);
                continue;
            }
            // Run by run: a column under a few runs blends each where it lies; under more, it
            // is held split from the first run to the last.
            if (own.size() < few_runs) {
                for (const picliner_column_run &run : own) {
                    const int32_t lo = run.y > y0 ? run.y : y0, hi = run.y + run.h < y1 ? run.y + run.h : y1;
                    if (lo < hi)
                        blend_packed(block[c - c0], run, y0, lo, hi, photo, pw, table_of(repeat_tables, run));
                }
                continue;
            }
            uint32_t *column = block[c - c0];
            picliner_column_chain::split_column split = picliner_column_chain::split(column);
            for (size_t k = static_cast<size_t>(l.first); k < static_cast<size_t>(l.end); ++k) {
                const picliner_column_run &run = runs[k];
                const int32_t lo = run.y > y0 ? run.y : y0, hi = run.y + run.h < y1 ? run.y + run.h : y1;
                if (lo >= hi)
                    continue;
                // The photo at row lo, the band rows' pixels a photo row apart from it.
                const uint32_t *s = photo + static_cast<int64_t>(run.sy + lo - run.y) * pw + run.sx;
                const auto rows = static_cast<__mmask16>(((1u << (hi - lo)) - 1) << (lo - y0));
                if (ready_pixels != nullptr) {
                    const picliner_ready_run &r = ready[k];
                    const int64_t at = window.width != 0 ? r.in_window : r.at + y0;
                    picliner_column_chain::blend_run(split, column, _mm512_loadu_si512(ready_pixels + at), rows, lo - y0,
                                                     hi - lo, s, pw, run.alpha, run.count, r.blend,
                                                     table_of(repeat_tables, run));
                    continue;
                }
                const uint32_t *turned = window.column_of(run);
                const __m512i sv =
                    turned ? _mm512_loadu_si512(turned)
                                      : _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), rows,
                                                                    _mm512_sub_epi32(down, _mm512_set1_epi32((lo - y0) * pw)), s, 4);
                picliner_column_chain::blend_run(split, column, sv, rows, lo - y0, hi - lo, s, pw, run.alpha, run.count,
                                                 picliner_column_chain::constants_of(run.alpha, run.count),
                                                 table_of(repeat_tables, run));
            }
            picliner_column_chain::join(split, column);
        }
        for (int32_t c = 0; c < 16; ++c)
            v[c] = _mm512_load_si512(block[c]);
        picliner_transpose16(v);
        for (int32_t r = 0; r < band; ++r)
            if ((final_rows >> r & 1) == 0)
                _mm512_mask_storeu_epi32(frame + static_cast<int64_t>(y0 + r) * fw + c0, lanes, v[r]);
    }
}

PICLINER_AVX512 void picliner_column_bands_avx512(uint32_t *frame, int32_t fw, const uint32_t *photo, int32_t pw,
                                              int32_t ph, std::span<const picliner_column_run> runs,
                                              std::span<const picliner_column_lines> columns,
                                              std::span<const picliner_block_reads> reads, int32_t y0, int32_t y1,
                                              const uint8_t *settled, const uint32_t *turned, int32_t first_block,
                                              int32_t end_block, int32_t turned_x0, const picliner_ready_run *ready,
                                              picliner_repeat_tables *repeat_tables)
{
    const int32_t middle = y0 + 16;
    if (y1 - y0 < 32) {
        picliner_column_band_avx512(frame, fw, photo, pw, ph, runs, columns, reads, y0, std::min(y1, middle), settled,
                                  turned, first_block, end_block, turned_x0, ready, repeat_tables);
        if (middle < y1)
            picliner_column_band_avx512(frame, fw, photo, pw, ph, runs, columns, reads, middle, y1, settled, turned,
                                      first_block, end_block, turned_x0, ready, repeat_tables);
        return;
    }
    const int32_t blocks = (fw + 15) / 16;
    thread_local picliner_photo_window upper, lower;
    for (picliner_photo_window *w : {&upper, &lower})
        w->whole = turned, w->stride = ph + 2 * picliner_turned_pad, w->whole_x0 = turned_x0;
    upper.y0 = y0, lower.y0 = middle;
    const auto run_at = [&](int32_t block) {
        return block < blocks ? static_cast<size_t>(columns[static_cast<size_t>(16 * block)].first) : runs.size();
    };
    // The blocks not taken two bands at once are drawn band by band, a stretch of them at a
    // time (each band over all of them in one call, as where none pair).
    int32_t stretch = -1; // the stretch's first block (-1: none)
    const auto draw_stretch = [&](int32_t end) PICLINER_AVX512 {
        if (stretch < 0)
            return;
        for (const int32_t band : {y0, middle})
            picliner_column_band_avx512(frame, fw, photo, pw, ph, runs, columns, reads, band, band + 16, settled, turned,
                                      stretch, end, turned_x0, ready, repeat_tables);
        stretch = -1;
    };
    for (size_t k = run_at(first_block), end = run_at(end_block); k < end;) {
        const int32_t c0 = runs[k].x - runs[k].x % 16;
        const int32_t width = fw - c0 < 16 ? fw - c0 : 16;
        // Both bands at once where every column of the block that reaches them is worked out from
        // its last runs over both and neither band is final already; else each band alone.
        bool any = false, both = true;
        for (int32_t c = c0; c < c0 + width; ++c) {
            const picliner_column_lines &l = columns[static_cast<size_t>(c)];
            if (reaches(l, y0, y1)) {
                any = true;
                both = both && l.window > 0 && l.top <= y0 && l.bottom >= y1;
            }
            k = std::max(k, static_cast<size_t>(l.end));
        }
        if (!any)
            continue;
        // The frame's pixels of the next block's columns over both bands, asked for now into the
        // second-level cache: a block takes far longer than their fetch, and its 32 rows lie a
        // frame row apart, each load otherwise a miss of its own.
        if (c0 + 16 < fw)
            for (int32_t r = 0; r < 32; ++r)
                _mm_prefetch(reinterpret_cast<const char *>(frame + static_cast<int64_t>(y0 + r) * fw + c0 + 16),
                             _MM_HINT_T1);
        // So too the photo rows that the next block's two windows turn (fill_window and
        // fill_window_below: its photo columns and row offsets over both bands).
        if (c0 / 16 + 1 < static_cast<int32_t>(reads.size())) {
            const picliner_block_reads &next = reads[static_cast<size_t>(c0 / 16 + 1)];
            if (next.sx_lo <= next.sx_hi && next.offset_lo <= next.offset_hi && next.sx_lo >= 0 &&
                next.sx_hi - next.sx_lo <= picliner_photo_window::most - 16 &&
                next.offset_hi - next.offset_lo <= picliner_photo_window::most - 16) {
                const int32_t first = std::max(0, y0 + next.offset_lo);
                const int32_t last = std::min(ph - 1, y0 + next.offset_hi + 47);
                const int32_t x_end = std::min(pw, next.sx_hi + 16);
                for (int32_t y = first; y <= last; ++y)
                    for (int32_t x = next.sx_lo; x < x_end; x += 16)
                        _mm_prefetch(reinterpret_cast<const char *>(photo + static_cast<int64_t>(y) * pw + x), _MM_HINT_T1);
            }
        }
        // The rows whose pixels of these columns are final already, left as they are.
        uint32_t final_rows = 0;
        for (int32_t r = 0; settled && r < 32; ++r)
            final_rows |= settled[static_cast<int64_t>(y0 + r) * blocks + c0 / 16] != 0 ? 1u << r : 0u;
        // The runs read their pixels from their places in the bands' windows, filled alike.
        const picliner_block_reads &block_reads = reads[static_cast<size_t>(c0 / 16)];
        both = both && ready != nullptr && (final_rows & 0xFFFF) != 0xFFFF && final_rows >> 16 != 0xFFFF;
        // opaque: every pixel of both windows is, so that no run's need be looked at.
        bool opaque = false;
        if (both) {
            opaque = fill_window(upper, photo, pw, ph, columns, block_reads, c0, width, y0, middle);
            both = upper.width != 0;
            if (both)
                opaque = fill_window_below(lower, upper, photo, pw, ph, middle) && opaque;
        }
        if (!both) {
            if (stretch < 0)
                stretch = c0 / 16;
            continue;
        }
        draw_stretch(c0 / 16);
        const auto lanes = static_cast<__mmask16>((1u << width) - 1);
        alignas(64) uint32_t block[2][16][16]; // block[band][column][band row]
        for (int32_t b = 0; b < 2; ++b) {
            __m512i v[16];
            for (int32_t r = 0; r < 16; ++r)
                v[r] = _mm512_maskz_loadu_epi32(lanes, frame + static_cast<int64_t>(y0 + 16 * b + r) * fw + c0);
            picliner_transpose16(v);
            for (int32_t c = 0; c < 16; ++c)
                _mm512_store_si512(block[b][c], v[c]);
        }
        for (int32_t c = c0; c < c0 + width; ++c) {
            const picliner_column_lines &l = columns[static_cast<size_t>(c)];
            if (reaches(l, y0, y1))
                picliner_column_suffix_pair(block[0][c - c0], block[1][c - c0],
                                            runs.subspan(static_cast<size_t>(l.first), static_cast<size_t>(l.end - l.first)),
                                            ready + l.first, y0, photo, pw, l.window, upper, lower, l.cycle, opaque);
        }
        for (int32_t b = 0; b < 2; ++b) {
            __m512i v[16];
            for (int32_t c = 0; c < 16; ++c)
                v[c] = _mm512_load_si512(block[b][c]);
            picliner_transpose16(v);
            for (int32_t r = 0; r < 16; ++r)
                if ((final_rows >> (16 * b + r) & 1) == 0)
                    _mm512_mask_storeu_epi32(frame + static_cast<int64_t>(y0 + 16 * b + r) * fw + c0, lanes, v[r]);
        }
    }
    draw_stretch(end_block);
}
