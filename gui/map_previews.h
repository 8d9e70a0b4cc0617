// map_previews.h: which fader map each of the mixer screen's three map previews shows.
//
// Each fader window of the mixer screen shows a 32 x 24 preview of its fader's current map,
// copied from the map's thumbnail only when the map index differs from the one the preview
// last showed. Code that changes a map's pixels in place (the painter putting a frame into a
// map, the mixer inverting one) renews the previews, so that each copies its thumbnail again
// at its next update.
//
// Threads: the GUI reads them on the core thread; renewing them from a render is safe while
// the core thread waits for the renders, as the frame loop has it.
#pragma once

#include <cstdint>

// The fader map index each of the three previews last showed; -1 (the start value) makes
// the preview copy its map's thumbnail at its next update.
extern int32_t fader_map_preview_shown[3];

// Sets all three to -1.
void fader_map_previews_renew();
