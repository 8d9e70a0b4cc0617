// The picmaze state lines (messages 5 and 6).
#include "sources/picmaze/picmaze.h"

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// Turns a deck's state into text lines and back. One table of keys, types and limits serves both
// directions, so a field listed there is written and read alike. The two picture choices go
// through their own helpers with the picture list, outside the table.
constexpr source_key_kind i32 = source_key_kind::i32;
constexpr source_key_kind flag = source_key_kind::u8;

// The key text is the field's own name, so renaming a member changes the saved format. The kind
// must match the member's width: i32 on a one-byte field would touch its neighbours.
#define PICMAZE_KEY(field, kind, lo, hi) {#field, offsetof(picmaze_state, field), kind, lo, hi, 0}

// The keys after "pic1" and "pic2", in the order they are written.
constexpr source_key picmaze_keys[] = {
    PICMAZE_KEY(slides, i32, 0, 255),     PICMAZE_KEY(v1, i32, 0, 100000),  PICMAZE_KEY(v2, i32, 0, 100000),
    PICMAZE_KEY(v3, i32, 0, 100000),      PICMAZE_KEY(v4, i32, 0, 100000),  PICMAZE_KEY(v5, i32, 0, 100000),
    PICMAZE_KEY(v6, i32, 0, 100000),      PICMAZE_KEY(v7, i32, 0, 100000),  PICMAZE_KEY(v8, i32, 0, 100000),
    PICMAZE_KEY(v9, i32, 0, 100000),      PICMAZE_KEY(v10, i32, 0, 100000), PICMAZE_KEY(v11, i32, 0, 100000),
    PICMAZE_KEY(v12, i32, 0, 100000),     PICMAZE_KEY(v13, i32, 0, 100000), PICMAZE_KEY(v14, i32, 0, 100000),
    PICMAZE_KEY(v15, i32, 0, 100000),     PICMAZE_KEY(v16, i32, 0, 100000), PICMAZE_KEY(mid, flag, 0, 1),
    PICMAZE_KEY(skew, flag, 0, 1),        PICMAZE_KEY(type, i32, 0, 100000), PICMAZE_KEY(keep_bg, flag, 0, 1),
    PICMAZE_KEY(levels, i32, 0, 255),     PICMAZE_KEY(overlay, flag, 0, 1), PICMAZE_KEY(col_r, flag, 0, 255),
    PICMAZE_KEY(col_g, flag, 0, 255),     PICMAZE_KEY(col_b, flag, 0, 255),
};
// Adding or dropping a key means changing this count too.
static_assert(std::size(picmaze_keys) == 26);

#undef PICMAZE_KEY

constexpr const char *not_found = "Picmaze: image %s not found";

} // namespace

void picmaze_lines_write(const module_msg *msg, const picmaze_state &st)
{
    source_choice_write(msg, "pic1", st.pic1, picmaze_pictures);
    source_choice_write(msg, "pic2", st.pic2, picmaze_pictures);
    source_lines_write(msg, &st, picmaze_keys);
}

void picmaze_line_read(const char *line, picmaze_state &st)
{
    // The split serves only to tell the picture keys apart; any other line goes whole to the table
    // reader, which has no entry for pic1 or pic2.
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "pic1") == 0)
        source_choice_read(parts.value, picmaze_pictures, st.pic1, not_found);
    else if (std::strcmp(parts.key, "pic2") == 0)
        source_choice_read(parts.value, picmaze_pictures, st.pic2, not_found);
    else
        source_line_read(line, &st, picmaze_keys);
}
