// overlays.h: the debug overlays that paint the engine's live state over a frame.
//
// Small text, one-pixel lines and 8-bit icons at fixed positions laid out for a 640 x 480
// frame (not scaled to the render size; everything is clipped to the frame): the record
// events up to now, the newest log lines, the decks' sources, the first two faders, a
// cross-fade gauge, MIDI monitor lines, the engine time, held modifier keys, the last
// captured key codes, the frame rate as a number and a scrolling graph, the typed record
// line, the quit prompt, the control switch and the input focus; a mouse cursor icon; and a
// ten-segment master volume meter. They only read engine state, apart from their own
// frame-rate history. Text and lines go to the frame passed; icons always go to work_frame.
// Texts from names, log lines and MIDI lines are drawn literally, never read as formats.
// Core thread only (the log panel holds the log lock while it walks the log).
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// The frame-rate history of the graph: entry 0 the oldest, 127 the newest sample.
extern uint8_t fps_history[128];

// The nine 8-bit icons: six focus icons (for focus values 0, 1, 2, 4, 5, 6), the mouse
// cursor (its point 5 pixels right of and below the top-left corner) and the lit and unlit
// segments of the volume meter. Built on first use.
enum overlay_icon : int {
    overlay_icon_focus0 = 0,
    overlay_icon_focus1,
    overlay_icon_focus2,
    overlay_icon_focus4,
    overlay_icon_focus5,
    overlay_icon_focus6,
    overlay_icon_cursor,
    overlay_icon_meter_lit,
    overlay_icon_meter_unlit,
    overlay_icon_count
};
extern picture overlay_icons[overlay_icon_count];

// Clears the frame-rate history (engine_init).
void overlay_state_clear();

// The record panel: "^^^ record" and up to 32 events at or before now, newest at y = 400.
void debug_overlay_records(uint32_t *frame);

// The log panel: "^^^ log" and the 32 newest log texts, newest at y = 400.
void debug_overlay_log(uint32_t *frame);

// The whole overlay; advances fps_history by one sample.
void debug_overlay_full(uint32_t *frame);

// The cursor icon when cursor_display is set, then the whole overlay when info_display is set
// or "info_show" was present at engine start.
void debug_overlay_show(uint32_t *frame);

// The master volume meter into work_frame: ten segments, lit while the volume is above 10 i.
void debug_overlay_meter();
