// The genetron state lines (messages 5 and 6): two picture choices and 32 numbers.
#include "sources/genetron/genetron.h"

#include "core/fields.h"
#include "core/frames.h"
#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

constexpr source_key_kind i32 = source_key_kind::i32;
constexpr source_key_kind flag = source_key_kind::u8;

// The field's name does double duty: #field turns it into the key in the line, offsetof into the
// place in the state. GENETRON_KEY(size_x, i32, 1, 512) gives {"size_x", offsetof(genetron_state,
// size_x), i32, 1, 512, 0}, so renaming a member also renames its key and breaks lines written
// before.
#define GENETRON_KEY(field, kind, lo, hi) {#field, offsetof(genetron_state, field), kind, lo, hi, 0}

// The keys written between the pictures and pos_x, pos_y, in their order.
constexpr source_key layout_keys[] = {
    GENETRON_KEY(keep_bg, flag, 0, 1),         GENETRON_KEY(clear_bg, flag, 0, 1),
    GENETRON_KEY(size_x, i32, 1, 512),         GENETRON_KEY(size_y, i32, 1, 512),
    GENETRON_KEY(len_x, i32, 1, 64),           GENETRON_KEY(len_y, i32, 1, 32),
    GENETRON_KEY(type, i32, 0, 2),             GENETRON_KEY(alfa, i32, 0, 255),
    GENETRON_KEY(cross_x, i32, -512, 512),     GENETRON_KEY(cross_y, i32, -512, 512),
    GENETRON_KEY(row_len, i32, 1, 256),        GENETRON_KEY(row_wid, i32, 1, 64),
    GENETRON_KEY(cross2_x, i32, -512, 512),    GENETRON_KEY(cross2_y, i32, -512, 512),
    GENETRON_KEY(cross3_x, i32, -512, 512),    GENETRON_KEY(cross3_y, i32, -512, 512),
    GENETRON_KEY(pos_xspeed, i32, -512, 512),  GENETRON_KEY(pos_yspeed, i32, -512, 512),
    GENETRON_KEY(scale, i32, 0, 1024),
};
// 19 here, pos_x and pos_y, and 11 in rotation_keys make the 32 numbers; a key added or dropped
// stops the build.
static_assert(std::size(layout_keys) == 19);

// The keys written after pos_x, pos_y.
constexpr source_key rotation_keys[] = {
    GENETRON_KEY(rot_time1, i32, 250, 40000), GENETRON_KEY(rot_time2, i32, 250, 40000),
    GENETRON_KEY(rot_time3, i32, 250, 40000), GENETRON_KEY(rot_ang1, i32, -256, 256),
    GENETRON_KEY(rot_ang2, i32, -256, 256),   GENETRON_KEY(rot_ang3, i32, -256, 256),
    GENETRON_KEY(rot_zrnd, i32, 1, 512),      GENETRON_KEY(rot_zpos, i32, 0, 256),
    GENETRON_KEY(col_r, i32, 0, 255),         GENETRON_KEY(col_g, i32, 0, 255),
    GENETRON_KEY(col_b, i32, 0, 255),
};
static_assert(std::size(rotation_keys) == 11);

#undef GENETRON_KEY

constexpr const char *not_found = "genetron: image %s not found";

} // namespace

// The positions are floats and so fit neither kind used in the tables; they are written by hand
// between the two to keep their place in the order.
void genetron_state_write(const module_msg *msg, const genetron_state &st)
{
    source_choice_write(msg, "pic1", st.pic1, genetron_pictures);
    source_choice_write(msg, "pic2", st.pic2, genetron_pictures);
    source_lines_write(msg, &st, layout_keys);
    // Only the whole part goes out, so a state written and parsed back loses the fraction of its
    // position.
    source_line_write(msg, "pos_x,%d", source_trunc(st.pos_x));
    source_line_write(msg, "pos_y,%d", source_trunc(st.pos_y));
    source_lines_write(msg, &st, rotation_keys);
}

// Takes one line and sets the field its key names; the others keep their values, so lines may come
// in any order.
void genetron_state_parse(const char *line, genetron_state &st)
{
    const source_line parts = source_line_split(line);
    // The four keys outside the tables are compared first. Positions are clamped into the frame:
    // at a width of 320, 400 becomes 319. The tables get the whole line, not the split parts, and
    // rotation_keys is tried only when layout_keys did not take it; the last result is dropped, so
    // an unknown key goes unreported here.
    if (std::strcmp(parts.key, "pic1") == 0)
        source_choice_read(parts.value, genetron_pictures, st.pic1, not_found);
    else if (std::strcmp(parts.key, "pic2") == 0)
        source_choice_read(parts.value, genetron_pictures, st.pic2, not_found);
    else if (std::strcmp(parts.key, "pos_x") == 0)
        st.pos_x = static_cast<float>(str_to_int_clamped(parts.value, 0, render_size.width - 1));
    else if (std::strcmp(parts.key, "pos_y") == 0)
        st.pos_y = static_cast<float>(str_to_int_clamped(parts.value, 0, render_size.height - 1));
    else if (!source_line_read(line, &st, layout_keys))
        source_line_read(line, &st, rotation_keys);
}
