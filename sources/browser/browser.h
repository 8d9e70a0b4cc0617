// browser.h: the browser tool, which walks the disk and brings pictures into the engine.
//
// Its panel lists the current folder: one entry per drive, then the folder's entries in the
// order of the directory search. Opening a folder, the parent entry or a drive changes the
// path; opening a file decodes it through stb_image (PNG, JPEG, BMP, TGA, GIF, ...) as the
// preview, which the tool's deck frame shows, panned with the mouse when it is larger than
// the frame. "add" registers the preview in the picture registry under its full name with
// the owner "browser", announces it to every loaded module (message 14) and refreshes the
// posteffects' picture list; the pixels then belong to the registry.
//
// Drives: Linux has none; drive C stands for the root "/" (core/files.h), so "C:\home\"
// is the folder /home. Names are the engine's, with '\' between folders.
//
// Limits: a path (or a file's full name) must fit 2047 characters; a longer one is refused
// with a logged error. Marks are only shown: nothing acts on marked entries. The browser
// writes and reads no state lines and has no reset.
//
// Calling: browser_proc (sources/module_procs.h), registry row "browser", a tool enabled by
// "tool_browser". Message 3 and 4 work on the deck's instance, the panel's callbacks on the
// working state. Everything runs on the core thread: the tool row is never drawn by the
// render workers.
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"
#include "gui/panel.h"

#include <cstdint>

constexpr int32_t browser_path_size = 2048;

// The tool's state. It holds a picture record with pointers, so it is larger than on the
// 32-bit original (whose record took 4,136 bytes).
struct browser_state {
    char path[browser_path_size];         // current folder, always ending with '\'
    char preview_name[browser_path_size]; // full name of the picture last opened as preview
    uint8_t loaded;                       // 1 while preview holds pixels the tool owns
    picture preview;                      // type 2, pixels B, G, R, A; alpha kind 2 with a file alpha
    int32_t pan_x;                        // mouse position that pans a larger preview
    int32_t pan_y;
};

// The working state: cleared and given the root of drive C at message 0.
extern browser_state browser_working;

// ---- The list -----------------------------------------------------------------------------

enum : uint8_t {
    browser_flag_folder = 0x01,
    browser_flag_drive = 0x02,
    browser_flag_parent = 0x04,
    browser_flag_marked = 0x10,
    browser_flag_cursor = 0x20,
};

struct browser_entry {
    char *name;     // counted heap copy, zero-terminated
    int32_t length; // characters of name
    uint8_t flags;  // browser_flag_*
};

// The one file list of the module, whatever deck or panel shows the tool. No list exists
// while entries is null; the next update pass of a shown panel builds it from the working
// state's path. The cursor is on at most one entry and among the 38 shown from top.
struct browser_list_record {
    browser_entry *entries;
    int32_t capacity; // entries allocated: the drives and the matches counted
    int32_t count;
    int32_t top;
    uint8_t changed; // set by every change the drawing must show
};
extern browser_list_record browser_list;

// The directory search the list is built with (core/files.h by default); tests put their
// own here to make a folder change between the count and the listing.
struct browser_search_calls {
    int (*count)(const char *pattern, uint8_t absolute);
    const char *(*nth)(const char *pattern, int n, uint8_t absolute, uint8_t *is_folder);
};
extern browser_search_calls browser_search;

// Entries shown at once (two columns of 19) and the lines of one column.
constexpr int32_t browser_lines_shown = 38;
constexpr int32_t browser_column_lines = 19;

// Builds the list of folder (ending with '\'): one entry "[X:]" per drive, then every match
// of folder + "*.*" but ".", with the folder flag for folders and exactly the parent flag
// for "..". top 0, changed set, the cursor on the first entry after the drives (the first
// drive when the search found nothing). A folder that holds fewer entries when listed than
// when counted ends the list at the last one found.
void browser_list_build(const char *folder);

// Frees every name and the array: no list (entries null, count 0). top and changed stay.
void browser_list_free();

// The index of the cursor entry, or -1.
int32_t browser_cursor_index();

// Moves the cursor by delta, held to the list, and scrolls top so that it stays shown.
// Nothing without a cursor entry.
void browser_cursor_move(int32_t delta);

// Flips the mark of the cursor entry unless it is a folder.
void browser_mark_toggle();

// The update step of the panel (a masked callback called with 2 on every update pass):
// builds the list when none exists, and has the list drawn again when it changed.
void browser_list_dir(int32_t mode);

// The list's drawing (open callback of a custom item, origin in cells): the path line, then
// up to 38 entries in two columns of 19 lines, names longer than 21 characters shortened to
// their first and last 10 around "..", folders upper case with glyph 16, drives with glyph
// 143, the cursor entry on background 1, marked entries in foreground 1.
void browser_gui_draw_list(int32_t col, int32_t row, custom_item *d);

// The list's mouse (input callback of the same item): button 1 or 2 pressed, or the middle
// button held, over the lines puts the cursor on the entry there; the middle button opens
// it, button 2 flips its mark.
void browser_gui_mouse_pick(int32_t x, int32_t y, custom_item *d);

// The custom item that draws the list; browser_list_dir sets its cell redraws.
extern custom_item browser_list_draw_item;

// ---- The tool -------------------------------------------------------------------------------

// Message 0: the working state cleared, path "C:\" (or the lowest drive when C is missing).
void browser_load();

// Message 3 on the deck's instance: Q, A, O, P move the cursor by -1, +1, -19, +19; R
// refreshes the list; Space marks and moves down (none while a Ctrl key is held); Enter held
// opens the cursor entry; a mouse event with button 1 held sets the pan.
void browser_input(const input_block &in, browser_state &inst);

// Opens the cursor entry for state: a folder, the parent or a drive changes the path and
// frees the list; a file is loaded as the preview ("browser: no pic file %s" when it cannot
// be decoded, nothing changed). The list is marked changed in every case.
void browser_load_preview(browser_state *state);

// Message 4: the frame cleared; a loaded preview drawn from the pan's origin, blended over
// R 255, G 192, B 0 when it has its own alpha, else copied.
void browser_render(const browser_state &inst, uint32_t *frame);

// "add": registers the preview of state (when one is loaded) as described above. When the
// registry refuses it, logs "ERROR (browser_add) >> can't register %s" with its name, frees
// the pixels and announces nothing. Either way the tool no longer holds a preview.
void browser_add(browser_state &state);

// The button row's callback (labels 0..5: up, down, page up, page down, refresh, add), on
// the working state.
void browser_gui_button(int32_t index);

// Message 11: two identical panels "BROWSER".
void browser_build_panels(module_msg *msg);

// The name to hand the file system for an engine name: a leading "C:" (the root drive) is
// dropped, so that "C:\home\a.png" names /home/a.png.
const char *browser_disk_name(const char *name);
