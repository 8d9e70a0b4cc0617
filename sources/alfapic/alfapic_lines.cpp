// The alfapic state lines (messages 5 and 6): 55 lines, two of them picture names.
#include "sources/alfapic/alfapic.h"

#include "core/log.h"
#include "gfx/imgcache.h"
#include "sources/kit/kit.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

constexpr source_key_kind byte = source_key_kind::u8_low;

#define ALFAPIC_INT(field, lo, hi) {#field, offsetof(alfapic_state, field), source_key_kind::i32, lo, hi, 0}
#define ALFAPIC_BYTE(field) {#field, offsetof(alfapic_state, field), byte, INT32_MIN, INT32_MAX, 0}

// Numbers are held to the panel's ranges (blend to its ten operations); byte fields keep the
// low 8 bits.
constexpr source_key head_keys[] = {
    {"overlay", offsetof(alfapic_state, overlay), source_key_kind::u8, 0, 255, 0},
    {"clear_bg", offsetof(alfapic_state, clear_bg), source_key_kind::u8, 0, 1, 0},
    ALFAPIC_INT(level, 0, 255), ALFAPIC_INT(blend, 0, 9), ALFAPIC_BYTE(blend_mode),
    ALFAPIC_BYTE(on1),  ALFAPIC_BYTE(on2),  ALFAPIC_BYTE(roto1),
    ALFAPIC_BYTE(roto2),
};

constexpr int32_t far = 4096;      // rest positions and move offsets
constexpr int32_t move_ms = 20000; // entry, still and exit times

// One picture's sixteen numbers, in the order they are written.
#define ALFAPIC_PICTURE_KEYS(n)                                                                                     \
    ALFAPIC_INT(x##n, 0, 1024), ALFAPIC_INT(y##n, 0, 1024), ALFAPIC_INT(xx##n, -far, far),                        \
        ALFAPIC_INT(yy##n, -far, far), ALFAPIC_INT(xx##n##s, -far, far), ALFAPIC_INT(yy##n##s, -far, far),        \
        ALFAPIC_INT(xx##n##e, -far, far), ALFAPIC_INT(yy##n##e, -far, far), ALFAPIC_INT(x##n##add, 0, 512),       \
        ALFAPIC_INT(x##n##addt, 0, 50000), ALFAPIC_INT(y##n##add, 0, 512), ALFAPIC_INT(y##n##addt, 0, 50000),     \
        ALFAPIC_INT(time##n##_dur, 0, move_ms), ALFAPIC_INT(time##n##_still, 0, move_ms),                         \
        ALFAPIC_INT(time##n##_fade, 0, move_ms), ALFAPIC_BYTE(int##n##_lin)

constexpr source_key pic1_keys[] = {ALFAPIC_PICTURE_KEYS(1)};
constexpr source_key pic2_keys[] = {ALFAPIC_PICTURE_KEYS(2)};
static_assert(std::size(pic1_keys) == 16 && std::size(pic2_keys) == 16);

constexpr source_key alfa_keys[] = {ALFAPIC_INT(alfa1, 0, 255), ALFAPIC_INT(alfa2, 0, 255)};

// Written with a letter s after the number ("roto1_time,5000s"); read as plain numbers,
// which stop at the s.
#define ALFAPIC_ROTO_KEYS(n)                                                                                        \
    ALFAPIC_INT(roto##n##_time, 0, 50000), ALFAPIC_INT(roto##n##_angle, 0, 1024),                                 \
        ALFAPIC_INT(roto##n##_angle_add, 0, 50000), ALFAPIC_INT(roto##n##_time_angle, 0, 1024),                   \
        ALFAPIC_INT(roto##n##_scale, 0, 1024)

constexpr source_key roto_keys[] = {ALFAPIC_ROTO_KEYS(1), ALFAPIC_ROTO_KEYS(2)};

#undef ALFAPIC_PICTURE_KEYS
#undef ALFAPIC_ROTO_KEYS
#undef ALFAPIC_INT
#undef ALFAPIC_BYTE

const source_key *const tables[] = {head_keys, pic1_keys, pic2_keys, alfa_keys, roto_keys};
const size_t table_sizes[] = {std::size(head_keys), std::size(pic1_keys), std::size(pic2_keys),
                              std::size(alfa_keys), std::size(roto_keys)};

// A picture name: the list position of the registered picture of that name; a name the
// registry does not hold is logged, one it holds outside the list changes nothing.
void read_picture(const char *value, int32_t &choice, const char *not_found)
{
    picture *pic = source_picture_find(value);
    if (!pic) {
        log_format(not_found, value);
        return;
    }
    if (const int32_t i = source_picture_index(alfapic_pictures, pic); i >= 0)
        choice = i;
}

} // namespace

void alfapic_state_write(const module_msg *msg, const alfapic_state &st)
{
    source_lines_write(msg, &st, head_keys);
    source_choice_write(msg, "pic1", st.pic1, alfapic_pictures);
    source_lines_write(msg, &st, pic1_keys);
    source_choice_write(msg, "pic2", st.pic2, alfapic_pictures);
    source_lines_write(msg, &st, pic2_keys);
    source_lines_write(msg, &st, alfa_keys);
    for (const source_key &k : roto_keys) {
        int32_t v = 0;
        std::memcpy(&v, reinterpret_cast<const char *>(&st) + k.offset, sizeof v);
        source_line_write(msg, "%s,%ds", k.key, v);
    }
}

void alfapic_state_parse(const char *line, alfapic_state &st)
{
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "pic1") == 0 || std::strcmp(parts.key, "pic") == 0) {
        read_picture(parts.value, st.pic1, "Alfapic: image1 %s not found");
        return;
    }
    if (std::strcmp(parts.key, "pic2") == 0) {
        read_picture(parts.value, st.pic2, "Alfapic: image2 %s not found");
        return;
    }
    for (size_t i = 0; i < std::size(tables); ++i)
        if (source_line_read(line, &st, {tables[i], table_sizes[i]}))
            return;
}
