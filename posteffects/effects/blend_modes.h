// blend_modes.h: the ten ways an effect mixes a second picture into the channel's frame
// (GRAP MAP, OVERLAY and the frame-memory effects).
//
// Modes, by number (the command words "cross|lumakey|lumashade|colorize|add|addsatur|dif|
// offset|lumacut|lumacutinv"): 0 cross-fade, 1 luma key, 2 luma shade, 3 colorize
// (multiply), 4 fold-back add, 5 saturating add, 6 fold-back difference, 7 luma offset,
// 8 luma cut, 9 inverted luma cut.
#pragma once

#include <cstdint>

// Mixes the picture *picture (a render-size frame) and the frame *frame_slot at level
// (0..255), direction 0 "up" or 1 "down", by mode; the result ends in *frame_slot.
//
// Up: the frame is the target and the picture the source, at factor level. Down: the
// picture is the target and the frame the source, at factor 255 - level (luma shade keeps
// level); afterwards *frame_slot and *picture change places, so the slot holds the mixed
// picture and the picture's holder the frame that came in.
//
// The luma key rebuilds the channel's luma-key table set (0..3) at level 0 first. The
// offset mode writes *spare (a render-size frame of the channel that is neither of the
// two) from the target displaced by the source's brightness, by factor f below 128, else by
// 255 - f followed by a cross-fade towards the source by 2f - 256 (0..254), so the two
// halves meet at 127 and 128 as the offset fader type's do; the spare then changes places
// with the target's holder. A mode above 9 mixes nothing (the
// down direction still exchanges the two).
void pfx_blend_step(int channel, uint32_t **frame_slot, uint32_t **picture, uint32_t **spare, int32_t level,
                    uint8_t direction, uint8_t mode);
