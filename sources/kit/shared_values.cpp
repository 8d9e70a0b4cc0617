// The shared colours and mk-3d's dot layers, their start values and the dot layers' keys.
#include "sources/kit/shared_values.h"

// Holds the module-wide colours and dot layer settings, and builds the key table that ties the dot
// settings to their state lines. The table stores byte offsets from the start of the settings
// array, so one base pointer serves all three groups. Panels copy colours out through the two
// small readers, and the reset puts both arrays back to their start values.
shared_colour shared_colours[shared_colour_count] = {shared_colour_start, shared_colour_start, shared_colour_start,
                                                     shared_colour_start, shared_colour_start};

mk3d_dot_group mk3d_dot_settings[mk3d_dot_group_count] = {mk3d_dot_group_start, mk3d_dot_group_start,
                                                          mk3d_dot_group_start};

namespace {

constexpr uint32_t group_offset(int g) { return static_cast<uint32_t>(g * sizeof(mk3d_dot_group)); }

constexpr source_key dot_key(const char *key, int g, size_t field, source_key_kind kind)
{
    // The group's offset plus the field's: a group takes 40 bytes, so dot2_size lies at 40 + 4 =
    // 44. The final 0 leaves alias unset, so the key is written as well as read.
    return {key, static_cast<uint32_t>(group_offset(g) + field), kind, -10000, 10000, 0};
}

constexpr auto I = source_key_kind::i32;
constexpr auto B = source_key_kind::u8_low;

// n is the number in the key's text and g the array index, one less: DOT_GROUP(2, 1) joins its
// literals to "dot2_col" and addresses group 1.
#define DOT_GROUP(n, g)                                                                                  \
    dot_key("dot" #n "_col", g, offsetof(mk3d_dot_group, col), I),                                       \
        dot_key("dot" #n "_size", g, offsetof(mk3d_dot_group, size), I),                                 \
        dot_key("dot" #n "_size_wrap", g, offsetof(mk3d_dot_group, size_wrap), B),                       \
        dot_key("dot" #n "_sin", g, offsetof(mk3d_dot_group, sin), I),                                   \
        dot_key("dot" #n "_amp", g, offsetof(mk3d_dot_group, amp), I),                                   \
        dot_key("dot" #n "_mul", g, offsetof(mk3d_dot_group, mul), I),                                   \
        dot_key("dot" #n "_zsub", g, offsetof(mk3d_dot_group, zsub), I),                                 \
        dot_key("dot" #n "_size_sin", g, offsetof(mk3d_dot_group, size_sin), I),                         \
        dot_key("dot" #n "_size_amp", g, offsetof(mk3d_dot_group, size_amp), I),                         \
        dot_key("dot" #n "_size_mul", g, offsetof(mk3d_dot_group, size_mul), I)

} // namespace

// The 10 is the number of keys DOT_GROUP yields; change it here and in the header together with
// the macro.
const source_key mk3d_dot_keys[mk3d_dot_group_count * 10] = {DOT_GROUP(1, 0), DOT_GROUP(2, 1), DOT_GROUP(3, 2)};

#undef DOT_GROUP

shared_colour shared_colour_get(int32_t number)
{
    // Checked before the subtraction below, so number 5 reads index 4 and 0 or 6 never reaches the
    // array.
    if (number < 1 || number > shared_colour_count)
        return shared_colour_start;
    return shared_colours[number - 1];
}

void source_colour_take(uint8_t *rgb)
{
    // The mask keeps the low byte without clamping: 300 becomes 44.
    rgb[0] = static_cast<uint8_t>(shared_colours[0].red & 0xFF);
    rgb[1] = static_cast<uint8_t>(shared_colours[0].green & 0xFF);
    rgb[2] = static_cast<uint8_t>(shared_colours[0].blue & 0xFF);
}

void shared_values_reset()
{
    for (shared_colour &c : shared_colours)
        c = shared_colour_start;
    for (mk3d_dot_group &g : mk3d_dot_settings)
        g = mk3d_dot_group_start;
}
