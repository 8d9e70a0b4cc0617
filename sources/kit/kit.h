// kit.h: what every source and tool module in sources/<module>/ shares.
//
// A module is one procedure taking a message code and the message block (core/modules.h).
// It keeps one working state of its own in static storage, which message 1 fills with the
// defaults and the panels edit; every deck that runs the module holds a copy of it, the
// instance, which messages 2 to 8 read and write. The kit gives the pieces every module
// repeats: the answer after each message, the state-line tables of messages 5 and 6, the
// periodic sine, the knob steps and plain key presses of message 3, the frames of a render,
// the picture lists collected from the picture registry, the drawing primitives (through
// a table that tests can record), the panels of message 11 and the engine's clock; the
// isometric boxes of the generated sources are in sources/kit/isometric.h.
// sources/kit/README.md tells how to add a module.
//
// Threads: message 4 runs on the core thread and the render workers at once, one deck
// each; everything else on the core thread. Every call here is safe from any render: none
// keeps state, but for source_links and source_draw, which only the engine's start and
// tests write while no deck renders.
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/disc.h"
#include "gfx/line.h"
#include "gui/draw.h"
#include "gui/panel.h"
#include "r3d/polygon.h"
#include "r3d/triangle.h"
#include "sources/kit/picture_choice.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

struct picture;

// ---- The answer -------------------------------------------------------------------------

// After every message, handled or not, a module answers with its working state: its address
// and its size in bytes. The engine keeps the pair from message 0, sizes the decks' instance
// buffers by it and copies the working state into a deck after message 1.
template <typename State>
void source_answer(module_msg *msg, State &working)
{
    msg->state = &working;
    msg->state_size = static_cast<int32_t>(sizeof(State));
}

// ---- State lines (messages 5 and 6) -------------------------------------------------------
//
// A state line is a key, a comma and a value ("bar_cnt,5"). Message 5 hands one line per
// key to the block's line_writer; message 6 brings one line, whose key (field_first) and
// value (field_second) are normalised, compared exactly with the known keys, and stored
// converted: a value that is no number reads as 0, a line without a comma as an empty
// value. Keys the module does not know change nothing.

// How a key's value is kept in the state record.
enum class source_key_kind : uint8_t {
    i32,     // int32_t, clamped to lo..hi (INT32_MIN..INT32_MAX: any value)
    u8,      // uint8_t, clamped to lo..hi
    u8_low,  // uint8_t, the low byte of the value clamped to lo..hi ("dir_h,256" stores 0)
};

// One key of a module's state lines: the field at offset (offsetof) in the state record.
// Rows marked alias are read but never written ("red" beside "red_level").
struct source_key {
    const char *key;
    uint32_t offset;
    source_key_kind kind;
    int32_t lo, hi;
    uint8_t alias;
};

// Formats one line (printf-style, at most 1023 characters) and hands it to the block's
// line_writer; nothing without a writer.
void source_line_write(const module_msg *msg, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Message 5 from a table: "key,%d" for every row but the aliases, in table order, with the
// value the state holds.
void source_lines_write(const module_msg *msg, const void *state, std::span<const source_key> keys);

// The normalised key and value of a state line; both empty for a null line. Longer fields
// are cut to the buffers.
struct source_line {
    char key[64];
    char value[1024];
};
source_line source_line_split(const char *line);

// Message 6 from a table: stores the line's value into the field of the first row whose key
// matches and returns true; false, with the state unchanged, for an unknown key.
bool source_line_read(const char *line, void *state, std::span<const source_key> keys);

// ---- Waves and numbers --------------------------------------------------------------------

// sin(2 pi r / period), 2 pi taken as 6.283185306 as the sources' waves have it, where r is
// the remainder of p / period (its sign follows p) converted to single precision and the
// rest is computed in double precision. A period of 0, which only a state line can set (the
// panels stop at 1), gives 0, as a period of 1 does.
double source_sine(int64_t p, int32_t period);

// a / b and a rem b, truncating toward zero (the remainder takes the sign of a), where a
// divisor of 0, which only a state line or an empty list can give (the panels stop at 1),
// counts as 1: a / 0 is a and a rem 0 is 0. Computed in 64 bits, so INT32_MIN / -1 wraps.
int32_t source_div(int32_t a, int32_t b);
int32_t source_rem(int32_t a, int32_t b);

// A real number made whole by truncation toward zero ("trunc" in the modules' formulas), held
// to the 32-bit range at its ends; NaN gives 0. Inline: the 3D scenes truncate every corner of
// every small triangle they fill.
inline int32_t source_trunc(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// ---- Input (message 3) ------------------------------------------------------------------
//
// The engine sends message 3 once for every event: several keys pressed in one frame come
// as several messages, each with its own key. A MIDI controller event (kind 4) clears the
// knob slots first and sets the one it moved; the slots are cleared again after every
// frame. Mouse positions are those of the deck's mouse layer, in frame pixels.

// The event of message 3 (the block's input), or null.
const input_block *source_event(const module_msg *msg);

// The key of a key press (kind 2) while no Ctrl key is held, else 0.
uint8_t source_plain_key(const input_block &in);

// The signed step of relative knob 0..7 in the bank of deck row 0..3 while its changed flag
// is set; 0 otherwise, for other knobs and for rows above 3, which have no bank.
int32_t source_knob_step(const input_block &in, uint32_t row, int knob);

// ---- Frames (message 4) -----------------------------------------------------------------

// The frame a render draws into (render_size, rows of render_size.width pixels), or null
// when the block holds none. A module may exchange the pointer in *msg->frame with a frame
// of its own row (sys_swap_pointers); the engine takes the frame from there afterwards.
uint32_t *source_frame(const module_msg *msg);

// The channel work frame of deck row 0..5: render_size.width x (render_size.height + 1)
// pixels, which a module may use as scratch or to keep a picture from one render to the
// next (the row's posteffects chain and, in row 0, the mixer also work in it). Null for the
// scratch row 6 and before the engine allocates its frames.
uint32_t *source_work_frame(uint32_t row);

// The background frame of deck row 0..6: render_size, kept from one render of the row to
// the next and never written by the engine, so that a source's keep_bg switch can restore
// its drawing before it draws and save the result afterwards, untouched by the row's
// posteffects. One frame per row, shared by whichever source the row shows, so a source
// that takes over a row finds the picture its predecessor left. Zeroed when made: at engine
// start (source_bg_frames_make), else at the row's first call, and again after the render
// size changed. Only the row's own render calls it (no lock); null for rows above 6 and when
// memory ran out.
uint32_t *source_bg_frame(uint32_t row);

// Makes the background frames of rows 0 .. 3 at the render size now, unless they are there
// already.
// Engine start calls it, after the engine's frames: the zeros are written as each frame is
// made, so the system maps its pages then and not during a source's first render.
void source_bg_frames_make();

// Releases every background frame (message 9); the next call makes them anew.
void source_bg_frames_free();

// The deck previews of the GUI's source panels: sources/kit/deck_preview.h.

// ---- Pictures of the picture registry ---------------------------------------------------
// The picture sources' lists and choices: sources/kit/picture_choice.h (included above).

// A module's own test of a picture (frame-sized, at least some size, ...); null accepts all.
using source_picture_test = bool (*)(const picture &pic);

// Message 13: appends to list, from entry count on, the registered pictures whose owner tag
// differs from own_tag, in registry order, that are 32-bit with pixels and pass accept,
// until the list is full. Returns the new count.
int32_t source_pictures_collect(std::span<picture *> list, int32_t count, const char *own_tag,
                                source_picture_test accept = nullptr);

// Message 14: appends pic when it is 32-bit with pixels, passes accept and the list has room.
// Returns the new count.
int32_t source_picture_append(std::span<picture *> list, int32_t count, picture *pic,
                              source_picture_test accept = nullptr);

// ---- Drawing ----------------------------------------------------------------------------

// The primitives that modules draw with, called through this table (source_draw.line_aa(...))
// so that a test can record the calls (tests/support/draw_recorder.h). Each entry is the
// raster or 3D engine's own function of that name; see gfx/line.h, gfx/disc.h,
// r3d/triangle.h and r3d/polygon.h for what they do.
struct source_draw_calls {
    decltype(&::line_solid) line_solid;
    decltype(&::line_solid_dotted) line_solid_dotted;
    decltype(&::line_aa) line_aa;
    decltype(&::line_aa_dotted) line_aa_dotted;
    decltype(&::line_aa_strip) line_aa_strip;
    decltype(&::line_aa_strip_greys) line_aa_strip_greys;
    decltype(&::line_aa_batch) line_aa_batch;
    decltype(&::line_aa_batch_widened) line_aa_batch_widened;
    decltype(&::line_coltab) line_coltab;
    decltype(&::draw_disc) disc;
    decltype(&::draw_disc_aa) disc_aa;
    decltype(&::draw_soft_discs) soft_discs;
    decltype(&::draw_circle) circle;
    decltype(&::draw_circle_solid) circle_solid;
    decltype(&::tri_fill) tri_fill;
    decltype(&::tri_fill_alpha) tri_fill_alpha;
    decltype(&::polygon_fill) polygon_fill;
};
extern source_draw_calls source_draw;

// The engine's own functions, as source_draw holds them at start.
extern const source_draw_calls source_draw_engine;

// ---- Panels (message 11) ------------------------------------------------------------------
//
// A module's panels are static records; their items come from a static table of
// panel_item_row (gui/panel.h) bound to static descriptors, which bind to the working state.
// The GUI keeps a panel's items for the life of the program, so a panel is built at the
// first message 11 and later ones hand the same panel back.

// The markup that follows a toggle's label: when off, character 166 and characters 160,
// 161 in attribute 05; when on, 162, 163 in attribute 01. Macros, so that a static
// descriptor can join them to its label: "keep bg" SOURCE_TOGGLE_OFF.
#define SOURCE_TOGGLE_OFF "~166~#05#~160~~161~"
#define SOURCE_TOGGLE_ON "~166~#01#~162~~163~"

// The backdrop that module panels put at column 0, row 0, to be copied into a descriptor of
// the module's own: a custom item, counters 0, whose callbacks are the GUI's shared help box
// (drawn on update) and blank box (painted on open), no input callback.
constexpr custom_item source_help_box = {0, gui_help_box_draw, panel_cb_blank_box, nullptr, 0};

// A vertical fader bar of width x height cells bound to value, range min..max, with no help
// text, drawn in full at its first pass.
constexpr fader_item source_fader(const char *label, uint8_t width, uint8_t height, int32_t min, int32_t max,
                                  int32_t *value)
{
    fader_item d{};
    d.label = label;
    d.width = width;
    d.height = height;
    d.min = min;
    d.max = max;
    d.value = value;
    d.last_shown = -1;
    d.help = "";
    return d;
}

// A colour picker bound to a colour stored blue, green, red (as the sources' states keep
// their colours), with the help text "^HELP^", drawn in full at its first pass.
constexpr colour_picker_item source_colour_picker(int32_t (&bgr)[3])
{
    colour_picker_item d{};
    d.red = &bgr[2];
    d.green = &bgr[1];
    d.blue = &bgr[0];
    d.last_colour = -1;
    d.help = "^HELP^";
    return d;
}

// An XY pad's picture callback: a mid-grey (128) cross through the centre of the pad's grey
// picture, a vertical and a horizontal line of single pixels.
void source_pad_cross_draw(xy_pad_item *pad);

// The template's two identical panels: each created with the title at cell 0, 0 and size
// 0 x 0 (the GUI places it), given the table's items and their pictures, then private copies
// of the descriptors, so that both can show at once; the answer's two slots hold them.
void source_panels_twin(module_msg *msg, panel (&panels)[2], const char *title, const panel_item_row *table);

// One panel on the shared descriptors (no private copies), built the same way, in the
// answer's first slot; the second slot is left as it is.
void source_panel_single(module_msg *msg, panel &p, const char *title, const panel_item_row *table);

// ---- The engine -------------------------------------------------------------------------

// What modules read of the engine above them, registered by the engine's start (tests set
// their own): the engine time in ms of the current frame (engine_clock.now_ms), the
// sound spectrum (1024 bands, which nothing in this system fills), and the request that
// makes the next frame step run the clipboard's paste (clipboard_paste_apply).
struct source_engine_links {
    int32_t (*now_ms)();
    float *(*spectrum)();
    void (*paste_request)();
};
extern source_engine_links source_links;

// The engine time of the current frame in ms; 0 until the engine registers its clock.
int32_t source_now_ms();

// The sound spectrum; before the engine registers its own, 1024 bands of 0.
float *source_spectrum();

// Asks the engine's next frame step to run clipboard_paste_apply; nothing before the engine
// registers its request.
void source_paste_request();
