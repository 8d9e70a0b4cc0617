// module_data.h: what the posteffects module builds at message 0 and keeps for the run.
//
// Per-channel buffers (channels 0..3) belong to the chain of that channel: one channel's
// chain never writes another's. Frames hold W x (H + 1) pixels (the spare row, so they may
// stand in a frame slot); tables hold one int32 per pixel, W x H. A buffer whose allocation
// failed stays null, and the effects using it do nothing. The tables shared by all channels
// are only read after message 0.
#pragma once

#include "core/frames.h"
#include "gfx/picture.h"
#include "kernels/vectorize.h"
#include "posteffects/state.h"

#include <cstdint>

// ---- Shared state ----------------------------------------------------------------------

// The reset template and the buffer the deck glue copies channel states into and out of;
// reported to every sender as the module's state.
extern pfx_state pfx_working_state;

// The run-time record of each channel.
extern pfx_channel pfx_channels[pfx_channel_count];

// Module-wide LENS/TWIRL levels (0..255), set by commands; 64 at program start, not
// touched by a reset.
extern int32_t lens_level;
extern int32_t twirl_level;

// Set when the configuration has the key "posteffects_gens_all"; read by the operator
// screen's generator selectors only.
extern int32_t pfx_gens_all;

// The render size the buffers below were built for (0 x 0 before message 0).
extern frame_size pfx_buffer_size;

// ---- Per-channel buffers ----------------------------------------------------------------

extern uint32_t *pfx_difference_history[pfx_channel_count]; // SCREENSHOT and DIFFERENCE
extern int32_t *pfx_zoom_tables[pfx_channel_count];         // ZOOM source offsets
extern uint32_t *pfx_feedback_frames[pfx_channel_count];    // FEEDBACK IN and OUT
extern uint32_t *pfx_merge_frames[pfx_channel_count];       // MERGE IN, OUT and SWAP
extern uint8_t *pfx_emboss_maps[pfx_channel_count];         // EMBOSS light maps
extern uint32_t *pfx_gap_frames[pfx_channel_count][2];      // GAPPER
extern int32_t *pfx_offset_tables[pfx_channel_count];       // OFFSET source offsets
extern vectorize_pool pfx_vectorize_pools[pfx_channel_count]; // VECTORIZE points (1000 a window)

constexpr int32_t pfx_emboss_map_bytes = 262144;

// LENS and TWIRL source indices over a 440 x 440 square (entry v * 440 + x), one pair of
// maps per channel, with the level each was built for. Message 0 builds them for level 64
// (identical for every channel); LENS/TWIRL rebuilds a channel's map when lens_level or
// twirl_level differs from the level noted for it.
constexpr int32_t pfx_lens_size = 440;
extern int32_t *pfx_twirl_maps[pfx_channel_count];
extern int32_t *pfx_lens_maps[pfx_channel_count];
extern int32_t pfx_twirl_map_levels[pfx_channel_count];
extern int32_t pfx_lens_map_levels[pfx_channel_count];

// ---- Shared tables ----------------------------------------------------------------------

// Entry s = s / 3: the mean of a B + G + R sum.
extern uint8_t rgb_sum_mean_table[768];

// Per frame row y: y x W x 4 and y x W.
extern int32_t *pfx_row_byte_offsets;
extern int32_t *pfx_row_pixel_offsets;

// ---- Fonts, offset maps, pictures ------------------------------------------------------

// A posteffects font: raw 1-bit glyphs, (cell_width / 8) x cell_height bytes each, glyph k
// at byte k times that, bit 7 leftmost.
struct pfx_font {
    uint8_t *glyphs;            // the whole font file as loaded
    int32_t size;               // its length in bytes
    int32_t glyph_count;        // size / glyph bytes
    int32_t cell_width;         // 8 or 16
    int32_t cell_height;        // 8 or 16
    char name[9];               // the file name to its first '.' within 8 characters
    uint8_t luma_to_glyph[256]; // brightness to glyph index (all 0 when glyph_count is 0)
};
constexpr int pfx_font_max = 32;
extern pfx_font pfx_fonts[pfx_font_max];
extern int32_t pfx_font_count;

// An offset map: two 8-bit pictures of the frame size giving each pixel's source column
// (x_picture) and row (y_picture), the table of source byte offsets built from them, and a
// 32 x 24 grey thumbnail.
struct pfx_offset_map {
    int32_t *table; // W x H entries: 4 x (source x + W x source y)
    picture x_picture;
    picture y_picture;
    picture thumb;
};
constexpr int pfx_offset_map_max = 32;
extern pfx_offset_map pfx_offset_maps[pfx_offset_map_max];
extern int32_t pfx_offset_map_count;

// Picture-registry indices OVERLAY may show: entry i names registry picture i.
constexpr int pfx_picture_list_max = 512;
extern int32_t pfx_picture_list[pfx_picture_list_max];
extern int32_t pfx_picture_count;

// ---- Building ---------------------------------------------------------------------------

// Message 0: builds everything above for the current render size (releasing what an
// earlier call built), in the order the module's start-up needs, yielding 1 ms between
// phases. A missing list or picture leaves its part empty.
void pfx_module_init();

// Releases everything pfx_module_init allocated and empties the combo slots (tests and
// repeated starts; message 0 starts with it).
void pfx_module_release();

// The posteffects font list "wendarolith\posteffects\font\list.txt" into pfx_fonts
// (fonts loaded before are released first).
void pfx_fonts_load();
void pfx_fonts_release();

// The offset-map list "wendarolith\posteffects\offset\list.txt" into pfx_offset_maps
// (maps loaded before are released first).
void pfx_offset_maps_load();
void pfx_offset_maps_release();

// A table of source byte offsets from a map's pictures at a strength of level (0..255):
// pixel (x, y) shows the place that the map names moved level / 255 of the way from
// (x, y) toward it (truncating toward zero). The place is column (W - 1) X / 255 and row
// (H - 1) Y / 255 of the map's bytes X and Y at (x, y); with smooth, pixels 2 or more from
// every edge use sums of 17 samples around them over 17 x 255 instead. Level 255 with
// smooth gives the map's own table.
void pfx_offset_table_fill(int32_t *table, const pfx_offset_map &map, int32_t level, bool smooth);

// The twirl and lens maps for a level (0..255, held to it) into map (440 x 440 entries).
void pfx_twirl_map_build(int32_t *map, int32_t level = 64);
void pfx_lens_map_build(int32_t *map, int32_t level = 64);

// luma_to_glyph of a font from its glyphs (glyph_bytes each, count glyphs).
void pfx_font_luma_table(const uint8_t *glyphs, int32_t glyph_bytes, int32_t count, uint8_t *luma_to_glyph);

// Rebuilds the picture list from the picture registry: indices 0, 1, 2, ... up to 512.
void pfx_picture_list_fill();
