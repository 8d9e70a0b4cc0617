// combos.h: stored posteffects states ("combos"), putting them on channels, fading between
// them and changing them automatically.
//
// A combo is a whole pfx_state with a name, a description and a 64 x 24 icon. Combo files
// (".cmb", in "wendarolith\combos\" of the pack and of the data folder) are text: header
// lines "$combo_name,", "$combo_desc,", "$combo_pos," and "$combo_icon," and then posteffect
// command lines (commands.h), "init" first when the state writer wrote them. At start every
// file is read, in the order of the sorted file names, into one of 450 slots; slot 450 holds
// the default state. A combo goes on a channel (0..3 = decks 0..3) at once or as a fade
// from the channel's state of that moment, which message 2 carries on frame by frame.
//
// Everything here runs on the core thread (start-up, script commands, the GUI, message 2).
#pragma once

#include "gfx/picture.h"
#include "posteffects/commands.h"
#include "posteffects/state.h"

#include <cstdint>

struct module_msg;

constexpr int combo_default_slot = pfx_combo_slot_count; // 450: the default state
constexpr int combo_name_max = 64;
constexpr int combo_desc_max = 67;
constexpr int32_t combo_icon_width = 64;
constexpr int32_t combo_icon_height = 24;

// One combo. Filled only by loading and saving; a slot whose state could not be allocated
// stays empty.
struct combo_slot {
    uint8_t used;
    char name[combo_name_max];        // upper case
    char description[combo_desc_max]; // as read (lower case) or saved (upper case)
    picture label;                    // the name as a 7-pixel-high grey picture (made by the GUI)
    picture icon;                     // 64 x 24 when saved here
    pfx_state *state;                 // owned by the slot
};

extern combo_slot combo_slots[pfx_combo_slot_count + 1];

// The used slots among 0..449, counted after loading.
extern int32_t combo_count;

// Reads every combo file into the slots through channel 0's state (the deck glue's), then
// resets the working state and channel 0's record, stores channel 0's state as the default
// slot and counts the slots. The engine calls it once at start, after the four channel
// states exist. A file that cannot be opened logs "> error loading %s combo"; one naming a
// slot outside 0..449 or taken, or finding no free slot, is not stored (its lines have run).
void combos_load_all();

// Empties every slot (states, icons and labels released) and the count.
void combo_slots_clear();

// Empties one slot 0..450 (state, label and icon released, used cleared); the count and the
// slot's files stay.
void combo_slot_release(int slot);

// Puts slot 0..450 on channel 0..3: with the channel's autochange_fade set a fade starts
// from the channel's state, else the combo's state is copied over it at once (derived tables
// rebuilt). Either way the working state then holds the channel's state. A slot without a
// state, or a channel without one, changes nothing.
void combo_select(int channel, int slot);

// The script command "combo" for channel msg->row (0..3) with the command in msg->line:
// "select" (all or 0..49, on/off), "apply" (empty, "rnd", "rnd_sel", "def" or 0..49),
// "autochange" (on/off), "autochange_time" (1..255), "autochange_mode" ("upward",
// "downward", "pingpong", "rand"), "autochange_fade" and "autochange_fade_delux" (on/off).
// Anything else does nothing.
void combos_command(module_msg *msg);

// Rebuilds the picture list (pfx_picture_list_fill) and, while the GUI is shown, has the GUI
// fit its value limits to it.
void pfx_picture_list_refresh();

// Writes a combo file's lines: the four header lines (name and description upper case, the
// slot, the icon "velm-<stamp>.tga"), then the state writer's lines. Each line goes to sink
// without a line end.
void combo_write(const pfx_state &state, const char *name, const char *description, int slot,
                 const char *stamp, pfx_line_sink sink, void *context);

// Fills a 64 x 24 icon (B, G, R, A pixels, top down) from a frame of the render size at
// (x, y), moved inside the frame; a null frame or one smaller than the icon gives black.
void combo_icon_grab(const uint32_t *frame, int32_t x, int32_t y, uint32_t *icon);

// Saves channel 0..3's state as a new combo in the first free slot 0..449, with the name and
// description (both stored upper case) and the icon (64 x 24 pixels, null for black): writes
// "wendarolith\combos\velm-<stamp>.cmb" and its icon "...velm-<stamp>.tga" below the data
// folder, the stamp being the date and time DDMMYY-HHMMSS, followed by "-2", "-3" ... when
// that name is taken (never overwriting a combo). Returns the slot, or -1 when no slot is
// free ("ERROR (combo_save) >> maximum 450 combos") or the channel has no state. When the
// file cannot be created or written whole it logs "ERROR (combo_save) >> can't create %s
// file", leaves the slot free and returns -1. Success logs "> COMBO SAVE < %s" with the
// icon's name.
int combo_save(int channel, const char *name, const char *description, const uint32_t *icon);

// ---- Hooks set by the GUI (null: no GUI) ------------------------------------------------

// Makes slot's label picture from its name.
extern void (*pfx_gui_combo_label_make)(int slot);
// Fits the posteffects screen's value limits to the loaded lists.
extern void (*pfx_gui_limits_update)();
// Redraws the posteffects panel when it is showing (after each combo fade step).
extern void (*pfx_gui_panel_redraw)();
