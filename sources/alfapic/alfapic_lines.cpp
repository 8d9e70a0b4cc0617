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

constexpr source_key_kind raw = source_key_kind::i32_raw;
constexpr source_key_kind byte = source_key_kind::u8_low;

#define ALFAPIC_KEY(field, kind) {#field, offsetof(alfapic_state, field), kind, INT32_MIN, INT32_MAX, 0}

// Most values are plain numbers without a range check; byte fields keep the low 8 bits.
constexpr source_key head_keys[] = {
    {"overlay", offsetof(alfapic_state, overlay), source_key_kind::u8, 0, 255, 0},
    {"clear_bg", offsetof(alfapic_state, clear_bg), source_key_kind::u8, 0, 1, 0},
    ALFAPIC_KEY(level, raw), ALFAPIC_KEY(blend, raw), ALFAPIC_KEY(blend_mode, byte),
    ALFAPIC_KEY(on1, byte),  ALFAPIC_KEY(on2, byte),  ALFAPIC_KEY(roto1, byte),
    ALFAPIC_KEY(roto2, byte),
};

constexpr source_key pic1_keys[] = {
    ALFAPIC_KEY(x1, raw),         ALFAPIC_KEY(y1, raw),          ALFAPIC_KEY(xx1, raw),
    ALFAPIC_KEY(yy1, raw),        ALFAPIC_KEY(xx1s, raw),        ALFAPIC_KEY(yy1s, raw),
    ALFAPIC_KEY(xx1e, raw),       ALFAPIC_KEY(yy1e, raw),        ALFAPIC_KEY(x1add, raw),
    ALFAPIC_KEY(x1addt, raw),     ALFAPIC_KEY(y1add, raw),       ALFAPIC_KEY(y1addt, raw),
    ALFAPIC_KEY(time1_dur, raw),  ALFAPIC_KEY(time1_still, raw), ALFAPIC_KEY(time1_fade, raw),
    ALFAPIC_KEY(int1_lin, byte),
};

constexpr source_key pic2_keys[] = {
    ALFAPIC_KEY(x2, raw),         ALFAPIC_KEY(y2, raw),          ALFAPIC_KEY(xx2, raw),
    ALFAPIC_KEY(yy2, raw),        ALFAPIC_KEY(xx2s, raw),        ALFAPIC_KEY(yy2s, raw),
    ALFAPIC_KEY(xx2e, raw),       ALFAPIC_KEY(yy2e, raw),        ALFAPIC_KEY(x2add, raw),
    ALFAPIC_KEY(x2addt, raw),     ALFAPIC_KEY(y2add, raw),       ALFAPIC_KEY(y2addt, raw),
    ALFAPIC_KEY(time2_dur, raw),  ALFAPIC_KEY(time2_still, raw), ALFAPIC_KEY(time2_fade, raw),
    ALFAPIC_KEY(int2_lin, byte),
};
static_assert(std::size(pic1_keys) == 16 && std::size(pic2_keys) == 16);

constexpr source_key alfa_keys[] = {ALFAPIC_KEY(alfa1, raw), ALFAPIC_KEY(alfa2, raw)};

// Written with a letter s after the number ("roto1_time,5000s"); read as plain numbers,
// which stop at the s.
constexpr source_key roto_keys[] = {
    ALFAPIC_KEY(roto1_time, raw),       ALFAPIC_KEY(roto1_angle, raw), ALFAPIC_KEY(roto1_angle_add, raw),
    ALFAPIC_KEY(roto1_time_angle, raw), ALFAPIC_KEY(roto1_scale, raw), ALFAPIC_KEY(roto2_time, raw),
    ALFAPIC_KEY(roto2_angle, raw),      ALFAPIC_KEY(roto2_angle_add, raw), ALFAPIC_KEY(roto2_time_angle, raw),
    ALFAPIC_KEY(roto2_scale, raw),
};

#undef ALFAPIC_KEY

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
