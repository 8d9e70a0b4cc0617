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

// The same 16 pairs at a time (pairs a multiple of 16), the least bytes gathered from the
// table: floor(h s / 127) as (h s x 33027) >> 22, exact for h s up to 127 x 255. Every group
// of 16 takes each blend in turn, so that the groups' gathers overlap. Levels 0 and 256 stay
// as they are a blend back (every byte reaches 0, and no blend takes any byte past 255, so
// none reaches 256), so a group whose levels are all 0 or 256 is done, and the walk ends
// when every group is.
PICSLICER_WIDE void walk_back_wide(const least_table &t, const picslicer_sequence &column, const uint32_t *s,
                                   uint32_t *u, size_t pairs)
{
    const __m512i low_half = _mm512_set1_epi32(0xFFFF), times_by_127 = _mm512_set1_epi32(by_127),
                  below_256 = _mm512_set1_epi32(255);
    std::array<size_t, (most_pairs + 15) / 16> walking{};
    size_t groups = 0;
    for (size_t p = 0; p < pairs; p += 16)
        if (_mm512_test_epi32_mask(_mm512_loadu_si512(u + p), below_256) != 0)
            walking[groups++] = p;
    for (size_t i = column.size(); i-- > 0 && groups > 0;) {
        const auto h = static_cast<int32_t>(static_cast<uint8_t>(column[i]));
        const __m512i times_h = _mm512_set1_epi32(h), row_at = _mm512_set1_epi32(h * 257);
        for (size_t g = 0; g < groups;) {
            const size_t p = walking[g];
            const __m512i hs = _mm512_mullo_epi32(_mm512_loadu_si512(s + p), times_h);
            const __m512i a = _mm512_srli_epi32(_mm512_mullo_epi32(hs, times_by_127), 22);
            const __m512i w = _mm512_max_epi32(_mm512_sub_epi32(_mm512_loadu_si512(u + p), a), _mm512_setzero_si512());
            const __m512i least = _mm512_and_si512(
                _mm512_i32gather_epi32(_mm512_add_epi32(w, row_at), t.least.data(), 2), low_half);
            _mm512_storeu_si512(u + p, least);
            if (_mm512_test_epi32_mask(least, below_256) == 0)
                walking[g] = walking[--groups];
            else
                ++g;
        }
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
    for (const picslicer_unkept &u : unkept) {
        if (u.hi - u.lo > static_cast<int32_t>(most_levels))
            return false;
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
        const picslicer_sequence &row = seq[static_cast<size_t>(u.row)];
        for (uint32_t level = u.lo + 1u; level <= u.hi; ++level) {
            const uint32_t t = picslicer_least_reaching(reinterpret_cast<const uint8_t *>(row.data()), row.size(), u.s,
                                                        level);
            const auto [at, fresh] = pair_of.try_emplace(u.s * 256 + t, static_cast<uint16_t>(pair_s.size()));
            if (fresh) {
                if (pair_s.size() == most_pairs)
                    return false;
                pair_s.push_back(u.s);
                pair_t.push_back(static_cast<uint16_t>(t));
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
    const least_table &t = least_of();
    // Padded to 16 lanes with pairs of s 0 and level 0, which stay at 0.
    std::vector<uint32_t> u((pairs + 15) / 16 * 16), s(u.size());
    std::copy(pair_s.begin(), pair_s.end(), s.begin());
    const bool wide = vector_lanes::avx512_lanes();
    for (int32_t x = 0; x < width; ++x) {
        for (size_t p = 0; p < pairs; ++p)
            u[p] = pair_t[p];
        std::fill(u.begin() + static_cast<ptrdiff_t>(pairs), u.end(), 0u);
        if (!columns.empty()) {
            const picslicer_sequence &column = columns[static_cast<size_t>(x)];
            if (wide)
                walk_back_wide(t, column, s.data(), u.data(), u.size());
            else
                walk_back_plain(t, column, s.data(), u.data(), pairs);
        }
        for (size_t p = 0; p < pairs; ++p)
            fixes.thresholds[p * static_cast<size_t>(width) + static_cast<size_t>(x)] = static_cast<uint16_t>(u[p]);
    }
    return true;
}
