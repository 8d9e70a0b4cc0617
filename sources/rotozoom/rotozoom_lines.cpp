// The rotozoom state lines (messages 5 and 6): 26 lines, two of them picture names.
#include "sources/rotozoom/rotozoom.h"

#include "sources/kit/kit.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace {

// Saves and restores the state as text lines through two key tables, with the picture lines p1 and
// p2 handled between them through the picture list. A table row ties a key to a field's byte
// offset, so the kit reaches the field from a plain pointer to the state. The key text is made
// from the field name, so renaming a field changes the saved format.
#define ROTOZOOM_INT(field, lo, hi) {#field, offsetof(rotozoom_state, field), source_key_kind::i32, lo, hi, 0}
// The bounds span all of int32, so a value is cut to its low 8 bits instead of being held to a
// range: 256 becomes 0 and 257 becomes 1.
#define ROTOZOOM_BYTE(field) {#field, offsetof(rotozoom_state, field), source_key_kind::u8_low, INT32_MIN, INT32_MAX, 0}

// Numbers held to the panel's ranges (blend to its ten modes); the two direction bytes keep
// the low 8 bits.
constexpr source_key head_keys[] = {ROTOZOOM_INT(blend, 0, 9), ROTOZOOM_INT(alfa, 0, 255),
                                    ROTOZOOM_INT(alfa_t, 0, 50000), ROTOZOOM_INT(alfa_a, 0, 255)};

// One picture's turn and zoom.
#define ROTOZOOM_TURN_KEYS(n)                                                                                       \
    ROTOZOOM_INT(ans##n, 0, 256), ROTOZOOM_BYTE(adir##n), ROTOZOOM_INT(anp##n, 0, 100000),                        \
        ROTOZOOM_INT(ant##n, 0, 50000), ROTOZOOM_INT(ana##n, 0, 256)
// zms starts at 1 like its panel bar, since a start zoom of 0 would stretch one spot of the
// picture over the frame.
#define ROTOZOOM_ZOOM_KEYS(n)                                                                                       \
    ROTOZOOM_INT(zms##n, 1, 256), ROTOZOOM_INT(zmt##n, 0, 50000), ROTOZOOM_INT(zma##n, 0, 256)

// Two sets of 5 turn keys, two of 3 zoom keys and 4 offsets make 20 rows; with the 4 head keys and
// 2 picture lines that gives the 26 lines.
constexpr source_key turn_keys[] = {
    ROTOZOOM_TURN_KEYS(1),         ROTOZOOM_TURN_KEYS(2),         ROTOZOOM_ZOOM_KEYS(1),
    ROTOZOOM_ZOOM_KEYS(2),         ROTOZOOM_INT(x1, -1024, 1024), ROTOZOOM_INT(y1, -1024, 1024),
    ROTOZOOM_INT(x2, -1024, 1024), ROTOZOOM_INT(y2, -1024, 1024),
};

#undef ROTOZOOM_TURN_KEYS
#undef ROTOZOOM_ZOOM_KEYS
#undef ROTOZOOM_INT
#undef ROTOZOOM_BYTE

} // namespace

void rotozoom_state_write(const module_msg *msg, const rotozoom_state &st)
{
    source_lines_write(msg, &st, head_keys);
    source_list_choice_write(msg, "p1", st.p1, rotozoom_pictures);
    source_list_choice_write(msg, "p2", st.p2, rotozoom_pictures);
    source_lines_write(msg, &st, turn_keys);
}

void rotozoom_state_parse(const char *line, rotozoom_state &st)
{
    // p1 and p2 stand in neither table, so they are matched first; turn_keys is tried only when
    // head_keys does not take the line.
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "p1") == 0)
        source_list_choice_read(parts.value, rotozoom_pictures, st.p1, "Rotozoom: image1 %s not found");
    else if (std::strcmp(parts.key, "p2") == 0)
        source_list_choice_read(parts.value, rotozoom_pictures, st.p2, "Rotozoom: image2 %s not found");
    else if (!source_line_read(line, &st, head_keys))
        source_line_read(line, &st, turn_keys);
}
