// alfapic.h: the alfapic source, two moving pictures drawn over each other or mixed.
//
// Each picture moves along a timed path (an entry move from rest position + entry offset
// to the rest position, a still time, an exit move to rest position + exit offset; linear
// or eased), wobbles on two sine waves, and is drawn with its own alpha scaled by a
// constant (alfa1, alfa2), or instead rotated and zoomed about a centre (roto1, roto2). With
// blend_mode on, picture 2 is drawn into the deck's frame, which is then exchanged with the
// row's work frame, picture 1 is drawn into the other, and the two are mixed by one of ten
// blends at level 1..254 (blend 0..9: crossfade, luma key, luma shade, multiply, fold-back
// add, saturating add, fold-back subtract, displacement by luminance, copy above, copy
// below). The deck shows the result of every blend, the displacement included.
//
// Pictures: "alfapic\list.txt" names files of the folder "alfapic", loaded at message 0
// (8-bit grey or 32-bit, registered under the tag "alfapic"), then the registered 32-bit
// pictures of other owners (message 13) and those announced later (message 14), up to 1024.
// Grey pictures are drawn plain from their top-left corner; rotozoomed they draw nothing.
//
// Limits: state lines hold every number to the panel's range (the blend to 0..9); the move
// ramps are computed in 64 bits, so no time or offset overflows or wraps; picture keys do
// nothing on an empty list; a choice beyond the list (a copied state) draws nothing. Blend
// mode needs the row's work frame (rows 0..5); in row 6 the pictures are drawn over each
// other unmixed.
//
// The procedure is alfapic_proc (sources/module_procs.h): 0 load, 1 reset, 3 keys, 4 render,
// 5 and 6 the 55 state lines, 11 the two "BLACK" panels, 13 and 14 the picture list.
// Registry row "alfapic", enabled by "source_alfapic".
#pragma once

#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstdint>

struct input_block;

// The state; the field names are the state-line keys (start1 and start2 have none).
struct alfapic_state {
    uint8_t clear_bg, on1, on2;
    int32_t level;
    int32_t pic1, pic2;
    int32_t x1, x2, y1, y2;
    int32_t xx1, yy1, xx1s, yy1s, xx1e, yy1e;
    int32_t xx2, yy2, xx2s, yy2s, xx2e, yy2e;
    int32_t start1, start2;
    int32_t time1_dur, time2_dur;
    int32_t time1_still, time2_still;
    int32_t time1_fade, time2_fade;
    uint8_t int1_lin, int2_lin;
    int32_t x1add, x2add, y1add, y2add;
    int32_t x1addt, x2addt, y1addt, y2addt;
    int32_t blend;
    uint8_t blend_mode;
    int32_t alfa1, alfa2;
    uint8_t roto1, roto2;
    int32_t roto1_time, roto2_time;
    int32_t roto1_angle, roto2_angle;
    int32_t roto1_angle_add, roto2_angle_add;
    int32_t roto1_time_angle, roto2_time_angle;
    int32_t roto1_scale, roto2_scale;
    uint8_t overlay;
};

extern alfapic_state alfapic_working;
extern source_picture_list alfapic_pictures;

// One picture's fields, gathered from the state (which = 1 or 2).
struct alfapic_layer {
    int32_t pic, x, y;
    int32_t xx, yy, xxs, yys, xxe, yye;
    int32_t start, dur, still, fade;
    uint8_t lin, on, roto;
    int32_t xadd, xaddt, yadd, yaddt;
    int32_t alfa;
    int32_t roto_time, roto_angle, roto_angle_add, roto_time_angle, roto_scale;
};
alfapic_layer alfapic_layer_of(const alfapic_state &st, int which);

// The picture's position at engine time t (ms) before the wobble: the entry move, the
// still time, the exit move.
struct alfapic_point {
    int32_t x, y;
};
alfapic_point alfapic_move(const alfapic_layer &l, int32_t t);

// Message 0: loads "alfapic\list.txt" and its pictures (kept until the program ends).
void alfapic_list_load();

// Message 1: the defaults.
void alfapic_reset(alfapic_state &st);

// Message 3: Q/W and A/S step the pictures within the list, Z/X the blend.
void alfapic_input(const input_block &in, alfapic_state &st);

// Message 4: composes the frame held by slot (the message's frame holder) for deck row
// row at engine time t; may exchange *slot with the row's work frame.
void alfapic_render(const alfapic_state &st, uint32_t **slot, uint32_t row, int32_t t);

// Messages 5 and 6.
void alfapic_state_write(const module_msg *msg, const alfapic_state &st);
void alfapic_state_parse(const char *line, alfapic_state &st);

// Message 11 and the panels' callbacks.
void alfapic_panel_build(module_msg *msg);
void alfapic_move_button(int32_t index);
