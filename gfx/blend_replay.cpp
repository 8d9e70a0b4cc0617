// Recorded stamps and fills drawn tile by tile, each pixel through only the drawings that
// can still change it (see blend_replay.h for why that gives the same bytes).
#include "gfx/blend_replay.h"

#include "gfx/blend_replay_buried.h"
#include "gfx/blend_replay_fill_alpha.h"
#include "gfx/blend_replay_lists.h"
#include "gfx/blend_replay_record.h"
#include "gfx/blend_replay_shares.h"
#include "gfx/blend_replay_tile.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

void blend_replay_fill(blend_replay &r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb)
{
    if (x1 > x2 || y1 > y2)
        return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, r.width - 1);
    y2 = std::min(y2, r.height - 1);
    if (x1 > x2 || y1 > y2)
        return;
    const uint32_t colour = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    r.fills.push_back(static_cast<int32_t>(r.ops.size()));
    blend_replay_op &op = r.ops.emplace_back();
    op.x0 = static_cast<uint16_t>(x1);
    op.y0 = static_cast<uint16_t>(y1);
    op.x1 = static_cast<uint16_t>(x2 + 1);
    op.y1 = static_cast<uint16_t>(y2 + 1);
    op.colour = colour;
    op.fill = 1;
    r.pixels += int64_t{x2 + 1 - x1} * (y2 + 1 - y1);
    r.spans.push_back(replay_span_of(r.ops.back()));
}

bool blend_replay_fits(int32_t width, int32_t height, const picture *pic)
{
    const auto fits = [](int32_t side) { return side <= blend_replay_max_side; };
    return fits(width) && fits(height) && (!pic || (fits(pic->width) && fits(pic->height)));
}

// The draw's work tables, kept with the record (blend_replay::scratch).
struct blend_replay_scratch {
    // The spans and fills of a list that was changed beside the recording.
    std::vector<uint64_t> spans_here;
    std::vector<int32_t> fills_here;
    replay_fill_tiles fill_tiles;
    replay_tile_lists lists, whole;
    replay_tile_work work;
    // Which drawings lie buried, and the numbers of those kept.
    big_page_vector<uint8_t> cover;
    big_page_vector<int32_t> kept;
    // The picture's shares: unpacked (eight-pixel runs, tiles drawn whole) and packed to
    // three bytes (sixteen-pixel runs).
    big_page_vector<uint32_t> shares;
    big_page_vector<uint8_t> packed;
};

void blend_replay_scratch_free::operator()(blend_replay_scratch *s) const
{
    delete s;
}

void blend_replay_release(blend_replay &r)
{
    r.ops = {};
    r.spans = {};
    r.fills = {};
    r.pixels = 0;
    r.scratch.reset();
}

void blend_replay_clear(blend_replay &r)
{
    r.ops.clear();
    r.spans.clear();
    r.fills.clear();
    r.pixels = 0;
}

blend_replay_lanes blend_replay_widest()
{
    return vector_lanes::avx512_lanes() ? blend_replay_lanes::avx512
           : vector_lanes::avx2_lanes() ? blend_replay_lanes::avx2
                                        : blend_replay_lanes::sse2;
}

bool blend_replay_skips(const alpha_table &table, blend_replay_lanes lanes)
{
    return table.built_in && lanes != blend_replay_lanes::sse2;
}

bool blend_replay_meets(uint8_t alpha)
{
    const uint32_t row = (alpha * 255u) >> 9;
    return row == 0 || row >= blend_replay_least_row;
}

namespace {

// Every drawing in turn through the blend table as it is.
void draw_each(const blend_replay &r, uint32_t *frame)
{
    const unsigned h = (r.alpha * 255u) >> 9;
    const uint8_t *ts = coltab[h], *td = coltab[127 - h];
    const auto *src = r.pic ? reinterpret_cast<const uint32_t *>(r.pic->pixels) : nullptr;
    for (const blend_replay_op &op : r.ops)
        for (int32_t y = op.y0; y < op.y1; ++y) {
            uint32_t *d = frame + static_cast<int64_t>(y) * r.width;
            if (op.fill) {
                std::fill(d + op.x0, d + op.x1, op.colour);
                continue;
            }
            const uint32_t *s = src + static_cast<int64_t>(op.sy + y - op.y0) * r.pic->width + op.sx - op.x0;
            for (int32_t x = op.x0; x < op.x1; ++x) {
                uint32_t out = d[x] & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((ts[(s[x] >> shift) & 255] + td[(d[x] >> shift) & 255]) & 255u) << shift;
                d[x] = out;
            }
        }
}

constexpr int32_t tile = replay_tile;

#define AVX2_BODY __attribute__((target("avx2"))) inline

// The mix of the stamps' row: rows 1 .. 126 by the old byte's multiplier, 127 the source's
// colour.
struct mixer {
    bool copy;
    __m256i of_d;
};

AVX2_BODY __m256i mix8(const mixer &m, __m256i d, __m256i s)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    if (m.copy)
        return _mm256_blendv_epi8(d, s, colour);
    // s is the source's part already (blend_replay_shares); the old byte's is added to it,
    // and the two never carry out of a byte (their weights add up to 127).
    const __m256i bytes = _mm256_set1_epi16(0xFF);
    const __m256i br = _mm256_mulhi_epu16(_mm256_and_si256(d, bytes), m.of_d);
    const __m256i ga = _mm256_mulhi_epu16(_mm256_srli_epi16(d, 8), m.of_d);
    return _mm256_blendv_epi8(d, _mm256_add_epi8(_mm256_or_si256(br, _mm256_slli_epi16(ga, 8)), s), colour);
}

// All ones in the 32-bit lanes of the columns x0 .. x1 - 1 among 8 j .. 8 j + 7.
AVX2_BODY __m256i columns8(int32_t j, int32_t x0, int32_t x1)
{
    const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(8 * j), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    return _mm256_and_si256(_mm256_cmpgt_epi32(at, _mm256_set1_epi32(x0 - 1)), _mm256_cmpgt_epi32(_mm256_set1_epi32(x1), at));
}

// Applies the entry to row y's columns of the planes where mask32(j) selects them.
template <typename Mask>
AVX2_BODY void apply_row(const mixer &m, const blend_replay_op &op, const replay_source &sw, const replay_rect &lr, int32_t y,
                    uint32_t *const *planes, int plane_count, Mask &&mask32)
{
    const uintptr_t s_row = sw.row0 + static_cast<uintptr_t>((y - lr.y0) * sw.pitch);
    for (int32_t j = lr.x0 / 8; j <= (lr.x1 - 1) / 8; ++j) {
        const __m256i sel = _mm256_and_si256(columns8(j, lr.x0, lr.x1), mask32(j));
        if (_mm256_testz_si256(sel, sel))
            continue;
        __m256i s;
        const auto *at = reinterpret_cast<const __m256i *>(s_row + 32u * static_cast<uint32_t>(j));
        if (op.fill)
            s = _mm256_set1_epi32(static_cast<int32_t>(op.colour));
        else if (sw.whole_steps)
            s = _mm256_loadu_si256(at);
        else // the lanes outside the stamp are not read: they may lie outside the picture
            s = _mm256_maskload_epi32(reinterpret_cast<const int *>(at), sel);
        for (int p = 0; p < plane_count; ++p) {
            auto *row = reinterpret_cast<__m256i *>(planes[p] + y * tile + 8 * j);
            const __m256i d = _mm256_load_si256(row);
            _mm256_store_si256(row, _mm256_blendv_epi8(d, op.fill ? s : mix8(m, d, s), sel));
        }
    }
}

// The drawings' pixels, in frames, from which buried drawings are looked for: long chains
// with some 400 drawings over a pixel bury three quarters of them, boxes and chains with
// some 90 only a fifth, which does not repay the pass.
constexpr int32_t buried_layers = 3 * replay_buried_depth;

// How many entries ahead count_back_avx2 asks for a drawing's record.
constexpr int32_t count_ahead = 8;

// The open pixels of a tile beyond which the pixels are not tried one by one
// (replay_resolve_open) but the tile is drawn whole from the frame's bytes.
constexpr int32_t resolve_most = 16;

// Counts back from the tile's last entry, for the open pixels: each counts the entries over
// it up to keep, and its run starts at the entry where it reaches keep (at 0 when it has
// fewer); a fill or a copying stamp fixes the pixel's bytes by itself and counts as keep at
// once. w.rows marks, for each entry, the rows where it meets a run. Returns the first entry
// that meets one.
__attribute__((target("avx2"))) int32_t count_back_avx2(const blend_replay &r, const mixer &m,
                                                             const int32_t *entries, int32_t n, int32_t bx, int32_t by,
                                                             int keep, replay_tile_work &w)
{
    const __m256i k8 = _mm256_set1_epi8(static_cast<char>(keep));
    int32_t open_left = 0;
    uint32_t open_rows = 0; // the rows with open pixels: a later try has few
    for (int32_t i = 0; i < tile * tile; ++i) {
        w.count[i] = w.open[i] ? 0 : static_cast<uint8_t>(keep);
        w.from[i] = w.open[i] ? 0 : 0x7FFF;
        open_left += w.open[i] != 0;
        open_rows |= w.open[i] ? 1u << (i / tile) : 0u;
    }
    // Every entry from the one returned on gets its rows below; those before it are not read.
    w.rows.resize(static_cast<size_t>(n));
    const __m256i at32 = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                          22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    int32_t e = n - 1;
    for (; e >= 0 && open_left > 0; --e) {
        // The entries are the drawings' numbers in order, their records spread over megabytes:
        // the record a few entries on is asked for ahead.
        if (e >= count_ahead)
            __builtin_prefetch(&r.ops[static_cast<size_t>(entries[e - count_ahead])]);
        const blend_replay_op &op = r.ops[static_cast<size_t>(entries[e])];
        const replay_rect lr = replay_local(op, bx, by);
        const __m256i cols = _mm256_and_si256(_mm256_cmpgt_epi8(at32, _mm256_set1_epi8(static_cast<char>(lr.x0 - 1))),
                                              _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(lr.x1)), at32));
        const bool fixes = op.fill || m.copy;
        const __m256i e16 = _mm256_set1_epi16(static_cast<int16_t>(e));
        uint32_t rows = 0;
        const uint32_t rect_rows = static_cast<uint32_t>((uint64_t{1} << lr.y1) - (uint64_t{1} << lr.y0));
        for (uint32_t left = rect_rows & open_rows; left; left &= left - 1) {
            const int32_t y = std::countr_zero(left);
            auto *c = reinterpret_cast<__m256i *>(w.count + y * tile);
            const __m256i before = _mm256_load_si256(c);
            const __m256i counted = _mm256_and_si256(_mm256_cmpgt_epi8(k8, before), cols);
            if (_mm256_testz_si256(counted, counted))
                continue;
            rows |= 1u << y;
            const __m256i after = fixes ? _mm256_blendv_epi8(before, k8, counted) : _mm256_sub_epi8(before, counted);
            _mm256_store_si256(c, after);
            const __m256i at_keep = _mm256_cmpeq_epi8(after, k8);
            const __m256i full = _mm256_and_si256(counted, at_keep);
            const auto full_bits = static_cast<uint32_t>(_mm256_movemask_epi8(full));
            if (!full_bits)
                continue;
            open_left -= std::popcount(full_bits);
            // A row whose pixels have all counted up to keep needs no look from earlier entries.
            if (_mm256_movemask_epi8(at_keep) == -1)
                open_rows &= ~(1u << y);
            auto *f = reinterpret_cast<__m256i *>(w.from + y * tile);
            const __m256i full_lo = _mm256_cvtepi8_epi16(_mm256_castsi256_si128(full));
            const __m256i full_hi = _mm256_cvtepi8_epi16(_mm256_extracti128_si256(full, 1));
            _mm256_store_si256(f, _mm256_blendv_epi8(_mm256_load_si256(f), e16, full_lo));
            _mm256_store_si256(f + 1, _mm256_blendv_epi8(_mm256_load_si256(f + 1), e16, full_hi));
        }
        w.rows[static_cast<size_t>(e)] = rows;
    }
    return e + 1;
}

// Runs the open pixels through their entries from count_back_avx2's start on, from the frame's
// bytes where a pixel has all its entries counted, else twice: from 0 and from 255 in the
// colour bytes. The pixels whose two runs meet are known.
__attribute__((target("avx2"))) void run_forward_avx2(const blend_replay &r, const mixer &m, const uint32_t *shares,
                                                           const int32_t *entries, int32_t first, int32_t n,
                                                           int32_t bx, int32_t by, int keep, replay_tile_work &w)
{
    for (int32_t i = 0; i < tile * tile; ++i) {
        const bool all = w.count[i] < keep;
        w.lo[i] = all ? w.start[i] : w.start[i] & 0xFF000000u;
        w.hi[i] = all ? w.start[i] : w.start[i] | 0x00FFFFFFu;
    }
    uint32_t *planes[2] = {w.lo, w.hi};
    for (int32_t i = first; i < n; ++i) {
        uint32_t rows = w.rows[static_cast<size_t>(i)];
        if (!rows)
            continue;
        const blend_replay_op &op = r.ops[static_cast<size_t>(entries[i])];
        const replay_rect lr = replay_local(op, bx, by);
        const replay_source sw = replay_source_of(r, shares, op, lr, bx, by);
        const __m256i next = _mm256_set1_epi32(i + 1);
        for (; rows; rows &= rows - 1) {
            const int32_t y = std::countr_zero(rows);
            const uint16_t *from = w.from + y * tile;
            apply_row(m, op, sw, lr, y, planes, 2, [&](int32_t j) __attribute__((target("avx2"))) {
                const __m256i f = _mm256_cvtepu16_epi32(_mm_load_si128(reinterpret_cast<const __m128i *>(from + 8 * j)));
                return _mm256_cmpgt_epi32(next, f);
            });
        }
    }
    for (int32_t i = 0; i < tile * tile; ++i)
        if (w.open[i] && w.lo[i] == w.hi[i]) {
            w.start[i] = w.lo[i];
            w.open[i] = 0;
        }
}

// Every entry of the tile from the frame's bytes (frame, not yet written for this tile), for
// the pixels still open.
__attribute__((target("avx2"))) void run_all_avx2(const blend_replay &r, const mixer &m, const uint32_t *shares, const int32_t *entries,
                                                       int32_t n, int32_t bx, int32_t by, replay_tile_work &w,
                                                       const uint32_t *frame)
{
    replay_load_tile(frame, r.width, r.height, bx, by, w.lo);
    uint32_t *planes[1] = {w.lo};
    const __m256i all = _mm256_set1_epi32(-1);
    for (int32_t i = 0; i < n; ++i) {
        const blend_replay_op &op = r.ops[static_cast<size_t>(entries[i])];
        const replay_rect lr = replay_local(op, bx, by);
        const replay_source sw = replay_source_of(r, shares, op, lr, bx, by);
        for (int32_t y = lr.y0; y < lr.y1; ++y)
            apply_row(m, op, sw, lr, y, planes, 1, [&](int32_t) __attribute__((target("avx2"))) { return all; });
    }
    for (int32_t i = 0; i < tile * tile; ++i)
        if (w.open[i]) {
            w.start[i] = w.lo[i];
            w.open[i] = 0;
        }
}

__attribute__((target("avx2"))) void draw_tiles(const blend_replay &r, uint32_t *frame, blend_replay_lanes lanes)
{
    const uint32_t row = (r.alpha * 255u) >> 9;
    const bool copy = row >= 127;
    const uint16_t of_old = copy || row == 0 ? 0 : builtin_blend_multiplier(127 - row);
    const mixer m{copy, _mm256_set1_epi16(static_cast<int16_t>(of_old))};
    if (!r.scratch)
        r.scratch.reset(new blend_replay_scratch);
    blend_replay_scratch &k = *r.scratch;
    // The spans and fills recorded with the drawings, or worked out here for a list that was
    // changed another way.
    std::vector<uint64_t> &spans_here = k.spans_here;
    std::vector<int32_t> &fills_here = k.fills_here;
    const bool recorded = r.spans.size() == r.ops.size();
    int64_t pixels = r.pixels;
    if (!recorded) {
        spans_here.resize(r.ops.size());
        fills_here.clear();
        pixels = 0;
        for (size_t i = 0; i < r.ops.size(); ++i) {
            spans_here[i] = replay_span_of(r.ops[i]);
            pixels += int64_t{r.ops[i].x1 - r.ops[i].x0} * (r.ops[i].y1 - r.ops[i].y0);
            if (r.ops[i].fill)
                fills_here.push_back(static_cast<int32_t>(i));
        }
    }
    const uint64_t *spans = recorded ? r.spans.data() : spans_here.data();
    const std::span<const int32_t> fills = recorded ? std::span<const int32_t>(r.fills) : fills_here;
    // A pixel ends with A 0 where any fill covers it: set so in each tile as it is loaded, the
    // runs carry it. Every tile a fill touches has drawings listed (a fill left out as buried
    // lies under kept drawings), so every such tile is loaded.
    replay_fill_tiles &fill_tiles = k.fill_tiles;
    replay_fill_tiles_of(r, fills, fill_tiles);
    // Kept from frame to frame: a frame's lists run to megabytes.
    replay_tile_lists &lists = k.lists;
    replay_tile_work *const w = &k.work;
    // With stamps in the lists, those buried under more drawings than any try counts back
    // through are left out (blend_replay_buried.h), where the drawings lie some layers deeper
    // than that over the frame: with fewer, few are buried and finding them costs more than
    // their sorting. At row 0 only the fills are listed.
    big_page_vector<uint8_t> &cover = k.cover;
    big_page_vector<int32_t> &kept = k.kept;
    // Stamps whose runs seldom meet (blend_replay_meets) are drawn whole in every tile, from the
    // frame's bytes through the whole lists, without the tries.
    const bool faint = !blend_replay_meets(r.alpha);
    const bool deep = !faint && pixels >= int64_t{buried_layers} * r.width * r.height;
    if (row != 0 && deep)
        replay_unburied(r, cover, kept);
    const bool cut = row != 0 && deep && kept.size() < r.ops.size();
    if (row == 0)
        replay_lists_of(r, spans, fills, false, lists);
    else if (deep)
        replay_lists_of(r, spans, kept, false, lists);
    else
        replay_lists_of(r, spans, fills, true, lists);
    replay_tile_lists &whole = k.whole;
    int32_t whole_row = -1;
    const bool sixteen = lanes == blend_replay_lanes::avx512;
    // Each source pixel is read by the runs of many stamps: its part of their bytes is worked
    // out once. At row 0 no stamp is in the lists, and without a picture none was recorded.
    // The sixteen-pixel runs read it packed; a tile drawn whole (eight pixels a step) asks
    // for it unpacked at the first such tile.
    const bool any_stamp = row != 0 && r.pic && r.pic->pixels;
    const auto *pixels_of_pic = any_stamp ? reinterpret_cast<const uint32_t *>(r.pic->pixels) : nullptr;
    const size_t pic_pixels = any_stamp ? static_cast<size_t>(r.pic->width) * static_cast<size_t>(r.pic->height) : 0;
    const uint8_t *shares3 = any_stamp && sixteen ? blend_replay_shares3(pixels_of_pic, pic_pixels, row, k.packed) : nullptr;
    const uint32_t *shares = any_stamp && !sixteen ? blend_replay_shares(pixels_of_pic, pic_pixels, row, k.shares) : nullptr;
    auto unpacked = [&] {
        if (any_stamp && !shares)
            shares = blend_replay_shares(pixels_of_pic, pic_pixels, row, k.shares);
        return shares;
    };
    for (int32_t ty = 0; ty < lists.tiles_y; ++ty) {
        replay_lists_row(lists, ty);
        for (int32_t tx = 0; tx < lists.tiles_x; ++tx) {
            const int32_t *entries = lists.entries.data() + lists.first[static_cast<size_t>(tx)];
            const int32_t n = lists.first[static_cast<size_t>(tx) + 1] - lists.first[static_cast<size_t>(tx)];
            if (n == 0)
                continue;
            const int32_t bx = tx * tile, by = ty * tile;
            const int32_t bw = std::min(tile, r.width - bx), bh = std::min(tile, r.height - by);
            replay_load_tile(frame, r.width, r.height, bx, by, w->start);
            // The next tile's rows of the frame, each in a page of its own, asked for now: its
            // load waited on them row after row, and this tile's runs take far longer than the
            // loads.
            replay_ask_tile(frame, r.width, r.height, tx + 1 < lists.tiles_x ? bx + tile : 0,
                            tx + 1 < lists.tiles_x ? by : by + tile);
            replay_fill_alpha(fill_tiles, tx, ty, w->start);
            if (bw == tile && bh == tile)
                std::fill(std::begin(w->open), std::end(w->open), uint8_t{0xFF});
            else {
                std::fill(std::begin(w->open), std::end(w->open), uint8_t{0});
                for (int32_t y = 0; y < bh; ++y)
                    std::fill_n(w->open + y * tile, bw, uint8_t{0xFF});
            }
            // Entry numbers must stay below 2^15 for the runs' starts.
            if (!faint && n < 0x7FFF) {
                // Most pixels' runs meet within their last 20 drawings, but over half of the
                // tiles of long chains keep one or two open pixels: those are tried again one
                // by one, through more of their own drawings.
                const int keep = 20;
                const int32_t first = sixteen ? replay_count_back_avx512(r, m.copy, entries, n, bx, by, keep, *w)
                                              : count_back_avx2(r, m, entries, n, bx, by, keep, *w);
                if (sixteen)
                    replay_run_forward_avx512(r, m.copy, of_old, shares3, entries, bx, by, keep, *w);
                else
                    run_forward_avx2(r, m, shares, entries, first, n, bx, by, keep, *w);
                // Past a few open pixels, the walk of each through the tile's entries costs more
                // than drawing the whole tile: stamps of low alpha, whose runs seldom meet, leave
                // most pixels open.
                if (replay_any_open(*w) && replay_open_pixels(*w) <= resolve_most) {
                    if (sixteen)
                        replay_resolve_open(r, m.copy, of_old, shares3, 3, entries, n, bx, by, *w);
                    else
                        replay_resolve_open(r, m.copy, of_old, reinterpret_cast<const uint8_t *>(shares), 4, entries,
                                            n, bx, by, *w);
                }
            }
            if (replay_any_open(*w)) {
                if (cut) { // every drawing of the tile again, the buried ones among them
                    // The lists of every drawing, sorted at the first tile that needs them
                    // and laid out once for each tile row.
                    if (whole_row < 0)
                        replay_lists_of(r, spans, fills, true, whole);
                    if (whole_row != ty)
                        replay_lists_row(whole, whole_row = ty);
                    const size_t at = static_cast<size_t>(tx);
                    run_all_avx2(r, m, unpacked(), whole.entries.data() + whole.first[at], whole.first[at + 1] - whole.first[at],
                            bx, by, *w, frame);
                } else
                    run_all_avx2(r, m, unpacked(), entries, n, bx, by, *w, frame);
            }
            uint32_t *back = frame + static_cast<int64_t>(by) * r.width + bx;
            if (bw == tile)
                for (int32_t y = 0; y < bh; ++y)
                    std::memcpy(back + static_cast<int64_t>(y) * r.width, w->start + y * tile, tile * 4u);
            else
                for (int32_t y = 0; y < bh; ++y)
                    std::memcpy(back + static_cast<int64_t>(y) * r.width, w->start + y * tile, bw * 4u);
        }
    }
}

#undef AVX2_BODY

} // namespace

void blend_replay_draw(const alpha_table &table, const blend_replay &r, uint32_t *frame)
{
    if (!frame || r.width <= 0 || r.height <= 0 || r.ops.empty())
        return;
    const blend_replay_lanes lanes = blend_replay_widest();
    if (blend_replay_skips(table, lanes))
        draw_tiles(r, frame, lanes);
    else
        draw_each(r, frame);
}
