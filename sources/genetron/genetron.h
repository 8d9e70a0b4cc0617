// genetron.h: the genetron source, boxes and stamp chains driven by two pictures' pixels.
//
// ---- Map ---------------------------------------------------------------------------------
// Stages of a render (genetron_render, message 4):
//   1. background: keep_bg copies the row's background frame, clear_bg fills (frame_fill);
//   2. picture choices (source_choice_select); both frame-sized, else nothing more is drawn;
//   3. layout: type 0 (genetron_render_type0), 1 or 2 (genetron_types.cpp) work out every
//      cell (box after the clip, colour, chain start) without drawing: genetron_cell;
//   4. drawing the cells in order, box then chain (genetron_draw_cells), by the first path
//      of the table below whose condition holds. Every path gives the bytes of the plain
//      path: each box filled by draw_rect_fill, then its chain of stamps each drawn whole by
//      img_draw_alpha (genetron_stamp_chain), cell after cell.
//   5. keep_bg copies the frame back into the row's background frame.
//
// The vector width is read in one place for genetron and the blend replay together:
// blend_replay_widest() (gfx/blend_replay.cpp), once a frame in genetron_render into
// genetron_frame::lanes, handed down from there. Thresholds, in the order they are tried:
//
// | # | path (where)                                  | taken when                                            |
// |---|-----------------------------------------------|-------------------------------------------------------|
// | 0 | repeat: last frame's result copied             | frame starts as one fill (clear_bg), built-in table,  |
// |   | (genetron_repeat.h)                            | same cells, settings, sizes and second picture bytes  |
// | 1 | replay of every box and stamp                  | replay can leave out (below) and stamps >=            |
// |   | (genetron_replay_cells)                        | genetron_replay_layers (32) frames and boxes <=       |
// |   |                                                | cover_layers (4) frames                               |
// | 2 | replay of every box and stamp, past boxes      | can leave out, stamps >= 32 frames, 4 < boxes <=      |
// |   | (genetron_replay_pays_past_boxes)              | replay_box_layers (64) frames, stamps showing past    |
// |   |                                                | the boxes >= showing_layers (24) a pixel              |
// | 3 | replay of what later boxes leave               | can leave out, stamps >= 32 frames, boxes > 4 frames, |
// |   | (genetron_replay_covered)                      | stamps showing >= 32 a pixel; drawn by the replay     |
// |   |                                                | where they leave >= replay_left_layers (16) frames,   |
// |   |                                                | else in order (img_draw_alpha_parts)                  |
// | 4 | one by one, no box covers a whole 8x8 tile     | the cover of later boxes is empty                     |
// |   | (draw_uncovered)                               |                                                       |
// | 5 | one by one round later boxes                   | otherwise: stamps and boxes cut to the tiles no later |
// |   | (genetron_cover_walk.h)                        | box covers (at most max_depth 3 boxes deep)           |
//
// "Replay can leave out": the blend table is the built-in one, the AVX2 lanes are allowed
// (genetron_frame::lanes, blend_replay_skips), the stamps' alfa is at table row 0 or at least
// blend_replay_least_row (alfa 0 .. 2 or 111 .. 255: blend_replay_meets), and the frame and the
// picture fit the records (sides up to 65535). The replay's own strategies (runs from 0 and
// 255, buried drawings, tiles drawn whole) are mapped in gfx/blend_replay.h.
// Recording (paths 1 to 3): a chain that steps straight right inside a frame-sized picture is
// walked without a clip per stamp, sixteen stamps a step with the AVX-512 lanes where sixteen
// source steps stay within two picture sides (genetron_record_sixteen_avx512); any other
// chain is clipped stamp by stamp (blend_replay_stamps).
//
// Settings that reach them: the panel's ranges are the state lines' for every field the paths
// read (len_x 1..64, len_y 1..32, size_x/y 1..512, row_len 1..256, row_wid 1..64, alfa 0..255,
// cross3_x/y -512..512), so every path is reachable from the panel; the defaults (clear_bg,
// no angles, no drift) over still pictures take path 0 from the second frame on, large
// row_len and row_wid with small boxes path 1, large boxes 2, 3 or 5, small row_wid with few
// cells path 4. Only alfa picks between the replay and the plain stamps.
//
// Work tables: what a deck row keeps from frame to frame (the last frame's result for path
// 0, the replay's records and tables for 1 to 3) is owned by the module per deck row
// (genetron_work.h) and freed at message 9; nothing is kept per thread.
//
// Tests that hold each path to the plain path (tests/sources/genetron): GenetronRepeat (0),
// GenetronReplay (1 to 3, and the recording at every width), GenetronCover and
// GenetronChainParts, GenetronChainSkip (4, 5), GenetronWidths (every path at sse2, avx2 and
// avx512 against the plain path).
// ------------------------------------------------------------------------------------------
//
// A grid of cells (len_x across, len_y down) lies over the frame. Each cell reads one pixel
// of the first picture: its colour fills a box whose place is scattered by the pixel's bytes
// (plus the drifting offset pos_x, pos_y), swung in 3D about three axes by angles whose
// phases the bytes shift, and scaled about the frame's centre; the box's size comes from the
// bytes too. From the box's right edge a chain of small square stamps cut from the second
// picture runs across the frame, its length and stamp size read from the second picture.
// Type 0 draws every cell; type 1 one box per frame row, averaged over the row's cells
// (the sums divided by 12 whatever the cell count); type 2 gives every cell a point of its
// own that drifts by the first picture's colours and wraps the boxes around the frame.
// clear_bg fills the frame with (col_r, col_g, col_b) first; keep_bg starts from the row's
// background frame (source_bg_frame) and stores the result back.
//
// Pictures: the registered 32-bit pictures of other owners exactly the render size,
// collected once at message 13 (at most 1024; later registrations are not seen), or the
// previous frame of deck 0..3 (choices -1..-4). When either choice names no picture (the
// row's own deck, an empty list, one at or beyond the count) only the background and the
// fill are drawn.
//
// The second picture is only read: it may be a picture every source shares or another
// deck's previous frame. Its alpha is read as 255 (stamps blend by alfa alone, and type 2
// reads 255 for the first picture's alpha when both choices are one picture), as if it had
// been made opaque.
//
// Limits: frames narrower than len_x or lower than len_y pixels take one cell per pixel;
// a stamp's source position is always inside the picture; frames of fewer than four
// pixels draw no cells. The drift (message 2) follows the deck's elapsed time; the angles
// follow the engine clock.
//
// The procedure is genetron_proc (sources/module_procs.h): 1 reset (new random points),
// 2 drift, 3 keys (1, 2, 3 the type; Q/W pic1, A/S pic2, Z/X both), 4 render, 5 and 6 the
// 34 state lines, 9 releases the background frames, 11 the two "genetron" panels, 13 the
// picture list. Registry row "genetron", short name "genetrn", enabled by
// "source_genetron".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/alpha.h"
#include "gfx/blend_replay.h"
#include "sources/kit/picture_choice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct picture;
struct genetron_work;

// One drifting point of type 2.
struct genetron_point {
    float x, y;
};

// The most cells a grid has: 64 across by 32 down.
constexpr int32_t genetron_point_count = 2048;

// The state; the field names are the state-line keys.
struct genetron_state {
    int32_t pic1;         // first picture (box colours, scatter, angles)
    int32_t pic2;         // second picture (stamp chains)
    float pos_x, pos_y;   // drifting offset of every cell's sample position (types 0, 1)
    int32_t rot_time1, rot_time2, rot_time3; // periods of the three angles (ms)
    int32_t rot_ang1, rot_ang2, rot_ang3;    // amplitudes about x, y, z, in 1/512 turn
    int32_t rot_zrnd;     // modulus of the per-cell depth
    int32_t rot_zpos;     // depth added to every cell before the rotation
    genetron_point points[genetron_point_count]; // type 2: one point per cell
    int32_t len_x, len_y; // cells across and down
    int32_t size_x, size_y; // box width and height factors
    int32_t cross_x, cross_y; // drift of pos_x, pos_y (1/1024 pixel a ms); type 2: rest levels
    int32_t row_len, row_wid; // chain length and stamp size factors
    int32_t cross2_x, cross2_y; // byte levels at which the stamps' source wander stands still
    int32_t cross3_x, cross3_y; // chain step per stamp, in 1/512 of the stamp size
    int32_t pos_xspeed, pos_yspeed; // type 2: point speed factors in 1/256
    int32_t scale;        // scale of the rotated positions about the centre, 256 = 1:1
    int32_t type;         // 0, 1 or 2
    int32_t alfa;         // opacity of the stamps
    uint8_t clear_bg;
    uint8_t keep_bg;
    int32_t col_b, col_g, col_r; // fill colour
};
static_assert(offsetof(genetron_state, points) == 48);
static_assert(offsetof(genetron_state, len_x) == 48 + 8 * genetron_point_count);
static_assert(offsetof(genetron_state, clear_bg) == 48 + 8 * genetron_point_count + 68);
static_assert(sizeof(genetron_state) == 48 + 8 * genetron_point_count + 84);

// The working state: the defaults after message 1, edited by the panels.
extern genetron_state genetron_working;

// The pictures (message 13): 32-bit, the render size, at most 1024.
extern source_picture_list genetron_pictures;

// Message 1: st zeroed, the defaults set and the 2048 points laid out at random over the
// render size (sys_rand: x, then y, for each point in order).
void genetron_reset(genetron_state &st);

// Message 2: pos_x and pos_y drift by elapsed ms times cross_x, cross_y / 1024, wrapped
// into the frame.
void genetron_advance(genetron_state &st, uint8_t elapsed);

// Message 3: the type and picture keys, on st.
void genetron_input(const input_block &in, genetron_state &st);

// Message 4: into frame (render size) for deck row row.
void genetron_render(genetron_state &st, uint32_t *frame, uint32_t row);

// Messages 5 and 6.
void genetron_state_write(const module_msg *msg, const genetron_state &st);
void genetron_state_parse(const char *line, genetron_state &st);

// Message 11: the two "genetron" panels bound to the working state.
void genetron_panel_build(module_msg *msg);

// The panel actions, on the working state: "prev" (0) and "next" (1) of pic1 and pic2.
void genetron_pic1_step(int32_t button);
void genetron_pic2_step(int32_t button);

// The XY pads' drawing of a centre cross: the pad picture's middle column and middle row
// in grey 128.
struct xy_pad_item;
void genetron_pad_cross_draw(xy_pad_item *pad);

// ---- The cell steps shared by the three types --------------------------------------------

// The frame and pictures of one render.
struct genetron_frame {
    uint32_t *frame;
    int32_t width, height;
    const uint8_t *p1;  // first picture's bytes, B, G, R, A per pixel, frame-sized
    const picture *q;   // second picture, frame-sized
    bool p1_opaque;     // read the first picture's alpha as 255 (it is the second picture)
    int32_t now;        // engine ms
    alpha_table blend;  // the blend table as checked once for the frame's many small stamps
    // The pixel that frame_fill set the whole frame to before the cells, when it did (the
    // frame holds nothing else): a frame that starts so and draws the cells of the last frame
    // from the same picture takes the last frame's result (genetron_repeat.h).
    std::optional<uint32_t> filled_with{};
    // The vector lanes the frame's paths may use, read once for the frame (the map above).
    blend_replay_lanes lanes = blend_replay_widest();
    // What the deck row keeps from frame to frame (genetron_work.h); none for a frame drawn
    // without a row, which then keeps nothing.
    genetron_work *work = nullptr;
};

// The work kept for deck row row (0 .. 6; null above), made at the row's first call.
genetron_work *genetron_work_of(uint32_t row);

// Frees every row's work (message 9, when no render runs); the next render makes it anew.
void genetron_work_free();

// Where a cell's box lands after the rotation (step R), and its size.
struct genetron_box {
    int32_t x0, y0;
    int32_t w, h;
    friend bool operator==(const genetron_box &, const genetron_box &) = default;
};

// a mod n into 0 .. n - 1 (n > 0), whatever the sign of a.
int64_t genetron_floor_mod(int64_t a, int64_t n);

// The cell step along an axis of n pixels with cells across it: n / cells, but one pixel
// at least, so that a frame narrower than the grid takes a cell per pixel.
int32_t genetron_cell_step(int32_t n, int32_t cells);

// Step P: the scattered sample position of the cell at (x, y) with bytes b, g, r.
void genetron_scatter(const genetron_state &st, int32_t width, int32_t height, int32_t x, int32_t y, uint8_t b,
                      uint8_t g, uint8_t r, int32_t &sx, int32_t &sy);

// Step A: the angle of byte c over period and amplitude at engine time now.
float genetron_angle(uint8_t c, int32_t period, int32_t amplitude, int32_t now);

// The cosine and sine of one axis's angle (genetron_angle over its period and amplitude at
// one time) for each byte value, each worked out when first asked for: a frame's thousands of
// cells take only 256 angles an axis.
struct genetron_axis_turns {
    int32_t period = 1, amplitude = 0, now = 0;
    bool known[256] = {};
    double cos[256], sin[256];
};

// The three axes' turns of one frame: x by the blue byte (rot_time1, rot_ang1), y by the
// green (rot_time2, rot_ang2), z by the red (rot_time3, rot_ang3), at engine time now.
struct genetron_turns {
    genetron_axis_turns x, y, z;
};
void genetron_turns_start(genetron_turns &t, const genetron_state &st, int32_t now);

// Step R: the point (px, py, pz) rotated by the cell's angles (of bytes b, g, r in turns,
// started for st) and placed on the frame.
void genetron_place(const genetron_state &st, genetron_turns &turns, int32_t width, int32_t height, int32_t px,
                    int32_t py, int32_t pz, uint8_t b, uint8_t g, uint8_t r, int32_t &x0, int32_t &y0);

// Step C: the box clipped at the frame's left and top, then to its right and bottom edges.
void genetron_clip(const genetron_frame &f, genetron_box &box);

// One cell as a layout works it out: its box after the layout's clip (filled when w > 0
// and h > 0), the box's colour and where its stamp chain starts. A layout collects all its
// cells before any is drawn, so that a stamp can be checked against the boxes drawn after it.
struct genetron_cell {
    genetron_box box;
    uint8_t r, g, b;
    int32_t chain_x, chain_y;
    int64_t o2; // the chain's byte offset into the second picture
    friend bool operator==(const genetron_cell &, const genetron_cell &) = default;
};

// What the boxes of later cells cover: for each 8 x 8 tile of the frame, the last cell whose
// box covers the whole tile (-1 when none does). A stamp's pixels inside a box filled after
// it are overwritten whatever the stamp left there (a box sets every colour byte, and a stamp
// keeps the frame's A byte), so they need not be blended.
struct genetron_cover {
    static constexpr int32_t tile = 8;
    std::span<const genetron_cell> cells;
    int32_t tiles_x = 0, tiles_y = 0;
    std::vector<int32_t> last;
    // The tiles each cell's box is the last to cover, as (ty << 16) | tx: cell i's are
    // set_tiles[set_from[i + 1] .. set_from[i] - 1] (the boxes are taken from the last back).
    std::vector<int32_t> set_tiles, set_from;
    // The cells' boxes side by side: the walk reads the box of a tile's last cell for most
    // stamps, and a cell's other fields make it 40 bytes to the box's 16.
    std::vector<genetron_box> boxes;
};
genetron_cover genetron_cover_of(int32_t width, int32_t height, std::span<const genetron_cell> cells);

// Step K: the chain of stamps from (x1, y0), read from the second picture at byte offset o2,
// every stamp drawn whole by img_draw_alpha. The plain path of the chains, which every faster
// draw of genetron_draw_cells is held to; kept in the library for that, although only the
// tests call it now.
void genetron_stamp_chain(const genetron_state &st, const genetron_frame &f, int32_t x1, int32_t y0, int64_t o2);

// The cells in order, each its box, then its chain: through the blend replay where
// genetron_replay_pays, else one by one with the cover of later boxes. A frame that draws
// what the last one drew on this thread takes its result (genetron_repeat.h).
void genetron_draw_cells(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells);

// Stamps of a frame's chains, counted in pixels, beyond which the blend replay pays: below
// some tens of stamps a pixel, its tiling and counting cost more than it saves.
constexpr int64_t genetron_replay_layers = 32;

// Whether the cells' chains pile up enough stamps on the frame for genetron_replay_cells to
// pay, while their boxes are too few to hide most stamps from the one-by-one draw (and the
// blend table and the stamps' alfa let it leave stamps out: blend_replay_meets);
// genetron_draw_cells then draws them so.
bool genetron_replay_pays(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells);

// Empties the kept list r for a frame's drawings: the frame's sizes, the second picture, the
// stamps' alfa, and room for a record for each box and each stamp of the cells' chains.
void genetron_replay_begin(blend_replay &r, const genetron_state &st, const genetron_frame &f,
                           std::span<const genetron_cell> cells);

// Whether the cells' boxes, though too many for genetron_replay_pays, are few enough (cover,
// the tiles' last boxes) to leave many of their chains' stamps showing: genetron_draw_cells
// then records every box and stamp for genetron_replay_cells, as walking each stamp round the
// boxes would cost more than the replay saves by leaving it out.
bool genetron_replay_pays_past_boxes(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                                     std::span<const genetron_cell> cells);

// Whether the cells' boxes pile up, so that genetron_replay_pays refuses them, while their
// stamps, as far as the tiles' last boxes (cover) leave them, still pile up as it asks:
// genetron_draw_cells then records only what later boxes leave of them
// (genetron_replay_covered).
bool genetron_covered_replay_pays(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                                  std::span<const genetron_cell> cells);

// The parts of the cells' boxes and stamps that no later box covers (cover, and rows: for
// each row of tiles the earliest of its tiles' last covering cells), recorded in order and
// drawn by the blend replay: the same bytes as genetron_draw_cells draws them one by one.
void genetron_replay_covered(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                             const std::vector<int32_t> &rows, std::span<const genetron_cell> cells);

// Records cell c's chain of stamps into r (begun by genetron_replay_begin), each stamp as
// blend_replay_stamps records it from genetron_chain_each.
void genetron_record_chain(blend_replay &r, const genetron_state &st, const genetron_frame &f, const genetron_cell &c);

// The cells' boxes and stamps recorded in order and drawn by the blend replay
// (gfx/blend_replay.h): the same bytes as genetron_draw_cells draws them one by one.
void genetron_replay_cells(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells);

// The three layouts.
void genetron_render_type0(genetron_state &st, const genetron_frame &f);
void genetron_render_type1(genetron_state &st, const genetron_frame &f);
void genetron_render_type2(genetron_state &st, const genetron_frame &f);
