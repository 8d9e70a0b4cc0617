// painter.h: the painter, which paints into a deck's frame with a brush and moves pictures
// between decks and fader maps.
//
// While the left mouse button is held, each render stamps one brush, coloured and sized by
// the deck's state, centred on the newest mouse position (positions between two renders are
// not filled in). Modes: "PAINT" adds the coloured brush, scaled by alfa; "ERASE" blends the
// frame towards grey through the blend table; with alpha mode on the brush is blended by its
// own alpha ramp instead. A deck row's painting can be kept in a layer of that row (keep), so
// each render starts from it. ">get<" fills the frame with the selected fader map tinted by
// the brush colour; ">put<" turns the frame into the map's grey levels and thumbnail,
// ">save<" also writes the map's file (an 8-bit TGA under the data folder, its folders made
// when missing), and "live" puts on every render. The brush is the 512 x 512 8-bit picture
// "wendarolith\tools\paintblob.tga", whose grey level g indexes the brush table: levels from
// 256 - size up form the ramp, lower ones lie outside the brush.
//
// Limits: deck rows 0..5 (the scratch row 6 has no layer, work frame or brush of its own: a
// render there draws nothing). A missing brush, or one that is not 512 x 512 x 8 bits, is
// logged at load and stamps nothing; get, put, save, live, clear and keep still work. The
// painter writes and reads no state lines.
//
// Threads: each deck row has its own coloured brush and layer, and the brush table is local
// to the render, so rows paint at once on the render workers; the fader maps, which every
// row may read and write, are read and written under one lock.
//
// The procedure is painter_proc (sources/module_procs.h), registered twice: as the tool
// "painter" ("tool_painter") and as the source "painter" ("source_painter"). Messages: 0 load
// (the brush, the six coloured brushes and layers; made anew at each message 0), 1 reset,
// 3 keys and mouse on the deck's instance, 4 render, 9 shut down (releases them), 11 the two
// panels "MK-COLORS".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"

#include <cstddef>
#include <cstdint>

struct picture_item;

struct painter_state {
    int32_t last_x, last_y;     // where the last stamp was centred, frame pixels
    int32_t target_x, target_y; // the mouse at the last event with the left button held
    int32_t blue, green, red;   // brush colour, 0..255 each
    int32_t size;               // length of the brush ramp in grey levels, 1..256
    int32_t alfa;               // brush strength, 0..255
    int32_t preview_shown;      // fader map the panel's preview shows, -1 none
    uint8_t mode;               // painter_paint or painter_erase
    uint8_t alpha_mode;         // stamp through the brush's own alpha
    uint8_t clear_request;      // clear the frame at the next render
    uint8_t keep;               // keep the painting in the row's layer
    uint8_t kept;               // keep as it was at the end of the last render
    int32_t map;                // the selected fader map
    uint8_t get_request;        // fill the frame from the map at the next render
    uint8_t put_request;        // put the frame into the map at the next render
    uint8_t add_request;        // set by ">add<"; nothing reads it
    uint8_t save_request;       // put, then save the map's file, at the next render
    uint8_t live;               // put the frame into the map at every render
};
// The size reported to the engine is this record's; its fields leave the last three bytes of
// padding after live unused.
static_assert(sizeof(painter_state) == 60);
static_assert(offsetof(painter_state, preview_shown) == 36);
static_assert(offsetof(painter_state, mode) == 40);
static_assert(offsetof(painter_state, kept) == 44);
static_assert(offsetof(painter_state, map) == 48);
static_assert(offsetof(painter_state, get_request) == 52);
static_assert(offsetof(painter_state, live) == 56);

enum : uint8_t { painter_paint = 0, painter_erase = 1 };

constexpr int painter_rows = 6;         // deck rows 0..5
constexpr int32_t painter_brush_side = 512;

// The working state: the defaults after message 1; the panels edit it.
extern painter_state painter_working;

// Module-wide, made at message 0: the loaded brush (no pixels when it failed to load), the
// coloured brush of each deck row and each row's layer (render size, black at start; null
// when it could not be allocated).
extern picture painter_brush_grey;
extern picture painter_brushes[painter_rows];
extern uint32_t *painter_layers[painter_rows];

// The layer of deck row row while it fits the render size; null for other rows, a layer
// that could not be allocated or one made at another render size.
uint32_t *painter_layer(uint32_t row);

// Message 1: everything 0, then size 32, alfa 128, white, keep and alpha mode on, no preview.
void painter_defaults(painter_state &st);

// Message 0: releases what an earlier load made, then loads the brush and allocates the six
// coloured brushes and layers.
void painter_load_brush();

// Message 9: releases the brush, the coloured brushes and the layers.
void painter_release();

// The 256 entries of the brush table for the state's colour, size, alfa, mode and alpha
// mode, 0xAARRGGBB. "ERASE" components are held to 0..255.
void painter_brush_table(const painter_state &st, uint32_t (&table)[256]);

// The coloured brush: the brush table built for st, looked up by every pixel of the loaded
// brush into brush (512 x 512, 32-bit), with the colour OR-ed in when alpha mode paints.
// Nothing when either picture is not there.
void painter_build_brush_tables(const painter_state &st, picture &brush);

// Message 3: the event's keys and mouse change the deck's instance.
void painter_input(painter_state &inst, const input_block &in);

// Message 4 of deck row row: clear or restore from the layer, get, put/save/live, one stamp
// when the mouse moved, keep. Nothing without a frame or in a row above 5.
void painter_render(painter_state &inst, uint32_t *frame, uint32_t row);

// The map steps of a render, under the maps' lock: the frame tinted from the selected map,
// and the frame put into the map (and saved), with the requests they serve cleared.
void painter_map_get(painter_state &inst, uint32_t *frame);
void painter_map_put(painter_state &inst, const uint32_t *frame, uint32_t row);

// Message 11: two panels "MK-COLORS" on private copies of the descriptors, the map
// number's range the fader maps loaded.
void painter_build_panels(module_msg *msg);

// The panels' callbacks, on the working state.
void painter_gui_clear();
void painter_gui_scroll_picture(picture_item *d);  // the wheel over the preview steps map
void painter_gui_picture_preview(picture_item *d); // the preview shows map's thumbnail
void painter_gui_picture_action(int32_t index);    // >get< >put< >add< >save<
