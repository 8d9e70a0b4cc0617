// frame_memory.h: effects that keep frames of a channel between chain positions and
// between frames, and mix them back in.
//
// FEEDBACK IN stores the frame into the channel's feedback frame and FEEDBACK OUT mixes the
// stored frame back into a later one; MERGE IN, MERGE OUT and MERGE SWAP do the same with the
// channel's merge frame, usually within one frame. GAPPER holds a frame (or the mean of a gap
// of frames) for a number of frames; DIFFERENCE shows what rose since the previous frame;
// FADER SNAP copies the brightness of the frame into the picture of the first fader's map.
//
// The kept frames stay the module's own buffers: where a mix would hand a kept frame to the
// caller's frame slot, the contents change places instead, and the slot designates the
// result all the same.
#pragma once

struct module_msg;

void pfx_apply_feedback_in(module_msg *msg);
void pfx_apply_feedback_out(module_msg *msg);
void pfx_apply_merge_in(module_msg *msg);
void pfx_apply_merge_out(module_msg *msg);
void pfx_apply_merge_swap(module_msg *msg);
void pfx_apply_gapper(module_msg *msg);
void pfx_apply_difference(module_msg *msg);
void pfx_apply_fader_snap(module_msg *msg);
