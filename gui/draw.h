// draw.h: drawing straight onto the GUI surface, and the dirty rectangles that carry each
// change of the surface to the window.
//
// Every operation draws into gui_state.surface_pixels (rows surface_pitch bytes apart) in GUI
// pixels, (0, 0) at the top left, and while gui_state.dirty_mode is set reports the rectangle
// it changed. Colours of lines and fills point to three bytes R, G, B and are written as
// 0x00RRGGBB. Only the blits clip to the clip rectangle of gui_state; gui_fill_rect refuses a
// rectangle that does not fit the surface; lines, outlines and pattern fills skip the pixels
// that fall outside the surface. Nothing is drawn while the GUI has no surface.
#pragma once

#include <cstdint>

struct custom_item;
struct picture;

// ---- Dirty rectangles ------------------------------------------------------------------------

constexpr int32_t gui_dirty_capacity = 16384;

struct gui_dirty_rect {
    int32_t x, y, w, h;
};

// The changed rectangles of one GUI frame, from the previous copy to the window on (input
// routing included) up to the end of the frame; gui_dirty_rects_copy hands them to the
// window and empties the list. While full_redraw_pending is set the whole window is copied
// instead and adds are ignored.
struct gui_dirty_list_block {
    uint8_t full_redraw_pending;
    int32_t dirty_count;
    gui_dirty_rect dirty_rects[gui_dirty_capacity];
};
extern gui_dirty_list_block gui_dirty_list;

// Appends the rectangle unless a full redraw is pending or the list is full.
void gui_dirty_rect_add(int32_t x, int32_t y, int32_t w, int32_t h);

// The same, but widens the last rectangle instead when this one continues it on the same
// row (last x + last w = x, same y and h): a run of text cells becomes one rectangle.
void gui_dirty_rect_add_merged(int32_t x, int32_t y, int32_t w, int32_t h);

// Hands the rectangles reported since the last copy to copy(x, y, w, h, context) in order,
// or the whole surface once while a full redraw is pending (which it then clears), and
// empties the list. The shell calls it after gui_render_frame.
void gui_dirty_rects_copy(void (*copy)(int32_t x, int32_t y, int32_t w, int32_t h, void *context), void *context);

// ---- Lines and outlines -----------------------------------------------------------------------

// Every step-th pixel along the major axis (x when |dx| > |dy|, else y), from the end with
// the smaller coordinate on that axis; the minor coordinate steps in 16.16 fixed point.
// Reports the bounding box. A step below 1 draws nothing.
void gui_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t step, const uint8_t *rgb);

// gui_line with step 1.
void gui_draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb);

// The border of x..x+w-1, y..y+h-1: top, right, bottom and left edge, each a line; then
// reports (x, y, w - 1, h - 1) too.
void gui_rect_outline(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t *rgb);
void gui_rect_outline_dotted(int32_t x, int32_t y, int32_t w, int32_t h, int32_t step, const uint8_t *rgb);

// ---- Fills ------------------------------------------------------------------------------------

// w x h pixels of the colour, only when the rectangle lies wholly inside the surface
// (x >= 0, y >= 0, x + w <= width, y + h <= height).
void gui_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t *rgb);

// The pattern tiles: 32 tiles of 16 x 16 pixels side by side (tile n at x = n * 16) in a
// 32-bit picture 512 x 16; a pixel value 0 is transparent. gui_start makes it.
extern picture gui_pattern_picture;
constexpr int32_t gui_pattern_tiles = 32;
void gui_pattern_picture_make();

// w x h pixels from tile n, tiled in surface coordinates: pixel (px, py) takes tile pixel
// (px mod 16, py mod 16); transparent pixels leave the surface. Nothing while the pattern
// picture has no pixels or n is not a tile.
void gui_fill_pattern(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile);

// The same tiling on a border four pixels thick.
void gui_frame_pattern(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile);

// ---- Blits --------------------------------------------------------------------------------------
// Destination x, y; w, h (-1: the picture's width or height); the picture; source offset sx,
// sy. The rectangle is clipped to the clip rectangle, then to the picture. A null picture
// logs "NULLPIC"; a picture without pixels, of the wrong type for the blit, or a negative
// source offset draws nothing. Colour blits take 32-bit pictures, grey blits 8-bit ones.

void gui_blit(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy);

// Skips the source pixels equal to key | 0xFF000000 (opaque pixels of the key colour).
void gui_blit_keyed(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy,
                    uint32_t key);

// Level v becomes grey v * 0x010101.
void gui_blit_grey(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy);

// As gui_blit_grey, skipping the pixels of level skip.
void gui_blit_grey_keyed(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy,
                         uint8_t skip);

// Level v becomes (R * v / 255, G * v / 255, B * v / 255): black at 0, the colour at 255.
void gui_blit_grey_ramp(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy,
                        const uint8_t *rgb);

// As gui_blit_grey, skipping level skip and drawing level colour_level in colour (0x00RRGGBB).
void gui_blit_grey_recolour(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx,
                            int32_t sy, uint8_t skip, uint8_t colour_level, uint32_t colour);

// The whole picture at cell (origin_col + dx, origin_row + dy), clipped: a 32-bit picture
// copied, an 8-bit one drawn grey, other types nothing.
void gui_blit_picture_at(int32_t dx, int32_t dy, const picture *pic);

// ---- Small operations -----------------------------------------------------------------------------

// Releases the picture's pixels and sets the pointer to null (item pictures, mode free).
void gui_picture_pixels_free(picture *pic);

// Writes 128 into column n / 2 of every row and into all of row n / 2 of an n x n grey
// picture: a centre cross.
void gui_picture_crosshair(picture *pic, int32_t n);

// The two shared callbacks of the help box that most module panels place at cell (0, 0)
// as a custom item {0, gui_help_box_draw, panel_cb_blank_box, nullptr, 0}:
// a black box of 374 x 187 pixels at (x + 1, y - 4), drawn only when it fits the surface;
void gui_help_box_draw(int32_t x, int32_t y, custom_item *d);
// the 45 x 22 cells right of (col, row) emptied (character 255, attribute 0), not redrawn.
void panel_cb_blank_box(int32_t col, int32_t row, custom_item *d);
