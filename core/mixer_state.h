// mixer_state.h: the mixer's state record, the one place where every setting of the mix
// lives that an operator, a script or a controller can change.
//
// The mixer (mixer/) reads it every frame and gives it its defaults; the fader types, the
// posteffects, the scripts, the GUI, MIDI, the clipboard tool and the sources read and
// write parts of it, which is why it sits down here where all of them can reach it. Most
// of its integers are also reachable by name through the mixer's value table
// (mixer/mixer.h).
//
// The record holds no pointers: the clipboard tool copies it out and back whole (sizeof).
// Integers are signed 32-bit unless marked otherwise; texts are zero-terminated within
// their arrays, and every writer copies into them bounded by the array (str_format with
// "%s"), so an over-long name is cut and never runs into the next field.
//
// Threads: the core thread owns it. The render workers read the cross-fades, deck_needed
// and mixer_mode and set their own deck's deck_rendered byte, only between the core
// thread's release of them and their join in each frame's lock step.
#pragma once

#include "core/param_gen.h"

#include <cstdint>
#include <type_traits>

constexpr int mixer_text_size = 30; // the text fields: 29 characters and the terminator
constexpr int mixer_seq_steps = 8;

// One fader's block: map inversion, outline, rotation of its pattern and its sequence of
// eight type steps.
struct fader_block {
    int32_t invert;           // one-shot: invert the fader's map (the fader stage clears it)
    int32_t outline;          // the fader types draw an outline along the transition
    int32_t outline_fade;     // the outline colour follows the cross-fade
    int32_t outline_fade_dir; // 1 or -1
    int32_t rotate;           // the fader pattern turns
    int32_t rotate_dir;       // 1 or -1; the rotation step is divided by it
    float rotate_angle;       // rotation accumulator, 0..255
    int32_t rotate_pos;       // the whole part of rotate_angle, 0..255, read by the types
    int32_t rotate_add;       // rotation speed
    char seq_type[mixer_seq_steps][mixer_text_size];  // fader type of each step
    char seq_param[mixer_seq_steps][mixer_text_size]; // parameter text of each step
    int32_t seq_rec;          // 0..7: the step the next type chosen by hand is written into
    int32_t seq_play;         // take type and parameter from the step at seq_pos
    float seq_pos;            // sequence position
    int32_t seq_delay;        // 0..127: slows the sequence down
};

struct mixer_state_block {
    // Deck bookkeeping of decks 0..3 ("down", "up", "right", "master").
    uint8_t deck_rendered[4]; // the deck's image of this frame is rendered
    uint8_t deck_uses[4][4];  // [asking deck][used deck]: a source takes the used deck's last image
    uint8_t deck_needed[4];   // per used deck, the sum of its deck_uses column

    // Cross-fades 0..255: the set values, and the values the faders mix with this frame
    // (set value plus the generator's offset); the two are exchanged once a frame.
    int32_t cross_fade, cross_fade2, cross_fade3;
    int32_t cross_fade_mix, cross_fade2_mix, cross_fade3_mix;
    int32_t frame_ms; // how far the engine clock moved in this frame

    // Fader maps.
    int32_t fader_map;     // map row of the first fader's map-driven types
    int32_t fader_map_3rd; // 1: those types take the luma of deck 2 instead (first fader only)
    int32_t fader2_map, fader3_map;

    // Blur, time distortion and colour values; a _gen switch adds the shared generator's
    // first output to the value before it.
    int32_t blur, blur_gen;
    int32_t time_distort, time_distort_gen, time_distort_map;
    int32_t contrast, contrast_gen;
    int32_t brightness, brightness_gen;
    int32_t colorize, colorize_gen;
    int32_t colorize_color, colorize_color_gen;
    int32_t key_down, key_up, key_color;

    // The faders' current types and parameter texts.
    char fader_type_name[mixer_text_size], fader_param[mixer_text_size];
    char fader2_type_name[mixer_text_size], fader2_param[mixer_text_size];
    char fader3_type_name[mixer_text_size], fader3_param[mixer_text_size];

    fader_block fader, fader2, fader3;

    int32_t fader_key_level, fader2_key_level, fader3_key_level; // 0..127

    // Blur mode and its sequence of eight steps.
    char blur_mode_name[mixer_text_size];
    char blur_seq[mixer_seq_steps][mixer_text_size];
    int32_t blur_seq_rec;  // 0..7: the step the next mode chosen by hand is written into
    int32_t blur_seq_play; // play blur_seq instead of blur_mode_name
    float blur_seq_pos;    // 0..8

    // Outline colours of the three faders, and the (R, G, B) bytes of this frame.
    int32_t fader_outline_r, fader_outline_g, fader_outline_b;
    int32_t fader2_outline_r, fader2_outline_g, fader2_outline_b;
    int32_t fader3_outline_r, fader3_outline_g, fader3_outline_b;
    uint8_t outline_rgb[3][3];

    // Generators: the three cross-fades', the mouse position's and the shared one.
    param_gen cross_fade_gen, cross_fade2_gen, cross_fade3_gen;
    param_gen mouse_gen;
    param_gen shared_gen;

    // Output scanline blanking: switch and the rows blanked at the top and bottom.
    uint8_t scanline_blank;
    int32_t scanline_blank_top, scanline_blank_bottom;

    int32_t key_level_clear;
    int32_t time_distort_type; // 0 off, 1 "norm", 2 "fast", 3 "framemap"
    int32_t gray;              // grey output

    // The row offset effect.
    int32_t effect_row_start, effect_row_start_add, effect_row_start_add_rand;
    int32_t effect_row_pos, effect_row_pos_add, effect_row_pos_add_rand;
    int32_t effect_row_size, effect_row_size_rand;

    int32_t master_levels; // 0..255; below 255 the output's colours are scaled by it
};
static_assert(std::is_trivially_copyable_v<mixer_state_block>);
static_assert(std::is_standard_layout_v<mixer_state_block>);

// The one instance. All zero until engine start gives it its defaults (mixer_state_reset).
extern mixer_state_block mixer_state;
