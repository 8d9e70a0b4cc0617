// frame_memory.h: effects that keep frames of a channel between chain positions and
// between frames, and mix them back in.
//
// FEEDBACK IN stores the frame into the channel's feedback frame and FEEDBACK OUT mixes the
// stored frame back into a later one; MERGE IN, MERGE OUT and MERGE SWAP do the same with the
// channel's merge frame, usually within one frame. GAPPER holds a frame (or the mean of a gap
// of frames) for a number of frames; DIFFERENCE shows what rose since the previous frame;
// FADER SNAP copies the brightness of the frame into the picture of the first fader's map.
//
// The kept frames stay the module's own buffers: where the result of a mix is to be the
// kept frame and the incoming frame is to be kept, the contents change places and the caller's
// frame slot still designates the result.
#pragma once

#include <cstdint>

struct module_msg;

void pfx_apply_feedback_in(module_msg *msg);
void pfx_apply_feedback_out(module_msg *msg);
void pfx_apply_merge_in(module_msg *msg);
void pfx_apply_merge_out(module_msg *msg);
void pfx_apply_merge_swap(module_msg *msg);
void pfx_apply_gapper(module_msg *msg);
void pfx_apply_difference(module_msg *msg);
void pfx_apply_fader_snap(module_msg *msg);

// The ten mixing operations of the words "cross|lumakey|lumashade|colorize|add|addsatur|dif|
// offset|lumacut|lumacutinv" (0..9): source mixed into target at factor f (0..255), in
// place, the luma-key operations through luma-key table set key_set. Offset (7) leaves
// target and source alone and writes into out: target displaced by the source's brightness
// by f up to 127, and from 128 on by 255 - f with the source cross-faded over it by
// 2 f - 256 (both halves meet at 127 and 128). Returns the frame that holds the result
// (target, or out for offset), or null for another fader, which changes nothing.
uint32_t *pfx_fader_mix(uint8_t fader, int32_t key_set, uint32_t *target, const uint32_t *source, int32_t f,
                        uint32_t *out);

constexpr uint8_t pfx_fader_lumashade = 2;
constexpr uint8_t pfx_fader_offset = 7;
