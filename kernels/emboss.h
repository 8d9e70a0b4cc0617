// emboss.h: relief lighting through a per-channel 512 x 512 light map.
//
// For each pixel and colour byte the horizontal (left - right) and vertical (up - down)
// differences of the neighbouring bytes pick an entry of the light map, which holds the light
// picture (256 x 256 grey) placed so that a flat area reads the picture's centre and steeper
// slopes read points further out. The map bakes in the light's offset and a brightening or
// darkening curve; it is rebuilt only when those change.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// The light picture, "wendarolith\posteffects\emboss_light.tga": 8-bit, 256 x 256. Without
// pixels of that kind the map builder leaves maps untouched (every entry stays 0).
extern picture emboss_light_picture;

// The fixed curves the map builder blends towards: bright lies on or above the identity,
// dark on or below it.
extern const uint8_t emboss_curve_bright[256];
extern const uint8_t emboss_curve_dark[256];

// Loads the light picture into emboss_light_picture at its own size (a picture it held is
// released first). When loading fails picture_load has logged it and the picture is left
// without pixels, so maps stay black.
void emboss_light_load();

// Size of one channel's light map in bytes (512 x 512, zeroed when allocated).
constexpr int emboss_light_map_bytes = 512 * 512;

// Rewrites the 256 x 256 window of the map at row 128 + y, column 128 + x with the light
// picture through the curve of level: level >= 64 blends towards the bright curve by
// (level - 64) / 63, below towards the dark one by (63 - level) / 63 (63 and 64 are the
// identity). Entries outside the window keep what they held. x and y are taken in
// -32..32 and level in 0..127.
void emboss_light_map_build(uint8_t *map, int x, int y, int level);

// Lights the render-size frame in place: clears work, writes into each interior pixel's B, G
// and R of work the map entry (up - down + 255) * 512 + (left - right + 255) of that byte's
// neighbours (alpha 0), then by type: 0 cross-fades the frame towards work by
// level * 255 / 127 / 256 (alpha included), 1 adds work saturating, 2 subtracts it
// saturating, another type leaves the frame; last the frame's outer ring is refilled
// (frame_border_copy1). work is the channel's work frame and keeps the emboss image; no
// pointers are exchanged. level is taken in 0..127. Frames below 3 x 3 are left alone.
void emboss_lightmap(uint32_t *frame, uint32_t *work, const uint8_t *map, int type, int level);

// Refills the outermost ring of a render-size frame from the ring inside it (rows first,
// then the side columns, so corners take the pixel diagonally inside). Frames below 3 x 3
// are left alone.
void frame_border_copy1(uint32_t *frame);

// The grey variant for render size 640 x 480 exactly (any other size changes nothing):
// clears work and uses its first 640 x 480 bytes as a plane of map entries from the blue
// bytes' slopes; then every pixel of frame becomes grey: type 0 the plane byte e, 1 coltab
// row 128 + (e mod 128) at the frame's blue byte, 2 row 127 - (e mod 128); alpha 0. Another
// type leaves the frame's pixels (but for the border refill). Ends with frame_border_copy1.
void emboss_lightmap_grey640(uint32_t *frame, uint32_t *work, const uint8_t *map, int type);
