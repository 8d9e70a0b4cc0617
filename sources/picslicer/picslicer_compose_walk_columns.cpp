// Every column's runs walked back from the same levels (picslicer_compose_walks.h).
//
// A column's vectors of 32 pairs settle (every level 0 or 256, which no blend back moves) after
// very different numbers of blends, most long before the slowest; and one vector's walk waits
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

#include "sources/picslicer/picslicer_lanes.h"
#include "sources/picslicer/picslicer_work.h"

#include <algorithm>
#include <vector>

namespace {

using picslicer_walk_lanes::divider;
using picslicer_walk_lanes::dividers;

// Blends walked between looks at whether a walk has settled.
constexpr size_t check_every = 16;

// 32 lanes of 16 bits, as a table keeps them.
struct alignas(64) lanes_512 {
    uint16_t lane[32];
};

// Each row's divider (rows 0 .. 126) in lanes, and floor(h s / 127) of each vector's source
// bytes for every row h (128 a vector), found once for all the walks: a walk whose row changes
// takes them without a multiply.
struct row_lanes {
    __m512i add[128], mul[128];
    __m128i shift[128];
    std::vector<lanes_512> a_of;
};

// A slot's lanes: the levels, floor(h s / 127) and the divider of the row h of its last blend
// (-1 before the first), and its vector's floor(h s / 127) for every row.
struct slot_lanes {
    __m512i level, a, add, mul;
    __m128i shift;
    int32_t h;
    const lanes_512 *a_of;
};

// What a slot walks: its column's blend rows left (rows[0 .. i), walked from i - 1 back) and
// where its levels go; busy while it holds a walk, else walking rows of nothing that count.
struct slot_walk {
    const uint8_t *rows;
    size_t i, column, vector;
    bool busy;
};

// The walks to share out: each column's vectors of pairs in turn.
struct walk_list {
    const row_lanes *rows;
    std::span<const picslicer_sequence> columns;
    const uint16_t *s, *t;
    size_t count, vectors, walks, next;
    uint16_t *out;
};

// The rows an idle slot walks, whose levels are never written out.
constexpr uint8_t idle_rows[check_every] = {};

// One blend back of row h.
[[gnu::always_inline]] PICSLICER_AVX512 inline void step_back(slot_lanes &l, const row_lanes &rows, uint8_t h)
{
    const __m512i times_127 = _mm512_set1_epi16(127), most = _mm512_set1_epi16(256);
    if (h != l.h) {
        l.h = h;
        l.a = _mm512_load_si512(l.a_of[h].lane);
        if (h != 127) {
            l.add = rows.add[h];
            l.mul = rows.mul[h];
            l.shift = rows.shift[h];
        }
    }
    if (h == 127) {
        // Every byte becomes s: the least byte is 0 for levels up to s, else none.
        l.level = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(l.level, l.a), most);
    } else {
        const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_subs_epu16(l.level, l.a), times_127), l.add);
        l.level = _mm512_min_epu16(_mm512_srl_epi16(_mm512_mulhi_epu16(x, l.mul), l.shift), most);
    }
}

// Where the slot's walk has ended or settled (every level 0 or 256, which no blend back
// moves), its levels written out for its pairs and the next walk with blends taken, or none;
// whether the slot is still busy.
[[gnu::always_inline]] PICSLICER_AVX512 inline bool hand_on(slot_walk &w, slot_lanes &l, walk_list &list)
{
    if (w.busy && w.i > 0 && _mm512_test_epi16_mask(l.level, _mm512_set1_epi16(255)) != 0)
        return true;
    if (w.busy) {
        alignas(64) uint16_t levels[32];
        _mm512_store_si512(levels, l.level);
        const size_t first = w.vector * 32, last = std::min(list.count, first + 32), width = list.columns.size();
        for (size_t p = first; p < last; ++p)
            list.out[p * width + w.column] = levels[p - first];
    }
    for (;;) {
        w.busy = list.next < list.walks;
        if (!w.busy) {
            w.rows = idle_rows;
            w.i = check_every;
            return false;
        }
        w.column = list.next / list.vectors;
        w.vector = list.next % list.vectors;
        ++list.next;
        w.rows = reinterpret_cast<const uint8_t *>(list.columns[w.column].data());
        w.i = list.columns[w.column].size();
        if (w.i > 0)
            break;
        // A column of no blends: its levels are their own least bytes.
        const size_t first = w.vector * 32, last = std::min(list.count, first + 32), width = list.columns.size();
        for (size_t p = first; p < last; ++p)
            list.out[p * width + w.column] = list.t[p];
    }
    l.a_of = list.rows->a_of.data() + w.vector * 128;
    l.level = _mm512_loadu_si512(list.t + w.vector * 32);
    l.h = -1;
    return true;
}

PICSLICER_AVX512 void walk_columns_avx512(std::span<const picslicer_sequence> columns, const uint16_t *s,
                                          const uint16_t *t, size_t count, uint16_t *out)
{
    const size_t vectors = (count + 31) / 32;
    row_lanes rows;
    for (uint32_t h = 0; h < 127; ++h) {
        const divider d = dividers.of[127 - h];
        rows.add[h] = _mm512_set1_epi16(static_cast<int16_t>(d.add));
        rows.mul[h] = _mm512_set1_epi16(static_cast<int16_t>(d.mul));
        rows.shift[h] = _mm_cvtsi32_si128(d.shift);
    }
    rows.a_of.resize(vectors * 128);
    for (size_t v = 0; v < vectors; ++v) {
        const __m512i source = _mm512_loadu_si512(s + v * 32);
        for (uint32_t h = 0; h < 128; ++h)
            _mm512_store_si512(rows.a_of[v * 128 + h].lane,
                               picslicer_lanes::div127(_mm512_mullo_epi16(source, _mm512_set1_epi16(static_cast<int16_t>(h)))));
    }
    walk_list list{&rows, columns, s, t, count, vectors, columns.size() * vectors, 0, out};
    slot_walk w0{idle_rows, 0, 0, 0, false}, w1 = w0, w2 = w0, w3 = w0;
    slot_lanes l0{}, l1{}, l2{}, l3{};
    while (true) {
        const bool any0 = hand_on(w0, l0, list), any1 = hand_on(w1, l1, list), any2 = hand_on(w2, l2, list),
                   any3 = hand_on(w3, l3, list);
        if (!(any0 || any1 || any2 || any3))
            return;
        // The four walks a few blends each, as far as the shortest goes and the next look at
        // whether they have settled.
        const size_t n = std::min({check_every, w0.i, w1.i, w2.i, w3.i});
        for (size_t k = 1; k <= n; ++k) {
            step_back(l0, rows, w0.rows[w0.i - k]);
            step_back(l1, rows, w1.rows[w1.i - k]);
            step_back(l2, rows, w2.rows[w2.i - k]);
            step_back(l3, rows, w3.rows[w3.i - k]);
        }
        w0.i -= n;
        w1.i -= n;
        w2.i -= n;
        w3.i -= n;
    }
}

} // namespace

void picslicer_walk_columns(picslicer_width lanes, std::span<const picslicer_sequence> columns, const uint32_t *s,
                            const uint32_t *t, size_t count, uint16_t *out)
{
    const size_t width = columns.size();
    if (count == 0 || width == 0)
        return;
    if (lanes != picslicer_width::avx512) {
        std::vector<uint32_t> u(count);
        for (size_t x = 0; x < width; ++x) {
            std::copy_n(t, count, u.begin());
            picslicer_walk_back(lanes, columns[x], s, u.data(), count);
            for (size_t p = 0; p < count; ++p)
                out[p * width + x] = static_cast<uint16_t>(u[p]);
        }
        return;
    }
    // Padded to whole vectors with levels 0 of s 0, which stay at 0 and settle at once.
    const size_t padded = (count + 31) / 32 * 32;
    struct walk_lanes {
        std::vector<uint16_t> s, t;
    };
    walk_lanes &work = picslicer_thread_work<walk_lanes>();
    std::vector<uint16_t> &lanes_s = work.s, &lanes_t = work.t;
    lanes_s.assign(padded, 0);
    lanes_t.assign(padded, 0);
    std::copy_n(s, count, lanes_s.begin());
    std::copy_n(t, count, lanes_t.begin());
    walk_columns_avx512(columns, lanes_s.data(), lanes_t.data(), count, out);
}
