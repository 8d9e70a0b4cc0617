// blend_replay.h: many constant-alpha stamps of one picture and plain rectangle fills, drawn
// onto one frame in their order, where most of them lie under many later ones.
//
// A caller records the drawings first (blend_replay_stamps, blend_replay_fill) and then draws
// them all at once (blend_replay_draw). The frame ends exactly as if each had been drawn in
// its turn by img_draw_alpha(frame, x, y, w, h, pic, sx, sy, 0, 0, alpha) or draw_rect_fill.
//
// Why it can leave work out: with the built-in blend table a stamp sets each colour byte of a
// pixel to floor(h s / 127) + floor((127 - h) d / 127), a non-decreasing function of the old
// byte d, and a fill sets it to a constant. The drawings that follow some point in the list
// therefore make, for each byte, a non-decreasing function g of the byte at that point, so
// that whatever that byte was, the end result lies between g(0) and g(255). Where the two are
// equal the pixel's end result is known without its earlier drawings. The frame is worked
// on in tiles: each pixel is first run through only its last few drawings, once from 0 and
// once from 255 in every colour byte; the pixels where both runs meet take that value, the
// others are tried again with more drawings and, last, with all of them from the frame's own
// bytes. The A byte needs no runs: a stamp keeps it and a fill sets it to 0, so it ends as 0
// where any fill covers the pixel and as it was elsewhere.
//
// ---- Map ---------------------------------------------------------------------------------
// Used by genetron (sources/genetron/genetron.h maps which of its frames come here). Stages:
// recording (blend_replay_fill, and blend_replay_stamps in blend_replay_record.h: each
// drawing clipped as img_draw_alpha clips it, with its span of tiles), then
// blend_replay_draw: the drawings sorted into per-tile lists (blend_replay_lists.h), then
// each 32 x 32 tile worked out and written once.
//
// The vector width is read here alone (blend_replay_widest, in blend_replay.cpp), once per
// draw, and handed down as a blend_replay_lanes value; genetron reads it through the same
// function once a frame. Bodies named _avx2 use 256-bit lanes, _avx512 512-bit ones.
// Strategies, in the order they are tried, each threshold named:
//
// | # | strategy                                   | taken when                                         |
// |---|--------------------------------------------|----------------------------------------------------|
// | 0 | plain: every drawing in turn (draw_each)   | the blend table is not the built-in one, or the    |
// |   |                                            | AVX2 lanes are not allowed (blend_replay_skips)    |
// | 1 | lists without buried drawings              | stamps whose runs meet and the drawings' pixels >= |
// |   | (blend_replay_buried.h)                    | buried_layers (3 x replay_buried_depth = 192)      |
// |   |                                            | frames; at table row 0 only the fills are listed   |
// | 2 | tile drawn whole from the frame's bytes    | faint stamps: table row 1 .. blend_replay_least_row|
// |   | (run_all_avx2)                             | - 1 (alpha 3 .. 110), whose runs seldom meet       |
// | 3 | runs from 0 and 255 through each pixel's   | otherwise, for a tile of fewer than 2^15 entries:  |
// |   | last keep (20) drawings; pixels whose runs | replay_count_back_avx512 and                       |
// |   | meet are known                             | replay_run_forward_avx512 (16 pixels a step) with  |
// |   |                                            | the AVX-512 lanes, count_back_avx2 and             |
// |   |                                            | run_forward_avx2 (8) with AVX2 alone               |
// | 4 | the pixels still open, each through more of| at most resolve_most (16) open pixels in the tile  |
// |   | its own drawings (replay_resolve_open)     |                                                    |
// | 5 | tile drawn whole from the frame's bytes    | pixels still open after 3 and 4: through every     |
// |   | (run_all_avx2)                             | drawing, the buried ones too where 1 cut them      |
//
// Settings: the replay has none of its own; genetron's alfa picks 0 / 2 / 3 (blend_replay_meets)
// and its chains' piles pick 1 (see genetron.h). The "runs from 0 and 255 until they meet"
// idea is also what gfx/alpha_row_suffix.h does along one row of segments; the two differ in
// their lists (scattered rectangles in tiles here, ordered segments along a row there) and
// share the blend arithmetic (gfx/builtin_blend.h).
//
// Work tables: the draw's lists, tile work and the picture's shares live in the record
// (blend_replay::scratch), kept from draw to draw as long as the record, and freed with it or
// by blend_replay_release; nothing is kept per thread, so the replay may run on any deck's
// thread and its owner frees it on its own close.
//
// Tests holding each to the plain path: BlendReplay (tests/gfx/blend_replay_test.cpp: every
// strategy's trigger, at sse2, avx2 and avx512), BlendReplayOpen (4, 5), BlendReplayCount
// (the 16-pixel count against the 8-pixel one), BlendReplayLists, BlendReplayRecord.
// ------------------------------------------------------------------------------------------
#pragma once

#include "gfx/alpha.h"
#include "platform/big_page_vector.h"

#include <cstdint>
#include <memory>

struct picture;

// The largest frame and picture side that the records hold: their corners and source
// positions are kept in 16 bits.
constexpr int32_t blend_replay_max_side = 65535;

// One recorded drawing, cut to the frame: the pixels x0 .. x1 - 1 of rows y0 .. y1 - 1. Sixteen
// bytes: a frame of long stamp chains records some hundred thousand of them, and they are
// written once and read back by several passes and, at scattered places, by every tile.
struct blend_replay_op {
    uint16_t x0, y0, x1, y1;
    uint16_t sx, sy;       // a stamp: the picture's pixel drawn at (x0, y0)
    uint32_t colour : 24;  // a fill: the pixel it writes (A 0)
    uint32_t fill : 1;
};
static_assert(sizeof(blend_replay_op) == 16);

struct blend_replay_scratch;
struct blend_replay_scratch_free {
    void operator()(blend_replay_scratch *s) const;
};

// The drawings onto a frame of width x height pixels (rows width pixels apart), the stamps
// from pic (a 32-bit picture) at the constant alpha. The frame's and the picture's sides are
// at most blend_replay_max_side (blend_replay_fits).
struct blend_replay {
    int32_t width = 0, height = 0;
    const picture *pic = nullptr;
    uint8_t alpha = 0;
    big_page_vector<blend_replay_op> ops;
    // Kept by blend_replay_stamps and blend_replay_fill beside ops, so that the draw need not
    // read the records again to sort them: each one's first and last tile column and row
    // (blend_replay_tile.h), and the numbers of the fills. Where their sizes do not match ops
    // (ops changed another way) the draw works them out from ops.
    big_page_vector<uint64_t> spans;
    big_page_vector<int32_t> fills;
    int64_t pixels = 0; // the recorded drawings' pixels, added up
    // The draw's work tables (the tiles' lists, a tile's runs, the picture's shares), kept
    // with the record from one draw to the next, as a frame's run to megabytes: they live as
    // long as the record and no longer (blend_replay_release frees them with the lists).
    mutable std::unique_ptr<blend_replay_scratch, blend_replay_scratch_free> scratch;
};

// Frees the record's lists and the draw's work tables; the record stays usable.
void blend_replay_release(blend_replay &r);

// Whether a frame of width x height pixels and the picture pic (or none) fit the records.
bool blend_replay_fits(int32_t width, int32_t height, const picture *pic);

// Empties the list of drawings, to record a new one.
void blend_replay_clear(blend_replay &r);

// Records draw_rect_fill(frame, x1, y1, x2, y2, rgb): the inclusive rectangle cut to the
// frame, filled with (rgb[0], rgb[1], rgb[2]) as R, G, B and A 0.
void blend_replay_fill(blend_replay &r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb);

// The widest vector lanes the replay's bodies and genetron's recording may use: read once
// per frame or draw through blend_replay_widest (the family's one read of the processor's
// lanes) and handed down.
enum class blend_replay_lanes { sse2, avx2, avx512 };
blend_replay_lanes blend_replay_widest();

// Whether blend_replay_draw can leave drawings out: the table is the built-in one (as
// checked) and lanes reach AVX2. Otherwise it draws every one.
bool blend_replay_skips(const alpha_table &table, blend_replay_lanes lanes);

// The least row of the stamps' mix (alpha x 255 / 512, of 127) at which a pixel's runs
// from 0 and from 255 through its last drawings mostly meet within the twenty or so the
// replay counts back through. Each stamp keeps (127 - row) / 127 of the old byte: at row 63
// (alpha 128) the runs come within one of each other after some nine drawings, and then
// meet at each further one with an even chance; at row 31 (alpha 64) they need about twenty
// to come that near, and seldom meet at all. Between the two, the pixels left open grow
// fast as the row falls: from row 55 (alpha 111) on, piles of 40 to 400 stamps a pixel draw
// about as fast or several times faster through the replay than in turn, while at row 49
// (alpha 100) drawing them in turn takes a quarter to half the time.
constexpr uint32_t blend_replay_least_row = 55;

// Whether stamps of this alpha let the replay leave most drawings out: their row is 0 (a
// stamp changes nothing) or at least blend_replay_least_row. Below that nearly every pixel
// is drawn through all its drawings, and drawing each in turn costs less than the replay's
// tries before it.
bool blend_replay_meets(uint8_t alpha);

// Draws the recorded drawings onto frame, with the bytes drawing each in turn gives.
void blend_replay_draw(const alpha_table &table, const blend_replay &r, uint32_t *frame);
