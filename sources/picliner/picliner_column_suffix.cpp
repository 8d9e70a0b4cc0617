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
PICLINER_AVX512 inline __m512i gather_rows(const uint32_t *photo, int32_t pw, const picliner_column_run &run, int32_t y0,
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

    PICLINER_AVX512 __m512i of(const picliner_column_run &run)
    {
        if (run.sx != sx || run.sy - run.y != offset) {
            const uint32_t *column = turned ? turned->column_of(run) : nullptr;
            sv = column ? _mm512_loadu_si512(column) : gather_rows(photo, pw, run, y0, rows, down);
            sx = run.sx, offset = run.sy - run.y;
        }
        return sv;
    }
};

PICLINER_AVX512 inline bool all_opaque(__m512i sv, __mmask16 rows)
{
    return _mm512_mask_cmplt_epu32_mask(rows, sv, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u))) == 0;
}

// The low run's colour bytes of the lanes rows equal in a and in br, ga (the A lanes are not compared:
// they are never read).
PICLINER_AVX512 inline bool same_colours(const two_runs &a, __m512i br, __m512i ga, __mmask16 rows)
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

// Band row k's photo pixel lies k photo rows below row 0's.
PICLINER_AVX512 inline __m512i band_down(int32_t pw)
{
    return _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                              _mm512_set1_epi32(pw));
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

namespace {

// The A byte of the band's rows: the frame's (in d) plus every run's rise, capped; the rises
// taken from the last run back until every row has 255 of them.
PICLINER_AVX512 __m512i capped_a(__m512i d, std::span<const picliner_column_run> runs, run_pixels &pixels)
{
    const auto m = static_cast<int32_t>(runs.size());
    __m512i rise = _mm512_setzero_si512();
    const __m512i full = _mm512_set1_epi32(255);
    for (int32_t i = m - 1; i >= 0 && _mm512_mask_cmplt_epu32_mask(pixels.rows, rise, full) != 0; --i) {
        const picliner_column_run &run = runs[static_cast<size_t>(i)];
        const __m512i step = _mm512_srli_epi32(
            _mm512_mullo_epi32(_mm512_srli_epi32(pixels.of(run), 24), _mm512_set1_epi32(run.alpha)), 8);
        rise = _mm512_min_epu32(full, _mm512_add_epi32(rise, _mm512_mullo_epi32(step, _mm512_set1_epi32(run.count))));
    }
    return _mm512_min_epu32(full, _mm512_add_epi32(_mm512_srli_epi32(d, 24), rise));
}

// The band's colours from windows of its last runs (from window on, twice as long each time it
// fails), in r's low run: true where one settles them, false where the band must be run from
// its frame pixels instead. Runs of one table row that a window leaves apart seldom settle in
// longer ones (picliner_one_row.h): such a column is run from the frame's pixels after its
// first window, and asked whether they are only then: a column whose first window is all of
// its runs never needs it. (A first window over a quarter of the runs is already the whole
// column: picliner_column_suffix_window.) (Inlined, so that r stays in registers.)
[[gnu::always_inline]] PICLINER_AVX512 inline bool from_last_runs(two_runs &r, std::span<const picliner_column_run> runs,
                                                               run_pixels &pixels, int32_t window)
{
    const auto m = static_cast<int32_t>(runs.size());
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    for (int32_t k = std::clamp(window, 1, m); k < m; k = std::min(2 * k, m)) {
        // From 0 and from 255 in every colour byte of the band's rows (the lanes past them
        // start equal, so that they agree).
        r.lo_br = r.lo_ga = _mm512_setzero_si512();
        r.hi_br = _mm512_maskz_mov_epi32(pixels.rows, low_bytes);
        r.hi_ga = _mm512_maskz_mov_epi32(pixels.rows, _mm512_set1_epi32(0xFF));
        for (int32_t i = m - k; i < m; ++i) {
            const picliner_column_run &run = runs[static_cast<size_t>(i)];
            const __m512i sv = pixels.of(run);
            blend<true>(r, sv, all_opaque(sv, pixels.rows), run.alpha, run.count);
        }
        if (runs_agree(r))
            return true;
        if (picliner_runs_one_row(runs))
            return false;
    }
    return false;
}

// The band's colours from its frame pixels d through every run, in r's low run. (Inlined, so
// that r stays in registers.)
[[gnu::always_inline]] PICLINER_AVX512 inline void from_frame(two_runs &r, __m512i d, std::span<const picliner_column_run> runs,
                                                           run_pixels &pixels, picliner_blend_cycle cycle)
{
    const auto m = static_cast<int32_t>(runs.size());
    r.lo_br = _mm512_and_si512(d, _mm512_set1_epi32(0x00FF00FF)), r.lo_ga = _mm512_srli_epi16(d, 8);
    const auto blend_one = [&](const picliner_column_run &run) PICLINER_AVX512 {
        const __m512i sv = pixels.of(run);
        blend<false>(r, sv, all_opaque(sv, pixels.rows), run.alpha, run.count);
    };
    if (cycle.period == 0) {
        for (const picliner_column_run &run : runs)
            blend_one(run);
        return;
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
            // apart.
            if (i >= cycle.start + cycle.period && same_colours(r, phase_br[at], phase_ga[at], pixels.rows)) {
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
}

// capped_a for two bands of sixteen rows (frame pixels du, dl) whose runs' photo pixels lie at
// their places in the bands' windows pu and pl: the rises of both taken together until each
// row of both has 255 of them (a row already there stays there: min(255, 255 + rise) is 255).
// opaque: every pixel of both windows is.
PICLINER_AVX512 void capped_a_both(__m512i &au, __m512i &al, __m512i du, __m512i dl,
                                 std::span<const picliner_column_run> runs, const picliner_ready_run *ready,
                                 const uint32_t *pu, const uint32_t *pl, bool opaque)
{
    const auto m = static_cast<int32_t>(runs.size());
    const __m512i full = _mm512_set1_epi32(255);
    // Where the last runs' photo pixels are opaque in both bands, every row's rise is the same:
    // a run's rise at A 255 is (255 alpha) >> 8 a blend, and its made-ready rise the capped
    // product with its count (min(255, x + min(255, y)) is min(255, x + y)). Summed from the
    // last run back until 255, or over all the runs, it is the capped sum the rows' lanes take
    // below, over the same runs.
    int32_t sum = 0, i = m;
    while (i > 0 && sum < 255)
        sum += ready[--i].blend.rise;
    __mmask16 translucent = 0;
    const __m512i a_full = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (int32_t k = i; k < m && !opaque; ++k)
        translucent |= _mm512_cmplt_epu32_mask(_mm512_loadu_si512(pu + ready[k].in_window), a_full) |
                       _mm512_cmplt_epu32_mask(_mm512_loadu_si512(pl + ready[k].in_window), a_full);
    if (translucent == 0) {
        const __m512i rise = _mm512_set1_epi32(std::min(sum, 255));
        au = _mm512_min_epu32(full, _mm512_add_epi32(_mm512_srli_epi32(du, 24), rise));
        al = _mm512_min_epu32(full, _mm512_add_epi32(_mm512_srli_epi32(dl, 24), rise));
        return;
    }
    __m512i rise_u = _mm512_setzero_si512(), rise_l = _mm512_setzero_si512();
    for (int32_t i = m - 1; i >= 0 && (_mm512_cmplt_epu32_mask(rise_u, full) | _mm512_cmplt_epu32_mask(rise_l, full)) != 0;
         --i) {
        const picliner_column_run &run = runs[static_cast<size_t>(i)];
        const int32_t at = ready[i].in_window;
        const __m512i alpha = _mm512_set1_epi32(run.alpha), count = _mm512_set1_epi32(run.count);
        const __m512i au_byte = _mm512_srli_epi32(_mm512_loadu_si512(pu + at), 24);
        const __m512i al_byte = _mm512_srli_epi32(_mm512_loadu_si512(pl + at), 24);
        const __m512i step_u = _mm512_srli_epi32(_mm512_mullo_epi32(au_byte, alpha), 8);
        const __m512i step_l = _mm512_srli_epi32(_mm512_mullo_epi32(al_byte, alpha), 8);
        rise_u = _mm512_min_epu32(full, _mm512_add_epi32(rise_u, _mm512_mullo_epi32(step_u, count)));
        rise_l = _mm512_min_epu32(full, _mm512_add_epi32(rise_l, _mm512_mullo_epi32(step_l, count)));
    }
    au = _mm512_min_epu32(full, _mm512_add_epi32(_mm512_srli_epi32(du, 24), rise_u));
    al = _mm512_min_epu32(full, _mm512_add_epi32(_mm512_srli_epi32(dl, 24), rise_l));
}

// One run of opaque photo pixels (su over band u, sl over band l), count times (constants k),
// into the low runs (and with hi, the high runs too) of both bands, their multiplies side by
// side. As blend<hi> gives each band: a blend that leaves a band's runs as they are leaves
// them so again, so the band that stops first may go on with the other one unchanged.
template <bool hi>
[[gnu::always_inline]] PICLINER_AVX512 inline void blend_both(two_runs &u, two_runs &l, __m512i su, __m512i sl,
                                                            const picliner_blend_constants &k, int32_t count)
{
    if (k.row == 0)
        return; // the colour bytes as they are
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i su_br = _mm512_and_si512(su, low_bytes), su_ga = _mm512_srli_epi16(su, 8);
    const __m512i sl_br = _mm512_and_si512(sl, low_bytes), sl_ga = _mm512_srli_epi16(sl, 8);
    if (k.row == 127) {
        u.lo_br = su_br, u.lo_ga = su_ga, l.lo_br = sl_br, l.lo_ga = sl_ga;
        if constexpr (hi)
            u.hi_br = su_br, u.hi_ga = su_ga, l.hi_br = sl_br, l.hi_ga = sl_ga;
        return;
    }
    const __m512i ms = _mm512_set1_epi16(k.of_photo), md = _mm512_set1_epi16(k.of_frame);
    const __m512i tu_br = _mm512_mulhi_epu16(su_br, ms), tu_ga = _mm512_mulhi_epu16(su_ga, ms);
    const __m512i tl_br = _mm512_mulhi_epu16(sl_br, ms), tl_ga = _mm512_mulhi_epu16(sl_ga, ms);
    if (count == 1) {
        // A single blend: nothing to stop early, so no compares.
        u.lo_br = _mm512_add_epi16(tu_br, _mm512_mulhi_epu16(u.lo_br, md));
        u.lo_ga = _mm512_add_epi16(tu_ga, _mm512_mulhi_epu16(u.lo_ga, md));
        l.lo_br = _mm512_add_epi16(tl_br, _mm512_mulhi_epu16(l.lo_br, md));
        l.lo_ga = _mm512_add_epi16(tl_ga, _mm512_mulhi_epu16(l.lo_ga, md));
        if constexpr (hi) {
            u.hi_br = _mm512_add_epi16(tu_br, _mm512_mulhi_epu16(u.hi_br, md));
            u.hi_ga = _mm512_add_epi16(tu_ga, _mm512_mulhi_epu16(u.hi_ga, md));
            l.hi_br = _mm512_add_epi16(tl_br, _mm512_mulhi_epu16(l.hi_br, md));
            l.hi_ga = _mm512_add_epi16(tl_ga, _mm512_mulhi_epu16(l.hi_ga, md));
        }
        return;
    }
    for (int32_t c = 0; c < count; ++c) {
        const __m512i ubr = _mm512_add_epi16(tu_br, _mm512_mulhi_epu16(u.lo_br, md));
        const __m512i uga = _mm512_add_epi16(tu_ga, _mm512_mulhi_epu16(u.lo_ga, md));
        const __m512i lbr = _mm512_add_epi16(tl_br, _mm512_mulhi_epu16(l.lo_br, md));
        const __m512i lga = _mm512_add_epi16(tl_ga, _mm512_mulhi_epu16(l.lo_ga, md));
        __mmask32 moved = _mm512_cmpneq_epi16_mask(ubr, u.lo_br) | _mm512_cmpneq_epi16_mask(uga, u.lo_ga) |
                          _mm512_cmpneq_epi16_mask(lbr, l.lo_br) | _mm512_cmpneq_epi16_mask(lga, l.lo_ga);
        u.lo_br = ubr, u.lo_ga = uga, l.lo_br = lbr, l.lo_ga = lga;
        if constexpr (hi) {
            const __m512i hubr = _mm512_add_epi16(tu_br, _mm512_mulhi_epu16(u.hi_br, md));
            const __m512i huga = _mm512_add_epi16(tu_ga, _mm512_mulhi_epu16(u.hi_ga, md));
            const __m512i hlbr = _mm512_add_epi16(tl_br, _mm512_mulhi_epu16(l.hi_br, md));
            const __m512i hlga = _mm512_add_epi16(tl_ga, _mm512_mulhi_epu16(l.hi_ga, md));
            moved |= _mm512_cmpneq_epi16_mask(hubr, u.hi_br) | _mm512_cmpneq_epi16_mask(huga, u.hi_ga) |
                     _mm512_cmpneq_epi16_mask(hlbr, l.hi_br) | _mm512_cmpneq_epi16_mask(hlga, l.hi_ga);
            u.hi_br = hubr, u.hi_ga = huga, l.hi_br = hlbr, l.hi_ga = hlga;
        }
        if (moved == 0)
            return;
    }
}

// One run through two bands of sixteen rows, its photo pixels at its place in the bands'
// windows pu and pl: both blended side by side where both bands' pixels are opaque, else
// each band on its own. opaque: every pixel of both windows is, so that none are compared.
template <bool hi, bool opaque>
[[gnu::always_inline]] PICLINER_AVX512 inline void take_run_both(two_runs &u, two_runs &l, const picliner_column_run &run,
                                                               const picliner_ready_run &r, const uint32_t *pu,
                                                               const uint32_t *pl)
{
    const __m512i a_full = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m512i su = _mm512_loadu_si512(pu + r.in_window), sl = _mm512_loadu_si512(pl + r.in_window);
    const bool u_opaque = opaque || _mm512_cmplt_epu32_mask(su, a_full) == 0;
    const bool l_opaque = opaque || _mm512_cmplt_epu32_mask(sl, a_full) == 0;
    if (u_opaque && l_opaque) {
        blend_both<hi>(u, l, su, sl, r.blend, run.count);
        return;
    }
    blend<hi>(u, su, u_opaque, run.alpha, run.count);
    blend<hi>(l, sl, l_opaque, run.alpha, run.count);
}

// The runs of two bands of sixteen rows (their photo pixels at their places in the bands'
// windows pu and pl) through runs first .. m - 1, as blend<hi> takes each band. opaque: every
// pixel of both windows is, so that no run's are compared.
template <bool hi, bool opaque>
[[gnu::always_inline]] PICLINER_AVX512 inline void blend_runs_both(two_runs &u, two_runs &l,
                                                                 std::span<const picliner_column_run> runs,
                                                                 const picliner_ready_run *ready, const uint32_t *pu,
                                                                 const uint32_t *pl, int32_t first)
{
    for (int32_t i = first; i < static_cast<int32_t>(runs.size()); ++i)
        take_run_both<hi, opaque>(u, l, runs[static_cast<size_t>(i)], ready[i], pu, pl);
}

// from_frame for two bands of sixteen rows under the same runs (band u from frame pixels du,
// band l from dl), each run's photo pixels loaded from its place in the bands' windows (both
// alike: picliner_ready_run::in_window), its blends of both bands side by side. Each band
// passes over the rounds on its own, as from_frame does: a band whose colours before run i are
// those a round before has its colours before run end (kept), and is held until the other
// band reaches run end or passes over too; from run end on both take the runs left. opaque:
// every pixel of both windows is, so that no run's are compared. (Inlined, so that u and l
// stay in registers.)
template <bool opaque>
[[gnu::always_inline]] PICLINER_AVX512 inline void from_frame_both(two_runs &u, two_runs &l, __m512i du, __m512i dl,
                                                                 std::span<const picliner_column_run> runs,
                                                                 const picliner_ready_run *ready, const uint32_t *pu,
                                                                 const uint32_t *pl, picliner_blend_cycle cycle)
{
    const auto m = static_cast<int32_t>(runs.size());
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i a_full = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    u.lo_br = _mm512_and_si512(du, low_bytes), u.lo_ga = _mm512_srli_epi16(du, 8);
    l.lo_br = _mm512_and_si512(dl, low_bytes), l.lo_ga = _mm512_srli_epi16(dl, 8);
    __m512i u_br[picliner_longest_round], u_ga[picliner_longest_round];
    __m512i l_br[picliner_longest_round], l_ga[picliner_longest_round];
    const int32_t watch_end = cycle.period == 0 ? -1 : cycle.end - cycle.period;
    const int32_t end_at = cycle.period == 0 ? 0 : (cycle.end - cycle.start) % cycle.period;
    bool u_held = false, l_held = false;
    // Run i through both bands.
    const auto both_take = [&](int32_t i) PICLINER_AVX512 {
        take_run_both<false, opaque>(u, l, runs[static_cast<size_t>(i)], ready[i], pu, pl);
    };
    int32_t i = 0, at = 0;
    if (cycle.period != 0) {
        // Before the rounds and through their first one no band can be held: both take every
        // run, the first round's colours kept. (Most columns are held as the second round
        // starts.)
        for (; i < cycle.start; ++i)
            both_take(i);
        for (const int32_t round_end = std::min(cycle.start + cycle.period, watch_end + 1); i < round_end; ++i, ++at) {
            u_br[at] = u.lo_br, u_ga[at] = u.lo_ga, l_br[at] = l.lo_br, l_ga[at] = l.lo_ga;
            both_take(i);
        }
        at = at == cycle.period ? 0 : at;
    }
    for (; i < m; ++i) {
        if (i >= cycle.start && i <= watch_end) {
            if (i >= cycle.start + cycle.period) {
                if (!u_held && same_colours(u, u_br[at], u_ga[at], 0xFFFF))
                    u.lo_br = u_br[end_at], u.lo_ga = u_ga[end_at], u_held = true;
                if (!l_held && same_colours(l, l_br[at], l_ga[at], 0xFFFF))
                    l.lo_br = l_br[end_at], l.lo_ga = l_ga[end_at], l_held = true;
            }
            if (u_held && l_held) {
                i = cycle.end; // past watch_end: the runs left are blended as they come
                if (i == m)
                    break;
            } else {
                u_br[at] = u.lo_br, u_ga[at] = u.lo_ga, l_br[at] = l.lo_br, l_ga[at] = l.lo_ga;
                at = at + 1 == cycle.period ? 0 : at + 1;
            }
        }
        const picliner_column_run &run = runs[static_cast<size_t>(i)];
        const picliner_ready_run &r = ready[i];
        const bool u_runs = !u_held || i >= cycle.end, l_runs = !l_held || i >= cycle.end;
        const __m512i su = _mm512_loadu_si512(pu + r.in_window), sl = _mm512_loadu_si512(pl + r.in_window);
        const bool u_opaque = opaque || _mm512_cmplt_epu32_mask(su, a_full) == 0;
        const bool l_opaque = opaque || _mm512_cmplt_epu32_mask(sl, a_full) == 0;
        if (u_runs && l_runs && u_opaque && l_opaque) {
            blend_both<false>(u, l, su, sl, r.blend, run.count);
            continue;
        }
        if (u_runs)
            blend<false>(u, su, u_opaque, run.alpha, run.count);
        if (l_runs)
            blend<false>(l, sl, l_opaque, run.alpha, run.count);
    }
}

// The band's rows of column (frame pixels d) set to the colours in r's low run and A byte a.
PICLINER_AVX512 void store_band(uint32_t column[16], __m512i d, const two_runs &r, __m512i a, __mmask16 rows)
{
    const __m512i colour = _mm512_or_si512(r.lo_br, _mm512_slli_epi16(r.lo_ga, 8));
    const __m512i out =
        _mm512_or_si512(_mm512_and_si512(colour, _mm512_set1_epi32(0x00FFFFFF)), _mm512_slli_epi32(a, 24));
    _mm512_storeu_si512(column, _mm512_mask_mov_epi32(d, rows, out));
}

} // namespace

PICLINER_AVX512 void picliner_column_suffix(uint32_t column[16], std::span<const picliner_column_run> runs, int32_t y0,
                                          int32_t band, const uint32_t *photo, int32_t pw, int32_t window,
                                          const picliner_photo_window *turned, picliner_blend_cycle cycle)
{
    const auto rows = static_cast<__mmask16>((1u << band) - 1);
    const __m512i d = _mm512_loadu_si512(column);
    run_pixels pixels{photo, pw, y0, rows, band_down(pw), turned};
    const __m512i a = capped_a(d, runs, pixels);
    two_runs r;
    if (!from_last_runs(r, runs, pixels, window))
        from_frame(r, d, runs, pixels, cycle);
    store_band(column, d, r, a, rows);
}

PICLINER_AVX512 void picliner_column_suffix_pair(uint32_t upper[16], uint32_t lower[16],
                                               std::span<const picliner_column_run> runs,
                                               const picliner_ready_run *ready, int32_t y0, const uint32_t *photo,
                                               int32_t pw, int32_t window, const picliner_photo_window &upper_window,
                                               const picliner_photo_window &lower_window, picliner_blend_cycle cycle,
                                               bool opaque)
{
    const auto rows = static_cast<__mmask16>(0xFFFF);
    const __m512i du = _mm512_loadu_si512(upper), dl = _mm512_loadu_si512(lower);
    run_pixels pu{photo, pw, y0, rows, band_down(pw), &upper_window};
    run_pixels pl{photo, pw, y0 + 16, rows, band_down(pw), &lower_window};
    __m512i au, al;
    capped_a_both(au, al, du, dl, runs, ready, &upper_window.px[0][0], &lower_window.px[0][0], opaque);
    two_runs u, l;
    bool u_open = true, l_open = true;
    const auto m = static_cast<int32_t>(runs.size());
    // The first window twice the column's own (picliner_column_suffix_window, some sixteen
    // halvings of the runs' difference): where the alphas lag from line to line (some 78
    // lines a column, a window of some 12) that one left one band or the other open about
    // four times in five, and the next window, twice as long and run band by band, settled
    // every band it was tried on; both bands must settle for the pair to be done. A window
    // only tells where its two runs end equal, which they do whatever came before them, so
    // its length changes no pixel.
    if (const int32_t k = std::clamp(2 * window, 1, m); k < m) {
        // The first window of both bands side by side, then each band that it leaves open on
        // its own through the longer ones, as from_last_runs goes on past its first.
        const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), high = _mm512_set1_epi32(0xFF);
        u.lo_br = u.lo_ga = l.lo_br = l.lo_ga = _mm512_setzero_si512();
        u.hi_br = l.hi_br = low_bytes, u.hi_ga = l.hi_ga = high;
        if (opaque)
            blend_runs_both<true, true>(u, l, runs, ready, &upper_window.px[0][0], &lower_window.px[0][0], m - k);
        else
            blend_runs_both<true, false>(u, l, runs, ready, &upper_window.px[0][0], &lower_window.px[0][0], m - k);
        const bool u_agree = runs_agree(u), l_agree = runs_agree(l);
        const bool one_row = !(u_agree && l_agree) && picliner_runs_one_row(runs);
        u_open = !u_agree && (one_row || !from_last_runs(u, runs, pu, 2 * k));
        l_open = !l_agree && (one_row || !from_last_runs(l, runs, pl, 2 * k));
    }
    if (u_open && l_open && opaque)
        from_frame_both<true>(u, l, du, dl, runs, ready, &upper_window.px[0][0], &lower_window.px[0][0], cycle);
    else if (u_open && l_open)
        from_frame_both<false>(u, l, du, dl, runs, ready, &upper_window.px[0][0], &lower_window.px[0][0], cycle);
    else if (u_open)
        from_frame(u, du, runs, pu, cycle);
    else if (l_open)
        from_frame(l, dl, runs, pl, cycle);
    store_band(upper, du, u, au, rows);
    store_band(lower, dl, l, al, rows);
}
