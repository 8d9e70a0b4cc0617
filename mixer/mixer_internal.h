// mixer_internal.h: the steps of the mixer frame, shared by the mixer's own files.
#pragma once

#include "core/frames.h"
#include "faders/maps.h"

#include <cstddef>
#include <cstdint>

// The bytes of one frame's picture (the spare row not included).
inline size_t mixer_frame_bytes()
{
    return static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height) * 4;
}

// The step 0..7 of an eight-step sequence at a position: its whole part, held to the steps
// (a position written from outside may lie anywhere).
inline int sequence_step(float pos)
{
    return pos >= 7.0f ? 7 : pos > 0.0f ? static_cast<int>(pos) : 0;
}

// The engine time, or 0 while the engine has not installed its clock.
int32_t mixer_clock_ms();

// The mixer's own buffers exist (mixer_init succeeded) and are of the render size.
bool mixer_buffers_ready();

// The frame store feed at a point (0 after the faders, 1 at the output) with its frame.
void store_feed(uint8_t point, const uint32_t *frame);

// At the start of a frame: the frame shown last becomes the start frame of a requested scene
// fade and the buffer of an overlay that wants one.
void scene_fade_capture();
void overlay_capture();

// After the mix: the running scene fade replaces the output frame by its blend, then the
// running overlays draw over it.
void scene_fade_step();
void overlay_step();

// The output shift, the output shader picture, the master level and the scanline blanking.
void output_finish();

// Rebuilds the colour tables from mixer_state (colorize, brightness, contrast, key band)
// and copies the work frame into the output frame through them, or through the grey table
// while gray is set. The output's alpha bytes keep their values (grey output: 0).
void colour_stage();

// ---- The fader stage (the steps in the order the mixer frame runs them) -------------------

// Turns each fader's pattern whose rotation is on by rotate_add x frame_ms / rotate_dir
// (the first two faders also x 1/256), within 0..255, and sets rotate_pos.
void fader_rotation_step(int32_t frame_ms);

// Carries out the one-shot inversion requests of the first two faders' maps (picture and
// thumbnail, in place) and clears them.
void fader_maps_invert();

// Chooses each fader's type and parameter for the frame: its own, or while its sequence
// plays the step at seq_pos, which then advances.
void fader_sequences_step();

// Each fader's outline colour of this frame into outline_rgb, faded with its cross-fade
// while outline_fade is set.
void fader_outline_colours();

// The first fader over decks 0 and 1, the second over that mix and deck 2, the previews of
// the deck the operator looks at, and the third fader over the mix and deck 3 (unless it
// runs late). Each leaves its mix in the work frame.
void faders_run();

// With "master_last": the third fader over the output frame and deck 3.
void fader3_run_late();

// The fader input getters (see fader_inputs.cpp).
uint32_t *mixer_deck0_image();
uint32_t *mixer_deck1_image();
uint32_t *mixer_fader1_image();
uint32_t *mixer_deck3_image();
uint32_t *mixer_work_image();
uint32_t *mixer_output_image();

// The decks are rendered by render workers before the engine frame step.
bool mixer_with_render_workers();

// Renders deck 0..3 with its posteffects into its deck image.
void mixer_preview_render(int deck);

// ---- The blur stage ------------------------------------------------------------------------

// 1 when the blur stage ran with an amount above 0 in the last mixing frame that reached it.
extern uint8_t blur_active;

// The blur mode name of this mixing frame: blur_mode_name, or while the blur sequence plays
// the step at blur_seq_pos, which then advances by one (mod 8).
const char *blur_pick_name();

// Blurs the work frame with the named mode at the amount blur (plus the shared generator's
// output when blur_gen is set), held to 0..127; 0 switches the stage off. The first blurred
// frame after the stage was off seeds the blur frame with the mix. A name no mode has
// blurs nothing but counts as a run.
void blur_stage(const char *name);

// After the colour stage: when the stage ran, the work frame and the blur frame change
// places, so the blur frame holds this frame's picture for the next.
void blur_stage_close();

// ---- The row offset effect ---------------------------------------------------------------

// Runs the row and column offsets on by dt ms (with their random jitter), draws the skip,
// and moves the work frame's picture by them with wrap-around through channel 0's work frame.
void row_offset_stage(int32_t dt);

// ---- Time distortion ---------------------------------------------------------------------

// The ring's write position (0..16), the stage's ring-filled flag, and the amount and map
// row the map plane was last built from (-1, -1: none, or a brightness map).
extern int32_t time_distort_pos;
extern int32_t time_distort_filled;
extern int32_t time_distort_cache[2];

// Once a mixing frame, on the output frame: while time_distort_type is not 0, pushes the
// frame into the ring (the first frame after the stage was off fills every slot) and
// distorts it in place; type 0 only clears the filled flag.
void time_distort_stage();

// ---- The monoscope ---------------------------------------------------------------------------

// Draws the card and the glyph strip (once; a failed allocation is tried again at the next
// call) and the buffer the card is composed in at small render sizes. False when memory ran
// out (alloc_mem has logged it and set io_error_flag).
bool monoscope_pictures_make();

// The mixer frame's monoscope branch: the output frame's buffer receives the card (the work
// and output frame pointers are exchanged around monoscope_draw and end as they were).
void monoscope_stage();

// ---- The keyboard ----------------------------------------------------------------------------

// Key codes of input_key.
constexpr int key_tab = 9, key_pause = 19, key_end = 35, key_home = 36, key_left = 37, key_up = 38,
              key_right = 39, key_down = 40, key_insert = 45, key_delete = 46, key_f1 = 112, key_f10 = 121;

// The command of a key with Right Ctrl (a fader has the focus, Right Alt is not held).
void right_ctrl_command(int key);

// The arrow keys: focus moves, source restarts and deck copy requests.
void focus_key_step(int key);

// Home, Insert, Delete and Pause on the edited fader block (the second fader's with focus 6,
// else the first's).
void fader_block_key_step(int key);
