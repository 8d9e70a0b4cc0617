// izocube.h: the izocube source, a field of isometric boxes on a plain background.
//
// Every box sits at a fixed pseudo-random place in a field of (W + 512) x (H + 512) pixels,
// shifted 256 pixels up and left of the frame, that drifts by mov / 64 pixels a millisecond
// and wraps around; its three sizes and its place swing on six sine waves whose phase moves
// from box to box, so the field breathes and ripples. Boxes are drawn in index order with the
// kit's isometric boxes (right faces in col1, left in col2, tops in col3) over col4. Each
// render reseeds the rendering thread's generator with 4919, so box i always gets the same
// two random numbers and the same engine time gives the same frame on any thread. Motion
// follows the engine clock (source_now_ms), so the deck's speed does not change it.
//
// Limits: state lines hold every value to its panel item's range (at most 1024 boxes, wave
// periods from 1 ms); the render itself draws at most 1024 boxes of any state and keeps a
// wave whose period is 0 at 0.
//
// The procedure is izocube_proc (sources/module_procs.h): 1 reset, 4 render, 5 write and 6
// read the state lines, 11 the panel "BLACK"; its registry row "izocube", enabled by
// "source_izocube".
#pragma once

#include "core/modules.h"
#include "sources/kit/isometric.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One sine wave of a box: sin(2 pi q / Pr + Ml i) for box i, q = ((t -/+ Of i) rem Pr) + Ml i.
struct izocube_wave {
    int32_t period; // Pr: ms
    int32_t mul;    // Ml: phase multiplier per box
    int32_t offset; // Of: ms of time offset per box
    int32_t amp;    // Am: pixels
};

// The state; the field names are the state-line keys. Colours are stored blue, green, red.
struct izocube_state {
    int32_t num;     // boxes
    int32_t size;    // base size in pixels
    int32_t col1[3]; // right faces
    int32_t col2[3]; // left faces
    int32_t col3[3]; // top faces
    int32_t col4[3]; // background
    izocube_wave sizeA; // the common size of each box (about size + Am / 2)
    izocube_wave sizeX; // added to the right size
    izocube_wave sizeY; // added to the left size
    izocube_wave sizeZ; // added to the height
    izocube_wave moveX; // added to x
    izocube_wave moveY; // added to y
    int32_t mov[2];  // drift of the field in x and y, 1/64 pixel per ms
};
static_assert(sizeof(izocube_state) == 160);
static_assert(offsetof(izocube_state, col1) == 8);
static_assert(offsetof(izocube_state, col4) == 44);
static_assert(offsetof(izocube_state, sizeA) == 56);
static_assert(offsetof(izocube_state, moveY) == 136);
static_assert(offsetof(izocube_state, mov) == 152);

// The most boxes a render draws.
constexpr int32_t izocube_max_boxes = 1024;

// The working state: the defaults after message 1, edited by the panel.
extern izocube_state izocube_working;

// Writes the defaults into st: 999 boxes of size 16, black on black, every wave of period
// 2000 ms, the size waves with Ml 32, sizeA with amplitude 128, a drift of 4 to the right.
void izocube_defaults(izocube_state &st);

// Where box i stands and how large it is at engine time t in a frame of width x height,
// given its two random numbers r1 and r2.
struct izocube_box {
    int32_t x, y;              // the anchor
    float right, left, height; // the sizes izocube_cube_draw takes
};
izocube_box izocube_box_at(const izocube_state &st, int32_t i, int32_t t, int32_t r1, int32_t r2, int32_t width,
                           int32_t height);

// One box at anchor (x, y) in the colours of st: right face col1, left col2, top col3, each
// component's low 8 bits.
void izocube_cube_draw(const izocube_state &st, uint32_t *frame, int32_t x, int32_t y, float right, float left,
                       float height);

// The pixels of a frame of width x height that the boxes drawn after the one at hand surely
// fill, for walking a field of boxes from the last to the first. Every face of a box is
// filled opaquely and leaves nothing of what lay below, so a box whose every pixel later
// boxes fill again changes nothing in the finished frame. Every box is judged; only boxes
// whose three sizes are all 0 or more (upright: the right axis right and up, the left axis
// left and up) add to the mask, the faces of others overlap and leave gaps.
class izocube_cover {
public:
    izocube_cover(int32_t width, int32_t height);
    // True when every pixel in the frame that the box's fills and antialiased rims can touch
    // is in the mask.
    bool hides(const iso_box &box) const;
    // The pixels the box's fills surely write, into the mask.
    void add(const iso_box &box);
    // Whether the mask holds pixel (x, y) of the frame.
    bool filled(int32_t x, int32_t y) const;

private:
    bool row_covered(int32_t y, int32_t l, int32_t r) const;
    bool segment_covered(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    void cover_row(int32_t y, int32_t l, int32_t r);
    int32_t width, height, words;
    std::vector<uint64_t> bits; // words per row, bit x % 64 of word x / 64 for column x
};

// Message 4: col4 over the whole frame, then the boxes, but for those wholly outside the
// frame (iso_box_outside_frame) and those that later boxes fill over wholly (izocube_cover).
// Nothing without a frame.
void izocube_render(const izocube_state &st, uint32_t *frame);

// Message 5: "num", "size", "mov", "col1" .. "col4" (red, green, blue), "sizeA" .. "sizeZ",
// "moveX", "moveY" (Pr, Ml, Of, Am), one line each.
void izocube_lines_write(const module_msg *msg, const izocube_state &st);

// Message 6: one line into st; each value held to its panel item's range, a missing value 0
// before that.
void izocube_line_read(const char *line, izocube_state &st);

// Message 11: the panel "BLACK" in the first slot, bound to the working state.
void izocube_build_panel(module_msg *msg);
