// picslicer_settle.h: shaded strips whose blends all settle each pixel the same way, drawn
// as one table step a pixel.
//
// Where every blend that the strips and their edges make over a pixel reads the same photo
// pixel s at the same row h of the blend table, the pixel's byte runs through one map
// f(d) = floor(h s / 127) + floor((127 - h) d / 127) again and again. f never falls as d
// rises, so the byte's run is monotone and stops moving at a fixed point of f after at most
// 255 steps: 255 or more blends leave the byte at the end of its run from the frame's byte,
// whatever their number, and so do fewer where they are at least the longest run that f
// makes at that row (worked out with the table of ends). That happens with shade edges wider
// than the frame at a steady alpha over a photo that the strips all take at the same offset
// (as a photo of the frame's size gives them), where each pixel may take some two thousand
// blends a frame.
#pragma once

#include "sources/picslicer/picslicer.h"

#include <cstdint>
#include <span>

struct picture;

// A vertical strip drawn with its fading edges: first frame column, width, photo row.
struct picslicer_column {
    int32_t x, size, sy;
};

// A horizontal strip: first frame row, height, photo column, and whether the skip pattern
// draws it.
struct picslicer_row {
    int32_t y, size, sx;
    bool drawn;
};

// The alpha of shade edge j: photo_alfa fading to nothing over v9 edges, as a low byte.
inline uint8_t picslicer_edge_alpha(const picslicer_state &st, int32_t j)
{
    return static_cast<uint8_t>(st.photo_alfa - static_cast<int32_t>(int64_t{j} * st.photo_alfa / st.v9));
}

// Where every blend that the strips make over a frame pixel reads one photo pixel: the
// vertical strips (columns) all at one photo row, the horizontal ones (rows, those drawn) all
// at one photo column, neither cut by the photo's edges, and where both are drawn, both at
// the photo's pixel (0, 0). Frame pixel (x, y) then reads photo row sy + y and column sx + x,
// wrapped into the photo's width (which only happens with sx 0).
struct picslicer_source {
    bool one;        // every pixel's blends read one photo pixel
    bool vertical;   // vertical strips are drawn
    bool horizontal; // horizontal strips are drawn
    int32_t sx, sy;  // the photo pixel of frame pixel (0, 0)
};
picslicer_source picslicer_one_source(std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                                      const picture &photo, int32_t width, int32_t height);

// With shade on and photo_alfa not 255: when the shaded vertical strips (columns) and the
// horizontal strips (rows) settle every pixel of the frame as above under the built-in blend
// table (built_in), draws them so and returns true; otherwise leaves the frame and returns
// false, for the caller to draw them one by one.
bool picslicer_draw_settled(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                            const picture &photo, bool built_in, std::span<const picslicer_column> columns,
                            std::span<const picslicer_row> rows);
