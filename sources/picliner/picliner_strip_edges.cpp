// The columns at the ends of a strip row, each strip a masked blend of sixteen lanes.
#include "sources/picliner/picliner_strip_edges.h"

#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_suffix_lanes.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <algorithm>

namespace {

// Sixteen pixels of p in the lanes' columns (lanes outside the runs 0).
PICLINER_AVX512 inline __m512i load_lanes(const uint32_t *p, const picliner_edge_lanes &l, __mmask16 a_on,
                                        __mmask16 b_on)
{
    const __m512i v = _mm512_maskz_loadu_epi32(a_on, p + l.a);
    return _mm512_mask_loadu_epi32(v, b_on, p + l.b - l.a_n);
}

// The lanes' pixels blended by one blend whose photo pixels are not all A 255: pixel by
// pixel through the table, in the lanes m.
PICLINER_AVX512 __m512i blend_by_table(__m512i dv, __m512i sv, __mmask16 m, const picliner_row_blend &b)
{
    alignas(64) uint32_t d[16], s[16];
    _mm512_store_si512(d, dv);
    _mm512_store_si512(s, sv);
    for (int i = 0; i < 16; ++i)
        if (m >> i & 1)
            for (int32_t c = 0; c < b.count; ++c)
                d[i] = picliner_composite(d[i], s[i], b.alpha);
    return _mm512_load_si512(d);
}

// The lanes' pixels held apart while the blends run: B and R in the low bytes of the 16-bit
// lanes of br, G in the lowest byte of each 32-bit lane of g (its A lane 0), the A bytes alone
// in a. A blend at a table row of 1 .. 126 maps each colour byte d to floor(h s / 127) +
// floor((127 - h) d / 127), s the photo's byte; both terms are the high half of a 16-bit
// product (picliner_opaque_lanes_of), and their sum is at most 254, so that a 32-bit add of
// two such 16-bit lanes carries nothing from one to the other: each blend is a multiply and
// an add (masked to its lanes) for each of br and g. The A byte rises by the blend's step,
// capped at 255, whatever the colours do.
struct split_pixels {
    __m512i br, g, a;
};

// The G byte of each pixel of v in its lowest byte, the rest 0 (the bytes moved one down).
PICLINER_AVX512 inline __m512i green_of(__m512i v)
{
    return _mm512_and_si512(_mm512_bsrli_epi128(v, 1), _mm512_set1_epi32(0xFF));
}

PICLINER_AVX512 inline split_pixels split(__m512i v)
{
    return {_mm512_and_si512(v, _mm512_set1_epi32(0x00FF00FF)), green_of(v),
            _mm512_and_si512(v, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u)))};
}

PICLINER_AVX512 inline __m512i joined(const split_pixels &p)
{
    // g's bytes moved one up: G into byte 1, the 0 above it into byte 0 of the next pixel.
    return _mm512_or_si512(_mm512_or_si512(p.br, _mm512_bslli_epi128(p.g, 1)), p.a);
}

// The lanes m of d blended count times at table row o by photo pixels sv, all of them A 255.
PICLINER_AVX512 inline void blend_opaque(split_pixels &d, __m512i sv, __mmask16 m, const picliner_suffix::opaque_blend &o,
                                       int32_t count)
{
    const __m512i low = _mm512_set1_epi32(0x00FF00FF);
    // The A bytes of the lanes: count rises of the step, capped at 255 (a count past 255
    // reaches the cap as 255 of them do, unless the step is 0).
    const int32_t rises = std::min(255, int32_t{o.rise} * std::min(count, 255));
    d.a = _mm512_adds_epu8(d.a, _mm512_maskz_mov_epi32(m, _mm512_set1_epi32(rises << 24)));
    if (static_cast<uint8_t>(o.row - 1) < 126) {
        const __m512i mix_s = _mm512_set1_epi16(o.of_photo), mix_d = _mm512_set1_epi16(o.of_frame);
        const __m512i s_br = _mm512_mulhi_epu16(_mm512_and_si512(sv, low), mix_s);
        const __m512i s_g = _mm512_mulhi_epu16(green_of(sv), mix_s);
        // Blending a pixel is a fixed function of it: once a blend leaves every colour as
        // it was, the rest of the count would too. The first four blends of a count run
        // whole rather than be looked at after each (nor their pixels kept to compare).
        const int32_t unwatched = std::min(count, 4);
        for (int32_t c = 0; c < unwatched; ++c) {
            d.br = _mm512_mask_add_epi32(d.br, m, s_br, _mm512_mulhi_epu16(d.br, mix_d));
            d.g = _mm512_mask_add_epi32(d.g, m, s_g, _mm512_mulhi_epu16(d.g, mix_d));
        }
        for (int32_t c = unwatched; c < count; ++c) {
            const __m512i br = _mm512_mask_add_epi32(d.br, m, s_br, _mm512_mulhi_epu16(d.br, mix_d));
            const __m512i g = _mm512_mask_add_epi32(d.g, m, s_g, _mm512_mulhi_epu16(d.g, mix_d));
            const bool still = _mm512_cmpneq_epu32_mask(br, d.br) == 0 && _mm512_cmpneq_epu32_mask(g, d.g) == 0;
            d.br = br, d.g = g;
            if (still)
                break;
        }
    } else if (o.row == 127) {
        // The photo's colour taken whole, however often.
        d.br = _mm512_mask_and_epi32(d.br, m, sv, low);
        d.g = _mm512_mask_mov_epi32(d.g, m, green_of(sv));
    }
    // Table row 0 keeps the colour bytes: only the A bytes rise.
}

// The fewest of the list's last blends run from the bounds of every pixel. The rows of a frame
// need about as many as one another: each call starts from the number the call before
// needed (w.last), at most half the list, and doubles it where it was not enough. A start
// that was enough at once is halved only after calls_met_before_halving such calls in a row:
// halved at every one, every other call spent a window too short before the one that met. A
// run of more than half the list costs more than it can save. Where the last blends left
// some lane open within half the list (mostly a lane or two that few blends cover), the runs
// were spent for little: the next few calls, whose rows are much the same, run the whole list
// at once.
constexpr size_t first_window = 16;
constexpr int32_t calls_passed_after_open = 16;
constexpr int32_t calls_met_before_halving = 8;

// The lanes' pixels after the whole list worked out from its last blends only, where those
// leave them the same whatever the lanes held before them. Each blend maps each byte of a
// pixel by a function of that byte alone that never lowers it where the byte before was
// higher (a colour byte to floor(h s / 127) + floor((127 - h) d / 127), or kept, or the
// photo's; the A byte to a capped sum), so that a byte run from its lowest and highest
// possible values through the last blends holds the byte run through the whole list between
// the two: where those meet, it is there. The colour bytes may be anything before the last
// blends, the A bytes no lower than in the row (the rises never lower them). Each lane is
// its own pixel: the lanes where the two meet, taken into d; where some do not meet within
// the last half of the list, those of the last run that did (the others are left to the
// whole list, whose blends over them alone may be few). None, with d left as it was, where a
// photo pixel below A 255 lies under the blends run.
PICLINER_AVX512 __mmask16 from_last_blends(split_pixels &d, const picliner_edge_lanes &l, __m512i columns, __mmask16 a_on,
                                    __mmask16 b_on, const uint32_t *photo, std::span<const picliner_row_blend> blends,
                                    std::span<const picliner_edge_columns> columns_of, int64_t next_row,
                                    picliner_edge_window &w)
{
    const __m512i opaque = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const uint32_t *from_a = photo + l.a, *from_b = photo + l.b - l.a_n;
    if (w.calls_to_pass > 0) {
        --w.calls_to_pass;
        return 0;
    }
    const __mmask16 on = a_on | b_on;
    const size_t start = std::min(w.last, std::max(first_window, blends.size() / 2));
    __mmask16 met = 0;
    split_pixels at = d;
    for (size_t window = start; 2 * window <= blends.size(); window *= 2) {
        split_pixels lo{_mm512_setzero_si512(), _mm512_setzero_si512(), d.a};
        split_pixels hi{_mm512_set1_epi32(0x00FF00FF), _mm512_set1_epi32(0xFF), opaque};
        for (size_t k = blends.size() - window; k < blends.size(); ++k) {
            const picliner_row_blend &b = blends[k];
            const picliner_edge_columns c = columns_of[k];
            // As blend_edges does: the photo row below asked for, for the next frame row.
            _mm_prefetch(reinterpret_cast<const char *>(from_a + next_row + b.at), _MM_HINT_T1);
            _mm_prefetch(reinterpret_cast<const char *>(from_b + next_row + b.at), _MM_HINT_T1);
            const __mmask16 m = _mm512_mask_cmpge_epi32_mask(a_on | b_on, columns, _mm512_set1_epi32(c.x)) &
                                _mm512_cmplt_epi32_mask(columns, _mm512_set1_epi32(c.end));
            if (m == 0)
                continue;
            __m512i sv = _mm512_maskz_loadu_epi32(a_on & m, from_a + b.at);
            sv = _mm512_mask_loadu_epi32(sv, b_on & m, from_b + b.at);
            if (!b.opaque && _mm512_mask_cmplt_epu32_mask(m, sv, opaque) != 0)
                return 0;
            const picliner_suffix::opaque_blend &o = picliner_suffix::opaque_blends[b.alpha];
            blend_opaque(lo, sv, m, o, b.count);
            blend_opaque(hi, sv, m, o, b.count);
        }
        met = on & ~(_mm512_cmpneq_epu32_mask(lo.br, hi.br) | _mm512_cmpneq_epu32_mask(lo.g, hi.g) |
                     _mm512_cmpneq_epu32_mask(lo.a, hi.a));
        at = lo;
        if (met == on) {
            w.met_at_once = window == start ? w.met_at_once + 1 : 0;
            if (w.met_at_once == calls_met_before_halving)
                w.last = std::max(first_window, window / 2), w.met_at_once = 0;
            else
                w.last = window;
            break;
        }
    }
    if (met != on && 2 * start <= blends.size())
        w.calls_to_pass = calls_passed_after_open;
    d.br = _mm512_mask_mov_epi32(d.br, met, at.br);
    d.g = _mm512_mask_mov_epi32(d.g, met, at.g);
    d.a = _mm512_mask_mov_epi32(d.a, met, at.a);
    return met;
}

// Each lane's frame column: lanes 0 .. a_n - 1 from a on, the next b_n from b on.
PICLINER_AVX512 inline __m512i columns_of_lanes(const picliner_edge_lanes &l, __mmask16 b_on)
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm512_mask_add_epi32(_mm512_add_epi32(lane, _mm512_set1_epi32(l.a)), b_on, lane, _mm512_set1_epi32(l.b - l.a_n));
}

// One row end run through a whole list: its pixels apart, its lanes' columns, the lanes still
// open, and where each run's photo pixels lie (a blend's at on from these, and those of the
// next frame row next_row further on).
struct whole_run {
    split_pixels d;
    __m512i columns;
    __mmask16 a_on, b_on, open;
    const uint32_t *from_a, *from_b;
    int64_t next_row;
    const picliner_row_blend *blends;
    const picliner_edge_columns *columns_of;
    size_t n;
};

PICLINER_AVX512 inline whole_run make_run(uint32_t *row, const picliner_edge_lanes &l, const uint32_t *photo,
                                        std::span<const picliner_row_blend> blends,
                                        std::span<const picliner_edge_columns> columns_of, int64_t next_row)
{
    const auto a_on = static_cast<__mmask16>((1u << l.a_n) - 1);
    const auto b_on = static_cast<__mmask16>(((1u << (l.a_n + l.b_n)) - 1) & ~a_on);
    return {split(load_lanes(row, l, a_on, b_on)),
            columns_of_lanes(l, b_on),
            a_on,
            b_on,
            static_cast<__mmask16>(a_on | b_on),
            photo + l.a,
            photo + l.b - l.a_n,
            next_row,
            blends.data(),
            columns_of.data(),
            blends.size()};
}

PICLINER_AVX512 inline void store_run(uint32_t *row, const picliner_edge_lanes &l, const whole_run &r)
{
    const __m512i dv = joined(r.d);
    _mm512_mask_storeu_epi32(row + l.a, r.a_on, dv);
    _mm512_mask_storeu_epi32(row + l.b - l.a_n, r.b_on, dv);
}

// Blend k of the run's list over its open lanes that it covers, into d (the run's pixels, kept
// apart from the record so that they stay in registers).
PICLINER_AVX512 inline void run_blend(split_pixels &d, const whole_run &r, size_t k)
{
    const __m512i opaque = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const picliner_row_blend &b = r.blends[k];
    const picliner_edge_columns c = r.columns_of[k];
    // The next frame row's blend by this strip reads the photo row below, seldom in cache:
    // asked for into the second-level cache now, a row's blends ahead of its reads.
    _mm_prefetch(reinterpret_cast<const char *>(r.from_a + r.next_row + b.at), _MM_HINT_T1);
    _mm_prefetch(reinterpret_cast<const char *>(r.from_b + r.next_row + b.at), _MM_HINT_T1);
    const __mmask16 m = _mm512_mask_cmpge_epi32_mask(r.open, r.columns, _mm512_set1_epi32(c.x)) &
                        _mm512_cmplt_epi32_mask(r.columns, _mm512_set1_epi32(c.end));
    if (m == 0)
        return;
    __m512i sv = _mm512_maskz_loadu_epi32(r.a_on & m, r.from_a + b.at);
    sv = _mm512_mask_loadu_epi32(sv, r.b_on & m, r.from_b + b.at);
    // Only a photo row with pixels below A 255 is looked at lane by lane.
    if (!b.opaque && _mm512_mask_cmplt_epu32_mask(m, sv, opaque) != 0) {
        d = split(blend_by_table(joined(d), sv, m, b));
        return;
    }
    blend_opaque(d, sv, m, picliner_suffix::opaque_blends[b.alpha], b.count);
}

// Two runs' whole lists side by side. Each list is one chain of blends, each waiting on the
// one before it; the two runs' pixels are apart, so the second chain's steps fill the time
// the first's wait (in lane columns or rows of their own, each run's blends in its order).
PICLINER_AVX512 void run_side_by_side(whole_run &p, whole_run &q)
{
    split_pixels pd = p.d, qd = q.d;
    const size_t both = std::min(p.n, q.n);
    for (size_t k = 0; k < both; ++k) {
        run_blend(pd, p, k);
        run_blend(qd, q, k);
    }
    for (size_t k = both; k < p.n; ++k)
        run_blend(pd, p, k);
    for (size_t k = both; k < q.n; ++k)
        run_blend(qd, q, k);
    p.d = pd, q.d = qd;
}

// A run's whole list alone.
PICLINER_AVX512 void run_alone(whole_run &r)
{
    split_pixels d = r.d;
    for (size_t k = 0; k < r.n; ++k)
        run_blend(d, r, k);
    r.d = d;
}

// The lanes of the row end in r not taken from the list's last blends, left open in it (its
// pixels, those taken, as they are).
PICLINER_AVX512 inline void open_lanes(whole_run &r, const picliner_edge_lanes &l, const uint32_t *photo,
                                     std::span<const picliner_row_blend> blends,
                                     std::span<const picliner_edge_columns> columns_of, picliner_edge_window &w)
{
    r.open &= ~from_last_blends(r.d, l, r.columns, r.a_on, r.b_on, photo, blends, columns_of, r.next_row, w);
}

PICLINER_AVX512 void blend_edges(uint32_t *row, const picliner_edge_lanes &l, const uint32_t *photo,
                               std::span<const picliner_row_blend> blends, std::span<const picliner_edge_columns> columns_of,
                               int64_t next_row, picliner_edge_window &w)
{
    whole_run r = make_run(row, l, photo, blends, columns_of, next_row);
    open_lanes(r, l, photo, blends, columns_of, w);
    if (r.open != 0)
        run_alone(r);
    store_run(row, l, r);
}

// As blend_edges, the whole list run beside the one waiting, or left waiting itself.
PICLINER_AVX512 void blend_edges_beside(uint32_t *row, const picliner_edge_lanes &l, const uint32_t *photo,
                                      std::span<const picliner_row_blend> blends,
                                      std::span<const picliner_edge_columns> columns_of, int64_t next_row,
                                      picliner_edge_window &w, picliner_edge_wait &wait)
{
    whole_run r = make_run(row, l, photo, blends, columns_of, next_row);
    open_lanes(r, l, photo, blends, columns_of, w);
    if (r.open != 0 && wait.row != nullptr) {
        whole_run waiting = make_run(wait.row, wait.lanes, photo, wait.blends, wait.columns, wait.next_row);
        waiting.open = static_cast<__mmask16>(wait.open);
        run_side_by_side(waiting, r);
        store_run(wait.row, wait.lanes, waiting);
        wait.row = nullptr;
    } else if (r.open != 0) {
        wait.row = row, wait.lanes = l, wait.open = r.open, wait.next_row = next_row;
        wait.blends.assign(blends.begin(), blends.end());
        wait.columns.assign(columns_of.begin(), columns_of.end());
    }
    store_run(row, l, r);
}

PICLINER_AVX512 void blend_waiting(picliner_edge_wait &wait, const uint32_t *photo)
{
    whole_run r = make_run(wait.row, wait.lanes, photo, wait.blends, wait.columns, wait.next_row);
    r.open = static_cast<__mmask16>(wait.open);
    run_alone(r);
    store_run(wait.row, wait.lanes, r);
    wait.row = nullptr;
}

} // namespace

void picliner_blend_edges_avx512(uint32_t *row, const picliner_edge_lanes &lanes, const uint32_t *photo,
                                 std::span<const picliner_row_blend> blends, std::span<const picliner_edge_columns> columns,
                                 int64_t next_row, picliner_edge_window &window)
{
    if (lanes.a_n + lanes.b_n > 0)
        blend_edges(row, lanes, photo, blends, columns, next_row, window);
}

void picliner_blend_edges_avx512(uint32_t *row, const picliner_edge_lanes &lanes, const uint32_t *photo,
                                 std::span<const picliner_row_blend> blends, std::span<const picliner_edge_columns> columns,
                                 int64_t next_row, picliner_edge_window &window, picliner_edge_wait &wait)
{
    if (lanes.a_n + lanes.b_n > 0)
        blend_edges_beside(row, lanes, photo, blends, columns, next_row, window, wait);
}

void picliner_blend_waiting_edges_avx512(picliner_edge_wait &wait, const uint32_t *photo)
{
    if (wait.row != nullptr)
        blend_waiting(wait, photo);
}
