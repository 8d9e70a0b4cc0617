// The picblur state lines: message 5 writes them, message 6 reads one.
#include "sources/picblur/picblur.h"

#include "core/fields.h"
#include "core/log.h"
#include "sources/kit/kit.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The last source size of the row, for rows that have one.
int32_t *last_width(uint32_t row) { return row < picblur_rows ? &picblur_last_width[row] : nullptr; }
int32_t *last_height(uint32_t row) { return row < picblur_rows ? &picblur_last_height[row] : nullptr; }

float read_float(const char *value) { return std::strtof(value, nullptr); }

// The member's own name becomes the key of its line, so renaming a member also changes which lines
// are read; picblur_lines_write spells the same keys out as text and has to match.
#define PICBLUR_INT(field, lo, hi) {#field, offsetof(picblur_state, field), source_key_kind::i32, lo, hi, 0}

// The plain numbers, each held to its panel item's range (scale_anim_time to its own).
constexpr source_key number_keys[] = {
    PICBLUR_INT(shift_size, -99, 99),      PICBLUR_INT(rand_size, 0, 999),  PICBLUR_INT(rot_size, 0, 999),
    PICBLUR_INT(blur, 0, 127),             PICBLUR_INT(color_cut_type, 0, 2), PICBLUR_INT(rot_speed, 0, 999),
    PICBLUR_INT(scale_anim_time, 2, 99999), PICBLUR_INT(scale_anim_min, 0, 255),
};

#undef PICBLUR_INT

// The first entry whose name or label is text, or -1; an empty text finds the first entry
// without a name (a browse entry, an announced picture), not every entry without a label.
int32_t find_entry(const char *text)
{
    // Entries are tried in index order, each by name and then by label, so a label match at index
    // 2 wins over a name match at index 5.
    std::shared_lock lock(picblur_table_lock);
    const int32_t count = picblur_count.load();
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(picblur_entries[i].name, text) == 0 ||
            (picblur_entries[i].label[0] && std::strcmp(picblur_entries[i].label, text) == 0))
            return i;
    return -1;
}

} // namespace

// Writes the state as lines that picblur_line_read takes back one at a time. Apart from
// scale_anim, flags are bare keys, written only when an effect is on or a colour is off; the
// reader never resets them, so an absent line leaves the flag as it stood.
void picblur_lines_write(const module_msg *msg, const picblur_state &st)
{
    const char *name = "";
    {
        // The line is written inside the lock because name points into the table entry. An index
        // outside the table leaves name empty, and the pic line then has no value.
        std::shared_lock lock(picblur_table_lock);
        if (st.index >= 0 && st.index < picblur_count.load())
            name = picblur_entries[st.index].name;
        source_line_write(msg, "pic,%s", name);
    }
    const int32_t *lw = last_width(msg->row), *lh = last_height(msg->row);
    source_line_write(msg, "pos_x,%f", static_cast<double>(st.pos_x));
    source_line_write(msg, "pos_y,%f", static_cast<double>(st.pos_y));
    source_line_write(msg, "scale,%d", st.scale);
    // The two size lines have to follow scale: reading a scale line zeroes both stored sizes, and
    // these lines then put them back.
    source_line_write(msg, "scale_wid,%d", lw ? *lw : 0);
    source_line_write(msg, "scale_hei,%d", lh ? *lh : 0);
    source_line_write(msg, "scale_anim,%d", st.scale_anim);
    source_line_write(msg, "scale_anim_time,%d", st.scale_anim_time);
    source_line_write(msg, "scale_anim_min,%d", st.scale_anim_min);
    source_line_write(msg, "shift_size,%d", st.shift_size);
    source_line_write(msg, "rand_size,%d", st.rand_size);
    source_line_write(msg, "rot_size,%d", st.rot_size);
    source_line_write(msg, "rot_pos,%f", static_cast<double>(st.rot_pos));
    source_line_write(msg, "rot_speed,%d", st.rot_speed);
    source_line_write(msg, "blur,%d", st.blur);
    if (st.blur_flash)
        source_line_write(msg, "blur_flash");
    if (st.fire)
        source_line_write(msg, "fire");
    if (st.flash)
        source_line_write(msg, "flash");
    source_line_write(msg, "color_cut,%d", st.color_cut);
    source_line_write(msg, "color_cut_type,%d", st.color_cut_type);
    if (st.color_cut_rand)
        source_line_write(msg, "color_cut_rand");
    if (!st.red_on)
        source_line_write(msg, "red_off");
    if (!st.green_on)
        source_line_write(msg, "green_off");
    if (!st.blue_on)
        source_line_write(msg, "blue_off");
}

void picblur_line_read(const char *line, picblur_state &st, uint32_t row)
{
    const source_line parts = source_line_split(line);
    const char *key = parts.key;
    const char *value = parts.value;
    auto is = [key](const char *k) { return std::strcmp(key, k) == 0; };
    // Keys in number_keys are finished here; the chain below takes those with their own checks or
    // side effects, and a key it does not know is ignored.
    if (source_line_read(line, &st, number_keys))
        return;
    if (is("load")) {
        picblur_add_file(value);
    } else if (is("pic")) {
        // A name that is not found leaves the current picture selected and is only logged.
        const int32_t i = find_entry(value);
        if (i >= 0)
            picblur_select(st, i);
        else
            log_format("Picblur: image %s not found", value);
    } else if (is("pos_x")) {
        st.pos_x = read_float(value);
    } else if (is("pos_y")) {
        st.pos_y = read_float(value);
    } else if (is("rot_pos")) {
        st.rot_pos = read_float(value);
    } else if (is("color_cut")) {
        // Levels index an eight-row table: a value outside 0..7 is refused.
        const int32_t v = str_to_int(value);
        if (v >= 0 && v <= 7)
            st.color_cut = v;
    } else if (is("scale")) {
        st.scale = str_to_int_clamped(value, 0, 255);
        // Both values make the next zoomed still rebuild its row buffer: picblur_render zooms only
        // at a scale other than 255, and no table index equals -1.
        st.cached_scale = 255;
        st.cached_index = -1;
        if (int32_t *lw = last_width(row))
            *lw = 0;
        if (int32_t *lh = last_height(row))
            *lh = 0;
    } else if (is("scale_wid")) {
        if (int32_t *lw = last_width(row))
            *lw = str_to_int(value);
    } else if (is("scale_hei")) {
        if (int32_t *lh = last_height(row))
            *lh = str_to_int(value);
    } else if (is("scale_anim")) {
        st.scale_anim = static_cast<uint8_t>(str_to_int(value));
        // The start time is set anew by each scale_anim line, even one that carries 0.
        st.anim_start = source_now_ms();
    } else if (is("blur_flash")) {
        // In blend_coltab this takes the picture from the next higher table row: with blur 100,
        // row 28 in place of 27.
        st.blur_flash = 1;
    } else if (is("fire")) {
        st.fire = 1;
    } else if (is("flash")) {
        st.flash = 1;
    } else if (is("color_cut_rand")) {
        // While this is set, the render draws its level from sys_rand() % 4 each time and leaves
        // color_cut unused.
        st.color_cut_rand = 1;
    } else if (is("red_off")) {
        st.red_on = 0;
    } else if (is("green_off")) {
        st.green_on = 0;
    } else if (is("blue_off")) {
        st.blue_on = 0;
    }
}
