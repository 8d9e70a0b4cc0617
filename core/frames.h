// frames.h: the render size and the engine's frame pointers.
//
// Every engine frame holds render_size.width x (render_size.height + 1) 32-bit pixels: the
// row after the last is a spare row that is never shown. Engine start allocates them (27
// frames, zeroed and counted in mem_usage); until then the pointers are null (tests set them
// to frames of their own). The frames live until the process ends.
#pragma once

#include <cstdint>

// The width and height of every frame (bounds and row stride of the frame primitives).
// Set by the shell before the engine starts; a caller drawing into a buffer of another
// size sets it around its calls and restores it.
struct frame_size {
    int32_t width;
    int32_t height;
};
extern frame_size render_size;

// Every pixel of the frame (render_size) becomes 0; a null frame means the work frame.
void frame_clear(uint32_t *frame);

// The frame the mixer and the sources render into when no other frame is given.
extern uint32_t *work_frame;

// The finished mix that is shown, saved by screenshots and recorded.
extern uint32_t *output_frame;

// The mixer's scene fade blends into this frame and then exchanges it with output_frame.
extern uint32_t *scene_fade_frame;

// One work frame per deck row 0..5. A module or posteffects chain working for a row renders
// into its row's frame and then exchanges that pointer with the caller's frame pointer
// (sys_swap_pointers), so the caller holds the result. Row 0's frame is also the mixer's and
// the kernels' shared scratch frame. Their content between uses is not defined.
extern uint32_t *channel_work_frames[6];

// Second and third work frames of rows 0..3 (scratch frames of the posteffects channels).
extern uint32_t *channel_work_frames_b[4];
extern uint32_t *channel_work_frames_c[4];

// The copy of the output frame the mixer takes when a scene fade starts.
extern uint32_t *scene_fade_start_frame;

// A copy of the work frame that the mixer takes.
extern uint32_t *work_frame_copy;

// The eight-frame store the mixer fills frame by frame and the render source reads back.
extern uint32_t *frame_store[8];

// The frame the tool deck renders into while the output shows that deck (null until the
// faders allocate it).
extern uint32_t *fader_tool_deck_frame;
