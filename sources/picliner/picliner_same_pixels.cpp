// A frame row whose strips all blend the same opaque photo pixels, value by value: the runs of
// the 256 colour values in 16-bit lanes (eight registers of 32), then each block's colour
// bytes looked up in the values' table; the few bytes whose start counts go through the first
// strips alone.
#include "sources/picliner/picliner_same_pixels.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "sources/picliner/picliner_suffix_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace picliner_suffix;

// The most values whose start counts that are run from the first strip; more leave the row to
// the runs pixel by pixel.
constexpr int32_t most_open = 96;

// Runs of colour values s from 0 (lo) and from 255 (hi), 32 values a register.
template <int n>
struct value_runs {
    __m512i s[n], lo[n], hi[n];
};

// One opaque blend, count times, into the runs (the multiplies of picliner_suffix::blend).
template <int n>
PICLINER_AVX512 inline void blend_values(value_runs<n> &r, const picliner_row_blend &b)
{
    const opaque_blend &o = opaque_blends[b.alpha];
    if (o.row == 0)
        return; // the colour bytes as they are
    if (o.row == 127) {
        for (int k = 0; k < n; ++k)
            r.lo[k] = r.hi[k] = r.s[k];
        return;
    }
    const __m512i ms = _mm512_set1_epi16(o.of_photo), md = _mm512_set1_epi16(o.of_frame);
    __m512i t[n];
    for (int k = 0; k < n; ++k)
        t[k] = _mm512_mulhi_epu16(r.s[k], ms);
    for (int32_t c = 0; c < b.count; ++c) {
        __mmask32 moved = 0;
        for (int k = 0; k < n; ++k) {
            const __m512i lo = _mm512_add_epi16(t[k], _mm512_mulhi_epu16(r.lo[k], md));
            const __m512i hi = _mm512_add_epi16(t[k], _mm512_mulhi_epu16(r.hi[k], md));
            moved |= _mm512_cmpneq_epi16_mask(lo, r.lo[k]) | _mm512_cmpneq_epi16_mask(hi, r.hi[k]);
            r.lo[k] = lo, r.hi[k] = hi;
        }
        // A blend that leaves every run as it is would leave them so again.
        if (moved == 0)
            return;
    }
}

// Colour byte d taken through the blends one by one (picliner_suffix::blend's arithmetic).
uint32_t through(uint32_t s, uint32_t d, std::span<const picliner_row_blend> blends)
{
    for (const picliner_row_blend &b : blends) {
        const opaque_blend &o = opaque_blends[b.alpha];
        if (o.row == 0)
            continue;
        if (o.row == 127) {
            d = s;
            continue;
        }
        const uint32_t t = (s * static_cast<uint16_t>(o.of_photo)) >> 16, md = static_cast<uint16_t>(o.of_frame);
        for (int32_t c = 0; c < b.count; ++c) {
            const uint32_t next = t + ((d * md) >> 16);
            if (next == d)
                break;
            d = next;
        }
    }
    return d;
}

// What each colour value becomes: the value in the low byte; 1 in the high byte where the
// start counts, and then the first strips the start goes through alone and where they take it.
struct value_table {
    alignas(64) uint16_t entry[256];
    int32_t first[256];          // the first strips
    uint8_t fall[256];           // lo_J: where those take the starts that end at low
    uint8_t low[256], high[256]; // lo_m, hi_m
};

PICLINER_AVX512 bool same_pixels16(uint32_t *row, int32_t fw, const uint32_t *photo, const picliner_row_blends &rb,
                                 int32_t window, bool settling, uint8_t *done, uint32_t opaque_rise, value_table &v)
{
    const std::span<const picliner_row_blend> blends = rb.blends;
    const auto m = static_cast<int32_t>(blends.size());
    // The frame's A byte still counts where the blends raise it by less than 255: no block
    // settles.
    if (m == 0 || (settling && opaque_rise < 255))
        return true;
    alignas(64) static constexpr std::array<uint16_t, 32> lane_numbers = [] {
        std::array<uint16_t, 32> out{};
        for (uint16_t k = 0; k < 32; ++k)
            out[k] = k;
        return out;
    }();
    const __m512i lanes = _mm512_load_si512(lane_numbers.data());

    // Every value through the last blends: where its runs agree, that is its colour whatever
    // came before them.
    const int32_t longest = window > 0 ? std::min(m, 4 * window) : m;
    value_runs<8> all;
    for (int k = 0; k < 8; ++k) {
        all.s[k] = _mm512_add_epi16(lanes, _mm512_set1_epi16(static_cast<int16_t>(32 * k)));
        all.lo[k] = _mm512_setzero_si512(), all.hi[k] = _mm512_set1_epi16(255);
    }
    for (int32_t i = m - longest; i < m; ++i)
        blend_values(all, blends[static_cast<size_t>(i)]);
    alignas(64) uint16_t lo_end[256], hi_end[256];
    for (int k = 0; k < 8; ++k) {
        _mm512_store_si512(lo_end + 32 * k, all.lo[k]);
        _mm512_store_si512(hi_end + 32 * k, all.hi[k]);
    }
    alignas(64) uint16_t open[most_open + 32];
    int32_t opened = 0;
    for (uint16_t s = 0; s < 256; ++s) {
        v.entry[s] = static_cast<uint16_t>(lo_end[s] | (lo_end[s] != hi_end[s] ? 0x100 : 0));
        if (lo_end[s] != hi_end[s] && !settling) {
            if (opened == most_open)
                return false;
            open[opened++] = s;
        }
    }
    // The values whose start counts run from the first blend, 32 at a time: where their runs
    // first lie at most one apart, and where they end.
    for (int32_t g = 0; g < opened; g += 32) {
        for (int32_t k = opened; k < g + 32; ++k)
            open[k] = open[g]; // spare lanes repeat a value of the group
        value_runs<1> r;
        r.s[0] = _mm512_loadu_si512(open + g);
        r.lo[0] = _mm512_setzero_si512(), r.hi[0] = _mm512_set1_epi16(255);
        int32_t first = -1;
        alignas(64) uint16_t fall[32], low[32], high[32];
        for (int32_t i = 0; i < m; ++i) {
            blend_values(r, blends[static_cast<size_t>(i)]);
            if (first < 0 &&
                _mm512_cmpgt_epu16_mask(_mm512_sub_epi16(r.hi[0], r.lo[0]), _mm512_set1_epi16(1)) == 0) {
                first = i + 1;
                _mm512_store_si512(fall, r.lo[0]);
            }
        }
        if (first < 0)
            return false;
        _mm512_store_si512(low, r.lo[0]);
        _mm512_store_si512(high, r.hi[0]);
        for (int32_t k = 0; k < std::min(32, opened - g); ++k) {
            const uint16_t s = open[g + k];
            // Runs that agree from the first blend agree whatever the start.
            v.entry[s] = static_cast<uint16_t>(low[k] | (low[k] != high[k] ? 0x100 : 0));
            v.first[s] = first;
            v.fall[s] = static_cast<uint8_t>(fall[k]);
            v.low[s] = static_cast<uint8_t>(low[k]), v.high[s] = static_cast<uint8_t>(high[k]);
        }
    }

    __m512i table[8];
    for (int k = 0; k < 8; ++k)
        table[k] = _mm512_load_si512(v.entry + 32 * k);
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), value_bytes = _mm512_set1_epi16(0x00FF);
    const __m512i start_counts = _mm512_set1_epi16(0x100);
    const __m512i rise = _mm512_set1_epi32(static_cast<int32_t>(opaque_rise));
    const int64_t at = blends[0].at;
    for (int32_t bx = rb.lo - rb.lo % 16; bx < rb.hi; bx += 16) {
        // Settling takes only blocks whose frame columns all lie in lo .. hi - 1, so that every
        // block it stores is flagged.
        if (settling ? bx < rb.lo || std::min(bx + 16, fw) > rb.hi : done && done[bx / 16] != 0)
            continue;
        const int32_t from = std::max(rb.lo - bx, 0), to = std::min(rb.hi - bx, 16);
        const auto on = static_cast<__mmask16>(((1u << to) - 1) & ~((1u << from) - 1));
        const __mmask32 on_lanes = _mm512_movepi16_mask(_mm512_maskz_set1_epi32(on, -1));
        const __m512i d = _mm512_maskz_loadu_epi32(on, row + bx);
        const __m512i sv = _mm512_maskz_loadu_epi32(on, photo + at + bx);
        const __m512i br = look_up(table, _mm512_and_si512(sv, low_bytes));
        const __m512i ga = look_up(table, _mm512_srli_epi16(sv, 8));
        // B and R lanes, and G lanes (the even ones of G, A), whose start counts.
        const __mmask32 open_br = _mm512_test_epi16_mask(br, start_counts) & on_lanes;
        const __mmask32 open_g = _mm512_test_epi16_mask(ga, start_counts) & on_lanes & 0x55555555u;
        if (settling && (open_br | open_g) != 0)
            continue;
        // The A byte: the frame's plus every blend's rise, at most 255.
        const __m512i a = _mm512_min_epu32(_mm512_set1_epi32(255), _mm512_add_epi32(_mm512_srli_epi32(d, 24), rise));
        const __m512i colour = _mm512_or_si512(_mm512_and_si512(br, value_bytes),
                                               _mm512_slli_epi16(_mm512_and_si512(ga, value_bytes), 8));
        __m512i out =
            _mm512_or_si512(_mm512_and_si512(colour, _mm512_set1_epi32(0x00FFFFFF)), _mm512_slli_epi32(a, 24));
        if ((open_br | open_g) != 0) {
            alignas(64) uint32_t pixels[16];
            _mm512_store_si512(pixels, out);
            const auto fix = [&](int32_t pixel, int32_t shift) {
                const uint32_t s = (photo[at + bx + pixel] >> shift) & 255, d0 = (row[bx + pixel] >> shift) & 255;
                const uint32_t fell = through(s, d0, blends.first(static_cast<size_t>(v.first[s])));
                const uint32_t end = fell == v.fall[s] ? v.low[s] : v.high[s];
                pixels[pixel] = (pixels[pixel] & ~(255u << shift)) | end << shift;
            };
            for (uint32_t bits = open_br; bits != 0; bits &= bits - 1) {
                const int lane = __builtin_ctz(bits);
                fix(lane / 2, lane % 2 == 0 ? 0 : 16);
            }
            for (uint32_t bits = open_g; bits != 0; bits &= bits - 1)
                fix(__builtin_ctz(bits) / 2, 8);
            out = _mm512_load_si512(pixels);
        }
        _mm512_mask_storeu_epi32(row + bx, on, out);
        if (settling)
            done[bx / 16] = 1;
    }
    return true;
}

} // namespace

bool picliner_blends_same_pixels(std::span<const picliner_row_blend> blends)
{
    return std::all_of(blends.begin(), blends.end(),
                       [&](const picliner_row_blend &b) { return b.opaque && b.at == blends.front().at; });
}

bool picliner_same_pixels_row_avx512(uint32_t *row, int32_t fw, const uint32_t *photo, const picliner_row_blends &row_blends,
                              int32_t window, bool settling, uint8_t *done, uint32_t opaque_rise)
{
    thread_local value_table table;
    return same_pixels16(row, fw, photo, row_blends, window, settling, done, opaque_rise, table);
}
