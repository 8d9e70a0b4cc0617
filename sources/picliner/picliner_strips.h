// picliner_strips.h: the strip set, runs of equal strips cut short once they settle.
//
// Strips without a lag from line to line (v7 and v5 at 0, alpha and drift the same for every
// line) lie on one another, each the same blend of the same photo rows. Blending a pixel is a
// fixed function of the pixel, so once one strip of such a run leaves the frame as it was,
// the rest of the run would too and is left out.
#pragma once

#include "sources/picliner/picliner_hidden.h"

#include <cstdint>
#include <span>
#include <vector>

struct picture;

// img_composite(frame, d.x, d.y, d.w, d.h, &p, d.sx, d.sy, 1, 0, d.alpha) for every draw
// whose hidden flag is 0, in order, into a frame of render size. before is the caller's, kept
// between renders so that nothing is allocated once it has grown.
void picliner_draw_strips(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                          std::span<const uint8_t> hidden, std::vector<uint32_t> &before);
