// typer.h: the typer source, which shows a short text typed into its panel.
//
// The panel's two entry lines (at most 43 characters each) are joined into one text, a "^"
// in it starting a new line, and set in a TrueType font ("typer\default.ttf", or
// "typer\<name>" when the configuration holds "typer_font=<name>") at the panel's point size
// into one module-wide 8-bit grey picture. The picture is rebuilt only when an edit of a line
// ends or the size is set through the panel; every render clears the deck's frame and copies
// the picture into it as grey (alpha 0), at the working state's position or, with the deck's
// own center switch on, centred. A text that cannot be set (no font, no memory) leaves no
// picture, and the frame stays black.
//
// Limits: no keys and no state lines; the position comes from the working state, so every
// deck shows the text at the same place, and only centring differs between decks.
//
// Threads: the picture is rebuilt on the core thread (the panel) and read by renders on any
// thread, under one lock.
//
// The procedure is typer_proc (sources/module_procs.h): 0 load, 1 reset, 4 render, 9 shut
// down (releases the picture), 11 the panel "TYPER"; its registry row "typer", enabled by
// "source_typer".
#pragma once

#include "core/modules.h"
#include "gfx/picture.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

struct typer_state {
    int32_t pos_x, pos_y; // the text's top-left corner in the frame, pixels
    int32_t size;         // point size, 8..128 in the panel
    uint8_t center;       // non-zero: the render centres the text
};
static_assert(sizeof(typer_state) == 16);
static_assert(offsetof(typer_state, center) == 12);

constexpr int typer_line_bytes = 50;
constexpr int typer_line_chars = 43;

// The working state: size 32 after message 0, position 0, 0 after message 1.
extern typer_state typer_working;

// The panel's two text lines.
extern char typer_lines[2][typer_line_bytes];

// The text picture (8-bit grey), no pixels until a text is set. Read it only under
// typer_picture_lock.
extern picture typer_picture;
extern sys_lock typer_picture_lock;

// Message 0: no picture, both lines empty, size 32.
void typer_load();

// Releases the picture's pixels (message 9).
void typer_release();

// The text of the two lines as it is set: line 1 followed by line 2, each "^" a line feed.
void typer_text(char (&text)[2 * typer_line_bytes]);

// The font file: "typer\" and the value of "typer_font" when the configuration holds that
// key, else "typer\default.ttf".
void typer_font(char (&font)[80]);

// Rebuilds the picture from the two lines at the working size; on failure no picture is left.
void typer_render_text();

// The size item's getter and setter: the setter stores the size and rebuilds the picture.
int32_t typer_gui_get_size();
void typer_gui_set_size(int32_t size);

// Message 4: clears the frame and copies the picture in, centred when inst.center is set,
// else at the working position. Nothing without a frame.
void typer_render(const typer_state &inst, uint32_t *frame);

// Message 11: the panel "TYPER" on the shared descriptors, in the answer's first slot; the
// XY pad spans the render size.
void typer_build_panel(module_msg *msg);
