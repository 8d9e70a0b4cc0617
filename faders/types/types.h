// types.h: the fader type functions (internal to faders/) and what they share.
#pragma once

#include "faders/protocol.h"

#include <cstdint>

// Blend types (blend.cpp).
void fader_proc_cross(uint8_t message, fader_msg *msg);
void fader_proc_strobo(uint8_t message, fader_msg *msg);
void fader_proc_flash(uint8_t message, fader_msg *msg);
void fader_proc_add(uint8_t message, fader_msg *msg);
void fader_proc_addsatur(uint8_t message, fader_msg *msg);
void fader_proc_dif(uint8_t message, fader_msg *msg);
void fader_proc_colorize(uint8_t message, fader_msg *msg);
void fader_proc_alfa(uint8_t message, fader_msg *msg);

// Luma types (luma.cpp).
void fader_proc_lumakey(uint8_t message, fader_msg *msg);
void fader_proc_lumashade(uint8_t message, fader_msg *msg);
void fader_proc_lumacut(uint8_t message, fader_msg *msg);
void fader_proc_lumacutinv(uint8_t message, fader_msg *msg);

// Map types (map_wipes.cpp).
void fader_proc_map(uint8_t message, fader_msg *msg);
void fader_proc_mapalfa(uint8_t message, fader_msg *msg);
void fader_proc_mapalfarot(uint8_t message, fader_msg *msg);

// Stripe and box types (stripes.cpp).
void fader_proc_stripe(uint8_t message, fader_msg *msg);
void fader_proc_fatstripe(uint8_t message, fader_msg *msg);
void fader_proc_1hstripe(uint8_t message, fader_msg *msg);
void fader_proc_1vstripe(uint8_t message, fader_msg *msg);
void fader_proc_hstripes(uint8_t message, fader_msg *msg);
void fader_proc_vstripes(uint8_t message, fader_msg *msg);
void fader_proc_movebox(uint8_t message, fader_msg *msg);

// Shift and offset types (shifts.cpp).
void fader_proc_shift1(uint8_t message, fader_msg *msg);
void fader_proc_shift2(uint8_t message, fader_msg *msg);
void fader_proc_offset(uint8_t message, fader_msg *msg);

// Colour-key type (colour_key.cpp).
void fader_proc_colorkey(uint8_t message, fader_msg *msg);

// For the types that start with the empty parameter and ignore stop and edit: message 1
// writes the empty parameter; answers true for message 0.
bool fader_empty_start(uint8_t message, fader_msg *msg);

// The two pictures of a render between the ends: A's frame takes the result, B's is read.
struct fader_pictures {
    uint32_t *a;
    const uint32_t *b;
};

// The render contract's ends: at position 0 (or below) fetches input A alone, at 255 (or
// above) input B alone, and answers false. Between them fetches A, then B, and answers
// true when both gave a frame.
bool fader_fetch_both(int32_t position, fader_pictures &pictures);

// The slot of a render message as an index 0..2 into per-slot state.
inline int fader_slot_index(const fader_msg *msg)
{
    return msg->slot > 2 ? 2 : msg->slot;
}

// The outline colour of the fader being rendered as a pixel: its R, G, B bytes, alpha 0.
uint32_t fader_outline_pixel();

// The key character of a key-press event (kind 2), or 0 for any other event.
char fader_key_pressed(const input_block *input);

// For the types that compose into the scratch frame (channel_work_frames[0]): exchanges the
// scratch frame with the frame pointer that input A's frame came from, the output frame
// when A's frame is the output frame, else the work frame. The composed picture then lies
// where the mixer reads the fader's result, and A's old frame becomes the scratch frame.
void fader_result_exchange(const uint32_t *a_frame);
