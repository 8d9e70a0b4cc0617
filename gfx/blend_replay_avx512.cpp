// The blend replay's runs sixteen pixels a step, where the processor has the AVX-512 lanes.
#include "gfx/blend_replay_tile.h"

#include <immintrin.h>

#include <bit>

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics,
// wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

constexpr int32_t tile = replay_tile;

namespace {

// The old byte's multiplier, for the stamps' rows below 127.
struct forward_mix {
    __m512i of_d;
};

// One entry of the forward run: the rows where it meets a run, its part of the tile, the
// number one past it (a pixel whose run starts before that takes it), and a fill's colour
// or a stamp's packed source under the tile's column 0 in the entry's first row of the tile
// and the step to the next row.
struct forward_entry {
    uint32_t rows;
    replay_rect lr;
    __m256i next;
    int32_t fill_colour;
    uintptr_t s_row0;
    int64_t s_pitch;
};

// The entry's rows, each sixteen pixels a step: one body for each kind of entry (a fill, a
// copying stamp, a mixing stamp), so that a step tests neither, and for entries whose columns
// lie in one step or in both, so that a row takes its steps without a loop whose end changes
// from entry to entry.
template <bool copy, bool fill, bool both>
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void
forward_rows(const forward_mix &mixing, const forward_entry &e, replay_tile_work &w)
{
    const __m512i blue_red = _mm512_set1_epi32(0x00FF00FF), green = _mm512_set1_epi32(0x0000FF00);
    const __mmask64 colour_bytes = 0x7777777777777777; // bytes B, G, R of each pixel
    // The new colour bytes of d under source share s, d's A byte kept.
    auto mix = [&](__m512i d, __m512i s) __attribute__((target("avx512f,avx512bw,avx512vl"))) {
        if (copy)
            return _mm512_mask_mov_epi8(d, colour_bytes, s);
        // B and R each alone in a 16-bit lane: the product's high half is the scaled byte.
        const __m512i br = _mm512_mulhi_epu16(_mm512_and_si512(d, blue_red), mixing.of_d);
        // G left in its lane's high byte, as 256 G: the high half is floor(G m / 256), whose
        // high byte is floor(G m / 65536), the scaled G in its place; its low byte is dropped.
        const __m512i g = _mm512_mulhi_epu16(_mm512_and_si512(d, green), mixing.of_d);
        const __m512i old = _mm512_ternarylogic_epi32(g, green, br, 0xEA); // (g & green) | br
        return _mm512_mask_add_epi8(d, colour_bytes, old, s);
    };
    // Sixteen packed pixels to one each 32-bit lane: each 128-bit lane takes its twelve bytes,
    // then spreads them over its four pixels (the A bytes 0).
    const __m512i spread = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
    const __m512i unpack = _mm512_set4_epi32(static_cast<int32_t>(0x800B0A09), static_cast<int32_t>(0x80080706),
                                             static_cast<int32_t>(0x80050403), static_cast<int32_t>(0x80020100));
    const __m512i fill_colour = _mm512_set1_epi32(e.fill_colour);
    const replay_rect lr = e.lr;
    const auto columns = static_cast<uint32_t>((uint64_t{1} << lr.x1) - (uint64_t{1} << lr.x0));
    // Step j of row y, for the pixels whose runs take the entry.
    auto step = [&](int32_t y, uintptr_t s_row, int32_t j) __attribute__((target("avx512f,avx512bw,avx512vl"))) {
        const __m256i f = _mm256_load_si256(reinterpret_cast<const __m256i *>(w.from + y * tile + 16 * j));
        const auto sel = static_cast<__mmask16>(_mm256_cmpgt_epi16_mask(e.next, f) & (columns >> (16 * j)));
        if (!sel)
            return;
        uint32_t *lo = w.lo + y * tile + 16 * j, *hi = w.hi + y * tile + 16 * j;
        if (fill) {
            _mm512_mask_storeu_epi32(lo, sel, fill_colour);
            _mm512_mask_storeu_epi32(hi, sel, fill_colour);
            return;
        }
        const __m512i s = _mm512_shuffle_epi8(
            _mm512_permutexvar_epi32(spread, _mm512_loadu_si512(reinterpret_cast<const void *>(s_row + 48u * static_cast<uint32_t>(j)))),
            unpack);
        const __m512i dl = _mm512_loadu_si512(lo), dh = _mm512_loadu_si512(hi);
        _mm512_mask_storeu_epi32(lo, sel, mix(dl, s));
        _mm512_mask_storeu_epi32(hi, sel, mix(dh, s));
    };
    const int32_t j0 = lr.x0 / 16;
    for (uint32_t rows = e.rows; rows; rows &= rows - 1) {
        const int32_t y = std::countr_zero(rows);
        const uintptr_t s_row = e.s_row0 + static_cast<uintptr_t>((y - lr.y0) * e.s_pitch);
        if (both) {
            step(y, s_row, 0);
            step(y, s_row, 1);
        } else
            step(y, s_row, j0);
    }
}

} // namespace

// A step loads 64 bytes of packed shares whatever its selection (the shares' margins keep a
// stamp's edge inside memory) and stores only the selected lanes.
//
// The runs go entry by entry, each through its rows: an entry's rows read its source a
// picture row apart, a stride that the processor fetches ahead by itself. Runs that go half
// row by half row instead, each half row's pixels kept in registers through the list of its
// entries, read one far-off source place after another and wait on each (on a frame of long
// chains this way took a fifth to twice as long with the picture's shares, and only a fifth less
// with every read folded into 16 KB); writing those lists in the count back cost it more than
// half again.
//
// What bounds the runs is the reading of the sources, not the count of steps. Steps over blocks
// of two rows by eight columns, the two rows of a narrow stamp in one step, make an eighth to a
// sixth fewer steps on frames of long chains, but took a fifth longer (each step reads two
// source rows, and every tile is laid out in blocks and back). Two steps for every row, none
// left out and no branch inside the row (a third more steps), took as long as the steps the
// row's columns ask for; asking for a later entry's source rows ahead changed nothing; the same
// runs with every source read folded into 16 KB took a quarter less.
//
// Nor do the runs read much of a stamp's source twice from far memory. Counted on frames of
// long chains (some 3.3 million 64-byte lines loaded a frame, about two for each step): a
// third to two fifths of the loads are of a line the same stamp loaded before, half by the next
// sixteen pixels of the same row (the cache still holds it) and half in the next tile to the
// right, where the stamp goes on; never in another tile row, whose rows are other rows of the
// picture. A tile's runs load some 130 KB of lines, so the next tile finds those in the
// second-level cache: copying each stamp's source rows once into a buffer of its own for all
// its tiles could spare at most that sixth to fifth of the loads, at the price of a copy of
// every line. The rest are lines that the stamp reads once, each line of the picture some 44
// times a frame by different stamps in scattered order.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void
replay_run_forward_avx512(const blend_replay &r, bool copy, uint16_t of_old, const uint8_t *shares3, const int32_t *entries,
                     int32_t bx, int32_t by, int keep, replay_tile_work &w)
{
    for (int32_t i = 0; i < tile * tile; ++i) {
        const bool all = w.count[i] < keep;
        w.lo[i] = all ? w.start[i] : w.start[i] & 0xFF000000u;
        w.hi[i] = all ? w.start[i] : w.start[i] | 0x00FFFFFFu;
    }
    const forward_mix mixing{_mm512_set1_epi16(static_cast<int16_t>(of_old))};
    const int64_t pw = r.pic ? r.pic->width : 0;
    // The entries in their order: w.met lists them from the last back.
    for (int32_t m = w.met_count; m-- > 0;) {
        const int32_t i = w.met[static_cast<size_t>(m)];
        const blend_replay_op &op = r.ops[static_cast<size_t>(entries[i])];
        const replay_rect lr = replay_local(op, bx, by);
        forward_entry e{w.rows[static_cast<size_t>(i)], lr, _mm256_set1_epi16(static_cast<int16_t>(i + 1)), 0, 0, 0};
        // Whether the entry's columns lie in both sixteen-pixel steps of the tile's rows.
        const bool both = lr.x0 < 16 && lr.x1 > 16;
        if (op.fill) {
            e.fill_colour = static_cast<int32_t>(op.colour);
            if (both)
                forward_rows<false, true, true>(mixing, e, w);
            else
                forward_rows<false, true, false>(mixing, e, w);
            continue;
        }
        // The packed source under the tile's column 0 in the entry's first row of the tile.
        e.s_row0 = reinterpret_cast<uintptr_t>(shares3) +
                   static_cast<uintptr_t>(3 * ((int64_t{op.sy} + (by + lr.y0 - op.y0)) * pw + op.sx + (bx - op.x0)));
        e.s_pitch = 3 * pw;
        if (copy && both)
            forward_rows<true, false, true>(mixing, e, w);
        else if (copy)
            forward_rows<true, false, false>(mixing, e, w);
        else if (both)
            forward_rows<false, false, true>(mixing, e, w);
        else
            forward_rows<false, false, false>(mixing, e, w);
    }
    for (int32_t i = 0; i < tile * tile; ++i)
        if (w.open[i] && w.lo[i] == w.hi[i]) {
            w.start[i] = w.lo[i];
            w.open[i] = 0;
        }
}

