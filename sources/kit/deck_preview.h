// deck_preview.h: the 80 x 60 deck previews that a source module keeps for the GUI's two
// source panels, one per deck row 0..3, with a flag per row that says the row's render
// filled its preview since the panel last took it.
//
// The render side (message 4, any render worker) fills the preview of its own row only;
// the panel side (the GUI's update pass, core thread) takes it. The caller indexes its own
// tables by row and checks the row's range before it calls.
#pragma once

#include "gfx/picture.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A render's end: when the GUI is shown, the preview has pixels and one of the GUI's source
// panels edits this deck row, the frame (render size) is point-sampled into the preview
// and its flag set.
void source_preview_fill(picture &preview, std::atomic<uint8_t> &filled, const uint32_t *frame, uint32_t row);

// A panel's update: when the row's render has not filled the preview since the last call,
// the deck renders into frame (the panel's own, resized to the render size and its spare
// row), which fills it; the flag is cleared; and when thumb is not null the preview is
// shrunk into it (36 x 27).
void source_preview_take(picture &preview, std::atomic<uint8_t> &filled, uint32_t row,
                         std::vector<uint32_t> &frame, picture *thumb);
