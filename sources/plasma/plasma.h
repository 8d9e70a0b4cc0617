// plasma.h: the plasma source, a two-layer plasma from two tables of sine sums.
//
// Two 1920 x 1920 tables of byte values 0..128 (sums of four sines, mean 64) are read
// through windows of the frame's size that drift on slow circles; the two values of a pixel
// are added and the sum picks a colour of a 256-step gradient between two colours. The
// tables are filled when the module loads, from fixed parameters, and again when a deck's
// rebuild flag asks (the panel's "gen1", "gen2" buttons), from the sixteen sine parameters
// of the working state; state lines change the parameters but rebuild nothing. The tables
// are shared by every deck that shows plasma, so a rebuild for one deck changes the others
// too. Motion follows the engine clock (source_now_ms); periods and colours are the working
// state's.
//
// Threads: a rebuild rewrites a table while other decks may render on other workers, so it
// takes the tables' lock alone, and every render reads them under the same lock shared.
//
// Limits: at render sizes above 1920 the windows wrap around the tables; a period of 0,
// which only a state line can set, holds its window still; a sum past 255 (a table value
// of 128 twice) shows the gradient's last colour.
//
// The procedure is plasma_proc (sources/module_procs.h): 0 load (the tables), 1 reset,
// 4 render, 5 write and 6 read the state lines, 9 frees the tables, 11 the panel "BLACK";
// its registry row "plasma", enabled by "source_plasma".
#pragma once

#include "core/modules.h"
#include "gfx/picture.h"

#include <cstddef>
#include <cstdint>

// The sine parameters of one table: start phases in radians (s) and steps in radians per
// column (x) or per row (y) (p), in the order of the state and the panel.
struct plasma_params {
    float s1x, s2x, s1y, s2y, p1x, p2x, p1y, p2y;
};

// The state; the field names are the state-line keys. Colours are stored blue, green, red.
struct plasma_state {
    int32_t colour1[3]; // the gradient at the sum 0; not written by message 1
    int32_t colour2[3]; // towards the sum 256
    int32_t plasma1_tx, plasma1_ty; // ms of the horizontal and vertical swing on table 1
    int32_t plasma2_tx, plasma2_ty; // and on table 2
    float plasma1_s1x, plasma1_s2x, plasma1_s1y, plasma1_s2y;
    float plasma1_p1x, plasma1_p2x, plasma1_p1y, plasma1_p2y;
    float plasma2_s1x, plasma2_s2x, plasma2_s1y, plasma2_s2y;
    float plasma2_p1x, plasma2_p2x, plasma2_p1y, plasma2_p2y;
    uint8_t rebuild1, rebuild2; // set: rebuild table 1 or 2 at the deck's next render
};
static_assert(sizeof(plasma_state) == 108);
static_assert(offsetof(plasma_state, plasma1_tx) == 24);
static_assert(offsetof(plasma_state, plasma1_s1x) == 40);
static_assert(offsetof(plasma_state, plasma2_s1x) == 72);
static_assert(offsetof(plasma_state, rebuild1) == 104);

constexpr int32_t plasma_table_size = 1920;

// The two tables, 8-bit pictures of 1920 x 1920; no pixels before message 0 or after 9.
// Tests may write them while no deck renders.
extern picture plasma_tables[2];

// The working state: the defaults after message 1, edited by the panel.
extern plasma_state plasma_working;

// Message 1: the defaults into st, but for colour1 and the rebuild flags.
void plasma_defaults(plasma_state &st);

// The parameters of table 1 or 2 (n = 0, 1) in st.
plasma_params plasma_params_of(const plasma_state &st, int n);

// The parameters message 0 fills table 1 or 2 (n = 0, 1) with.
plasma_params plasma_load_params(int n);

// Fills a 1920 x 1920 table: row j has the phases Y1 = s1y + j p1y and Y2 = s2y + j p2y,
// column c the phases X1 and X2, taken in pairs that start at (s1x, s1x + p1x) and
// (s2x, s2x + p2x) and advance by 2 p1x and 2 p2x (all accumulated in single precision);
// each byte is trunc(16 sin X1 + 64 + 16 sin X2 + 16 sinf Y1 + 16 sinf Y2) & 0xFF, the
// column sines in double precision. from_state starts each pair at (s + p) - p instead,
// as a rebuild from the state does.
void plasma_table_fill(uint8_t *table, const plasma_params &p, bool from_state);

// Message 0: allocates both tables and fills them with the load parameters; false when
// memory ran out.
bool plasma_tables_load();

// Message 9: releases both tables.
void plasma_tables_free();

// Rebuilds table 1 or 2 (n = 0, 1) from the parameters, alone with the tables.
void plasma_table_rebuild(int n, const plasma_params &p);

// The window origins on table 1 (x1, y1) and table 2 (x2, y2) at engine time t for a frame
// of width x height, with the periods of st; at sizes above 1920 they may be negative.
struct plasma_windows {
    int32_t x1, y1, x2, y2;
};
plasma_windows plasma_windows_at(const plasma_state &st, int32_t t, int32_t width, int32_t height);

// The gradient from colour1 to colour2 of st: 256 entries 0x00RRGGBB, then 256 copies of
// the last, so that any sum of two table bytes picks an entry.
constexpr int plasma_gradient_size = 512;
void plasma_gradient_fill(const plasma_state &st, uint32_t (&gradient)[plasma_gradient_size]);

// Message 4: rebuilds the tables inst asks for (from the working state's parameters) and
// clears its flags, then draws the frame with the working state's periods and colours.
// Without tables the frame is cleared. Nothing without a frame.
void plasma_render(plasma_state &inst, uint32_t *frame);

// Message 5: the sixteen parameters ("%f"), then the four periods.
void plasma_lines_write(const module_msg *msg, const plasma_state &st);

// Message 6: one line into st: a parameter as a float, a period as an integer, unlimited.
void plasma_line_read(const char *line, plasma_state &st);

// Message 11: the panel "BLACK" in the first slot, bound to the working state.
void plasma_build_panel(module_msg *msg);
