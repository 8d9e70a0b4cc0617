// records.h: the event list and everything that fills and plays it.
//
// The engine keeps one schedule of script events, the event list: live actions recorded as
// they happen and scripted commands waiting for their time. Record scripts (.crs) and
// timeline scripts (.ctl) load into it; each frame the playback step fires the events whose
// time has come through the pre-callback and the event executor; at engine stop the list can
// be written back as a record script.
//
// Sections: event list; script times and $define constants; record script files; playback
// step; event executor; pre-execute commands and script variables; triggers; launcher
// presets; live input routing and recording; state snapshots. The timeline, which schedules
// presets and starts the music, has its own header, records/timeline.h.
//
// Everything here runs on the core thread and takes no lock (but for the dropped preset).
#pragma once

#include "core/modules.h"
#include "gfx/picture.h"

#include <cstdint>

// ---- Event list ----------------------------------------------------------------------------
//
// A doubly linked list in ascending time order. The first slot lives inside event_list and
// is never allocated or released; the list always ends with an empty end node that the next
// insertion fills, so the list is empty exactly when end is &first. A walk starts at first
// and stops on reaching end (end is never visited, its next never followed).
//
// The fired convention: live actions that have already taken effect enter fired (1), so
// playback skips them until a jump back in time unmarks them; scheduled events (script lines,
// "cmd" and "insert" lines, triggers, timeline entries, repeat blocks) enter unfired (0).

struct record_event {
    int32_t time;       // ms of the engine clock
    char *name;         // the command name: an owned copy
    char *value;        // the command's argument text: an owned copy, or null
    uint8_t fired;      // 0 still to be played; 1 played or not to be played
    record_event *prev; // null for the first slot
    record_event *next;
};

struct event_list_block {
    record_event first;   // the first event slot
    record_event *end;    // the empty end node; &first while the list is empty
    uint8_t recording_on; // 1 at start; 0 for good once an insertion ran out of memory
};
extern event_list_block event_list;

// Inserts copies of name and value (null: none) with the fired byte, right after the last
// event, in list order, whose time is at most time_ms (in a list loaded out of time order
// too): equal times keep the order of insertion.
// Inserting at or after the latest time takes constant time, anywhere else logarithmic time
// through an index by time, whose memory grows with the events. An event earlier than every
// other takes the first slot, whose former event moves into a new node. Does nothing while
// recording is off or the "norecord" switch (engine_settings.norecord) is set. When a copy
// or node cannot be allocated, the list stays as it was, recording goes off for good and
// "Record ALLOC ERROR - stopping event recording" is logged.
void event_insert(int32_t time_ms, const char *name, const char *value, uint8_t fired);

// The time of the first event, in list order, named exactly name (case-sensitive); -1 when
// there is none.
int32_t event_time_by_name(const char *name);

// Every unfired event at or before time_ms becomes fired.
void events_mark_fired(int32_t time_ms);

// Every fired event at or after time_ms becomes unfired.
void events_unmark_from(int32_t time_ms);

// Walks from the first event to the first one later than time_ms and removes it and every
// event after it in list order. Events at time_ms stay.
void events_delete_after(int32_t time_ms);

// Removes every event.
void events_clear();

// ---- Script times and $define constants ----------------------------------------------------
//
// The clock text "HH:MM:SS.mmm" (12 characters; more may follow in a line) and the table of
// $define constants, which only grows: a constant stays defined until the program ends.

// 1 when text has at least 12 characters with ':' at positions 2 and 5 and '.' at 8 (digits
// are not tested), else 0.
int time_string_check(const char *text);

// The milliseconds of a text of the clock shape, each of its nine digit positions taken as
// its distance from '0' (minutes and seconds above 59 simply add). Callers test the shape
// first; other texts give a meaningless number.
int32_t time_parse(const char *text);

// Writes "%02d:%02d:%02d.%03d" of hours (not wrapped), minutes, seconds and milliseconds of
// ms into dest (dest_size bytes; 18 hold every time) and returns the length written. The
// divisions truncate toward zero, so -1 gives "00:00:00.-01".
int time_format(char *dest, int dest_size, int32_t ms);

constexpr int define_capacity = 128;
struct define_entry {
    char name[64]; // '$' and the constant's name (at most 62 characters; longer ones are cut)
    int32_t value;
};
static_assert(sizeof(define_entry) == 68);
extern define_entry define_table[define_capacity];
extern int32_t define_count; // rows in use

// Appends the constant "$" + name; a further definition of a name adds a row that lookups
// never reach (the first stays in force). Nothing happens once the table holds 128 rows.
void define_add(const char *name, int32_t value);

// The value of a constant reference or a decimal number: an optional '+' or '-' sign, then a
// text compared byte for byte with the rows' names ("$speed", "-$speed"); with no row of that
// name the whole text is read as a decimal integer (0 without digits; the range's nearest
// limit beyond it).
int32_t number_or_define(const char *text);

// number_or_define clamped to minimum..maximum; the minimum is tested first.
int32_t number_or_define_clamped(const char *text, int32_t minimum, int32_t maximum);

// ---- Record script files -------------------------------------------------------------------
//
// A script is 8-bit text, one event a line; lines are read at most 127 characters at a time,
// stripped of blanks and lowercased; empty lines and lines beginning with '#' or ';' are
// comments. A line is "HH:MM:SS.mmm,event", "+offset,event" (offset in ms or a $define name)
// or "event" (at the running time); an event is a name, optionally a comma and its value.

// Replaces the event list by the events of the script, read from the data pack or, when the
// pack has no entry of that name, from the data folder. Events keep the order of the file,
// unfired, except "$define" lines, which define their constant while the file is read and
// enter fired. 1 when the file was read; 0 when it cannot be read (the list is then empty).
int records_load(const char *name);

// Writes every event as "time,name,value" or "time,name" lines ending in CR LF, then "EOF"
// without a line end, into the data folder. A file of that name that exists already is
// kept: the list goes to the next numbered name ("rec.crs" -> "rec001.crs"). Logs "error
// saving records to %s" when the file cannot be created or written.
void records_save(const char *name);

// The insert base (-1: none). While it is set, clock lines given to record_line_parse count
// from it. Engine initialisation sets it to -1.
extern int32_t insert_time_offset;

// Turns one line (split 0), or a list of lines separated by ';' (split not 0; the first empty
// one ends the list), into events inserted unfired at the running time *time_ms, which clock
// and relative lines set and which is left in *time_ms. Strips and lowercases line in place.
// Returns 1.
int record_line_parse(int32_t *time_ms, char *line, uint8_t split);

// ---- Playback step -------------------------------------------------------------------------

// The pre-callback: non-zero when it takes the event, which then goes no further.
using event_pre_fn = int (*)(record_event *event);
// The executor: carries out one event.
using event_exec_fn = void (*)(record_event *event);

// One walk over the whole list: every unfired event whose time is not after now_ms is marked
// fired and offered to pre; when pre does not take it, the first brace block of its value is
// expanded ("rnd", "str", the repeat blocks "for" and "f0r", which add events) and execute
// carries it out. Both callbacks get the list's own node and may change the list:
// - events added or unmarked after the current one fire in the same walk when due; events
//   added before it wait for the next walk;
// - an event inserted earlier than every other while the current event is the first slot
//   takes that slot: the node the callback holds then holds the new event;
// - removing the current event (events_delete_after, events_clear) keeps its node and
//   copies readable until the callback returns, and ends the walk there.
void records_play(int32_t now_ms, event_pre_fn pre, event_exec_fn execute);

// Seeds the generator that "rnd" and "f0r" blocks draw from (engine start; tests). It is the
// records' own, apart from the generators other parts of the engine reseed.
void records_srand(uint32_t seed);

// ---- Event executor ------------------------------------------------------------------------
//
// The script language of records, timelines, triggers and state files. event_execute finds
// the command that the event's name names exactly (case-sensitive, whole word: "Source" and
// "source " are no commands) and carries it out; a name that is no command is ignored. A
// value is read as comma fields, each trimmed of blanks and lowercased and cut to 128
// characters; commands that hand text on to a module or a posteffects channel pass the raw
// rest after the first comma. Commands that need a value do nothing for an event without
// one. The executor keeps no state between events.
void event_execute(record_event *event);

// The deck code of a deck word (compared after trimming and lowering the field): "down" and
// "s1" 0, "up" and "s2" 1, "right" and "s3" 2, "master" and "mst" 3, "downup", "updown" and
// "s1s2" 4 (decks 0 and 1), "all" 32 (decks 0..3); -1 for any other text.
int32_t deck_word_index(const char *word);

// The music-module state that "module_position" and "module_instrument" write and the
// module triggers test. Instrument numbers outside 0..32 are refused.
struct module_position_block {
    int32_t pos1, pos2; // -1 until the first "module_position"; engine_init sets -1
};
extern module_position_block module_position_state;

constexpr int instrument_count = 33;
struct instrument_state {
    int32_t on;
    int32_t volume;
    int32_t note;
    uint8_t hit; // set by "module_instrument" with "on"; a module trigger consumes it
};
extern instrument_state instrument_states[instrument_count];

// What the executor and the live recorders need of the layers above the records: each is
// installed by the layer that has it (engine_init for the engine's own, the shell, MIDI and
// GUI for theirs) and stays null while that part is not in the build; a command whose target
// is null does nothing more. Tests put recorders here.
struct records_links_block {
    // Engine: the clock now, in ms (null: 0); set the clock as engine_clock_set does.
    int32_t (*clock_now_ms)();
    void (*clock_set)(int32_t time_ms);
    // Engine frame requests: a screenshot of this frame's output; a state snapshot; clear
    // the screenshot key's pending press; start the GUI's screenshot indicator.
    void (*screenshot_request)();
    void (*state_snap_request)();
    void (*shot_key_clear)();
    void (*gui_shot_flash)();
    // GUI: have the posteffects view redrawn.
    void (*gui_pfx_refresh)();
    // The about-screen source's procedure ("kormel").
    module_proc about_screen;
    // Shell's sound slots: open a music file in a slot (0 on success), start, stop, and
    // position in seconds.
    int32_t (*sound_slot_open)(int32_t slot, const char *name);
    void (*sound_slot_play)(int32_t slot);
    void (*sound_slot_stop)(int32_t slot);
    void (*sound_slot_set_position)(int32_t slot, double seconds);
    // MIDI: enter a state file as a launch-pad record target; load the targets of that file
    // again (after an update).
    void (*launchpad_record_add)(const char *name);
    void (*launchpad_record_reload)(const char *name);
    // GUI: redraw the presets grid when its presets panel is open.
    void (*preset_grid_refresh)();
    // MIDI: the controller number of a map name (-1: none); apply a controller value.
    int32_t (*midi_control_number)(const char *name);
    void (*midi_controller_event)(int32_t controller, int32_t value);
    // Mixer keyboard: handle the current key press as a mixer key.
    void (*mixer_keyboard)();
    // Combos: run the combo command of msg->line on channel msg->row.
    void (*combos_command)(module_msg *msg);
};
extern records_links_block records_links;

// ---- Pre-execute commands and script variables --------------------------------------------

// The pre-callback of the playback step: takes "set" (stores a script variable when field 1
// is "str": the name is field 2, the text everything after the value's second comma, raw),
// "trigger" and "trigger_remove" (type word field 1, data the text after it), and returns 1
// for them whatever became of them; 0 for every other name. Never changes the event.
int event_pre_execute(record_event *event);

// Stores copies of name and value (counted allocations), replacing the value of a variable
// of that name (logged "replac"). Nothing happens once 512 names are in use.
void variable_set(const char *name, const char *value);

// ---- Triggers ------------------------------------------------------------------------------
//
// A trigger pairs a condition with a script event that it inserts when the condition holds.
// The list has the event list's shape: a first node in static storage and an empty end node.
// Its data text is read each time the trigger is tested: condition fields, then the EVENT
// field (trimmed, lowercased, at most 127 characters each), then VALUE, the raw rest after
// the comma that ends EVENT (none without such a comma).
//
//   type               data                  holds when
//   time               TIME,EVENT[,VALUE]    the clock has reached TIME (clock text or ms)
//   module_instrument  N,EVENT[,VALUE]       instrument N's hit flag is set (and consumes it)
//   module_position    A,B,EVENT[,VALUE]     module_position_state is (A, B)
//   key_down, key_up   KEY,EVENT[,VALUE]     the current key code, a capital taken as its
//                                            small letter, is KEY's first character
//   joy_button_down/up BUTTON,EVENT[,VALUE]  the button (1..32) went down / up
//   joy_analog         anything              never
//
// A time trigger fires once; the others stay armed and release their event each time their
// condition holds. Everything runs on the core thread.

enum : int32_t {
    trigger_time = 0,
    trigger_module_instrument = 1,
    trigger_module_position = 2,
    trigger_key_down = 3,
    trigger_key_up = 4,
    trigger_joy_button_down = 5,
    trigger_joy_button_up = 6,
    trigger_joy_analog = 7,
};

struct trigger_row {
    int32_t type;      // one of the trigger_ numbers
    char *data;        // owned copy of the data text; null only in the end node
    uint8_t fired;     // 0 armed; a fired trigger is never tested again
    trigger_row *prev; // null for the first node
    trigger_row *next; // null for the end node
};
struct trigger_list_block {
    trigger_row first;
    trigger_row *end; // &first while the list is empty
};
extern trigger_list_block trigger_list;

// Appends a trigger of the type word with a copy of data. Logs "!! error insert trigger" for
// a null word or data (or when memory runs out; the list then stays as it was) and
// "trigger: unknown type '%s'" for a word that names no type.
void trigger_insert(const char *type_word, const char *data);

// Logs "!! error trigger remove" for a null word or data. "module_instrument" disables
// (fired 1) every armed trigger whose first field equals data's first field as text;
// "module_position" likewise with the first two fields; "key_down" and "key_up" unlink the
// first trigger of that type, fired or not, whose KEY starts with the first character of
// data's first field. Other types have no removal.
void trigger_remove(const char *type_word, const char *data);

// Calls test on each armed trigger of the type, in list order, and keeps its answer as the
// trigger's fired flag. Callers pass trigger_check.
using trigger_test_fn = int (*)(trigger_row *trigger);
void triggers_fire(int32_t type, trigger_test_fn test);

// Tests the trigger's condition and, when it holds, inserts its event unfired at the clock's
// time. 1 when the trigger is to count as fired: a time trigger that inserted its event; a
// key or joystick trigger without an event at its first match; a time, module_instrument or
// module_position trigger with an empty condition field, after logging "bad trigger data".
// Else 0.
int trigger_check(trigger_row *trigger);

// Releases every trigger: the list is empty as at program start.
void triggers_clear();

// The joystick's buttons 1..32 (entry n - 1 for button n): 1 went down, 2 went up since the
// previous poll, 0 no change. The joystick poll of the control input writes them (every
// frame step), the joystick triggers read them, input_frame_reset clears them.
constexpr int joystick_button_count = 32;
extern int32_t joystick_button_states[joystick_button_count];

// ---- Launcher presets ------------------------------------------------------------------------
//
// The state files written during the run (state snapshots), held for the operator in 8 banks
// of 64 slots: the file's name, its whole text and its 40 x 40 thumbnail. The banks start
// empty at engine start and fill in snapshot order from bank 0, slot 0; slots are never
// emptied, and a slot's name and thumbnail record keep their addresses for the whole run
// (the timeline list points at them). A preset's name is its state file's name below the data
// folder ("state\velm-010224-183005.crs"), the name by which "insert" plays it.
//
// Names are compared byte for byte; "first" means in bank order, then slot order. Banks
// 0..7 and slots 0..63; other numbers give null, 0 or nothing. Everything but the drop runs
// on the core thread.

constexpr int launcher_bank_count = 8;
constexpr int launcher_slot_count = 64;

struct launcher_preset {
    uint8_t used;      // 1 when the slot holds a preset
    uint8_t flag;      // the operator's mark, drawn over the thumbnail by the presets grid
    char *name;        // counted copy of the state file's name; never changed once set
    char *data;        // the file's whole text, zero-terminated
    int32_t data_size; // its size in bytes
    picture thumb;     // the thumbnail; all zero when it could not be read
};
struct launcher_bank {
    launcher_preset slots[launcher_slot_count];
};
extern launcher_bank launcher_banks[launcher_bank_count];

// Releases every preset: the banks are empty and there is no current preset.
void launcher_presets_clear();

// Reads the state file name (below the data folder) and its thumbnail (the same name with
// ".tga" for its last extension). Without update it fills the first free slot; with update
// it replaces the text and thumbnail of the first slot of that name (place, name and flag
// stay). 0 when stored; 1 when the file cannot be read (after "launcher add preset: error
// loading %s"), the banks are full, or no slot has the name to update.
int launcher_preset_add(const char *name, uint8_t update);

// 0 and the bank and slot of the first used slot of that name; 1 when there is none.
int launcher_preset_find(const char *name, int32_t *bank, int32_t *slot);

// A used slot's text becomes the current preset; a free slot changes nothing.
void launcher_preset_pick(int32_t bank, int32_t slot);
// The first used slot of that name is picked; nothing when there is none.
void launcher_preset_pick_by_name(const char *name);

const char *launcher_preset_name(int32_t bank, int32_t slot);     // null for a free slot
uint8_t launcher_preset_used(int32_t bank, int32_t slot);
picture *launcher_preset_thumb(int32_t bank, int32_t slot);       // the record, used or not
const char *launcher_preset_name_raw(int32_t bank, int32_t slot); // without looking at used
uint8_t launcher_preset_flag(int32_t bank, int32_t slot);
void launcher_preset_set_flag(int32_t bank, int32_t slot, uint8_t value);

// The text of the preset last picked or dropped, or null. Nothing plays it yet.
const char *launcher_current_preset();

// A dropped file whose name ends in ".crs" (any case) is read from disk and becomes the
// current preset (null when it cannot be read), logged "PRESET DROP %s"; other files are
// ignored. Runs on the thread of the window dropped on; touches only the current preset and
// the dropped text, which it keeps until the next drop.
void preset_drop_file(const char *path);

// ---- Live input routing and recording ------------------------------------------------------
//
// Keys, mouse and MIDI reach the decks through these; key presses and releases for the focus
// deck(s) are recorded as fired "key_down" and "key_up" events at the clock's time.

// Message 3 with input_state to the receivers of focus_layer after selecting the current
// mixer mode's mouse layer: 0..3 that deck and its posteffects channel; 4 deck 0, channel 0,
// deck 1, channel 1; 8 deck 4 alone; any other value nobody.
void input_to_focus_deck();

// Stores a mouse position as a replayed "mouse_position" does: into input_state and into the
// saved mouse layers of the focus deck(s) (focus 0..4 and 8), so that input_to_focus_deck,
// whose deliveries load each receiver's own layer, carries it.
void mouse_position_to_focus(int32_t x, int32_t y);

// Message 3 to the deck of mouse layer 3..7 (deck = layer - 3) and, for decks 0..3, to its
// posteffects channel; other layers send nothing.
void deck_mouse_input(int32_t layer);

// The current key press (release) of input_state: scan codes 12 and 13 become the keys '-'
// and '+'; letters, digits, backspace, space, enter, '+', '-' and the full-stop key are
// recorded for focus 0..4 as "deck,modifiers-key" and delivered (focus 8: delivered only).
// Any other press goes to the mixer keyboard; any other release is dropped.
void key_down_record();
void key_up_record();

// Clears the per-frame parts of input_state: kind -1, key code, scan code, wheel and the
// Enter flag 0, the MIDI relative knobs (input_relative_reset); and the joystick button
// changes. Held keys, mouse position and buttons stay.
void input_frame_reset();

// The deck row 0..3 whose name or short name is text (exact, case-sensitive), else -1.
int32_t deck_index_by_name(const char *text);

// ---- State snapshots -----------------------------------------------------------------------
//
// A state snapshot writes what the engine shows as a record script that, inserted, brings it
// back: for decks "down", "up", "right", "master" the "source" line and the module's own
// "state" lines (message 5), the three faders with their sequences, the blur mode with its
// sequence, the mouse, one "value" line per named mixer value, then the four decks'
// "posteffect" lines; no times, CR LF line ends. Beside it a 40 x 40 thumbnail of the centred
// square of the output frame (a 24-bit TGA of the same name with ".tga"). Files lie below the
// data folder, so that "insert" plays them by the same name. The engine frame takes them at
// its end when state_snap_request or state_source_snap_request is set.

// path null: a new file "<state folder>\velm-<stamp>.crs" (a file of that name already there
// makes it "velm-<stamp>001.crs" and so on), logged "> STATE SAVE < %s", entered as a
// launch-pad target and a new launcher preset. A path (a preset's name): that file is
// rewritten, logged "> STATE UPDATE < %s", and its preset and launch-pad targets reloaded.
// A file that cannot be created ("ERROR (state_snap) >> can't create %s file") or written
// whole ("ERROR (state_snap) >> can't write %s file") is not entered anywhere.
void state_snap(const uint32_t *frame, const char *path);

// One deck row's (0..3) module, state lines and posteffect lines with the deck word
// "%source%", for any deck: "<state_source_dir or state\sources>\velm-<stamp>.csr" and its
// thumbnail, logged "> STATE SOURCE SAVE < %s". Not entered as a preset.
void state_source_snap(const uint32_t *frame, int32_t row);
