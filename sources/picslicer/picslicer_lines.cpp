// The picslicer state lines (messages 5 and 6).
#include "sources/picslicer/picslicer.h"

#include "core/fields.h"
#include "core/log.h"
#include "gfx/imgcache.h"
#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// Writes a picslicer_state out as key and value lines and reads such lines back into one. Two
// tables tie each key to a field's offset, kind and bounds. Writing goes through the first table,
// then the photo line, then the second table; reading takes one line at a time, handles the photo
// and dir keys by hand and leaves the rest to the tables.
constexpr source_key_kind i32 = source_key_kind::i32;
constexpr source_key_kind byte = source_key_kind::u8;
constexpr source_key_kind low_byte = source_key_kind::u8_low;

// The key's text is the field's own spelling, so renaming a field in picslicer_state also changes
// the key that is written and recognised.
#define PICSLICER_KEY(field, kind, lo, hi) {#field, offsetof(picslicer_state, field), kind, lo, hi, 0}

// The keys written before "photo".
constexpr source_key picslicer_periods[] = {
    PICSLICER_KEY(v1, i32, 0, 100000), PICSLICER_KEY(v2, i32, 0, 100000), PICSLICER_KEY(v3, i32, 0, 100000),
    PICSLICER_KEY(v4, i32, 0, 100000), PICSLICER_KEY(v5, i32, 0, 100000), PICSLICER_KEY(v6, i32, 0, 100000),
    PICSLICER_KEY(v7, i32, 0, 100000), PICSLICER_KEY(v8, i32, 0, 100000), PICSLICER_KEY(v9, i32, 0, 100000),
};

// The keys written after "photo", in that order.
constexpr source_key picslicer_keys[] = {
    PICSLICER_KEY(photo_alfa, i32, 0, 100000),    PICSLICER_KEY(dir_h, low_byte, 0, 100000),
    PICSLICER_KEY(dir_v, low_byte, 0, 100000),    PICSLICER_KEY(skip, i32, 0, 100000),
    PICSLICER_KEY(skip_add, i32, 0, 100000),      PICSLICER_KEY(levels, i32, 0, 255),
    PICSLICER_KEY(keep_bg, byte, 0, 1),           PICSLICER_KEY(shade, byte, 0, 1),
    PICSLICER_KEY(overlay, byte, 0, 1),           PICSLICER_KEY(overlay_alfa, i32, 0, 255),
    PICSLICER_KEY(pos_x, i32, -20000, 20000),     PICSLICER_KEY(pos_y, i32, -20000, 20000),
    PICSLICER_KEY(level_x, i32, -20000, 20000),   PICSLICER_KEY(level_y, i32, -20000, 20000),
    PICSLICER_KEY(pos2_x, i32, -20000, 20000),    PICSLICER_KEY(pos2_y, i32, -20000, 20000),
    PICSLICER_KEY(level2_x, i32, -20000, 20000),  PICSLICER_KEY(level2_y, i32, -20000, 20000),
    PICSLICER_KEY(col_r, byte, 0, 255),           PICSLICER_KEY(col_g, byte, 0, 255),
    PICSLICER_KEY(col_b, byte, 0, 255),
};
// 9 keys before the photo and 21 after it; a key added to or dropped from either table has to
// change this sum too.
static_assert(std::size(picslicer_periods) + std::size(picslicer_keys) == 30);

#undef PICSLICER_KEY

// "photo": an integer text clamped to 0 .. count - 1, else a photo's name.
void photo_read(const char *value, int32_t &photo)
{
    const int32_t count = source_picture_count(picslicer_photos);
    if (str_is_int(value)) {
        // With 10 photos, 12 becomes 9 and -3 becomes 0. Integer text is tested first, so a photo
        // whose name is a plain number is taken as an index.
        photo = str_to_int_clamped(value, 0, count - 1);
        return;
    }
    // An unknown name comes out as a negative index, which is logged and leaves the current photo
    // in place.
    const int32_t index = source_picture_index(picslicer_photos, source_picture_find(value));
    if (index >= 0)
        photo = index;
    else
        log_format("Picslicer: image %s not found", value);
}

} // namespace

void picslicer_lines_write(const module_msg *msg, const picslicer_state &st)
{
    source_lines_write(msg, &st, picslicer_periods);
    // Written by name rather than index, so the line does not depend on the photo's place in the
    // list.
    source_line_write(msg, "photo,%s", imgcache_name_of(source_choice_entry(picslicer_photos, st.photo)));
    source_lines_write(msg, &st, picslicer_keys);
}

void picslicer_line_read(const char *line, picslicer_state &st)
{
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "photo") == 0) {
        photo_read(parts.value, st.photo);
    } else if (std::strcmp(parts.key, "dir") == 0) {
        // This key is read but not written: 0 sets dir_v, another number sets dir_h, and the flag
        // not chosen keeps its value.
        if (str_to_int(parts.value) == 0)
            st.dir_v = 1;
        else
            st.dir_h = 1;
    } else if (!source_line_read(line, &st, picslicer_periods)) {
        source_line_read(line, &st, picslicer_keys);
    }
}
