// The pixel pass of the banded drawing (picslicer_compose_bands.h): each colour byte clamped
// to its band, 16 pixels at a time with AVX-512 byte permutes where each row has its tables and
// the photo's columns need no wrapping, else pixel by pixel; by columns in a file of its own.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_bands.h"
#include "sources/picslicer/picslicer_compose_bands_columns.h"

#include "gfx/picture.h"

#include <algorithm>
#include <bit>

namespace {

constexpr size_t tables_bytes = 512; // a row's or column's band ends: lo[256], hi[256]

// Row (or, by columns, column) y's fix table (256 bytes: 0, or 1 + the fix of s within it) and
// its first fix, or null where it has none.
const uint8_t *fixes_of(const picslicer_band_fixes *fixes, int32_t y, const picslicer_band_fix *&first)
{
    if (fixes == nullptr || !fixes->any() || fixes->row_slot[static_cast<size_t>(y)] < 0)
        return nullptr;
    const auto slot = static_cast<size_t>(fixes->row_slot[static_cast<size_t>(y)]);
    first = fixes->fixes.data() + fixes->slot_first[slot];
    return fixes->which.data() + slot * 256;
}

// Each pixel in turn, its bands and fixes its row's (by_rows) or its column's; by columns, a
// fix's thresholds are kept for one column.
void draw_pixels(uint32_t *frame, int32_t width, int32_t height, const picture &photo, int32_t sx, int32_t sy,
                 std::span<const uint8_t> tables, bool by_rows, const picslicer_band_fixes *fixes)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        int32_t looked_up = -1; // the row or column whose bands and fixes these are
        const uint8_t *lo = nullptr, *hi = nullptr, *which = nullptr;
        const picslicer_band_fix *first = nullptr;
        for (int32_t x = 0, col = sx; x < width; ++x, col = col + 1 == photo.width ? 0 : col + 1) {
            const int32_t own = by_rows ? y : x, at = by_rows ? x : 0;
            if (own != looked_up) {
                looked_up = own;
                lo = tables.data() + static_cast<size_t>(own) * tables_bytes;
                hi = lo + 256;
                which = fixes_of(fixes, own, first);
            }
            const uint32_t s = src[col], d = dst[x];
            uint32_t out = d & 0xFF000000u;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const uint32_t c = s >> shift & 255;
                if (which != nullptr && which[c] != 0)
                    out |= picslicer_fixed_byte(*fixes, first[which[c] - 1], at, d >> shift & 255) << shift;
                else
                    out |= std::clamp<uint32_t>(d >> shift & 255, lo[c], hi[c]) << shift;
            }
            dst[x] = out;
        }
    }
}

#define PICSLICER_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Entry idx of the 256-byte table held in t[0 .. 3], for each byte: the low 7 bits pick one of
// 128 bytes of t[0], t[1] or of t[2], t[3], the top bit which.
PICSLICER_AVX512_VBMI inline __m512i look_up(__m512i idx, const __m512i t[4])
{
    const __m512i low = _mm512_permutex2var_epi8(t[0], idx, t[1]);
    const __m512i high = _mm512_permutex2var_epi8(t[2], idx, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), low, high);
}

// A row's fixes by source byte s, for the lanes: each fixed s's low end and count of levels,
// and each level's pair index as its low and high byte, so that byte permutes look them up for
// the three colour bytes of 16 pixels at once. Entries of bytes without a fix, and of levels
// past a byte's own, hold whatever an earlier row left there; the draw never takes them.
struct row_fix_tables {
    alignas(64) uint8_t lo[256] = {}, levels[256] = {};
    alignas(64) uint8_t pair_low[picslicer_most_fix_levels][256] = {};
    alignas(64) uint8_t pair_high[picslicer_most_fix_levels][256] = {};
    uint32_t most_levels = 0; // the most levels of any fix of the row
};

// Fills t for the row whose fix table is which (0, or 1 + the fix of s among those from first),
// visiting only the bytes s that have a fix.
PICSLICER_AVX512_VBMI void fill_row_fix_tables(row_fix_tables &t, const uint8_t *which, const picslicer_band_fix *first)
{
    t.most_levels = 0;
    for (int32_t part = 0; part < 4; ++part) {
        const __m512i w = _mm512_loadu_si512(which + 64 * part);
        for (uint64_t fixed = _mm512_test_epi8_mask(w, w); fixed != 0; fixed &= fixed - 1) {
            const int32_t s = 64 * part + std::countr_zero(fixed);
            const picslicer_band_fix &f = first[which[s] - 1];
            t.lo[s] = f.lo;
            t.levels[s] = f.levels;
            for (uint32_t l = 0; l < f.levels; ++l) {
                t.pair_low[l][s] = static_cast<uint8_t>(f.pair[l]);
                t.pair_high[l][s] = static_cast<uint8_t>(f.pair[l] >> 8);
            }
            t.most_levels = std::max<uint32_t>(t.most_levels, f.levels);
        }
    }
}

PICSLICER_AVX512_VBMI inline __m512i look_up(__m512i idx, const uint8_t *table)
{
    const __m512i t[4] = {_mm512_load_si512(table), _mm512_load_si512(table + 64), _mm512_load_si512(table + 128),
                          _mm512_load_si512(table + 192)};
    return look_up(idx, t);
}

// The colour bytes of the 16 pixels at columns x .. x + 15 that to_fix marks (those whose s
// has a fix in the row of t), put into clamped: each takes its fix's low end and a level for
// each threshold its frame byte in d reaches (picslicer_fixed_byte). The low ends, counts and
// pairs are looked up by s for all colour bytes at once; the thresholds are gathered sixteen
// pixels at a time, a colour byte at a time. Each byte's sum wraps as the one-by-one path's
// byte does.
PICSLICER_AVX512_VBMI __m512i with_fixed_bytes(const picslicer_band_fixes &fixes, const row_fix_tables &t, int32_t x,
                                               __mmask64 to_fix, __m512i s, __m512i d, __m512i clamped)
{
    const __m512i byte = _mm512_set1_epi32(255);
    const __m512i columns = _mm512_add_epi32(_mm512_set1_epi32(x), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                                                     11, 12, 13, 14, 15));
    const __m512i width = _mm512_set1_epi32(fixes.width);
    const __m512i levels = look_up(s, t.levels);
    __m512i out = look_up(s, t.lo);
    // The bytes still counting: a fix's thresholds in a column never fall from one level to the
    // next, so a byte that misses one level misses the rest, and its count ends there.
    __mmask64 going = to_fix;
    for (uint32_t l = 0; l < t.most_levels; ++l) {
        const __mmask64 active = _mm512_mask_cmpgt_epu8_mask(going, levels, _mm512_set1_epi8(static_cast<char>(l)));
        if (active == 0)
            break;
        const __m512i pair_low = look_up(s, t.pair_low[l]), pair_high = look_up(s, t.pair_high[l]);
        const __m512i active_bytes = _mm512_movm_epi8(active);
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const __m512i channel = _mm512_set1_epi32(255 << shift);
            const __mmask16 lanes = _mm512_test_epi32_mask(active_bytes, channel);
            if (lanes == 0)
                continue;
            const auto at_shift = static_cast<unsigned>(shift);
            const __m512i pair = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(pair_low, at_shift), byte),
                                                 _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(pair_high, at_shift),
                                                                                    byte),
                                                                   8));
            const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(pair, width), columns);
            const __m512i least = _mm512_and_si512(
                _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at, fixes.thresholds.data(), 2),
                _mm512_set1_epi32(0xFFFF));
            const __m512i frame_byte = _mm512_and_si512(_mm512_srli_epi32(d, at_shift), byte);
            const __mmask16 reached = _mm512_mask_cmpge_epu32_mask(lanes, frame_byte, least);
            // All ones in the reached lanes' byte of this colour: subtracting adds 1 to that byte.
            out = _mm512_sub_epi8(out, _mm512_maskz_mov_epi32(reached, channel));
            const __m512i missed = _mm512_maskz_mov_epi32(lanes & ~reached, channel);
            going &= ~_mm512_test_epi8_mask(missed, missed);
        }
    }
    return _mm512_mask_mov_epi8(clamped, to_fix, out);
}

// The fixed colour bytes of 16 pixels taken one by one, at most: the lanes' look-ups and their
// gathers, three a level, cost more than a few bytes' own look-ups (at 1280 x 720, 1-pixel strips
// with edges as wide as the frame at alpha 128 fix some 3 source bytes of 256 a row).
constexpr int few_fixed = 6;

// Each row's tables: photo columns sx .. sx + width - 1 without wrapping.
PICSLICER_AVX512_VBMI void draw_rows_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                            int32_t sx, int32_t sy, std::span<const uint8_t> tables,
                                            const picslicer_band_fixes *fixes)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    constexpr __mmask64 alpha_bytes = 0x8888888888888888ull;
    row_fix_tables by_s;
    const uint8_t *tables_of = nullptr; // the fix table by_s was last filled from: rows may share one
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width + sx;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        const uint8_t *row = tables.data() + static_cast<size_t>(y) * tables_bytes;
        __m512i lo[4], hi[4];
        for (int32_t i = 0; i < 4; ++i) {
            lo[i] = _mm512_loadu_si512(row + 64 * i);
            hi[i] = _mm512_loadu_si512(row + 256 + 64 * i);
        }
        const picslicer_band_fix *first = nullptr;
        const uint8_t *which = fixes_of(fixes, y, first);
        __m512i fixed[4];
        if (which != nullptr)
            for (int32_t i = 0; i < 4; ++i)
                fixed[i] = _mm512_loadu_si512(which + 64 * i);
        for (int32_t x = 0; x < width; x += 16) {
            const auto live = static_cast<__mmask16>(width - x >= 16 ? 0xFFFFu : (1u << (width - x)) - 1);
            const __m512i s = _mm512_maskz_loadu_epi32(live, src + x), d = _mm512_maskz_loadu_epi32(live, dst + x);
            __m512i clamped = _mm512_min_epu8(_mm512_max_epu8(d, look_up(s, lo)), look_up(s, hi));
            if (which != nullptr) {
                // The colour bytes whose s has a fix in this row take it instead of the clamp.
                const __mmask64 live_bytes = width - x >= 16 ? ~0ull : (1ull << (4 * (width - x))) - 1;
                const __m512i f = look_up(s, fixed);
                uint64_t to_fix = _mm512_test_epi8_mask(f, f) & ~alpha_bytes & live_bytes;
                if (std::popcount(to_fix) > few_fixed) {
                    if (which != tables_of) {
                        fill_row_fix_tables(by_s, which, first);
                        tables_of = which;
                    }
                    clamped = with_fixed_bytes(*fixes, by_s, x, to_fix, s, d, clamped);
                } else if (to_fix != 0) {
                    alignas(64) uint8_t out[64], frame_bytes[64], fix[64];
                    _mm512_store_si512(out, clamped);
                    _mm512_store_si512(frame_bytes, d);
                    _mm512_store_si512(fix, f);
                    for (; to_fix != 0; to_fix &= to_fix - 1) {
                        const int b = __builtin_ctzll(to_fix);
                        out[b] = static_cast<uint8_t>(
                            picslicer_fixed_byte(*fixes, first[fix[b] - 1], x + b / 4, frame_bytes[b]));
                    }
                    clamped = _mm512_load_si512(out);
                }
            }
            _mm512_mask_storeu_epi32(dst + x, live, _mm512_mask_blend_epi8(alpha_bytes, clamped, d));
        }
    }
}

// The AVX-512 byte permutes (VBMI) go with the AVX-512 lanes where the processor has them.
bool byte_permutes(picslicer_width lanes)
{
    static const bool yes = __builtin_cpu_supports("avx512vbmi");
    return yes && lanes == picslicer_width::avx512;
}

} // namespace

void picslicer_draw_banded(picslicer_width lanes, uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                           int32_t sx, int32_t sy, std::span<const uint8_t> tables, bool by_rows,
                           const picslicer_band_fixes *fixes)
{
    const bool unwrapped = sx + width <= photo.width;
    if (!by_rows && unwrapped && lanes == picslicer_width::avx512)
        picslicer_draw_banded_columns_avx512(frame, width, height, photo, sx, sy, tables, fixes);
    else if (by_rows && unwrapped && byte_permutes(lanes))
        draw_rows_avx512(frame, width, height, photo, sx, sy, tables, fixes);
    else
        draw_pixels(frame, width, height, photo, sx, sy, tables, by_rows, fixes);
}
