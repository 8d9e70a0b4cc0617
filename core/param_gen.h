// param_gen.h: parameter generators, small offsets that move by themselves over time.
//
// A generator makes a random jitter, a sine wobble, or both, renewed on every step or only
// after a hold time. Its owner steps it once per frame and adds its output to a setting
// (a cross-fade, the mouse position, an effect parameter), which then moves around the
// value the operator set. The mixer's state holds five of them, every posteffects state
// six in a row. A generator belongs to one owner's state: no locks; the random draws use
// the calling thread's own generator (sys_rand).
#pragma once

#include <cstdint>
#include <span>

// One generator, embedded in its owner's state block and copied with it.
struct param_gen {
    int32_t on;           // switch kept with the settings; the owner decides what it means
    int32_t rand;         // jitter amplitude; 0 turns the jitter off
    int32_t sin;          // sine amplitude; 0 turns the sine off
    int32_t freq;         // the phase advances by (freq * scale + 1) / 1000 radians per ms
    int32_t hold;         // ms between renewals (times the scale); 0 renews every step
    float phase;          // sine phase in radians
    int32_t hold_elapsed; // ms accumulated towards the end of the current hold
    int32_t out_a;        // first output: first jitter plus the sine part
    int32_t out_b;        // second output: second jitter plus the cosine part
    int32_t base;         // offset added to both outputs
};
static_assert(sizeof(param_gen) == 40);

// Sets every field to 0: no jitter, no sine, no hold, outputs 0.
void param_gen_clear(param_gen *gen);

// Advances the generator by dt (ms) at the given scale (1 or 2). While a hold runs it only
// counts time; otherwise it renews out_a and out_b from two random draws (when rand is not
// 0) and the sine and cosine of the phase (when sin is not 0), then advances the phase.
void param_gen_step(param_gen *gen, int32_t dt, int32_t scale);

// value + out_a, brought into low..high: wrapped (by whole multiples of high - low + 1)
// when wrap is not 0, else clamped (low tested first). A wrap over an empty range
// (low > high) clamps instead, which then gives high.
int param_gen_apply(int32_t value, const param_gen *gen, int32_t low, int32_t high,
                    int wrap);

// Moves x and y at once by the out_a of two of the six generators of a posteffects state
// (gens is that state's row of six, numbered 1 to 6): selector 12 takes generators 1 and
// 2, 34 takes 3 and 4, 56 takes 5 and 6; both values are wrapped into low..high as by
// param_gen_apply. Any other selector leaves x and y as they are.
void param_gen_apply_pair(uint8_t selector, int32_t &x, int32_t &y,
                          std::span<const param_gen, 6> gens, int32_t low, int32_t high);

// A selector from the text of a state line: exactly "off" gives 0; any other text gives its
// decimal value (core/fields.h), kept when it is 12, 34 or 56 and else brought into 1..6,
// so "0", a negative number or text without digits gives 1 and 7 or more gives 6.
uint8_t param_gen_select_parse(const char *text);
