// The picplasma state lines (messages 5 and 6).
#include "sources/picplasma/picplasma.h"

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// The field's name gives both the key text and the offset, so renaming a field of picplasma_state
// also changes the key in the state lines.
#define PICPLASMA_KEY(field) {#field, offsetof(picplasma_state, field), source_key_kind::i32, 0, 100000, 0}

// The keys after "pic", in the order they are written.
constexpr source_key picplasma_keys[] = {
    PICPLASMA_KEY(v1), PICPLASMA_KEY(v2), PICPLASMA_KEY(v3), PICPLASMA_KEY(v4),
    PICPLASMA_KEY(v5), PICPLASMA_KEY(v6), PICPLASMA_KEY(v7), PICPLASMA_KEY(v8),
};
// These eight keys and pic cover the nine 32-bit fields of the 36-byte state.
static_assert(std::size(picplasma_keys) == 8);

#undef PICPLASMA_KEY

} // namespace

void picplasma_lines_write(const module_msg *msg, const picplasma_state &st)
{
    source_choice_write(msg, "pic", st.pic, picplasma_pictures);
    source_lines_write(msg, &st, picplasma_keys);
}

void picplasma_line_read(const char *line, picplasma_state &st)
{
    const source_line parts = source_line_split(line);
    // pic is picked out first because its value is looked up in the picture list; the other keys
    // get the whole line, not the split parts.
    if (std::strcmp(parts.key, "pic") == 0)
        source_choice_read(parts.value, picplasma_pictures, st.pic, "Picplasma: image %s not found");
    else
        source_line_read(line, &st, picplasma_keys);
}
