// The mk-schm state lines (messages 5 and 6): v1 .. v9, "scheme", "type" and "keep_bg".
#include "sources/mkschm/mkschm.h"

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

constexpr source_key_kind i32 = source_key_kind::i32;

// The field's name becomes the key text, so renaming a state field also changes the key written
// and read: v1 gives the key "v1" with that field's offset and bounds.
#define MKSCHEME_KEY(field, kind, lo, hi) {#field, offsetof(mkscheme_state, field), kind, lo, hi, 0}

// The keys before "scheme", in the order they are written.
constexpr source_key value_keys[] = {
    MKSCHEME_KEY(v1, i32, 0, 100000), MKSCHEME_KEY(v2, i32, 0, 100000), MKSCHEME_KEY(v3, i32, 0, 100000),
    MKSCHEME_KEY(v4, i32, 0, 100000), MKSCHEME_KEY(v5, i32, 0, 100000), MKSCHEME_KEY(v6, i32, 0, 100000),
    MKSCHEME_KEY(v7, i32, 0, 100000), MKSCHEME_KEY(v8, i32, 0, 100000), MKSCHEME_KEY(v9, i32, 0, 100000),
};
static_assert(std::size(value_keys) == 9);

// The keys after it.
constexpr source_key mode_keys[] = {
    MKSCHEME_KEY(type, i32, 0, 100000),
    MKSCHEME_KEY(keep_bg, source_key_kind::u8, 0, 1),
};

#undef MKSCHEME_KEY

} // namespace

// Writes v1 to v9, then scheme, type and keep_bg. scheme sits in neither table because it is a
// choice from mkscheme_pictures, hence the two tables around it.
void mkscheme_lines_write(const module_msg *msg, const mkscheme_state &st)
{
    source_lines_write(msg, &st, value_keys);
    source_choice_write(msg, "scheme", st.scheme, mkscheme_pictures);
    source_lines_write(msg, &st, mode_keys);
}

// Takes one line per call and finds its field by key. mode_keys is tried only when value_keys does
// not take the line, and the last result is dropped, so an unmatched key gets no report here.
void mkscheme_state_parse(const char *line, mkscheme_state &st)
{
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "scheme") == 0)
        source_choice_read(parts.value, mkscheme_pictures, st.scheme, "MK-Scheme: image %s not found");
    else if (!source_line_read(line, &st, value_keys))
        source_line_read(line, &st, mode_keys);
}
