// nuv.h: the source module that brings the demo part into a deck.
//
// In deck row 0, which the core thread renders, a render turns the deck's state into the
// part's scene, part time and three sliders, renders the part (demo_part_frame) and copies
// its read-back into the deck frame; in any other row it only copies the last read-back and
// makes no OpenGL call. The copy is raw: rows bottom-up as OpenGL gives them, OpenGL's red in
// the frame's blue byte, channels 0..127. A render size other than the part's 1280 x 720 gets
// the picture scaled to the frame (nearest pixel). Row 1 of the fader maps then becomes
// 255 - the frame's alpha byte, with its thumbnail.
//
// Part time in ms: time_shift + two sine waves (time_amp, time_per; time2_amp, time2_per) +
// the running clock speed * speed_mul * (now - start) / 1000 wrapped at time_wrap seconds,
// without overflow; with pause set only time_shift. A period of 0 turns its sine off, and a
// time_wrap of 0 keeps the clock at 0.
#pragma once

#include <cstddef>
#include <cstdint>

struct module_msg;

// The module's state: the working state and every deck's instance.
struct nuv_state {
    int32_t knob[3];  // not read
    int32_t fx;       // scene number
    int32_t start;    // engine time in ms when the clock (re)started
    int32_t slider[3];    // 1/1024
    int32_t time_wrap;    // seconds
    int32_t time_shift;   // ms
    int32_t sld_per_amp[3][2]; // slider sine: period ms, amplitude 1/1024
    int32_t time_per;     // ms
    int32_t time_amp;     // ms
    int32_t time2_per;
    int32_t time2_amp;
    int32_t speed;        // 1000 = one second a second
    int32_t scratch;      // not used by the render
    int32_t speed_mul;
    uint8_t keep_time;    // an "fx" line keeps the running clock
    uint8_t pause;
};
static_assert(sizeof(nuv_state) == 96);
static_assert(offsetof(nuv_state, fx) == 12);
static_assert(offsetof(nuv_state, slider) == 20);
static_assert(offsetof(nuv_state, time_wrap) == 32);
static_assert(offsetof(nuv_state, sld_per_amp) == 40);
static_assert(offsetof(nuv_state, time_per) == 64);
static_assert(offsetof(nuv_state, speed) == 80);
static_assert(offsetof(nuv_state, keep_time) == 92);
static_assert(offsetof(nuv_state, pause) == 93);

// The module's working state (message 1 resets it; the GUI edits it).
extern nuv_state nuv_default;

// The engine clock in ms (installed by the engine; null reads 0).
extern int32_t (*nuv_clock_ms)();

// The module procedure of the "nuv" registry row (core/modules.h protocol): 1 reset,
// 4 render, 5 write state lines, 6 read one state line. The operator panels are not built.
void nuv_proc(uint32_t code, module_msg *msg);

// The part time in ms at engine time now for the state.
int64_t nuv_part_time_ms(const nuv_state &st, int32_t now);

// Slider k (0..2) at engine time now: slider / 1024 plus its sine of amplitude / 1024.
float nuv_slider_value(const nuv_state &st, int k, int32_t now);

// Copies a part picture of part_w x part_h pixels into a frame of frame_w x frame_h, pixel
// for pixel when the sizes match, else scaled by the nearest pixel.
void nuv_copy_picture(uint32_t *frame, int32_t frame_w, int32_t frame_h, const uint8_t *picture,
                      int32_t part_w, int32_t part_h);
