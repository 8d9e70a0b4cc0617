// The picliner state lines (messages 5 and 6): 22 lines, the photo by its name.
#include "sources/picliner/picliner.h"

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>

namespace {

// The member's own name becomes the key text, so renaming a member of picliner_state also changes
// the key its line is written and read under.
#define PICLINER_KEY(field, kind, hi) {#field, offsetof(picliner_state, field), source_key_kind::kind, 0, hi, 0}

constexpr source_key number_keys[] = {
    PICLINER_KEY(v1, i32, 100000),   PICLINER_KEY(v2, i32, 100000),   PICLINER_KEY(v3, i32, 100000),
    PICLINER_KEY(v4, i32, 100000),   PICLINER_KEY(v5, i32, 100000),   PICLINER_KEY(v6, i32, 100000),
    PICLINER_KEY(v7, i32, 100000),   PICLINER_KEY(v8, i32, 100000),   PICLINER_KEY(v9, i32, 100000),
    PICLINER_KEY(v9_m, i32, 100000), PICLINER_KEY(v9_s, i32, 100000), PICLINER_KEY(v9_a, i32, 100000),
    PICLINER_KEY(v10, i32, 100000),  PICLINER_KEY(v11, i32, 100000),  PICLINER_KEY(v12, i32, 100000),
    PICLINER_KEY(v13, i32, 100000),
};

// The four switches keep the low 8 bits of their value ("hor,256" switches off).
constexpr source_key switch_keys[] = {
    PICLINER_KEY(hor, u8_low, 100000),  PICLINER_KEY(ver, u8_low, 100000), PICLINER_KEY(dirh, u8_low, 100000),
    PICLINER_KEY(dirv, u8_low, 100000), PICLINER_KEY(keep_bg, u8, 1),
};

#undef PICLINER_KEY

} // namespace

// Sixteen number lines, then the photo, then the five switches make up the 22. The photo line
// falls between the two tables, so joining them into one would move it.
void picliner_state_write(const module_msg *msg, const picliner_state &st)
{
    source_lines_write(msg, &st, number_keys);
    source_list_choice_write(msg, "photo", st.photo, picliner_photos);
    source_lines_write(msg, &st, switch_keys);
}

// The photo's key is in neither table, so it is compared first. Other lines are offered whole to
// number_keys and, if not taken there, to switch_keys; that last result is dropped, so a line
// neither takes goes unreported here.
void picliner_state_parse(const char *line, picliner_state &st)
{
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "photo") == 0)
        source_list_choice_read(parts.value, picliner_photos, st.photo, "Picliner: image %s not found");
    else if (!source_line_read(line, &st, number_keys))
        source_line_read(line, &st, switch_keys);
}
