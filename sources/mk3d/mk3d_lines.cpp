// The mk-3d source's state lines: 152 written in a fixed order, 174 read.
#include "sources/mk3d/mk3d.h"

#include "core/fields.h"
#include "core/log.h"
#include "gfx/imgcache.h"
#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

namespace {

// Short names for the two field kinds, so that the tables and macros below stay readable.
constexpr auto I = source_key_kind::i32;
constexpr auto B = source_key_kind::u8_low;

// The common bound for fields that have no narrower range of their own.
constexpr int32_t wide = 100000;

// Tables hold offsets instead of pointers, so one constant table serves every deck; the instance
// is given when a line is written or read.
#define FIELD(f) static_cast<uint32_t>(offsetof(mk3d_state, f))

// The bounds lo and hi go with the key, and the last member is 0 for all keys built here.
constexpr source_key key(const char *name, uint32_t offset, source_key_kind kind, int32_t lo, int32_t hi)
{
    return {name, offset, kind, lo, hi, 0};
}

// An object's place, as the block is written: positions and rotations, then horizon and scale.
#define PLACE_KEYS(place, s)                                                                                  \
    key("pos_x" s, FIELD(place.pos_x), I, -wide, wide), key("pos_xs" s, FIELD(place.pos_xs), I, -wide, wide),      \
        key("pos_xa" s, FIELD(place.pos_xa), I, -wide, wide), key("pos_y" s, FIELD(place.pos_y), I, -wide, wide),   \
        key("pos_ys" s, FIELD(place.pos_ys), I, -wide, wide), key("pos_ya" s, FIELD(place.pos_ya), I, -wide, wide), \
        key("pos_z" s, FIELD(place.pos_z), I, -wide, wide), key("pos_zs" s, FIELD(place.pos_zs), I, -wide, wide),   \
        key("pos_za" s, FIELD(place.pos_za), I, -wide, wide), key("rot_x" s, FIELD(place.rot_x), I, -wide, wide),   \
        key("rot_xs" s, FIELD(place.rot_xs), I, -wide, wide), key("rot_xa" s, FIELD(place.rot_xa), I, -wide, wide), \
        key("rot_xadd" s, FIELD(place.rot_xadd), I, -wide, wide),                                                   \
        key("rot_y" s, FIELD(place.rot_y), I, -wide, wide), key("rot_ys" s, FIELD(place.rot_ys), I, -wide, wide),   \
        key("rot_ya" s, FIELD(place.rot_ya), I, -wide, wide),                                                       \
        key("rot_yadd" s, FIELD(place.rot_yadd), I, -wide, wide),                                                   \
        key("rot_z" s, FIELD(place.rot_z), I, -wide, wide), key("rot_zs" s, FIELD(place.rot_zs), I, -wide, wide),   \
        key("rot_za" s, FIELD(place.rot_za), I, -wide, wide),                                                       \
        key("rot_zadd" s, FIELD(place.rot_zadd), I, -wide, wide), key("hor_s" s, FIELD(place.hor_s), I, -wide, wide), \
        key("hor_e" s, FIELD(place.hor_e), I, -wide, wide), key("scale" s, FIELD(place.scale), I, -wide, wide),     \
        key("scale_time" s, FIELD(place.scale_time), I, -wide, wide),                                               \
        key("scale_amp" s, FIELD(place.scale_amp), I, -wide, wide)

// Colours are numbered from 1 and take three bytes each, red first: COLOUR_KEYS(3) makes "col3_r",
// "col3_g" and "col3_b" at bytes 6, 7 and 8 of col.
#define COLOUR_KEYS(n)                                                                                              \
    key("col" #n "_r", FIELD(col) + 3 * (n - 1), B, 0, wide), key("col" #n "_g", FIELD(col) + 3 * (n - 1) + 1, B, 0, wide), \
        key("col" #n "_b", FIELD(col) + 3 * (n - 1) + 2, B, 0, wide)

// The three prefixes are passed separately because the second object's names put their 2 in
// different places: "fft2_distort", "distort2_level", "obj2_morph_speed". The speed starts at 1,
// so a line cannot set a morph period of 0. The plain morph key is here to be written; when read,
// it is taken earlier by read_special.
#define DEFORM_KEYS(d, FFT, DISTORT, MORPH)                                                                          \
    key(FFT, FIELD(d.fft_distort), B, -wide, wide), key(DISTORT "_level", FIELD(d.level), I, -wide, wide),          \
        key(DISTORT "_type", FIELD(d.type), I, -wide, wide), key(DISTORT "_style", FIELD(d.style), I, -wide, wide), \
        key(DISTORT "_component", FIELD(d.component), B, -wide, wide),                                              \
        key(DISTORT "_dir", FIELD(d.dir), B, -wide, wide), key(MORPH, FIELD(d.morph), B, 0, 1),                    \
        key(MORPH "_type", FIELD(d.morph_type), I, 0, 255), key(MORPH "_level", FIELD(d.morph_level), I, -wide, wide), \
        key(MORPH "_speed", FIELD(d.morph_speed), I, 1, wide)

// Written in this order; "model", "model_txt", "model2", "model2_txt" and the dot layers
// come between the slices (see mk3d_lines_write).
constexpr source_key output_keys[] = {
    key("keep_bg", FIELD(keep_bg), B, 0, 1),
    key("clear_bg", FIELD(clear_bg), B, 0, 1),
    key("levels", FIELD(levels), I, 0, 255),
    key("overlay", FIELD(overlay), B, 0, 255),
};

// Written between "model" and "model_txt", which need names instead of numbers and so are not in a
// table. Moving a key to another table moves its line in the written state.
constexpr source_key object1_keys[] = {
    key("model_line", FIELD(look1.line), I, -wide, wide),
    key("model_on", FIELD(look1.on), B, -wide, wide),
    key("model_flat", FIELD(look1.flat), B, -wide, wide),
    key("model_flat_level", FIELD(look1.flat_level), I, 0, 255),
    key("model_tmap", FIELD(look1.tmap), B, -wide, wide),
};

// The empty suffix gives the first object plain names such as "pos_x"; the second object's table
// passes "2" and gets "pos_x2".
constexpr source_key object1_more_keys[] = {
    key("model_alfa", FIELD(look1.alfa), I, -wide, wide),
    key("model_dots", FIELD(look1.dots), B, -wide, wide),
    key("model_dots_alfa", FIELD(look1.dots_alfa), I, -wide, wide),
    PLACE_KEYS(place1, ""),
};

// The bounds are not those of the first object: line, on and tmap reach 900000 and the flat level
// is not held to 0..255. Sharing one table between the objects would change which values a line
// can set.
constexpr source_key object2_keys[] = {
    key("model2_line", FIELD(look2.line), I, -900000, 900000),
    key("model2_on", FIELD(look2.on), B, -900000, 900000),
    key("model2_flat", FIELD(look2.flat), B, -wide, wide),
    key("model2_flat_level", FIELD(look2.flat_level), I, -wide, wide),
    key("model2_tmap", FIELD(look2.tmap), B, -900000, 900000),
};

// Besides the second object's remaining keys this holds the merge settings and the five colours,
// which belong to neither object but are written at this point.
constexpr source_key object2_more_keys[] = {
    key("model2_alfa", FIELD(look2.alfa), I, -wide, wide),
    key("model2_dots", FIELD(look2.dots), B, -wide, wide),
    key("model2_dots_alfa", FIELD(look2.dots_alfa), I, -wide, wide),
    PLACE_KEYS(place2, "2"),
    key("merge_on", FIELD(merge_on), B, -wide, wide),
    key("merge_line", FIELD(merge_line), I, -wide, wide),
    key("merge_dir", FIELD(merge_dir), B, -wide, wide),
    key("merge_alfa", FIELD(merge_alfa), I, -wide, wide),
    key("merge_skip", FIELD(merge_skip), I, -wide, wide),
    key("merge_dots", FIELD(merge_dots), B, -wide, wide),
    key("merge_dots_alfa", FIELD(merge_dots_alfa), I, -wide, wide),
    COLOUR_KEYS(1),
    COLOUR_KEYS(2),
    COLOUR_KEYS(3),
    COLOUR_KEYS(4),
    COLOUR_KEYS(5),
};

// The first object's deformation comes whole before the second's, and the render effects close the
// written state.
constexpr source_key effect_keys[] = {
    DEFORM_KEYS(deform1, "fft_distort", "distort", "obj_morph"),
    DEFORM_KEYS(deform2, "fft2_distort", "distort2", "obj2_morph"),
    // Any value: effects other than 3 and 4 draw faces unchanged, and the fold and the wobble
    // hold their corners to the 32-bit range whatever the level.
    key("render_effect", FIELD(render_effect), I, INT32_MIN, INT32_MAX),
    key("render2_effect", FIELD(render2_effect), I, INT32_MIN, INT32_MAX),
    key("render_effect_level", FIELD(render_effect_level), I, INT32_MIN, INT32_MAX),
    key("render2_effect_level", FIELD(render2_effect_level), I, INT32_MIN, INT32_MAX),
};

// Read only: what records, timelines and hand-written states send.
constexpr source_key read_only_keys[] = {
    key("master_rot_x", FIELD(master_rot_x), I, -wide, wide),
    key("master_rot_y", FIELD(master_rot_y), I, -wide, wide),
    key("master_rot_z", FIELD(master_rot_z), I, -wide, wide),
    key("master_pos_x", FIELD(master_pos_x), I, -wide, wide),
    key("master_pos_y", FIELD(master_pos_y), I, -wide, wide),
    key("master_pos_z", FIELD(master_pos_z), I, -wide, wide),
    key("master_scale", FIELD(master_scale), I, -wide, wide),
    key("master_hor_s", FIELD(master_hor_s), I, -wide, wide),
    key("master_on", FIELD(master_on), B, 0, 1),
    key("master_obj1_on", FIELD(master_obj1_on), B, 0, 1),
    key("master_obj2_on", FIELD(master_obj2_on), B, 0, 1),
    key("master_morph_time", FIELD(master_morph_time), I, 0, wide),
    key("show_effect_obj1_time", FIELD(show_effect_obj1_time), I, 0, wide),
    key("show_effect_obj2_time", FIELD(show_effect_obj2_time), I, 0, wide),
};

#undef FIELD
#undef PLACE_KEYS
#undef COLOUR_KEYS
#undef DEFORM_KEYS

// The tables mk3d_line_read searches, in this order, until one takes the line. A new table has to
// be added here to be readable and, separately, to mk3d_lines_write to be written; read_only_keys
// is in this list alone.
constexpr std::span<const source_key> numeric_tables[] = {output_keys,       object1_keys, object1_more_keys,
                                                          object2_keys,      object2_more_keys, effect_keys,
                                                          read_only_keys};

// A written line holds at most 151 characters: names are cut to fit.
constexpr int line_max = 151;

// The key and its comma come off the limit first: "model" leaves 151 - 5 - 1 = 145 characters for
// the name, and a longer name loses its end.
void write_name(const module_msg *msg, const char *key, const char *name)
{
    const int room = line_max - static_cast<int>(std::strlen(key)) - 1;
    source_line_write(msg, "%s,%.*s", key, room, name);
}

// A deck's frame has no picture name, so its negative number is written, which read_texture takes
// back. A picture goes by name, so the line does not depend on its place in the texture list.
void write_texture(const module_msg *msg, const char *key, int32_t txt)
{
    if (txt < 0)
        source_line_write(msg, "%s,%d", key, txt);
    else
        write_name(msg, key, imgcache_name_of(source_choice_entry(mk3d_textures, txt)));
}

// "model" / "model2": a model's name, else an index of a loaded slot. Object 1 logs every
// value it cannot place, object 2 only one that is no number.
void read_model(const char *value, int32_t &model, bool first)
{
    // Names are tried before numbers, so a model whose name is a number is found by that name and
    // not taken as an index. The comparison is exact, and the first of two equal names wins.
    for (int32_t m = 0; m < mk3d_model_count; ++m)
        if (std::strcmp(mk3d_model_name(m), value) == 0) {
            model = m;
            return;
        }
    const bool number = str_is_int(value) != 0;
    const int32_t m = str_to_int(value);
    // A number outside the loaded models leaves the selection as it was, and so does an unknown
    // name.
    if (number && m >= 0 && m < mk3d_model_count)
        model = m;
    else if (first || !number)
        log_format("3dview: model %s not found", value);
}

// "model_txt" / "model2_txt": a negative number (a deck's frame, -1..-4), a registered picture's
// name (found also when its letters differ in case, since the line arrives lower-cased), or
// an index of the texture list.
void read_texture(const char *value, int32_t &txt)
{
    const int32_t number = str_to_int(value);
    if (number < 0) {
        // For example, -2 stays -2 and -9 becomes -4.
        txt = std::max(number, -4); // the four decks' frames; lower is held to the last
        return;
    }
    // A picture that is registered but not in this source's texture list changes nothing. The
    // function still returns, so its name is not tried as an index as well.
    if (const picture *pic = source_picture_find(value)) {
        const int32_t index = source_picture_index(mk3d_textures, pic);
        if (index >= 0)
            txt = index;
        return;
    }
    // Negative numbers have returned above, so just the upper bound is left to test. A number at
    // or past the count is passed over without a log entry.
    if (!str_is_int(value))
        log_format("3dview: texture image %s not found", value);
    else if (number < source_picture_count(mk3d_textures))
        txt = number;
}

// The keys with rules of their own; false for any other key.
bool read_special(const source_line &l, mk3d_state &st, uint32_t row)
{
    const char *k = l.key;
    const char *v = l.value;
    // Read once for the line, as the start time for the keys that set something in motion.
    const int32_t now = source_now_ms();
    auto is = [k](const char *name) { return std::strcmp(k, name) == 0; };
    if (is("model")) {
        read_model(v, st.look1.model, true);
    } else if (is("model2")) {
        read_model(v, st.look2.model, false);
    } else if (is("model_txt")) {
        read_texture(v, st.look1.txt);
    } else if (is("model2_txt")) {
        read_texture(v, st.look2.txt);
    } else if (is("pos_x_add")) {
        // The amount is stored with the time it arrived. Sending the same amount again therefore
        // still renews the time.
        st.pos_x_add = str_to_int_clamped(v, -900000, 900000);
        st.pos_x_add_time = now;
    } else if (is("pos_y_add")) {
        st.pos_y_add = str_to_int_clamped(v, -900000, 900000);
        st.pos_y_add_time = now;
    } else if (is("pos_z_add")) {
        st.pos_z_add = str_to_int_clamped(v, -900000, 900000);
        st.pos_z_add_time = now;
    } else if (is("obj_morph")) {
        // Unlike the T key, which renews the time just when it switches the morph on, a line
        // restarts the cycle whatever its value, also when the morph was running already.
        st.deform1.morph = static_cast<uint8_t>(str_to_int_clamped(v, 0, 1));
        st.deform1.morph_time = now;
    } else if (is("obj2_morph")) {
        st.deform2.morph = static_cast<uint8_t>(str_to_int_clamped(v, 0, 1));
        st.deform2.morph_time = now;
    } else if (is("master_morph")) {
        // The value is ignored: what is stored is the time the line arrived.
        st.master_morph = now;
    } else if (is("master_morph_store")) {
        // Copies both places as they stand at this moment, so lines read earlier count and later
        // ones do not. The row is tested first because it indexes the store.
        if (row < mk3d_channel_count) {
            mk3d_master_store[row][0] = st.place1;
            mk3d_master_store[row][1] = st.place2;
        }
    } else if (is("show_effect_obj1")) {
        // The low byte is kept: 256 gives 0 and 257 gives 1. The length is not touched here; it
        // comes from "show_effect_obj1_time" or from the P key.
        st.show_effect_obj1 = static_cast<uint8_t>(str_to_int(v) & 0xFF);
        st.show_effect_obj1_start = now;
    } else if (is("show_effect_obj2")) {
        st.show_effect_obj2 = static_cast<uint8_t>(str_to_int(v) & 0xFF);
        st.show_effect_obj2_start = now;
    } else if (is("new_interpol")) {
        // Goes by the first object's model; a model outside the loaded ones or without a keyframe
        // family is passed over. Storing -1 marks the start as unset, and the next
        // mk3d_interpol_play puts its own time there. The start belongs to the family, so other
        // decks playing it begin again too.
        const int32_t m = st.look1.model;
        if (m >= 0 && m < mk3d_model_count && mk3d_model_interpol[m] >= 0)
            mk3d_interpol[mk3d_model_interpol[m]].start.store(-1, std::memory_order_relaxed);
    } else {
        return false;
    }
    // Also true when the value was refused, so a key handled here is never looked up in the tables
    // afterwards.
    return true;
}

} // namespace

// The slices and the single lines between them fix the order of the written state. Names and
// textures are written by hand because the tables hold numbers.
void mk3d_lines_write(const module_msg *msg, const mk3d_state &inst)
{
    source_lines_write(msg, &inst, output_keys);
    write_name(msg, "model", mk3d_model_name(inst.look1.model));
    source_lines_write(msg, &inst, object1_keys);
    write_texture(msg, "model_txt", inst.look1.txt);
    source_lines_write(msg, &inst, object1_more_keys);
    write_name(msg, "model2", mk3d_model_name(inst.look2.model));
    source_lines_write(msg, &inst, object2_keys);
    write_texture(msg, "model2_txt", inst.look2.txt);
    source_lines_write(msg, &inst, object2_more_keys);
    // The dot layers are not part of the instance: they live in one shared block, so whichever
    // deck writes its state writes the same dot values.
    source_lines_write(msg, mk3d_dot_settings, mk3d_dot_keys);
    source_lines_write(msg, &inst, effect_keys);
}

void mk3d_line_read(const char *line, mk3d_state &inst, uint32_t row)
{
    const source_line l = source_line_split(line);
    // Has to come before the tables: "obj_morph" and "obj2_morph" also stand in effect_keys, and
    // reading them there would set the switch without renewing the morph time.
    if (read_special(l, inst, row))
        return;
    for (std::span<const source_key> table : numeric_tables)
        if (source_line_read(line, &inst, table))
            return;
    // Tried last, against the shared dot block, so a dot line read for one deck changes the dots
    // for all. The result is not used: a key found nowhere leaves the state as it was.
    source_line_read(line, mk3d_dot_settings, mk3d_dot_keys);
}
