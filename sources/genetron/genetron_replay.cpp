// The genetron cells drawn through the blend replay when their stamps pile up: the frame's
// boxes and stamps are recorded in order and drawn at once, each pixel through only the last
// of them that can still change it.
#include "sources/genetron/genetron.h"

#include "gfx/blend_replay.h"
#include "gfx/blend_replay_record.h"
#include "sources/genetron/genetron_chain.h"
#include "sources/genetron/genetron_record_avx512.h"
#include "sources/genetron/genetron_work.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Boxes, counted in pixels before clipping, beyond which the replay does not pay: boxes that
// pile up over the frame hide most stamps under later boxes, which the one-by-one draw
// leaves out through its cover (rows of the largest boxes give some 90 frames of boxes and
// draw several times faster that way), while the replay still records and counts them.
constexpr int64_t cover_layers = 4;

// Boxes of up to this many frames that leave at least showing_layers stamps a pixel (as
// stamps_showing guesses them) still draw faster through the replay of every box and stamp
// than through the cover: walking each stamp round the boxes costs more than the replay
// saves by leaving it out. Boxes of 8 to 60 frames with the longest chains of the largest
// stamps draw a quarter to a half faster so; boxes of 70 frames or more, or stamps that the
// boxes mostly hide, draw faster through the cover.
constexpr int64_t replay_box_layers = 64;
constexpr double showing_layers = 24;

// The pixels of the frame's stamps and of its boxes, each counted before clipping.
struct genetron_piles {
    int64_t stamps, boxes;
};

genetron_piles piles_of(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
{
    const int64_t span = static_cast<int64_t>(f.width) * f.height * 4 - 12;
    int64_t pixels = 0, box_pixels = 0;
    for (const genetron_cell &c : cells) {
        const auto [n, s] = genetron_chain_size_at(st, f.q->pixels, c.o2 % span);
        if (n > 0)
            pixels += static_cast<int64_t>(n) * s * s;
        if (c.box.w > 0 && c.box.h > 0)
            box_pixels += static_cast<int64_t>(c.box.w) * c.box.h;
    }
    return {pixels, box_pixels};
}

// The stamp pixels that the boxes leave showing, per frame pixel, guessed as if each chain's
// stamps spread evenly over the tiles: a cell's stamps show on the tiles whose last box is
// its own or an earlier one.
double stamps_showing(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                      std::span<const genetron_cell> cells)
{
    std::vector<int64_t> tiles_last(cells.size() + 1, 0); // by last covering cell, -1 first
    for (const int32_t last : cover.last)
        ++tiles_last[static_cast<size_t>(last + 1)];
    const int64_t frame_pixels = static_cast<int64_t>(f.width) * f.height;
    const int64_t span = frame_pixels * 4 - 12;
    int64_t open = tiles_last[0];
    double shown = 0; // stamp pixels times the tiles they show on
    for (size_t i = 0; i < cells.size(); ++i) {
        open += tiles_last[i + 1];
        const int64_t o2 = cells[i].o2;
        const auto [n, s] = genetron_chain_size_at(st, f.q->pixels, o2 < span ? o2 : o2 % span);
        if (n > 0)
            shown += static_cast<double>(n) * s * s * static_cast<double>(open);
    }
    return shown / static_cast<double>(frame_pixels) / static_cast<double>(cover.last.size());
}

// Whether the replay can take the frame and leave most stamps out: the blend table and the
// processor let it, the frame and the picture fit its records, and the stamps' alfa lets
// their runs meet.
bool replay_can_leave_out(const genetron_state &st, const genetron_frame &f)
{
    return blend_replay_skips(f.blend, f.lanes) && blend_replay_meets(static_cast<uint8_t>(st.alfa)) &&
           blend_replay_fits(f.width, f.height, f.q);
}

} // namespace

bool genetron_replay_pays(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
{
    if (!replay_can_leave_out(st, f))
        return false;
    const genetron_piles p = piles_of(st, f, cells);
    const int64_t frame_pixels = static_cast<int64_t>(f.width) * f.height;
    return p.stamps >= genetron_replay_layers * frame_pixels && p.boxes <= cover_layers * frame_pixels;
}

namespace {

// Whether the replay can take the frame, its stamps pile up as genetron_replay_pays asks and
// its boxes as it refuses, up to box_limit frames of them (any number where box_limit is
// no_box_limit).
constexpr int64_t no_box_limit = -1;
bool boxes_past_cover(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                      std::span<const genetron_cell> cells, int64_t box_limit)
{
    if (!replay_can_leave_out(st, f) || cover.last.empty())
        return false;
    const genetron_piles p = piles_of(st, f, cells);
    const int64_t frame_pixels = static_cast<int64_t>(f.width) * f.height;
    return p.stamps >= genetron_replay_layers * frame_pixels && p.boxes > cover_layers * frame_pixels &&
           (box_limit == no_box_limit || p.boxes <= box_limit * frame_pixels);
}

} // namespace

bool genetron_replay_pays_past_boxes(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                                     std::span<const genetron_cell> cells)
{
    return boxes_past_cover(st, f, cover, cells, replay_box_layers) &&
           stamps_showing(st, f, cover, cells) >= showing_layers;
}

bool genetron_covered_replay_pays(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                                  std::span<const genetron_cell> cells)
{
    // Boxes scattered over the whole frame leave a few stamp pixels per pixel, which are
    // blended faster one by one; boxes that pile up in one part of the frame, or that later
    // cells' stamps lie over, leave enough for the replay.
    return boxes_past_cover(st, f, cover, cells, no_box_limit) &&
           stamps_showing(st, f, cover, cells) >= static_cast<double>(genetron_replay_layers);
}

void genetron_replay_begin(blend_replay &r, const genetron_state &st, const genetron_frame &f,
                           std::span<const genetron_cell> cells)
{
    blend_replay_clear(r);
    r.width = f.width;
    r.height = f.height;
    r.pic = f.q;
    // The picture's alpha counts as 255: the stamps blend by alfa alone.
    r.alpha = static_cast<uint8_t>(st.alfa);
    // A record for each box and each stamp asked for at once; where later boxes cut a stamp
    // into several parts, the list grows past it.
    const int64_t span = static_cast<int64_t>(f.width) * f.height * 4 - 12;
    size_t drawings = cells.size();
    for (const genetron_cell &c : cells)
        drawings += static_cast<size_t>(std::max(genetron_chain_size_at(st, f.q->pixels, c.o2 % span).n, 0));
    blend_replay_reserve(r, drawings);
}

void genetron_record_chain(blend_replay &r, const genetron_state &st, const genetron_frame &f, const genetron_cell &c)
{
    if (!r.pic || !r.pic->pixels)
        return;
    const int32_t w = f.width, h = f.height;
    const int64_t span = static_cast<int64_t>(w) * h * 4 - 12;
    const uint8_t *p2 = f.q->pixels;
    const int64_t o2 = c.o2 % span;
    const auto [n, s] = genetron_chain_size_at(st, p2, o2);
    const int32_t dx = (st.cross3_x * s) >> 9, dy = (st.cross3_y * s) >> 9;
    const int32_t u0 = c.chain_x, v = c.chain_y;
    // Only a chain that steps straight right by less than the frame's width, from a start
    // inside the frame, over a picture of the frame's size, takes the walk below; every other
    // goes through the clip of each stamp.
    const bool plain = dy == 0 && dx >= 0 && dx < w && u0 >= 0 && u0 < w && v >= 0 && v < h &&
                       r.pic->width == w && r.pic->height == h && r.width == w && r.height == h;
    if (!plain) {
        blend_replay_stamps(r, [&](auto &&stamp) {
            genetron_chain_each(st, f, c.chain_x, c.chain_y, c.o2,
                                [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) { stamp(u, v, s, s, su, sv); });
        });
        return;
    }
    if (n <= 0 || s <= 0)
        return;
    // The chain's stamps stay in rows v .. v + s - 1 (no step down, and a wrap adds no row),
    // their columns u stay inside the frame (a step past its right edge wraps by one width),
    // and their sources (su, sv) inside the picture: the clip keeps each stamp's top-left
    // corner and source where they are, and cuts its right and bottom at the frame's and the
    // picture's edges, which leaves at least one pixel. Each stamp is recorded, as
    // blend_replay_stamps records it.
    const int32_t rest_x = st.cross2_x, rest_y = st.cross2_y;
    int32_t u = u0;
    int64_t su = u0, sv = v;
    int64_t p = o2 + 4;
    int64_t pixels = 0;
    const int32_t row_end = std::min(v + s, h);
    // Where the lanes allow, whole blocks of sixteen stamps whose bytes lie before the offset's
    // wrap go at once; the rest one by one below.
    const genetron_straight_chain chain{p2, span, w, h, v, s, row_end, rest_x, rest_y};
    const bool sixteen = n >= 16 && f.lanes == blend_replay_lanes::avx512 && genetron_sixteen_fits(chain);
    int32_t ahead[16];
    for (int32_t k = 0, d = 0; k < 16; ++k) {
        d += dx;
        d -= d >= w ? w : 0;
        ahead[k] = d;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (sixteen && n - i >= 16 && p + 64 <= span) {
            genetron_straight_walk at{u, su, sv, p, pixels};
            genetron_record_sixteen_avx512(r, chain, ahead, at);
            u = at.u;
            su = at.su;
            sv = at.sv;
            p = at.p;
            pixels = at.pixels;
            i += 15;
            continue;
        }
        u += dx;
        if (u >= w)
            u -= w;
        const int32_t b = p2[p];
        su = genetron_wrap_after_step(su + ((b - rest_x) >> 2), w);
        sv = genetron_wrap_after_step(sv + ((b - rest_y) >> 2), h);
        p = genetron_wrap_after_step(p + 4, span);
        const auto sx = static_cast<int32_t>(su), sy = static_cast<int32_t>(sv);
        const int32_t x1 = std::min({u + s, w, u - sx + w});
        const int32_t y1 = std::min(row_end, v - sy + h);
        // The record is put together whole and pushed: the draw reads it long after.
        const blend_replay_op op{static_cast<uint16_t>(u),  static_cast<uint16_t>(v),  static_cast<uint16_t>(x1),
                                 static_cast<uint16_t>(y1), static_cast<uint16_t>(sx), static_cast<uint16_t>(sy),
                                 0,                         0};
        r.ops.push_back(op);
        r.spans.push_back(replay_span_of(op));
        pixels += int64_t{x1 - u} * (y1 - v);
    }
    r.pixels += pixels;
}

void genetron_replay_cells(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
{
    // Kept from frame to frame for the deck row, so that the list's memory is not asked for
    // anew each time.
    std::unique_ptr<genetron_work> own;
    blend_replay &r = genetron_work_for(f, own).replay;
    genetron_replay_begin(r, st, f, cells);
    for (const genetron_cell &c : cells) {
        if (c.box.w > 0 && c.box.h > 0) {
            const uint8_t rgb[3] = {c.r, c.g, c.b};
            blend_replay_fill(r, c.box.x0, c.box.y0, c.box.x0 + c.box.w, c.box.y0 + c.box.h, rgb);
        }
        genetron_record_chain(r, st, f, c);
    }
    blend_replay_draw(f.blend, r, f.frame);
}
