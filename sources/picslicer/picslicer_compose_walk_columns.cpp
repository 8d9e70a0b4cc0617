// Every column's runs walked back from the same levels (picslicer_compose_walks.h).
//
// A column's 32 pairs a vector mostly settle (every level 0 or 256, which no blend back moves)
// within a few blends, while one of them may walk on for hundreds; and one vector's walk waits
// on the multiplies of each blend. So each (column, vector) walks on its own in one of four
// slots, each slot with its own column's blends, and a slot whose walk settles or ends takes
// the next one: the four walks fill each other's waits, and no vector walks past its settling.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_walk_lanes.h"
#include "sources/picslicer/picslicer_compose_walks.h"

#include "gfx/vector_lanes.h"
#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using picslicer_walk_lanes::divider;
using picslicer_walk_lanes::dividers;

// The walks in flight at once.
constexpr size_t slots = 4;
// Blends walked between looks at whether a walk has settled.
constexpr uint32_t check_every = 16;

// What a slot walks: the column's blend rows left (rows[0 .. i), walked from i - 1 back), its
// row of the last blend (-1 before the first), and where its levels go; busy while it holds a
// walk (none before its first).
struct slot_walk {
    const uint8_t *rows = nullptr;
    size_t i = 0;
    int32_t h = -1;
    uint32_t since_check = 0;
    size_t column = 0, vector = 0;
    bool busy = false;
};

PICSLICER_WIDE void walk_columns_wide(std::span<const picslicer_sequence> columns, const uint16_t *s,
                                      const uint16_t *t, size_t count, uint16_t *out)
{
    const size_t vectors = (count + 31) / 32, width = columns.size(), walks = width * vectors;
    const __m512i times_127 = _mm512_set1_epi16(127), most = _mm512_set1_epi16(256),
                  below_256 = _mm512_set1_epi16(255);
    std::array<slot_walk, slots> slot;
    __m512i source[slots], level[slots], a[slots], add[slots], mul[slots];
    __m128i shift[slots];
    size_t next = 0;
    for (;;) {
        bool any = false;
#pragma GCC unroll 4
        for (size_t r = 0; r < slots; ++r) {
            slot_walk &w = slot[r];
            if (w.since_check == check_every) {
                w.since_check = 0;
                if (_mm512_test_epi16_mask(level[r], below_256) == 0)
                    w.i = 0;
            }
            while (w.i == 0) {
                // The walk ended or settled: its levels written out for its pairs, and the
                // next walk taken, if any is left.
                if (w.busy) {
                    alignas(64) uint16_t levels[32];
                    _mm512_store_si512(levels, level[r]);
                    const size_t first = w.vector * 32, last = std::min(count, first + 32);
                    for (size_t p = first; p < last; ++p)
                        out[p * width + w.column] = levels[p - first];
                }
                w.busy = next < walks;
                if (!w.busy)
                    break;
                w.column = next / vectors;
                w.vector = next % vectors;
                ++next;
                w.rows = reinterpret_cast<const uint8_t *>(columns[w.column].data());
                w.i = columns[w.column].size();
                w.h = -1;
                w.since_check = 0;
                source[r] = _mm512_loadu_si512(s + w.vector * 32);
                level[r] = _mm512_loadu_si512(t + w.vector * 32);
            }
            if (!w.busy)
                continue;
            any = true;
            ++w.since_check;
            const uint8_t h = w.rows[--w.i];
            if (h != w.h) {
                w.h = h;
                a[r] = picslicer_lanes::div127(_mm512_mullo_epi16(source[r], _mm512_set1_epi16(h)));
                if (h != 127) {
                    const divider d = dividers.of[127 - h];
                    add[r] = _mm512_set1_epi16(static_cast<int16_t>(d.add));
                    mul[r] = _mm512_set1_epi16(static_cast<int16_t>(d.mul));
                    shift[r] = _mm_cvtsi32_si128(d.shift);
                }
            }
            if (h == 127) {
                // Every byte becomes s: the least byte is 0 for levels up to s, else none.
                level[r] = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(level[r], a[r]), most);
            } else {
                const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_subs_epu16(level[r], a[r]), times_127), add[r]);
                level[r] = _mm512_min_epu16(_mm512_srl_epi16(_mm512_mulhi_epu16(x, mul[r]), shift[r]), most);
            }
        }
        if (!any)
            return;
    }
}

} // namespace

void picslicer_walk_columns(std::span<const picslicer_sequence> columns, const uint32_t *s, const uint32_t *t,
                            size_t count, uint16_t *out)
{
    const size_t width = columns.size();
    if (count == 0 || width == 0)
        return;
    if (!vector_lanes::avx512_lanes() || count > 256) {
        std::vector<uint32_t> u(count);
        for (size_t x = 0; x < width; ++x) {
            std::copy_n(t, count, u.begin());
            picslicer_walk_back(columns[x], s, u.data(), count);
            for (size_t p = 0; p < count; ++p)
                out[p * width + x] = static_cast<uint16_t>(u[p]);
        }
        return;
    }
    // Padded to whole vectors with levels 0 of s 0, which stay at 0 and settle at once.
    alignas(64) uint16_t lanes_s[256] = {}, lanes_t[256] = {};
    std::copy_n(s, count, lanes_s);
    std::copy_n(t, count, lanes_t);
    walk_columns_wide(columns, lanes_s, lanes_t, count, out);
}
