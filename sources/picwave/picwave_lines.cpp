// The picwave state lines (messages 5 and 6).
#include "sources/picwave/picwave.h"

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// Writes the state as text lines and reads it back. One table gives each key its field's byte
// offset, kind and range, and both directions use that table, so a key added there is written and
// read alike. The two picture choices stay outside it, since they are resolved against the
// registered picture list.
constexpr source_key_kind i32 = source_key_kind::i32;
constexpr source_key_kind byte = source_key_kind::u8;

// The field's name becomes the key text, so renaming a field changes the state line. The kind must
// match the field's width, because the field is reached only by its offset.
#define PICWAVE_KEY(field, kind, lo, hi) {#field, offsetof(picwave_state, field), kind, lo, hi, 0}

// The keys after "pic1" and "pic2", in the order they are written; cros is not among them.
constexpr source_key picwave_keys[] = {
    PICWAVE_KEY(v1, i32, 0, 100000),    PICWAVE_KEY(v2, i32, 0, 100000),  PICWAVE_KEY(v3, i32, 0, 100000),
    PICWAVE_KEY(v4, i32, 0, 100000),    PICWAVE_KEY(v5, i32, 0, 100000),  PICWAVE_KEY(v6, i32, 0, 100000),
    PICWAVE_KEY(v7, i32, 0, 100000),    PICWAVE_KEY(v8, i32, 0, 100000),  PICWAVE_KEY(v9, i32, 0, 100000),
    PICWAVE_KEY(v10, i32, -2000, 2000), PICWAVE_KEY(v11, i32, 0, 64),     PICWAVE_KEY(v12, i32, 0, 255),
    PICWAVE_KEY(v13, i32, 0, 128),      PICWAVE_KEY(keep_bg, byte, 0, 1), PICWAVE_KEY(overlay, byte, 0, 1),
    PICWAVE_KEY(col_r, byte, 0, 255),   PICWAVE_KEY(col_g, byte, 0, 255), PICWAVE_KEY(col_b, byte, 0, 255),
};
// Stops the build when a key is added or dropped without this count changing too.
static_assert(std::size(picwave_keys) == 18);

#undef PICWAVE_KEY

constexpr const char *not_found = "Picwave: image %s not found";

} // namespace

void picwave_lines_write(const module_msg *msg, const picwave_state &st)
{
    source_choice_write(msg, "pic1", st.pic1, picwave_pictures);
    source_choice_write(msg, "pic2", st.pic2, picwave_pictures);
    source_lines_write(msg, &st, picwave_keys);
}

void picwave_line_read(const char *line, picwave_state &st)
{
    const source_line parts = source_line_split(line);
    // Picture keys are tested on the split parts; any other line goes to the table reader whole.
    if (std::strcmp(parts.key, "pic1") == 0)
        source_choice_read(parts.value, picwave_pictures, st.pic1, not_found);
    else if (std::strcmp(parts.key, "pic2") == 0)
        source_choice_read(parts.value, picwave_pictures, st.pic2, not_found);
    else
        source_line_read(line, &st, picwave_keys);
}
