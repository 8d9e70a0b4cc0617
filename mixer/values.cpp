// The table of named mixer values, setting a value by name, and recording changes.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/fields.h"

#include <cstring>

namespace {

// A constexpr reference needs an object with static storage, which makes the field addresses below
// constants. They point into the live state, so the table holds no copy of the values and sees
// every direct write to them.
constexpr mixer_state_block &s = mixer_state;

// The recorded value starts at -1, so a field holding 0 counts as changed at the first
// mixer_changes_record unless mixer_values_mark_recorded or mixer_value_set has touched its row
// before. The range binds only texts set by name; code writing the field directly is not held to
// it.
constexpr mixer_value row(const char *name, int32_t *value, int32_t min, int32_t max)
{
    return {name, value, -1, min, max};
}

// A row's kind is read from its range alone, so giving a row the range 0..1 also changes how its
// text is parsed: as an on/off word, not as a clamped number.
bool is_switch(const mixer_value &v)
{
    return v.min == 0 && v.max == 1;
}

// Matches the rotate directions and the outline fade directions of the second and third fader. The
// first fader's outline fade direction has the range 0..1 and is handled as a switch.
bool is_direction(const mixer_value &v)
{
    return v.min == -1 && v.max == 1;
}

// -1 or 1 by the sign of the text's number, 0 for "0" and texts without a number.
int32_t sign_of(const char *text)
{
    // Only the sign survives: "-12" gives -1 and "7" gives 1.
    const int v = str_to_int(text);
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

} // namespace

// The row with the null name ends every walk over the table and is the extra one in the array
// size, so it must stay last. Row order is also the order in which changes found in one pass are
// recorded.
mixer_value mixer_values[mixer_value_count + 1] = {
    row("cross_fade", &s.cross_fade, 0, 255),
    row("cross_fade2", &s.cross_fade2, 0, 255),
    row("cross_fade3", &s.cross_fade3, 0, 255),
    row("fader_map", &s.fader_map, 0, 255),
    row("fader_map_3rd", &s.fader_map_3rd, 0, 1),
    row("fader2_map", &s.fader2_map, 0, 255),
    row("fader3_map", &s.fader3_map, 0, 255),
    row("blur", &s.blur, 0, 127),
    row("contrast", &s.contrast, 0, 127),
    row("brightness", &s.brightness, 0, 127),
    row("colorize", &s.colorize, 0, 127),
    row("colorize_color", &s.colorize_color, 0, 255),
    row("key_down", &s.key_down, 0, 255),
    row("key_up", &s.key_up, 0, 255),
    row("key_color", &s.key_color, 0, 255),
    row("cross_fade_gen", &s.cross_fade_gen.on, 0, 1),
    row("cross_fade_gen_rand", &s.cross_fade_gen.rand, 0, 127),
    row("cross_fade_gen_sin", &s.cross_fade_gen.sin, 0, 127),
    row("cross_fade_gen_freq", &s.cross_fade_gen.freq, 0, 127),
    row("cross_fade_gen_hold", &s.cross_fade_gen.hold, 0, 127),
    row("cross_fade2_gen", &s.cross_fade2_gen.on, 0, 1),
    row("cross_fade2_gen_rand", &s.cross_fade2_gen.rand, 0, 127),
    row("cross_fade2_gen_sin", &s.cross_fade2_gen.sin, 0, 127),
    row("cross_fade2_gen_freq", &s.cross_fade2_gen.freq, 0, 127),
    row("cross_fade2_gen_hold", &s.cross_fade2_gen.hold, 0, 127),
    row("cross_fade3_gen", &s.cross_fade3_gen.on, 0, 1),
    row("cross_fade3_gen_rand", &s.cross_fade3_gen.rand, 0, 127),
    row("cross_fade3_gen_sin", &s.cross_fade3_gen.sin, 0, 127),
    row("cross_fade3_gen_freq", &s.cross_fade3_gen.freq, 0, 127),
    row("cross_fade3_gen_hold", &s.cross_fade3_gen.hold, 0, 127),
    row("mouse_gen", &s.mouse_gen.on, 0, 1),
    row("mouse_gen_rand", &s.mouse_gen.rand, 0, 127),
    row("mouse_gen_sin", &s.mouse_gen.sin, 0, 127),
    row("mouse_gen_freq", &s.mouse_gen.freq, 0, 127),
    row("mouse_gen_hold", &s.mouse_gen.hold, 0, 127),
    row("gen_on", &s.shared_gen.on, 0, 1),
    row("gen_rand", &s.shared_gen.rand, 0, 127),
    row("gen_sin", &s.shared_gen.sin, 0, 127),
    row("gen_freq", &s.shared_gen.freq, 0, 127),
    row("gen_hold", &s.shared_gen.hold, 0, 127),
    row("time_distort", &s.time_distort, 0, 255),
    row("time_distort_map", &s.time_distort_map, 0, 255),
    row("fader_invert", &s.fader.invert, 0, 1),
    row("fader_outline", &s.fader.outline, 0, 1),
    row("fader_outline_fade", &s.fader.outline_fade, 0, 1),
    row("fader_outline_fade_dir", &s.fader.outline_fade_dir, 0, 1),
    row("fader_rotate", &s.fader.rotate, 0, 1),
    row("fader_rotate_add", &s.fader.rotate_add, 0, 127),
    row("fader_rotate_dir", &s.fader.rotate_dir, -1, 1),
    row("fader_seq_play", &s.fader.seq_play, 0, 1),
    row("fader_seq_delay", &s.fader.seq_delay, 0, 127),
    row("fader2_invert", &s.fader2.invert, 0, 1),
    row("fader2_outline", &s.fader2.outline, 0, 1),
    row("fader2_outline_fade", &s.fader2.outline_fade, 0, 1),
    row("fader2_outline_fade_dir", &s.fader2.outline_fade_dir, -1, 1),
    row("fader2_rotate", &s.fader2.rotate, 0, 1),
    row("fader2_rotate_add", &s.fader2.rotate_add, 0, 127),
    row("fader2_rotate_dir", &s.fader2.rotate_dir, -1, 1),
    row("fader2_seq_play", &s.fader2.seq_play, 0, 1),
    row("fader2_seq_delay", &s.fader2.seq_delay, 0, 127),
    row("fader3_invert", &s.fader3.invert, 0, 1),
    row("fader3_outline", &s.fader3.outline, 0, 1),
    row("fader3_outline_fade", &s.fader3.outline_fade, 0, 1),
    row("fader3_outline_fade_dir", &s.fader3.outline_fade_dir, -1, 1),
    row("fader3_rotate", &s.fader3.rotate, 0, 1),
    row("fader3_rotate_add", &s.fader3.rotate_add, 0, 127),
    row("fader3_rotate_dir", &s.fader3.rotate_dir, -1, 1),
    row("fader3_seq_play", &s.fader3.seq_play, 0, 1),
    row("fader3_seq_delay", &s.fader3.seq_delay, 0, 127),
    row("fader_key_level", &s.fader_key_level, 0, 127),
    row("fader2_key_level", &s.fader2_key_level, 0, 127),
    row("fader3_key_level", &s.fader3_key_level, 0, 127),
    row("blur_seq_play", &s.blur_seq_play, 0, 1),
    row("fader_outline_r", &s.fader_outline_r, 0, 255),
    row("fader_outline_g", &s.fader_outline_g, 0, 255),
    row("fader_outline_b", &s.fader_outline_b, 0, 255),
    row("fader2_outline_r", &s.fader2_outline_r, 0, 255),
    row("fader2_outline_g", &s.fader2_outline_g, 0, 255),
    row("fader2_outline_b", &s.fader2_outline_b, 0, 255),
    row("fader3_outline_r", &s.fader3_outline_r, 0, 255),
    row("fader3_outline_g", &s.fader3_outline_g, 0, 255),
    row("fader3_outline_b", &s.fader3_outline_b, 0, 255),
    row("time_distort_type", &s.time_distort_type, 0, 3),
    row("gray", &s.gray, 0, 1),
    row("key_level_clear", &s.key_level_clear, 0, 1),
    row("effect_row_start", &s.effect_row_start, 0, 255),
    row("effect_row_start_add", &s.effect_row_start_add, 0, 255),
    row("effect_row_start_add_rand", &s.effect_row_start_add_rand, 0, 255),
    row("effect_row_pos", &s.effect_row_pos, 0, 255),
    row("effect_row_pos_add", &s.effect_row_pos_add, 0, 255),
    row("effect_row_pos_add_rand", &s.effect_row_pos_add_rand, 0, 255),
    row("effect_row_size", &s.effect_row_size, 0, 255),
    row("effect_row_size_rand", &s.effect_row_size_rand, 0, 255),
    row("master_levels", &s.master_levels, 0, 255),
    {nullptr, nullptr, -1, 0, 0},
};

// Finds the row by exact name, lets its range choose how the text is read, and writes straight
// into mixer_state. Unknown names are ignored. Both texts must be non-null, since they go to
// strcmp.
void mixer_value_set(const char *name, const char *text)
{
    mixer_value *v = mixer_values;
    // The null name is tested first, so strcmp never receives the end row's null pointer.
    while (v->name && std::strcmp(v->name, name) != 0)
        ++v;
    if (!v->name)
        return;

    int32_t &value = *v->value;
    if (is_switch(*v)) {
        const int on_off = str_on_off(text);
        // A negative result means the text gave no switch state; the old value then stays, except
        // for the one direction handled below.
        if (on_off >= 0)
            value = on_off;
        else if (v->value == &s.fader.outline_fade_dir && sign_of(text) < 0)
            value = -1; // the recorder and snapshots write this direction as -1
    } else if (is_direction(*v)) {
        // Words, or the -1 and 1 that the recorder and snapshots write: the row keeps 1 or
        // -1, because the rotation step divides by it.
        const int32_t sign = std::strcmp(text, "down") == 0 ? -1 : std::strcmp(text, "up") == 0 ? 1 : sign_of(text);
        // A text without a sign, such as "0", keeps the current direction instead of storing 0.
        if (sign != 0)
            value = sign;
    } else if (std::strcmp(v->name, "time_distort_type") == 0) {
        // The three words stand for types 1 to 3. Type 0, at which time_distort_stage does nothing
        // but mark the ring for refilling, has no word here and is reached through a number.
        if (std::strcmp(text, "norm") == 0)
            value = 1;
        else if (std::strcmp(text, "fast") == 0)
            value = 2;
        else if (std::strcmp(text, "framemap") == 0)
            value = 3;
        else
            value = str_to_int_clamped(text, v->min, v->max);
    } else {
        // Out-of-range numbers go to the nearest limit: "200" for blur stores 127.
        value = str_to_int_clamped(text, v->min, v->max);
    }
    // Marks the value as already recorded, so a setting that arrives by name is not sent out again
    // as a change by mixer_changes_record.
    v->last_recorded = value;
}

// Takes the present state as the baseline without sending events; afterwards only later
// differences are recorded.
void mixer_values_mark_recorded()
{
    for (mixer_value *v = mixer_values; v->name; ++v)
        v->last_recorded = *v->value;
}

// Finds changes by comparing each field with its last recorded value, so code that writes fields
// directly need not report them. Only the state at the call counts: 10 to 20 to 30 between two
// calls gives one event with 30, and 10 to 20 and back gives none.
void mixer_changes_record()
{
    for (mixer_value *v = mixer_values; v->name; ++v) {
        const int32_t value = *v->value;
        if (value == v->last_recorded)
            continue;
        // Stored before the callback is checked, so changes made while none is set are dropped
        // rather than sent in a burst once one is.
        v->last_recorded = value;
        if (!mixer_calls.event_insert)
            continue;
        // The longest name has 25 characters; with the comma, up to 11 characters for a 32-bit
        // number and the terminator, that makes 38 bytes at most.
        char text[64];
        // Gives texts such as "blur,64". Directions and the distortion type are written as
        // numbers, which mixer_value_set reads as well as their words.
        str_format(text, "%s,%d", v->name, value);
        mixer_calls.event_insert(mixer_clock_ms(), "mixer", text, 1);
    }
}
