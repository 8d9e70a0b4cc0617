// q42.h: the q42 source, eleven animated line-art figures in black frames, played by a
// recorded score and by the letter keys.
//
// Message 0 reads the score "demos\q42\inst.dat": 11,677 records of six little-endian int32
// (time in ms after the deck's reset, channel, trigger flag, on, param, param2), 280,248
// bytes, no header. A missing or short file gives an empty score (logged); records whose
// channel lies outside 0..63 are skipped when they come due.
//
// Message 1 resets the working state: centre, 20-ms time steps wanted, the 5461-point
// quad-tree path laid over the render size, the figures' slots emptied, every channel off
// and untriggered (param and param2 kept), and the replay clock started. Message 2 sets the
// deck's steps to the count of whole 20-ms periods plus one. Message 3 turns a letter key
// pressed without Ctrl into a trigger of the channel letter - 'A' (param = rand % 96, a
// second draw for param2, which is always 0). Message 4 clears the frame, replays the
// records that came due into the value table and calls the figures of the channels that
// are on, in the fixed order of q42_figure_slots (q42_figures.h).
//
// What the figures keep from one showing to the next (the score's cursor, the value table,
// the path, the figures' lives, timers and ring indices) is kept per deck row in q42_rows:
// each deck replays every record once for itself, and decks rendering at once on several
// threads never share a written value. Message 0 zeroes it; resets leave the cursor alone.
//
// The procedure is q42_proc (sources/module_procs.h), registry row "q42"; no panels, no state
// lines.
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/q42/q42_figure_values.h"

#include <cstddef>
#include <cstdint>

// One record of the score file, 24 bytes as stored.
struct q42_event {
    int32_t time; // ms after the deck's last reset
    int32_t channel;
    int32_t trigger_flag;
    int32_t on;
    int32_t param;
    int32_t param2;
};
static_assert(sizeof(q42_event) == 24);

// One channel's entry of the value table: the last 16 bytes of a record, in the same order.
struct q42_value_entry {
    int32_t trigger_flag; // start (or restart) the figure at its next render
    int32_t on;           // draw the figure every render
    int32_t param;
    int32_t param2;
};
static_assert(sizeof(q42_value_entry) == 16);

struct q42_point {
    int32_t x, y;
};

struct q42_bead {
    int32_t x, y, speed;
};

struct fig_m_item {
    double x, y, z;  // position in the cube
    double sx, sy;   // screen offset from the centre
    double angle;    // rotation in radians
};

struct star_ring {
    int32_t active;
    float x[16], y[16]; // offsets from the centre at scale 1
    float scale;
    float growth;
};

struct sun_ray {
    float angle, turn, bend, bend_drift, length;
};

struct corner_mark {
    int32_t x, y, age;
};

// The source's state block: the working state that message 1 resets, copied into each deck.
struct q42_state {
    int32_t steps; // animation steps the next render applies
    q42_bead fig_j_beads[240];
    fig_m_item fig_m_items[16];
    int32_t point_fill;  // next free index of the path while it is laid
    int32_t point_count; // points of the path
    int32_t tip_x, tip_y; // end of the channel-1 trail, where channel 3 spawns
    star_ring star_rings[16];
    int32_t fig_d_x[64], fig_d_y[64], fig_d_age[64];
    sun_ray sun_rays[32];
    int32_t bubble_x[64], bubble_y[64];
    int32_t bubble_next;
    int32_t fig_i_x0, fig_i_y0, fig_i_x1, fig_i_y1;
    int32_t branch_count, branch_shown;
    corner_mark corner_marks[16];
    int32_t centre_x, centre_y;
    int32_t start_ms; // engine time of the last reset
};

constexpr int32_t q42_score_records = 11677;
constexpr int32_t q42_score_bytes = q42_score_records * 24; // 280,248
constexpr int32_t q42_channels = 64;
constexpr int32_t q42_path_capacity = 6000;
constexpr int32_t q42_path_points = 5461;
// Deck rows that keep their own score cursor, value table, path and figure values (the
// engine's rows are 0..6).
constexpr uint32_t q42_row_count = 8;

// What one deck row keeps outside its state block, zero at program start.
struct q42_row_data {
    int32_t replay_cursor; // index of the next score record to replay
    q42_value_entry values[q42_channels];
    q42_point quad_points[q42_path_capacity];
    q42_figure_values figures;
};

extern q42_state q42_working;
extern q42_event q42_events[q42_score_records];
extern int32_t q42_event_count; // records of the score: q42_score_records, or 0 when none
extern q42_row_data q42_rows[q42_row_count];

// Message 0: reads the score and zeroes every row's data.
void q42_load();
// Decodes a whole score (little-endian, field by field) into q42_events; a buffer of fewer
// than q42_score_bytes bytes gives an empty score. Returns the number of records.
int32_t q42_score_decode(const uint8_t *bytes, int64_t size);

// Message 1 on the working state; row's value table and path are reset too.
void q42_reset(module_msg *msg);

// Message 3: a letter key into row's value table.
void q42_input(const input_block &in, q42_row_data &row);

// Lays the quad-tree path from point 0 over a width x height frame into row's points, the
// counters in st.
void q42_lay_path(q42_state &st, q42_row_data &row, int32_t width, int32_t height);
// Records the midpoint of the rectangle (x0, y0)-(x1, y1) at st.point_fill and recurses on
// its four quarters (top-left, bottom-right, top-right, bottom-left) down to depth 0.
void q42_split_quads(q42_state &st, q42_row_data &row, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t depth);

// Replays into row's value table the records whose time has come at elapsed ms since the
// deck's reset.
void q42_replay(q42_row_data &row, int32_t elapsed);

// Message 4: one frame of the deck in row.
void q42_render(q42_state &st, q42_row_data &row, uint32_t *frame);
