// tomel.h: the tomel source, a voxel world drawn as shaded boxes on a staggered isometric
// grid, with its own editor and its scene files.
//
// The world is one grid of 256 x 256 x 256 cells (tomel_world, 512 MiB) that every deck
// showing the source shares. It is allocated at message 0, zeroed lazily by the allocator
// (no pass over it, which would commit all of it), and seeded with up to 200 flat slabs of
// object 1 in layer 0. The cell (x, y, z) has the index x | y << 8 | z << 16, so many editor
// operations that work on the linear index run on into the next row or layer.
//
// A render draws layers 0..127, row by row, each occupied cell as a box in the three shades
// of its palette entry, varied by the cell's shade mode, and outlines the cursor cell. It
// visits only the rows that hold an occupied cell (the writes keep a count per row) and
// leaves out the boxes that lie wholly outside the frame. The
// editor (the panel "BLACK") places, deletes, recolours, copies, merges and moves cells and
// objects; its save writes the palette and objects 1..33 as CR LF text to "izosave.dat" (a
// numbered name when that exists) and its load rebuilds the world from "izoload.dat". The
// three colour levels that keys, knobs and state lines set do not change the picture.
//
// Limits: layers 128..255 are never drawn; the editor works with object ids 1..33. Without a
// world (a failed allocation) the source draws nothing and the editor changes no cell.
//
// Threads: renders only read the world and write their own instance (palette entry 32);
// messages 0 and 1 and the editor write it on the core thread while no deck renders.
//
// The procedure is tomel_proc (sources/module_procs.h): 0 load, 1 reset, 3 input, 4 render,
// 5 write and 6 read the state lines, 11 the panel; its registry row "tomel", enabled by
// "source_tomel".
#pragma once

#include "core/input.h"
#include "core/modules.h"

#include <cstddef>
#include <cstdint>

// ---- The world ------------------------------------------------------------------------------

// One cell: an empty cell has object 0.
struct tomel_cell {
    uint32_t reserved; // never written but by whole-cell copies
    float size_x;      // box extent along x (the right axis), in size units
    float size_y;      // along y (the left axis)
    float size_z;      // height
    int32_t colour;    // palette entry 0..31
    int32_t object;    // object id; 0 empty
    int32_t shade;     // shade mode 0..12 (13 and above draw like 0)
    int32_t tag;       // a free number the editor shows as "id"; saved and loaded
};
static_assert(sizeof(tomel_cell) == 32);
static_assert(offsetof(tomel_cell, object) == 20);

constexpr int32_t tomel_side = 256;
constexpr int32_t tomel_cell_count = 1 << 24;
constexpr int32_t tomel_index_mask = tomel_cell_count - 1;

// The world, or null before message 0 and when its allocation failed. It is read here and
// written only through tomel_cell_store and tomel_cell_set_object, which keep the count of
// occupied cells of each row that lets a render pass over empty rows.
extern const tomel_cell *tomel_world;

constexpr int32_t tomel_index(int32_t x, int32_t y, int32_t z)
{
    return x | y << 8 | z << 16;
}

// The cell at index (0 .. 2^24 - 1) of the world becomes cell.
void tomel_cell_store(int32_t index, const tomel_cell &cell);

// The object of the cell at index (0 .. 2^24 - 1) becomes object; its other fields stay.
void tomel_cell_set_object(int32_t index, int32_t object);

// How many cells of the row (y, z) have an object that is not 0.
int32_t tomel_row_cells(int32_t y, int32_t z);

// Grows with every write of the world (a cell stored, the world cleared or made): a render
// of the same world and state can take the frame drawn before.
uint64_t tomel_world_version();

// How message 0 allocates the world (alloc_mem); tests put a failing one here.
extern int (*tomel_world_alloc)(void **where, int32_t size, int count);

// Allocates the world (or empties the one there is: it is never released) and seeds it: the
// thread's generator seeded with 4919, then 200 rounds of four draws, the first two discarded, the third mod 256 x and
// the fourth mod 256 y; the cell (x, y, 0) becomes object 1 of sizes 27, 20, 1 unless it is
// object 1 already. False, with no world, when the allocation failed (alloc_mem logged it).
// The first pass over the world maps its pages, so the first render or scan takes longest.
bool tomel_world_create();

// Every cell to zero. Only cells that hold something are written, so the untouched part of
// the world stays uncommitted.
void tomel_world_clear();

// The index of the n-th cell (from 0, in index order) of the object, or -1.
int32_t tomel_object_cell_nth(int32_t object, int32_t n);

// Walks from (x, y, z) at most *n steps: with b != 0 y += b, then x -= 1 when b > 0 and y is
// odd, or x += 1 when b < 0 and y is even; else with a != 0 y += a, then x += 1 when a > 0
// and y is even, or x -= 1 when a < 0 and y is odd; else z += c. A step out of 0..255 ends
// the walk with -1; a cell of the object ends it with its index and the steps taken in *n.
// -1 after *n steps without a hit.
int32_t tomel_object_cell_walk(int32_t object, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                               int32_t *n);

// ---- The state ------------------------------------------------------------------------------

constexpr int32_t tomel_palette_entries = 33; // 0..31 colours, 32 the drawing's scratch entry
constexpr int32_t tomel_scratch_entry = 32;

struct tomel_state {
    float scale;         // pixels per size unit and per grid step
    int32_t red_level;   // set by keys, knobs and state lines; not drawn
    int32_t green_level;
    int32_t blue_level;
    int32_t view_x;      // view offset in pixels (mouse)
    int32_t view_y;
    tomel_cell saved_cell; // what the world held under the cursor before the brush went there
    int32_t cursor_x, cursor_y, cursor_z;
    int32_t brush_size_x, brush_size_y, brush_size_z;
    int32_t cursor_index;
    int32_t brush_object;
    int32_t item;         // rank of the cursor cell among the cells of brush_object
    int32_t brush_colour;
    int32_t brush_tag;
    int32_t brush_shade;
    uint8_t copy_direction; // 0 x-, 1 x+, 2 y-, 3 y+, 4 z-, 5 z+
    int32_t copy_distance;
    int32_t edit_entry;     // the palette entry the pickers edit
    int32_t picker[3][3];   // per shade 0, 1, 2: red, green, blue
    uint8_t palette[3][tomel_palette_entries][3]; // [shade][entry][red, green, blue]
    int32_t copy_source;    // the object that copy, merge, obj-del and the moves act on ("os")
    int32_t copy_target;    // the object copy and merge produce ("oe")
    uint8_t step8;          // moves go 8 cells instead of 1
};
static_assert(offsetof(tomel_state, red_level) == 4);
static_assert(offsetof(tomel_state, saved_cell) == 24);
static_assert(offsetof(tomel_state, cursor_x) == 56);
static_assert(offsetof(tomel_state, copy_direction) == 104);
static_assert(offsetof(tomel_state, picker) == 116);
static_assert(offsetof(tomel_state, palette) == 152);
static_assert(offsetof(tomel_state, copy_source) == 452);
static_assert(sizeof(tomel_state) == 464);

// The working state: the defaults after message 1, edited by keys, knobs and the panel.
extern tomel_state tomel_working;

// Message 1: the defaults into the working state, the brush written at the cursor
// (128, 128, 128). A reset that finds a brush of an earlier reset in the world first puts
// back what it covered, as a cursor move does, so that a second deck's reset keeps the cell.
void tomel_reset();

// ---- Drawing --------------------------------------------------------------------------------

// The three shades of palette entry (red, green, blue each) as a cell at (x, y, z) of shade
// mode shade shows them: each byte c becomes (c m) / 255 + o, m and o by the mode.
void tomel_shade_colours(const uint8_t (&entry)[3][3], int32_t shade, int32_t x, int32_t y, int32_t z,
                         uint8_t (&out)[3][3]);

// One box at anchor (x, y), faces in shades 0 (right), 1 (left), 2 (top) of the state's
// palette entry 0..32.
void tomel_box_draw_shaded(const tomel_state &st, uint32_t *frame, int32_t x, int32_t y, float ex, float ey, float h,
                           int32_t entry);

// The edges of the same box in one colour (red, green, blue).
void tomel_box_draw_wire(uint32_t *frame, int32_t x, int32_t y, float ex, float ey, float h, const uint8_t rgb[3]);

// Message 4: the frame cleared, the generator seeded with 123, the world's layers 0..127 and
// the cursor outline. Writes only the instance's scratch entry. Without a world the frame is
// only cleared; nothing without a frame.
void tomel_render(tomel_state &inst, uint32_t *frame);

// Message 4 on deck row row (0..6): tomel_render's frame and scratch entry, copied from the
// row's last render while the world, the instance (but for its scratch entry), the render
// size and the drawing functions are those it was drawn with; else drawn and kept. A world
// that stands still costs a frame copy a render. Rows above 6 always draw. Each row's frame
// stays allocated once made.
void tomel_render_row(uint32_t row, tomel_state &inst, uint32_t *frame);

// ---- Input and state lines ------------------------------------------------------------------

// Message 3: keys and knobs set the working levels; a mouse event with the first button held
// sets the instance's view offset to (mouse - half the render size) x 4.
void tomel_input(const input_block &in, uint32_t row, tomel_state *inst);

// Message 5: "red_level", "green_level", "blue_level".
void tomel_lines_write(const module_msg *msg, const tomel_state &inst);

// Message 6: those keys (and "red", "green", "blue"), clamped to 0..255.
void tomel_line_read(const char *line, tomel_state &inst);

// ---- The editor (on the working state and the world) ----------------------------------------

// Cursor moves: saved_cell back into the world, the new coordinate, saved_cell taken from
// the new cell, the brush written there.
void tomel_cursor_set_x(int32_t v);
void tomel_cursor_set_y(int32_t v);
void tomel_cursor_set_z(int32_t v);

// Brush fields: the value stored, the brush written at the cursor.
void tomel_brush_set_size_x(int32_t v);
void tomel_brush_set_size_y(int32_t v);
void tomel_brush_set_size_z(int32_t v);
void tomel_brush_set_colour(int32_t v);
void tomel_brush_set_shade(int32_t v);
void tomel_brush_set_tag(int32_t v);

// Item selection: the cursor to the n-th cell of object k (the first when there are fewer),
// the brush fields and saved_cell taken from it; the world is left as it is.
void tomel_item_selection(int32_t k, int32_t n);
void tomel_object_select(int32_t k); // brush_object = k, then its first cell
void tomel_item_select(int32_t n);   // the n-th cell of brush_object

// The palette entry the pickers edit: the getter first copies the pickers into it.
int32_t tomel_palette_entry_get();
void tomel_palette_entry_set(int32_t entry);

// The editor's commands: 0 add, 1 del, 2 edit, 3 save, 4 l (load), 5 set col, 6 all.
enum : int32_t {
    tomel_cmd_add = 0,
    tomel_cmd_del = 1,
    tomel_cmd_edit = 2,
    tomel_cmd_save = 3,
    tomel_cmd_load = 4,
    tomel_cmd_set_colour = 5,
    tomel_cmd_set_shade = 6,
};
void tomel_editor_command(int32_t index);

// 0 copy copy_source to copy_target along copy_direction by copy_distance cells of the
// linear index (wrapping around the world), 1 merge copy_source into copy_target, 2 obj-del.
void tomel_object_replace(int32_t index);

// Moves copy_source by 1 (8 with step8) cells: 0 x-, 1 x+, 2 y-, 3 y+, 4 z-, 5 z+, never into
// another row or layer; cells pushed against a face of the grid collapse there.
void tomel_object_move(int32_t index);

// ---- Scene files ------------------------------------------------------------------------------

// Writes "izosave.dat" (numbered when it exists) in the data folder: 32 palette lines
// "c,e,r,g,b,r,g,b,r,g,b", then for every object 1..33 with cells "; ---------------- obj n",
// "o,n" and one "i,x,y,z,sx,sy,sz,colour,tag" per cell in index order, each line ended by
// CR LF. False (logged) when the file cannot be made or a write fails.
bool scene_file_save(const tomel_state &st);

// Reads "izoload.dat" (data pack, else the data folder) into the world, which it clears
// first, and into st's palette (the pickers too when a line names edit_entry). A file that
// does not open leaves the world as it was (false, logged). Lines: "c" palette entries
// 0..32, "o" the current object, "i" cells of the current object when it is not 0; palette
// lines of other entries and cell lines with a coordinate outside 0..255 or a colour outside
// 0..31 are skipped; anything else is ignored.
bool scene_file_load(tomel_state &st);

// Message 11: the editor's panel "BLACK" in the first slot.
void tomel_build_panel(module_msg *msg);
