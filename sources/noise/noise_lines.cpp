// The noise source's state lines: message 5 writes them, message 6 reads one.
#include "sources/noise/noise.h"

#include "core/fields.h"
#include "core/frames.h"
#include "sources/kit/kit.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The member's name serves as both the key text and the offset, so renaming a member in
// noise_state also changes the key that is written and recognised.
#define NOISE_INT(field, lo, hi) {#field, offsetof(noise_state, field), source_key_kind::i32, lo, hi, 0}

// The integers, in the order they are written, each held to its panel item's range. The
// two scroll steps' ranges follow the render height (see noise_line_read); their rows only
// write them.
constexpr source_key int_keys[] = {
    NOISE_INT(attr_add, INT32_MIN, INT32_MAX),   NOISE_INT(attr_addw, INT32_MIN, INT32_MAX),
    NOISE_INT(attr_hadd, -1024, 1024),           NOISE_INT(attr_hadd_freq, 1, 10000),
    NOISE_INT(attr_hadd_amp, 0, 1024),           NOISE_INT(attr_hadd_rand, 0, 16384),
    NOISE_INT(attr_hadd_rand_line, 0, 16384),    NOISE_INT(attr_hadd_line, 0, 255),
    NOISE_INT(attr_blur, 0, 127),                NOISE_INT(attr_blur_rand, 0, 127),
};

#undef NOISE_INT

// The flags, each the low byte of the value (atoi).
struct byte_key {
    const char *key;
    // A pointer to member, so the same row serves writing from and reading into whichever state is
    // passed.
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
    // The entries go out as bare list indexes, for example "seq,3,5", so they mean the same
    // pictures only while the list keeps its order.
    for (int i = 0; i < 8; ++i)
        source_line_write(msg, "seq,%d,%d", i, st.seq[i]);
    source_line_write(msg, "attr_pos,%f", st.attr_pos);
    source_lines_write(msg, &st, int_keys);
    for (const byte_key &k : byte_keys)
        source_line_write(msg, "%s,%d", k.key, st.*k.field);
}

// Applies one line to st, leaving every other field alone. The two scroll factors must be matched
// before int_keys is tried, because their rows there carry the full 32-bit range and would let any
// value through.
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
        // The index is clamped, so "seq,9,4" puts 4 in entry 7. The value is stored unchecked;
        // frame_choice falls back to pic when the list cannot show it.
        st.seq[str_to_int_clamped(l.value, 0, 7)] = std::atoi(third);
    } else if (std::strcmp(l.key, "attr_pos") == 0) {
        // Taken as it comes, even infinite or past the end: the time step folds it into range, and
        // the render starts at 0 if it is not finite.
        st.attr_pos = std::atof(l.value);
    } else if (std::strcmp(l.key, "attr_add") == 0) {
        // With 1080 rows the range is 1..4320, so a value of 0 becomes 1.
        st.attr_add = str_to_int_clamped(l.value, 1, 4 * render_size.height);
    } else if (std::strcmp(l.key, "attr_addw") == 0) {
        st.attr_addw = str_to_int_clamped(l.value, -4 * render_size.height, 4 * render_size.height);
    } else if (!source_line_read(line, &st, int_keys)) {
        for (const byte_key &k : byte_keys)
            if (std::strcmp(l.key, k.key) == 0)
                st.*k.field = static_cast<uint8_t>(std::atoi(l.value));
    }
}
