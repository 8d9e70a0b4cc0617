// The exact ends of the bytes whose row band is not kept (picslicer_compose_fixes.h).
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_fixes.h"

#include "gfx/vector_lanes.h"
#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

namespace {

constexpr size_t most_pairs = 256;
constexpr uint32_t most_levels = 3;
// The columns' walks, blend steps times pairs: some 200 ms at most, paid once while the
// layout holds, as the bands' search is.
constexpr int64_t most_steps = int64_t{1} << 28;

// least[h][w]: the least d with floor((127 - h) d / 127) >= w, for w = 0 .. 256; 256 where no
// byte reaches it. One entry more, as the vector walk reads each entry as the low half of 32
// bits.
struct least_table {
    std::array<uint16_t, 128 * 257 + 1> least{};
    least_table()
    {
        for (uint32_t h = 0; h < 128; ++h)
            for (uint32_t w = 0; w <= 256; ++w) {
                const uint32_t m = 127 - h;
                const uint32_t d = w == 0 ? 0 : m == 0 ? 256 : (127 * w + m - 1) / m;
                least[h * 257 + w] = static_cast<uint16_t>(d > 255 ? 256 : d);
            }
    }
};
const least_table &least_of()
{
    static const least_table table;
    return table;
}

// One blend back: the least d with f_h(d) >= u, for u = 0 .. 256 (least[h][0] is 0).
inline uint32_t step_back(const least_table &t, uint32_t h, uint32_t s, uint32_t u)
{
    const int32_t w = static_cast<int32_t>(u) - static_cast<int32_t>(h * s / 127);
    return t.least[h * 257 + static_cast<uint32_t>(std::max(w, 0))];
}

// A column's blends walked back for every pair at once: u[p] from pair p's level to its least
// byte.
void walk_back_plain(const least_table &t, const picslicer_sequence &column, const uint32_t *s, uint32_t *u,
                     size_t pairs)
{
    for (size_t i = column.size(); i-- > 0;) {
        const uint32_t h = static_cast<uint8_t>(column[i]);
        for (size_t p = 0; p < pairs; ++p)
            u[p] = step_back(t, h, s[p], u[p]);
    }
}

// floor(v / 127) as (v x 33027) >> 22 for every v = h s up to 127 x 255.
constexpr uint32_t by_127 = 33027;
constexpr bool by_127_exact()
{
    for (uint32_t v = 0; v <= 127 * 255; ++v)
        if ((v * by_127) >> 22 != v / 127)
            return false;
    return true;
}
static_assert(by_127_exact());

// A blend back without the table: for m = 127 - h of 1 .. 127, the least d with
// floor(m d / 127) >= w is 0 for w = 0, else ceil(127 w / m), or 256 where that passes 255.
// Each m's is found as ((127 w + add) x mul) >> (16 + shift), taken down to 256: the high
// half of a 16-bit multiply (127 w + add stays below 65536 for w up to 256), shifted. The
// constants are picked at compile time and checked there against the table's rule for every
// w = 0 .. 256.
struct divider {
    uint16_t add = 0, mul = 0;
    uint8_t shift = 0;
};

constexpr uint32_t least_by_rule(uint32_t m, uint32_t w)
{
    const uint32_t d = w == 0 ? 0 : m == 0 ? 256 : (127 * w + m - 1) / m;
    return d > 255 ? 256 : d;
}

constexpr uint32_t least_by_divider(divider d, uint32_t w)
{
    const uint32_t q = (((127 * w + d.add) * uint32_t{d.mul}) >> 16) >> d.shift;
    return q > 256 ? 256 : q;
}

constexpr bool divider_exact(uint32_t m, divider d)
{
    for (uint32_t w = 0; w <= 256; ++w)
        if (least_by_divider(d, w) != least_by_rule(m, w))
            return false;
    return true;
}

// The divider of each m of 1 .. 127 (index m); m = 0 (row 127, which takes s whatever the
// byte) has none and is walked apart.
struct divider_table {
    std::array<divider, 128> of{};
    bool exact = true;
};

constexpr divider_table dividers_of()
{
    divider_table t;
    for (uint32_t m = 1; m < 128; ++m) {
        bool found = false;
        for (uint32_t shift = 16; shift-- > 0 && !found;)
            for (uint32_t add = m - 1; add <= m && !found; ++add) {
                // 2^(16 + shift) / m rounded up, at most 65535 (for m = 1 with add 1: (127 w +
                // 1) x 65535 >> 16 is 127 w).
                const uint64_t mul = std::min<uint64_t>(((uint64_t{1} << (16 + shift)) + m - 1) / m, 0xFFFF);
                const divider d{static_cast<uint16_t>(add), static_cast<uint16_t>(mul), static_cast<uint8_t>(shift)};
                if (divider_exact(m, d)) {
                    t.of[m] = d;
                    found = true;
                }
            }
        t.exact = t.exact && found;
    }
    return t;
}

constexpr divider_table dividers = dividers_of();
static_assert(dividers.exact);

// V vectors of 32 pairs walked back in 16-bit lanes (s and u as 16-bit words): floor(h s /
// 127) found once for each run of equal rows, then each blend a few multiplies and adds a
// vector. Levels 0 and 256 stay as they are a blend back (every byte reaches 0, and no blend
// takes any byte past 255, so none reaches 256), so the walk ends once every level is one of
// them, looked at every 16 blends.
template <size_t V>
PICSLICER_WIDE [[gnu::always_inline]] inline void walk_back_lanes(const picslicer_sequence &column, const uint16_t *s,
                                                                  uint16_t *u)
{
    __m512i source[V], level[V], a[V];
#pragma GCC unroll 8
    for (size_t v = 0; v < V; ++v) {
        source[v] = _mm512_loadu_si512(s + v * 32);
        level[v] = _mm512_loadu_si512(u + v * 32);
    }
    const __m512i times_127 = _mm512_set1_epi16(127), most = _mm512_set1_epi16(256), below_256 = _mm512_set1_epi16(255);
    const auto *rows = reinterpret_cast<const uint8_t *>(column.data());
    for (size_t i = column.size(), checked = i; i > 0;) {
        const uint8_t h = rows[i - 1];
        size_t first = i - 1;
        while (first > 0 && rows[first - 1] == h)
            --first;
#pragma GCC unroll 8
        for (size_t v = 0; v < V; ++v)
            a[v] = picslicer_lanes::div127(_mm512_mullo_epi16(source[v], _mm512_set1_epi16(h)));
        if (h == 127) {
            // Every byte becomes s: the least byte is 0 for levels up to s, else none.
#pragma GCC unroll 8
            for (size_t v = 0; v < V; ++v)
                level[v] = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(level[v], a[v]), most);
            i = first;
        } else {
            const divider d = dividers.of[127 - h];
            const __m512i add = _mm512_set1_epi16(static_cast<int16_t>(d.add)),
                          mul = _mm512_set1_epi16(static_cast<int16_t>(d.mul));
            const __m128i shift = _mm_cvtsi32_si128(d.shift);
            for (; i > first; --i) {
#pragma GCC unroll 8
                for (size_t v = 0; v < V; ++v) {
                    const __m512i w = _mm512_subs_epu16(level[v], a[v]);
                    const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(w, times_127), add);
                    level[v] = _mm512_min_epu16(_mm512_srl_epi16(_mm512_mulhi_epu16(x, mul), shift), most);
                }
            }
        }
        if (checked - i >= 16) {
            checked = i;
            __mmask32 walking = 0;
#pragma GCC unroll 8
            for (size_t v = 0; v < V; ++v)
                walking |= _mm512_test_epi16_mask(level[v], below_256);
            if (walking == 0)
                break;
        }
    }
#pragma GCC unroll 8
    for (size_t v = 0; v < V; ++v)
        _mm512_storeu_si512(u + v * 32, level[v]);
}

// The pairs (a multiple of 32, at most 256) walked back in AVX-512 lanes.
PICSLICER_WIDE void walk_back_wide(const picslicer_sequence &column, const uint16_t *s, uint16_t *u, size_t pairs)
{
    switch (pairs / 32) {
    case 1: return walk_back_lanes<1>(column, s, u);
    case 2: return walk_back_lanes<2>(column, s, u);
    case 3: return walk_back_lanes<3>(column, s, u);
    case 4: return walk_back_lanes<4>(column, s, u);
    case 5: return walk_back_lanes<5>(column, s, u);
    case 6: return walk_back_lanes<6>(column, s, u);
    case 7: return walk_back_lanes<7>(column, s, u);
    default: return walk_back_lanes<8>(column, s, u);
    }
}

// R rows' levels walked back at once, 32 lanes a row (s and u hold R x 32 words), each row's
// blends from its last: a row's one vector waits on each blend's multiplies, which the other
// rows' blends fill.
template <size_t R>
PICSLICER_WIDE [[gnu::always_inline]] inline void walk_rows_lanes(const picslicer_sequence *const *rows,
                                                                  const uint16_t *s, uint16_t *u)
{
    __m512i source[R], level[R];
    size_t length[R], longest = 0;
#pragma GCC unroll 4
    for (size_t r = 0; r < R; ++r) {
        source[r] = _mm512_loadu_si512(s + r * 32);
        level[r] = _mm512_loadu_si512(u + r * 32);
        length[r] = rows[r]->size();
        longest = std::max(longest, length[r]);
    }
    const __m512i times_127 = _mm512_set1_epi16(127), most = _mm512_set1_epi16(256);
    for (size_t i = 1; i <= longest; ++i) {
#pragma GCC unroll 4
        for (size_t r = 0; r < R; ++r) {
            if (i > length[r])
                continue;
            const auto h = static_cast<uint8_t>((*rows[r])[length[r] - i]);
            const __m512i a = picslicer_lanes::div127(_mm512_mullo_epi16(source[r], _mm512_set1_epi16(h)));
            if (h == 127) {
                level[r] = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(level[r], a), most);
                continue;
            }
            const divider d = dividers.of[127 - h];
            const __m512i w = _mm512_subs_epu16(level[r], a);
            const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(w, times_127),
                                               _mm512_set1_epi16(static_cast<int16_t>(d.add)));
            level[r] = _mm512_min_epu16(_mm512_srl_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<int16_t>(d.mul))),
                                                         _mm_cvtsi32_si128(d.shift)),
                                        most);
        }
    }
#pragma GCC unroll 4
    for (size_t r = 0; r < R; ++r)
        _mm512_storeu_si512(u + r * 32, level[r]);
}

// Rows' levels walked back (count rows, at most 4).
PICSLICER_WIDE void walk_rows_wide(const picslicer_sequence *const *rows, size_t count, const uint16_t *s, uint16_t *u)
{
    switch (count) {
    case 1: return walk_rows_lanes<1>(rows, s, u);
    case 2: return walk_rows_lanes<2>(rows, s, u);
    case 3: return walk_rows_lanes<3>(rows, s, u);
    default: return walk_rows_lanes<4>(rows, s, u);
    }
}

} // namespace

uint32_t picslicer_least_reaching(const uint8_t *seq, size_t n, uint32_t s, uint32_t u)
{
    const least_table &t = least_of();
    for (size_t i = n; i-- > 0;)
        u = step_back(t, seq[i], s, u);
    return u;
}

bool picslicer_band_fixes_make(const std::vector<picslicer_sequence> &seq,
                               const std::vector<picslicer_sequence> &columns, int32_t width,
                               const std::vector<picslicer_unkept> &unkept, picslicer_band_fixes &fixes)
{
    fixes.clear();
    fixes.width = width;
    fixes.row_slot.assign(seq.size(), -1);
    std::vector<uint8_t> pair_s;
    std::vector<uint16_t> pair_t;
    std::unordered_map<uint32_t, uint16_t> pair_of; // s x 256 + t
    for (const picslicer_unkept &u : unkept)
        if (u.hi - u.lo > static_cast<int32_t>(most_levels))
            return false;
    const least_table &t = least_of();
    const bool wide = vector_lanes::avx512_lanes();
    // The least byte from which a row's run takes each unkept byte to each of its levels, in
    // the order of unkept and its levels: a row's levels walked back together, and with the
    // AVX-512 lanes, up to 4 rows of at most 32 levels at once.
    std::vector<uint32_t> least_of_level;
    {
        struct row_levels {
            const picslicer_sequence *row;
            size_t first, count; // in least_of_level
        };
        std::vector<row_levels> walks;
        std::vector<uint32_t> level_s;
        for (size_t first = 0, last = 0; first < unkept.size(); first = last) {
            walks.push_back({&seq[static_cast<size_t>(unkept[first].row)], least_of_level.size(), 0});
            for (last = first; last < unkept.size() && unkept[last].row == unkept[first].row; ++last)
                for (uint32_t level = unkept[last].lo + 1u; level <= unkept[last].hi; ++level) {
                    level_s.push_back(unkept[last].s);
                    least_of_level.push_back(level);
                }
            walks.back().count = least_of_level.size() - walks.back().first;
        }
        // Padded to 32 lanes a row with levels 0 of s 0, which stay at 0.
        std::vector<uint16_t> lanes_s, lanes_u;
        std::vector<const picslicer_sequence *> together;
        auto walk = [&](std::span<const row_levels> rows) {
            const size_t lanes = rows.size() == 1 ? (rows[0].count + 31) / 32 * 32 : 32;
            lanes_s.assign(rows.size() * lanes, 0);
            lanes_u.assign(lanes_s.size(), 0);
            together.clear();
            for (size_t r = 0; r < rows.size(); ++r) {
                std::copy_n(level_s.begin() + static_cast<ptrdiff_t>(rows[r].first), rows[r].count,
                            lanes_s.begin() + static_cast<ptrdiff_t>(r * lanes));
                std::copy_n(least_of_level.begin() + static_cast<ptrdiff_t>(rows[r].first), rows[r].count,
                            lanes_u.begin() + static_cast<ptrdiff_t>(r * lanes));
                together.push_back(rows[r].row);
            }
            if (lanes > 32)
                walk_back_wide(*rows[0].row, lanes_s.data(), lanes_u.data(), lanes);
            else
                walk_rows_wide(together.data(), rows.size(), lanes_s.data(), lanes_u.data());
            for (size_t r = 0; r < rows.size(); ++r)
                std::copy_n(lanes_u.begin() + static_cast<ptrdiff_t>(r * lanes), rows[r].count,
                            least_of_level.begin() + static_cast<ptrdiff_t>(rows[r].first));
        };
        std::vector<row_levels> narrow;
        for (const row_levels &r : walks) {
            if (!wide)
                walk_back_plain(t, *r.row, level_s.data() + r.first, least_of_level.data() + r.first, r.count);
            else if (r.count > 32 && r.count <= most_pairs)
                walk(std::span<const row_levels>(&r, 1));
            else if (r.count > 32)
                walk_back_plain(t, *r.row, level_s.data() + r.first, least_of_level.data() + r.first, r.count);
            else {
                narrow.push_back(r);
                if (narrow.size() == 4) {
                    walk(narrow);
                    narrow.clear();
                }
            }
        }
        if (!narrow.empty())
            walk(narrow);
    }
    size_t next_level = 0;
    for (const picslicer_unkept &u : unkept) {
        int32_t &slot = fixes.row_slot[static_cast<size_t>(u.row)];
        if (slot < 0) {
            slot = static_cast<int32_t>(fixes.slot_first.size());
            fixes.slot_first.push_back(static_cast<int32_t>(fixes.fixes.size()));
            fixes.which.resize(fixes.which.size() + 256, 0);
        }
        const size_t in_slot = fixes.fixes.size() - static_cast<size_t>(fixes.slot_first[static_cast<size_t>(slot)]);
        if (in_slot >= 255)
            return false;
        fixes.which[static_cast<size_t>(slot) * 256 + u.s] = static_cast<uint8_t>(in_slot + 1);
        picslicer_band_fix f;
        f.lo = u.lo;
        for (uint32_t level = u.lo + 1u; level <= u.hi; ++level) {
            const uint32_t least = least_of_level[next_level++];
            const auto [at, fresh] = pair_of.try_emplace(u.s * 256 + least, static_cast<uint16_t>(pair_s.size()));
            if (fresh) {
                if (pair_s.size() == most_pairs)
                    return false;
                pair_s.push_back(u.s);
                pair_t.push_back(static_cast<uint16_t>(least));
            }
            f.pair[f.levels++] = at->second;
        }
        fixes.fixes.push_back(f);
    }
    // Each column's least bytes for every pair at once, walked back blend by blend.
    const size_t pairs = pair_s.size();
    fixes.thresholds.assign(pairs * static_cast<size_t>(width), 0);
    int64_t steps = 0;
    for (int32_t x = 0; x < width; ++x)
        steps += static_cast<int64_t>(columns.empty() ? 0 : columns[static_cast<size_t>(x)].size());
    if (steps * static_cast<int64_t>(pairs) > most_steps)
        return false;
    // Padded to 32 lanes with pairs of s 0 and level 0, which stay at 0.
    std::vector<uint32_t> u((pairs + 31) / 32 * 32), s(u.size());
    std::vector<uint16_t> u16(u.size()), s16(u.size());
    std::copy(pair_s.begin(), pair_s.end(), s.begin());
    std::copy(pair_s.begin(), pair_s.end(), s16.begin());
    for (int32_t x = 0; x < width; ++x) {
        for (size_t p = 0; p < pairs; ++p)
            u[p] = pair_t[p];
        std::fill(u.begin() + static_cast<ptrdiff_t>(pairs), u.end(), 0u);
        if (!columns.empty()) {
            const picslicer_sequence &column = columns[static_cast<size_t>(x)];
            if (wide) {
                std::copy(u.begin(), u.end(), u16.begin());
                walk_back_wide(column, s16.data(), u16.data(), u16.size());
                std::copy(u16.begin(), u16.end(), u.begin());
            } else
                walk_back_plain(t, column, s.data(), u.data(), pairs);
        }
        for (size_t p = 0; p < pairs; ++p)
            fixes.thresholds[p * static_cast<size_t>(width) + static_cast<size_t>(x)] = static_cast<uint16_t>(u[p]);
    }
    return true;
}
