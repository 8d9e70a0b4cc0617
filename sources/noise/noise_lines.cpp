// The noise source's state lines: message 5 writes them, message 6 reads one.
#include "sources/noise/noise.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr source_key_kind raw = source_key_kind::i32_raw;

#define NOISE_INT(field) {#field, offsetof(noise_state, field), raw, 0, 0, 0}

// The integers written and read as they stand, in the order they are written.
constexpr source_key int_keys[] = {
    NOISE_INT(attr_add),      NOISE_INT(attr_addw),          NOISE_INT(attr_hadd),
    NOISE_INT(attr_hadd_freq), NOISE_INT(attr_hadd_amp),     NOISE_INT(attr_hadd_rand),
    NOISE_INT(attr_hadd_rand_line), NOISE_INT(attr_hadd_line), NOISE_INT(attr_blur),
    NOISE_INT(attr_blur_rand),
};

#undef NOISE_INT

// The flags, each the low byte of the value (atoi).
struct byte_key {
    const char *key;
    uint8_t noise_state::*field;
};
constexpr byte_key byte_keys[] = {
    {"attr_blur_type", &noise_state::attr_blur_type},
    {"attr_static", &noise_state::attr_static},
    {"attr_solid", &noise_state::attr_solid},
};

} // namespace

void noise_lines_write(const module_msg *msg, const noise_state &st)
{
    source_choice_write(msg, "pic", st.pic, noise_pictures);
    source_line_write(msg, "pic_rand,%d", st.pic_rand);
    source_line_write(msg, "pic_seq,%d", st.pic_seq);
    for (int i = 0; i < 8; ++i)
        source_line_write(msg, "seq,%d,%d", i, st.seq[i]);
    source_line_write(msg, "attr_pos,%f", st.attr_pos);
    source_lines_write(msg, &st, int_keys);
    for (const byte_key &k : byte_keys)
        source_line_write(msg, "%s,%d", k.key, st.*k.field);
}

void noise_line_read(const char *line, noise_state &st)
{
    if (!line)
        return;
    const source_line l = source_line_split(line);
    if (std::strcmp(l.key, "pic") == 0) {
        source_choice_read(l.value, noise_pictures, st.pic, "Noise: image %s not found");
    } else if (std::strcmp(l.key, "pic_rand") == 0) {
        st.pic_rand = static_cast<uint8_t>(source_trunc(std::atof(l.value)));
    } else if (std::strcmp(l.key, "pic_seq") == 0) {
        st.pic_seq = static_cast<uint8_t>(std::atoi(l.value));
    } else if (std::strcmp(l.key, "seq") == 0) {
        char third[1024];
        field_third(line, third);
        st.seq[str_to_int_clamped(l.value, 0, 7)] = std::atoi(third);
    } else if (std::strcmp(l.key, "attr_pos") == 0) {
        st.attr_pos = std::atof(l.value);
    } else if (!source_line_read(line, &st, int_keys)) {
        for (const byte_key &k : byte_keys)
            if (std::strcmp(l.key, k.key) == 0)
                st.*k.field = static_cast<uint8_t>(std::atoi(l.value));
    }
}
