// The lumatron state lines (messages 5 and 6): the two pictures, keep_bg, overlay, colour.
#include "sources/lumatron/lumatron.h"

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>

namespace {

// One table of byte offsets and ranges serves both writing and reading of the plain byte fields.
// The two picture choices bypass it, because their values have to be resolved against the picture
// list. Positions, speeds and bands have no line.
constexpr source_key keys[] = {
    {"keep_bg", offsetof(lumatron_state, keep_bg), source_key_kind::u8, 0, 1, 0},
    {"overlay", offsetof(lumatron_state, overlay), source_key_kind::u8, 0, 1, 0},
    {"col_r", offsetof(lumatron_state, col_r), source_key_kind::u8, 0, 255, 0},
    {"col_g", offsetof(lumatron_state, col_g), source_key_kind::u8, 0, 255, 0},
    {"col_b", offsetof(lumatron_state, col_b), source_key_kind::u8, 0, 255, 0},
};

// Handed to the choice reader for both pictures; the %s takes the image's name.
constexpr const char *not_found = "lumatron: image %s not found";

} // namespace

void lumatron_state_write(const module_msg *msg, const lumatron_state &st)
{
    source_choice_write(msg, "pic1", st.pic1, lumatron_pictures);
    source_choice_write(msg, "pic2", st.pic2, lumatron_pictures);
    source_lines_write(msg, &st, keys);
}

void lumatron_state_parse(const char *line, lumatron_state &st)
{
    const source_line parts = source_line_split(line);
    // The picture keys are tested first, since the table has no row for them; any other line goes
    // whole to the table reader.
    if (std::strcmp(parts.key, "pic1") == 0)
        source_choice_read(parts.value, lumatron_pictures, st.pic1, not_found);
    else if (std::strcmp(parts.key, "pic2") == 0)
        source_choice_read(parts.value, lumatron_pictures, st.pic2, not_found);
    else
        source_line_read(line, &st, keys);
}
