// The picblock state lines (messages 5 and 6): "photo" and 22 numbers.
#include "sources/picblock/picblock.h"

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

constexpr source_key_kind i32 = source_key_kind::i32;
// Also used for the colour components: it stands for a one-byte field, and the bounds in the table
// tell 0..1 from 0..255.
constexpr source_key_kind flag = source_key_kind::u8;

// The field's name becomes the key text, so PICBLOCK_KEY(v9, ...) yields "v9" and the offset of
// v9. Renaming a field therefore changes the state-line key. The kind must match the field's
// width, as the value is reached through the offset alone.
#define PICBLOCK_KEY(field, kind, lo, hi) {#field, offsetof(picblock_state, field), kind, lo, hi, 0}

// The keys after "photo", in the order they are written.
constexpr source_key picblock_keys[] = {
    PICBLOCK_KEY(v1, i32, 0, 100000),     PICBLOCK_KEY(v2, i32, 0, 100000),  PICBLOCK_KEY(v3, i32, 0, 100000),
    PICBLOCK_KEY(v4, i32, 0, 100000),     PICBLOCK_KEY(v5, i32, 0, 100000),  PICBLOCK_KEY(v6, i32, 0, 100000),
    PICBLOCK_KEY(v7, i32, 0, 100000),     PICBLOCK_KEY(v8, i32, 0, 100000),  PICBLOCK_KEY(v9, i32, 0, 100000),
    PICBLOCK_KEY(v10, i32, 0, 100000),    PICBLOCK_KEY(v11, i32, 0, 100000), PICBLOCK_KEY(v12, i32, 0, 100000),
    PICBLOCK_KEY(overlay, flag, 0, 1),    PICBLOCK_KEY(keep_bg, flag, 0, 1), PICBLOCK_KEY(clear_bg, flag, 0, 1),
    PICBLOCK_KEY(shad, flag, 0, 1),       PICBLOCK_KEY(shad_dir, flag, 0, 1), PICBLOCK_KEY(round, flag, 0, 1),
    PICBLOCK_KEY(fade_pic, flag, 0, 1),   PICBLOCK_KEY(col_r, flag, 0, 255), PICBLOCK_KEY(col_g, flag, 0, 255),
    PICBLOCK_KEY(col_b, flag, 0, 255),
};
// Together with "photo" this makes the 23 state lines; a key added or dropped by accident stops
// the build.
static_assert(std::size(picblock_keys) == 22);

#undef PICBLOCK_KEY

} // namespace

void picblock_lines_write(const module_msg *msg, const picblock_state &st)
{
    // The photo is written apart from the table because its choice is resolved through the photo
    // list, which a plain number at an offset cannot express.
    source_choice_write(msg, "photo", st.photo, picblock_photos);
    source_lines_write(msg, &st, picblock_keys);
}

void picblock_line_read(const char *line, picblock_state &st)
{
    const source_line parts = source_line_split(line);
    // The name is looked up in picblock_photos, so the list has to be collected before such a line
    // can find its picture.
    if (std::strcmp(parts.key, "photo") == 0)
        source_choice_read(parts.value, picblock_photos, st.photo, "Picblock: image %s not found");
    else
        source_line_read(line, &st, picblock_keys);
}
