// A band of one frame column worked out from its last column lines: two runs of sixteen rows,
// each line's photo pixels gathered down its source column.
#include "sources/picliner/picliner_column_suffix.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "sources/picliner/picliner_find_cycle.h"
#include "sources/picliner/picliner_one_row.h"
#include "sources/picliner/picliner_suffix_lanes.h"

#include <immintrin.h>

#include <algorithm>

namespace {

using namespace picliner_suffix;

// The fewest runs over a column for which it is worked out from its last ones.
constexpr int32_t suffix_runs = 12;

// The photo pixels of a run over the band rows (rows, from frame row y0 on), 0 past them.
PICLINER_WIDE inline __m512i gather_rows(const uint32_t *photo, int32_t pw, const picliner_column_run &run, int32_t y0,
                                         __mmask16 rows, __m512i down)
{
    const uint32_t *s = photo + static_cast<int64_t>(run.sy + y0 - run.y) * pw + run.sx;
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), rows, down, s, 4);
}

// The photo pixels of runs taken one after another, anew only where a run reads other photo
// pixels than the one before it (a column's runs often read the same ones at other alphas:
// lines without drift): loaded from the block's photo pixels turned on their side where
// those hold them, else gathered.
struct run_pixels {
    const uint32_t *photo;
    int32_t pw, y0;
    __mmask16 rows;
    __m512i down;
    const picliner_photo_window *turned;
    int32_t sx = -1, offset = 0; // the pixels in sv: photo column sx, photo row less frame row offset
    __m512i sv = _mm512_setzero_si512();

    PICLINER_WIDE __m512i of(const picliner_column_run &run)
    {
        if (run.sx != sx || run.sy - run.y != offset) {
            const uint32_t *column = turned ? turned->column_of(run) : nullptr;
            sv = column ? _mm512_loadu_si512(column) : gather_rows(photo, pw, run, y0, rows, down);
            sx = run.sx, offset = run.sy - run.y;
        }
        return sv;
    }
};

PICLINER_WIDE inline bool all_opaque(__m512i sv, __mmask16 rows)
{
    return _mm512_mask_cmplt_epu32_mask(rows, sv, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u))) == 0;
}

// The low run's colour bytes of the lanes rows equal in a and in br, ga (the A lanes are not compared:
// they are never read).
PICLINER_WIDE inline bool same_colours(const two_runs &a, __m512i br, __m512i ga, __mmask16 rows)
{
    const __m512i g = _mm512_set1_epi32(0xFFFF);
    return (_mm512_mask_cmpneq_epi32_mask(rows, a.lo_br, br) |
            _mm512_mask_cmpneq_epi32_mask(rows, _mm512_and_si512(a.lo_ga, g), _mm512_and_si512(ga, g))) == 0;
}

// The first window of the column's last runs that would settle its pixels, 0 where none
// would within half of them.
int32_t settling_window(std::span<const picliner_column_run> runs)
{
    const auto m = static_cast<int32_t>(runs.size());
    if (m < suffix_runs)
        return 0;
    // Worth it where some twelve halvings of the runs' difference, as opaque photo pixels at
    // the runs' alphas give, take at most half of the runs (see picliner_row_suffix_window);
    // the first window is longer, some sixteen halvings, since a window that fails is
    // gathered again at twice the length.
    float shrunk = 0;
    int32_t worth = 0;
    for (int32_t k = 1; k <= m; ++k) {
        const picliner_column_run &run = runs[static_cast<size_t>(m - k)];
        shrunk += opaque_blends[run.alpha].shrink * static_cast<float>(run.count);
        if (worth == 0 && shrunk <= -12.0f) {
            if (2 * k > m)
                return 0;
            worth = k;
        }
        if (shrunk <= -16.0f)
            return k;
    }
    return worth;
}

} // namespace

picliner_blend_cycle picliner_find_run_cycle(std::span<const picliner_column_run> runs)
{
    // Runs of rounds past the second only: a column has some three.
    constexpr picliner_cycle::search rules{2, picliner_longest_round, picliner_cycle_cut, picliner_least_share};
    return picliner_cycle::find_cycle(runs, rules, [](const picliner_column_run &a, const picliner_column_run &b) {
        return picliner_same_run(a, b);
    });
}

picliner_blend_cycle picliner_column_suffix_cycle(std::span<const picliner_column_run> runs, int32_t window)
{
    if (window == 0 || (window < static_cast<int32_t>(runs.size()) && !picliner_runs_one_row(runs)))
        return {};
    return picliner_find_run_cycle(runs);
}

int32_t picliner_column_suffix_window(std::span<const picliner_column_run> runs)
{
    // The two runs from the last ones cost some two blends a run, and a window that fails is
    // blended again at twice the length and at last from the column's own pixels. Where the
    // first window is over a quarter of the runs, every run blended once from the column's
    // pixels costs less: the window would save little even where it settles, and columns
    // that read a few photo pixels at one alpha often leave the two runs on pixels that a
    // blend keeps as they are, apart for good.
    const auto m = static_cast<int32_t>(runs.size());
    const int32_t window = settling_window(runs);
    return window > 0 && 4 * window > m ? m : window;
}

PICLINER_WIDE void picliner_column_suffix(uint32_t column[16], std::span<const picliner_column_run> runs, int32_t y0,
                                          int32_t band, const uint32_t *photo, int32_t pw, int32_t window,
                                          const picliner_photo_window *turned, picliner_blend_cycle cycle)
{
    const auto m = static_cast<int32_t>(runs.size());
    const auto rows = static_cast<__mmask16>((1u << band) - 1);
    const __m512i down = _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                            _mm512_set1_epi32(pw));
    const __m512i zero = _mm512_setzero_si512(), low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i d = _mm512_loadu_si512(column);

    run_pixels pixels{photo, pw, y0, rows, down, turned};
    // The A byte: the frame's plus every run's rise, capped; the rises taken from the last run
    // back until every row has 255 of them.
    __m512i rise = zero;
    const __m512i full = _mm512_set1_epi32(255);
    for (int32_t i = m - 1; i >= 0 && _mm512_mask_cmplt_epu32_mask(rows, rise, full) != 0; --i) {
        const picliner_column_run &run = runs[static_cast<size_t>(i)];
        const __m512i step = _mm512_srli_epi32(
            _mm512_mullo_epi32(_mm512_srli_epi32(pixels.of(run), 24), _mm512_set1_epi32(run.alpha)), 8);
        rise = _mm512_min_epu32(full, _mm512_add_epi32(rise, _mm512_mullo_epi32(step, _mm512_set1_epi32(run.count))));
    }
    const __m512i a = _mm512_min_epu32(full, _mm512_add_epi32(_mm512_srli_epi32(d, 24), rise));

    two_runs r;
    // Runs of one table row that a window leaves apart seldom settle in longer ones
    // (picliner_one_row.h): such a column is run from the frame's pixels after its first
    // window, and asked whether they are only then: a column whose first window is all of its
    // runs never needs it. (A first window over a quarter of the runs is already the whole
    // column: picliner_column_suffix_window.)
    for (int32_t k = std::clamp(window, 1, m);; k = std::min(2 * k, m)) {
        if (k == m) {
            // Every run from the frame's own pixels: one run is the result.
            r.lo_br = _mm512_and_si512(d, low_bytes), r.lo_ga = _mm512_srli_epi16(d, 8);
            const auto blend_one = [&](const picliner_column_run &run) PICLINER_WIDE {
                const __m512i sv = pixels.of(run);
                blend<false>(r, sv, all_opaque(sv, rows), run.alpha, run.count);
            };
            if (cycle.period == 0) {
                for (const picliner_column_run &run : runs)
                    blend_one(run);
                break;
            }
            // The run's colours before each of the last period runs: before run j at
            // phase_*[(j - start) % period], while the rounds are watched.
            __m512i phase_br[picliner_longest_round], phase_ga[picliner_longest_round];
            const int32_t watch_end = cycle.end - cycle.period; // the last run before which a round may be found again
            for (int32_t i = 0, at = 0; i < m; ++i) {
                if (i >= cycle.start && i <= watch_end) {
                    // Runs j and j + period are equal for start <= j < end - period, and each
                    // blends every band row's colour bytes by a fixed function of those bytes
                    // alone (its photo pixels, and whether they are all opaque, are the same in
                    // both). So where the band's colours before run i are those before run
                    // i - period, the runs from i on repeat what the runs from i - period did,
                    // and the colours before every run j up to the end are those before run
                    // j - period: before run end they are those before the one run of
                    // i - period .. i - 1 a whole number of rounds before end, kept here. The
                    // blends' early stop is exact, so the run holds the band's true colours
                    // before every run. The lanes past the band's rows are never stored, so
                    // they are not compared; the A byte is the capped sum of the rises, made
                    // above.
                    if (i >= cycle.start + cycle.period && same_colours(r, phase_br[at], phase_ga[at], rows)) {
                        const int32_t end_at = (cycle.end - cycle.start) % cycle.period;
                        r.lo_br = phase_br[end_at], r.lo_ga = phase_ga[end_at];
                        i = cycle.end; // past watch_end: the runs left are blended as they come
                        if (i == m)
                            break;
                    } else {
                        phase_br[at] = r.lo_br, phase_ga[at] = r.lo_ga;
                        at = at + 1 == cycle.period ? 0 : at + 1;
                    }
                }
                blend_one(runs[static_cast<size_t>(i)]);
            }
            break;
        }
        // From 0 and from 255 in every colour byte of the band's rows (the lanes past them
        // start equal, so that they agree).
        r.lo_br = r.lo_ga = zero;
        r.hi_br = _mm512_maskz_mov_epi32(rows, low_bytes), r.hi_ga = _mm512_maskz_mov_epi32(rows, _mm512_set1_epi32(0xFF));
        for (int32_t i = m - k; i < m; ++i) {
            const picliner_column_run &run = runs[static_cast<size_t>(i)];
            const __m512i sv = pixels.of(run);
            blend<true>(r, sv, all_opaque(sv, rows), run.alpha, run.count);
        }
        if (runs_agree(r))
            break;
        if (picliner_runs_one_row(runs))
            k = m;
    }
    const __m512i colour = _mm512_or_si512(r.lo_br, _mm512_slli_epi16(r.lo_ga, 8));
    const __m512i out =
        _mm512_or_si512(_mm512_and_si512(colour, _mm512_set1_epi32(0x00FFFFFF)), _mm512_slli_epi32(a, 24));
    _mm512_storeu_si512(column, _mm512_mask_mov_epi32(d, rows, out));
}
