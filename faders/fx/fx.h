// fx.h: the functions behind the rows of the scene-fade and overlay tables
// (faders/scene_fx.h), and the data they keep between frames.
//
// The effect functions write the fade's picture into scratch from the start frame (the
// scene shown before the fade) and the new mix; the mixer then exchanges scratch with its
// output frame, so on the next call scratch holds the previous frame's mix. In the rules t
// is the fade's progress elapsed * 255 / duration (0..254), taken with elapsed held to
// 0..duration, so that a clock set back during a fade gives no level outside the range.
// All frames are render_size, bytes B, G, R, A. Everything runs on the core thread.
#pragma once

#include "gfx/picture.h"
#include "r3d/model3d.h"

#include <cstdint>

// The progress t described above; 0 for a duration of 0 or less.
int32_t fx_fade_progress(int32_t elapsed, int32_t duration);

// ---- Scene fades ---------------------------------------------------------------------------

// "cross": the start frame crossed into the new mix at t / 256 per byte.
void fx_fade_cross(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                   int32_t parameter);

// "adds": the new mix added onto the start frame at t (pix_add_sat_fade): below 128 at t/128
// of its strength, from 128 on whole while the start frame fades out.
void fx_fade_adds(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                  int32_t parameter);

// "adds_blur": the start frame's interior is softened in place (smooth3x3; its one-pixel
// border keeps its pixels), then as "adds".
void fx_fade_adds_blur(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                       int32_t parameter);

// "blow": the start frame as 2400 textured triangles flying off and spinning over the new
// mix. fx_blow_prepare draws each piece's motion from sys_rand.
void fx_blow_prepare(uint32_t *start);
void fx_fade_blow(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                  int32_t parameter);

// "stripe_shift": 16-pixel stripes of the start frame swinging sideways over the new mix
// and fading; parameter 0 rows ("hor", anything else), 1 columns ("ver"). The prepare sets
// the start frame's alpha bytes to 255; the parser reads the parameter text. The swing's
// phase follows the engine clock, fx_scene_fade_state.start_time + elapsed.
void fx_stripe_prepare(uint32_t *start);
void fx_fade_stripe_shift(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                          int32_t parameter);
int32_t fx_stripe_parse(const char *text);

// "block_move": 40 x 30 blocks of the darkened start frame sliding apart by up to parameter
// pixels and fading, drawn over what scratch holds (the previous frame's mix). The prepare
// draws the directions and darkens the start frame.
void fx_block_prepare(uint32_t *start);
void fx_fade_block_move(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                        int32_t parameter);

// "motion": the first frame of the new mix held for the first half, then the new mix added
// onto it at a rising level. The prepare empties the motion buffer.
void fx_motion_prepare(uint32_t *start);
void fx_fade_motion(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                    int32_t parameter);

// The blow mesh: 31 rows x 41 columns of corners over the render size and two faces per
// cell, numbered row by row; each face has a piece: its motion and the centre it spins
// about.
constexpr int fx_blow_rows = 30;
constexpr int fx_blow_columns = 40;
constexpr int fx_blow_face_count = 2 * fx_blow_rows * fx_blow_columns;

struct fx_blow_piece {
    float vx, vy;   // pixels per ms
    float cx, cy;   // pixels
    float spin;     // radians per ms
};

struct fx_blow_mesh {
    obj3d_vertex corners[(fx_blow_rows + 1) * (fx_blow_columns + 1)];
    obj3d_face faces[fx_blow_face_count];
    fx_blow_piece pieces[fx_blow_face_count];
    frame_size built_for; // the render size the corners were laid out for; 0 x 0 before
};
extern fx_blow_mesh fx_blow;

// One direction 0..7 per block of "block_move", row-major, 40 columns by 30 rows, indexing
// the steps (-1,-1), (0,-1), (1,-1), (1,0), (1,1), (0,1), (-1,1), (-1,0).
extern uint8_t fx_block_directions[fx_blow_rows * fx_blow_columns];

// The frame "motion" holds (allocated by fx_blow_mesh_init), whether it holds one, and the
// elapsed time at which it was taken.
struct fx_motion_hold {
    uint32_t *frame;
    int32_t held;
    int32_t taken_at;
};
extern fx_motion_hold fx_motion;

// ---- Overlays ------------------------------------------------------------------------------
// Draw functions take the output frame, the row's buffer (unused by all of these), the level
// 0..2047 and the parameter; setups turn the parameter text into the parameter.

// "fade": B, G, R times c / 256 and A to 0, c = level * 255 / 2047.
void fx_overlay_fade(uint32_t *frame, uint32_t *buffer, int32_t level, int32_t parameter);

// "flash": c = level * 255 / 2047 added to B, G, R, saturating; A kept.
void fx_overlay_flash(uint32_t *frame, uint32_t *buffer, int32_t level, int32_t parameter);

// "rgb_split": two channels of every row moved apart by level * 255 / 2047 pixels (at most
// the width less one); bit 32 of the parameter draws the shift at random below that. The
// setup gives 32 for "rnd", else the decimal value.
void fx_overlay_rgb_split(uint32_t *frame, uint32_t *buffer, int32_t level, int32_t parameter);
int32_t fx_rgb_split_setup(const char *text);

// "pic": the picture named by the setup drawn at (0, 0) at alpha level * 255 / 2047, or in
// the tint colour the setup read after "+col:". Only a 32-bit picture is drawn.
void fx_overlay_pic(uint32_t *frame, uint32_t *buffer, int32_t level, int32_t parameter);
int32_t fx_pic_setup(const char *text);
extern picture *fx_overlay_picture; // the picture the "pic" row draws, null when none

// The spectrum overlays: "fft_osci" (bars and/or rings), "fft_hex" (values as text) and
// "fft_lines" (eight arms with branches). Their scale divides by the level, so they draw
// nothing at level 0; nor while no spectrum is registered (fx_sound_spectrum).
// fft_osci's setup reads "x-y[-line][-velm]" into x | y << 10 | line << 24 | velm << 25;
// the position setup of the other two reads "x-y" into x | y << 10.
void fx_overlay_fft_osci(uint32_t *frame, uint32_t *buffer, int32_t level, int32_t parameter);
void fx_overlay_fft_hex(uint32_t *frame, uint32_t *buffer, int32_t level, int32_t parameter);
void fx_overlay_fft_lines(uint32_t *frame, uint32_t *buffer, int32_t level, int32_t parameter);
int32_t fx_fft_osci_setup(const char *text);
int32_t fx_fft_position_setup(const char *text);
