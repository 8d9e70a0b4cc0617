// genetron_repeat.h: the last frame's drawing of the cells, kept for a frame that draws the
// same again.
//
// With the angles' amplitudes at 0 and no drift (the defaults) over still pictures, the
// cells of type 0 and 1 land on the same places frame after frame, and each frame would
// draw the same hundreds of thousands of stamps over the same fill again. What a frame's
// cells leave on it depends only on what the frame held before them, the cells, the chains'
// settings, the second picture's pixels, the blend table and the frame's sizes. Where the
// frame starts as one fill colour, those are compared with the last frame's, and when all
// are equal the last frame's result is copied: the bytes are the ones drawing would give.
#pragma once

#include "sources/genetron/genetron.h"

#include <cstdint>
#include <span>
#include <vector>

// The settings that the drawing of the cells reads besides the cells themselves.
struct genetron_chain_settings {
    int32_t row_len, row_wid;     // chain length and stamp size factors
    int32_t cross2_x, cross2_y;   // the source wander's rest levels
    int32_t cross3_x, cross3_y;   // the chain's step
    int32_t alfa;                 // the stamps' opacity
    friend bool operator==(const genetron_chain_settings &, const genetron_chain_settings &) = default;
};
genetron_chain_settings genetron_chain_settings_of(const genetron_state &st);

// What the last frame drew from, and, once a frame drew the same cells as the one before it,
// the second picture's pixels it read and the frame it left.
struct genetron_repeat {
    bool known = false; // the fields below describe the last frame
    int32_t width = 0, height = 0;
    uint32_t filled_with = 0;
    genetron_chain_settings settings{};
    std::vector<genetron_cell> cells;
    // Kept only when the cells repeated the frame before: the copies cost about as much as a
    // few stamps a pixel, which frames whose cells move would pay for nothing.
    bool held = false;
    std::vector<uint8_t> picture;
    std::vector<uint32_t> frame;
};

// Draws the cells onto f's frame by draw(), or copies the last frame's result where the frame
// would come out the same (see above); then keeps what a next frame needs to tell. Frames that
// do not start as one fill colour, or whose blend table is not the built-in one (its bytes may
// change between frames), are always drawn.
template <typename Draw>
void genetron_repeat_or_draw(genetron_repeat &last, const genetron_state &st, const genetron_frame &f,
                             std::span<const genetron_cell> cells, Draw &&draw);

// The parts of genetron_repeat_or_draw: whether the frame draws the same cells from the same
// sizes, fill and settings as the last one; whether the last frame's result is held and read
// the same picture (then it is copied into f's frame); and the keeping after a draw.
bool genetron_repeat_same_cells(const genetron_repeat &last, const genetron_state &st, const genetron_frame &f,
                                std::span<const genetron_cell> cells);
bool genetron_repeat_copy(const genetron_repeat &last, const genetron_frame &f);
void genetron_repeat_keep(genetron_repeat &last, const genetron_state &st, const genetron_frame &f,
                          std::span<const genetron_cell> cells, bool same_cells);

template <typename Draw>
void genetron_repeat_or_draw(genetron_repeat &last, const genetron_state &st, const genetron_frame &f,
                             std::span<const genetron_cell> cells, Draw &&draw)
{
    const bool same_cells = genetron_repeat_same_cells(last, st, f, cells);
    if (same_cells && genetron_repeat_copy(last, f))
        return;
    draw();
    genetron_repeat_keep(last, st, f, cells, same_cells);
}
