// setup_launcher.h: the setup launcher, the small window the program shows when it is started
// without a display word.
//
// Its screen "SETUP MAIN" (setup_screen.cpp) shows the title card, the credit line, a
// fullscreen switch and WATCH; WATCH, Enter or Space start the program anew in run mode with
// the chosen words ("fs"/"win", "hdr", "fgpu"/"sgpu") and end the launcher; Esc or closing
// the window end it. setup_mode_run (setup_loop.cpp) owns the window and the loop that feeds
// the GUI its input and shows what it draws, every 5 ms.
//
// Beside the screen the launcher carries the engine's settings model and what a settings
// page builder would need of it; no panel of the screen places these, so they work only when
// called:
//   - the four settings tables (setup_rows.cpp) and the configuration check, the writer of the
//     configuration file with its backup and the function-key loader (setup_config.cpp);
//   - the exit prompt that acts on a yes, the exit buttons and the MIDI reconnect sequence
//     (setup_prompt.cpp);
//   - the five page panels, the tab bar, the page frame with the report box
//     (setup_pages.cpp), the MIDI monitor with MIDI learn and activity flashes
//     (setup_midi.cpp) and the builder of one row's items (setup_row_build.cpp).
// The launcher's keys set the state these read (current page, exit choice, answer, reconnect
// counter).
//
// "now" below is engine_clock.now_ms, which the loop sets from the system's millisecond
// clock every pass. Everything runs on the main thread; nothing is locked.
#pragma once

#include "gui/panel.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Settings rows ---------------------------------------------------------------------------

enum setup_row_type : uint8_t {
    setup_switch = 0,            // the key alone
    setup_integer = 1,           // "=%d" of the value
    setup_text = 2,              // "=%s" of the current text
    setup_comment = 3,           // the key is the whole line
    setup_midi_controller = 4,   // "=%d" of the controller number
    setup_midi_button = 5,       // as type 4
    setup_display_primary = 6,   // "=<none>", "=gui" or "=output"
    setup_display_secondary = 7, // as type 6
    setup_source = 8,            // the key; a function-key value 1..20 adds a second line
    setup_resolution = 9,        // one of the five render sizes
    setup_render_cores = 10,     // "=auto", "=1", "=2", "=4"
    setup_output_mode = 11,      // one of the 28 output sizes
    setup_gui_mode = 12,         // one of the 21 GUI sizes
    setup_gui_windowed_type = 13, // small, normal, wide
    setup_tool = 14,             // the key alone
    setup_end_marker = 255,      // ends the two MIDI tables; written and built as nothing
};

// Layout bits of setup_row::flags for a page builder.
enum : uint8_t {
    setup_flag_group_size = 0x07, // the group's size 1, 2 or 4, on its last row
    setup_flag_section = 0x08,    // first row of a section
    setup_flag_group_end = 0x10,  // last row of a group
    setup_flag_capitals = 0x40,   // label in capitals (source rows)
    setup_flag_subgroup = 0x80,   // first row of a sub-group
};

// One settings row: one configuration key the launcher can write.
struct setup_row {
    uint8_t flags;
    uint8_t enabled;            // 1: the key is written without the ";" prefix
    const char *key;            // null in the row that ends a table; comment rows: the line
    uint8_t type;               // setup_row_type
    const char *section_title;  // null, or the title of the section that begins here
    const char *default_text;   // text rows: the default text; integer rows: "format,min,max,default"
    toggle_item *label_item;    // built by setup_row_build
    void *value_item;           // built by setup_row_build; text rows: a text_entry_item
    text_source_item *midi_text_item; // MIDI rows, built by setup_row_build
    uint8_t value_item_type;    // item_type of value_item
    int32_t value;              // integer, list index, role, function key or controller
    const char *loaded_text;    // the key's text in an existing configuration, or null
    uint8_t activity_flash;     // a message of this row's controller arrived
    uint8_t learning;           // MIDI learn runs for this row
    int32_t flash_time;         // ms of the last activity flash
};

// The four tables, each ended by a row whose key is null (in the MIDI tables that row has
// flags 0x08, type 255 and the section title "Midi Monitor").
constexpr int setup_rows_engine_count = 51;
constexpr int setup_rows_sources_count = 58;
constexpr int setup_rows_midi_mixer_count = 66;
constexpr int setup_rows_midi_count = 28;
extern setup_row setup_rows_engine[setup_rows_engine_count + 1];
extern setup_row setup_rows_sources[setup_rows_sources_count + 1];
extern setup_row setup_rows_midi_mixer[setup_rows_midi_mixer_count + 1];
extern setup_row setup_rows_midi[setup_rows_midi_count + 1];

// Puts every row of the four tables back to its initial values (enabled bytes, values, no
// items, no loaded text, no flash or learning). For tests and a new launcher run.
void setup_rows_reset();

// A row by number and the number of a row: table t (0 engine, 1 sources, 2 MIDI mixer,
// 3 MIDI) and index i give t * 1024 + i. Item callbacks carry rows as these numbers. Null
// (or -1) outside the tables.
setup_row *setup_row_at(int32_t number);
int32_t setup_row_number(const setup_row *row);

// The entry names of the list types, by value (0-based).
extern const char *const setup_resolution_names[5];
extern const char *const setup_render_core_names[4];
extern const char *const setup_output_mode_names[28];
extern const char *const setup_gui_mode_names[21];
extern const char *const setup_gui_windowed_type_names[3];
extern const char *const setup_display_role_names[3];

// The function-key names: 1..10 "f1".."f10", 11..20 "cf1".."cf10"; "" for other numbers.
const char *setup_fkey_name(int32_t number);

// ---- Launcher state ----------------------------------------------------------------------------

constexpr int setup_report_size = 2048;

enum : uint8_t { setup_exit_none = 0, setup_exit_save = 1, setup_exit_save_run = 2, setup_exit_lose = 3 };
enum : uint8_t { setup_answer_none = 0, setup_answer_yes = 1, setup_answer_no = 2 };

struct setup_state_block {
    uint8_t current_page;       // 0..4
    uint8_t exit_choice;        // setup_exit_*
    uint8_t answer;             // setup_answer_*
    int32_t prompt_time;        // ms when the exit choice was set
    uint8_t midi_reconnect;     // 0 idle, else the step of the reconnect sequence
    uint8_t new_configuration;  // read by setup_row_build; nothing sets it
    uint8_t error_count;        // errors the last check found
    char report[setup_report_size]; // the last check's report
    int32_t report_time;        // ms when the last check ran
    uint8_t report_lines;       // rows of the report box; the check sets 1
    uint8_t frame_redraw;       // a page changed: the page frame clears its inside first
    uint8_t learn_state;        // 0 idle, 1 waiting for a controller, 2 learnt
    setup_row *learn_row;
    int32_t learn_start;        // ms
};
extern setup_state_block setup_state;

// The restart's choices on the screen.
struct setup_run_choices_block {
    uint8_t fullscreen;       // 1 (and at start): "fs", 0: "win"; the fullscreen switch flips it
    uint8_t resolution_index; // 0: "fhd", else "hdr"; 1, and nothing on the screen changes it
};
extern setup_run_choices_block setup_run_choices;

// What the launcher calls of the system: starting the program anew (sys_spawn_self) and
// sleeping (sys_sleep_ms). Tests put recorders here.
struct setup_links_block {
    int64_t (*spawn)(const std::vector<std::string> &args);
    void (*sleep_ms)(uint32_t ms);
};
extern setup_links_block setup_links;

// Puts setup_state, setup_run_choices, setup_links, the rows and the page pieces back to their
// values at program start.
void setup_launcher_reset();
void setup_pages_reset();
void setup_midi_reset();

// ---- The screen and its keys (setup_screen.cpp) -------------------------------------------------

// The launcher's picture: a title card below the credit line.
inline constexpr const char *setup_picture_name = "quillevante.tga";

// Builds "SETUP MAIN" (called by gui_setup_init through gui_links): creates and registers
// the panel and the five page panels, loads the picture, adds the picture, key item, credit
// line, the banner (only from 23 to 27 December, by the local date read once), the
// fullscreen switch and WATCH, and opens the panel.
void setup_screen_build();

// The "SETUP MAIN" panel.
extern panel setup_main_panel;

// The key item's callback: reads gui_event (kind 1 only, and not while a drag runs).
// Enter or Space: restart; Alt+F1..F5: page 0..4; Ctrl+S, Ctrl+R: exit choice 1 or 2 with
// the prompt time now and no answer; M (without a pending choice): MIDI reconnect; Y or N
// (with a pending choice): the answer.
void setup_key_handler();

// WATCH: answer 0, exit choice 3, run state 2, then the restart.
void setup_run();

// The two-row choice over the resolution index, defined beside the screen's descriptors;
// no panel holds it.
extern const text_row setup_resolution_rows[2];
extern choice_item setup_resolution_choice;

// The words the restart passes: "fs" or "win", "fhd" or "hdr", "fgpu" or "sgpu".
std::vector<std::string> setup_run_words();

// Starts the program anew in run mode: lets the single-instance lock go, hides the launcher's
// window and starts the executable with setup_run_words. A failure is logged.
void setup_restart_run_mode();

// The banner "KORMEL presents - Q42 HD - xmas 2015 release", each character "#%02x#%c" in
// the running colours by now; in a buffer of its own. The changed flag is left alone.
const char *setup_banner_text(int32_t arg, uint8_t *changed);

// The running colours of the launcher's texts: attribute of character i at time now.
uint8_t setup_running_colour(int32_t now, int32_t i);

// ---- Settings model, check and writer (setup_config.cpp) ---------------------------------------

// 'a'..'z' to upper case in place; other bytes (markup included) stay.
void setup_upper_ascii(char *text);

// The first row of the engine table with the key, else the first of the sources table; only
// an enabled row is returned, and a disabled engine row ends the search.
setup_row *setup_row_find(const char *key);

// The row's current text: its value item's text once built, else its loaded text when the
// row is on and has one, else its default ("" when none).
const char *setup_row_text(const setup_row *row);

// Rewrites the report: the header naming the configuration file, one line for each of
// avi_dir, snap_dir, state_dir (folders on disk), replay, output_shader, gui_wallpaper
// (files) whose enabled row names what is missing, and the summary.
void setup_config_check();

// Writes one table as configuration lines (CR LF), section blocks before titled rows.
// False when a write failed or was short.
bool setup_config_write_section(int file, const setup_row *table);

// Saves the configuration: the file name of the configuration table (set to
// "wendarolith.ini" first when empty), its former file kept as NAME.bak, then the four
// tables. Every step is checked; a failure is logged and gives false.
bool setup_config_save();

// Binds the source rows to the function keys the configuration names ("f3=aviplay" gives
// source_aviplay the value 3).
void setup_fkey_bindings_load();

// ---- Exit prompt, exit buttons and MIDI reconnect (setup_prompt.cpp) ----------------------------

// The prompt's text callback, once per GUI update: the reconnect texts while the counter
// runs; else expires a choice after 10 s, turns a quit request into "lose & exit", acts on
// the answer, and returns the blank line or the running prompt with its Y/N figure.
const char *setup_confirm_prompt(int32_t arg, uint8_t *changed);

// The blank line of the prompt: 29 spaces.
inline constexpr const char *setup_prompt_blank = "                             ";

// The exit button row: button 0 save & exit, 1 save & run, 2 lose & exit. Sets the choice
// index + 1 when none is pending.
void setup_exit_choice_pick(int32_t index);
extern button_item setup_exit_buttons[3];
constexpr int32_t setup_exit_button_columns[3] = {0, 16, 31};

// One frame of the reconnect sequence: at 5 closes the MIDI inputs and sleeps 1 s, at 15
// sleeps 2 s, at 20 ends it.
void setup_midi_reconnect_step();

// ---- Settings pages (setup_pages.cpp) -----------------------------------------------------------

extern panel setup_page_panels[5];

// The tab bar over the (never loaded) tab picture: five areas, one per page.
extern picture setup_tab_picture;
extern picture_areas_table<5> setup_tab_bar;

// The page frame: pixels by setup_frame_draw, cells by setup_report_box_draw.
extern custom_item setup_frame_item;

// A layout box of a page, in pixels relative to the frame.
struct setup_box {
    int32_t x, y, width, height;
    picture *grey;    // null, or drawn at (x, y - 6)
    int32_t line_count; // 0..8
    int32_t line_y[8];
};
extern setup_box setup_boxes[5][32];
extern int32_t setup_box_counts[5];

// The tab bar's callback: nothing for the current page; page 4 runs the check first; then
// the page becomes current, its panel opens and the others close, and the frame redraws.
void setup_page_select(int32_t page);

// Page selection by key: as setup_page_select, and the tab bar shows the page (also when it
// is the current one).
void setup_page_key(int32_t page);

void setup_frame_draw(int32_t x, int32_t y, custom_item *d);
void setup_report_box_draw(int32_t col, int32_t row, custom_item *d);

// The page colours (R, G, B) and pattern tiles, by page.
extern const uint8_t setup_page_colours[5][3];
extern const int32_t setup_page_patterns[5];

// ---- MIDI monitor and learn (setup_midi.cpp) -----------------------------------------------------

extern custom_item setup_midi_monitor_item;
extern mode_callback_item setup_midi_activity_item;

void setup_midi_monitor_draw(int32_t x, int32_t y, custom_item *d);
void setup_midi_monitor_clear(int32_t col, int32_t row, custom_item *d);

// Every call: new monitor lines get the names of the enabled MIDI rows of their controller
// (the key without "midi_"; a later match wins), and those rows flash.
void setup_midi_activity_update(int32_t mode_bit);

// A MIDI row's text item: a click with button 1 on its mark starts MIDI learn for the row.
void setup_midi_learn_arm(int32_t row_number);

// The completion of MIDI learn, which the monitor runs before drawing its lines: the newest
// six monitor lines of one controller, all after the learn start, and the seventh newest of
// the same controller teach the row that controller.
void setup_midi_learn_check();

// A MIDI row's text: its mark, learn and activity flash.
const char *setup_midi_row_text(int32_t row_number, uint8_t *changed);

// ---- Row builder (setup_row_build.cpp) -----------------------------------------------------------

// Where a row goes: the current column (0..2) and per column its width and label width in
// cells.
struct setup_layout {
    int32_t column;
    int32_t column_width[3];
    int32_t label_width[3];
};

// Builds the row's label toggle and its value item (and a MIDI row's text item).
void setup_row_build(setup_row *row, const setup_layout &layout);

// The value lists of the choice items.
extern const text_row setup_display_role_rows[3];
extern const char *const setup_source_choice_names[21];

// ---- The loop (setup_loop.cpp) ------------------------------------------------------------------

// The launcher's client area: the top left of the GUI surface.
constexpr int32_t setup_window_width = 640;
constexpr int32_t setup_window_height = 176;

// Setup mode: the window, the GUI and the loop until the run state is 2. Returns the exit
// code (0).
int setup_mode_run();

// Makes the window and the GUI surface and starts the GUI with SETUP MAIN. False (after the
// message box, when the surface failed) when the launcher cannot be shown.
bool setup_window_open();

// One pass of the loop: clock, pump, queued messages and keys, mouse, GUI frame, the changed
// rectangles to the window, the MIDI-in ring emptied, the background flag.
void setup_loop_pass();
