// The izocube source's state lines: the box count and size, the drift, four colours and six
// waves, several values to a line, each value held to its panel item's range.
#include "sources/izocube/izocube.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <cstring>

namespace {

struct wave_key {
    const char *written; // as message 5 writes it
    const char *read;    // as message 6 compares it, lowercased
    izocube_wave izocube_state::*wave;
};

constexpr wave_key wave_keys[] = {
    {"sizeA", "sizea", &izocube_state::sizeA}, {"sizeX", "sizex", &izocube_state::sizeX},
    {"sizeY", "sizey", &izocube_state::sizeY}, {"sizeZ", "sizez", &izocube_state::sizeZ},
    {"moveX", "movex", &izocube_state::moveX}, {"moveY", "movey", &izocube_state::moveY},
};

struct colour_key {
    const char *key;
    int32_t (izocube_state::*bgr)[3];
};

constexpr colour_key colour_keys[] = {
    {"col1", &izocube_state::col1},
    {"col2", &izocube_state::col2},
    {"col3", &izocube_state::col3},
    {"col4", &izocube_state::col4},
};

// Value n (1 = the first after the key) of the line, normalised; empty when missing.
struct line_values {
    char text[4][64];
    explicit line_values(const char *line)
    {
        for (int n = 0; n < 4; ++n)
            field_nth(line, text[n], n + 1, ',', 1);
    }
    int32_t held(int n, int32_t lo, int32_t hi) const { return str_to_int_clamped(text[n], lo, hi); }
};

} // namespace

void izocube_lines_write(const module_msg *msg, const izocube_state &st)
{
    source_line_write(msg, "num,%d", st.num);
    source_line_write(msg, "size,%d", st.size);
    source_line_write(msg, "mov,%d,%d", st.mov[0], st.mov[1]);
    for (const colour_key &k : colour_keys) {
        const int32_t(&c)[3] = st.*k.bgr;
        source_line_write(msg, "%s,%d,%d,%d", k.key, c[2], c[1], c[0]);
    }
    for (const wave_key &k : wave_keys) {
        const izocube_wave &w = st.*k.wave;
        source_line_write(msg, "%s,%d,%d,%d,%d", k.written, w.period, w.mul, w.offset, w.amp);
    }
}

void izocube_line_read(const char *line, izocube_state &st)
{
    if (!line)
        return;
    const source_line parts = source_line_split(line);
    const line_values v(line);
    if (std::strcmp(parts.key, "num") == 0) {
        st.num = v.held(0, 1, 1024);
    } else if (std::strcmp(parts.key, "size") == 0) {
        st.size = v.held(0, 16, 512);
    } else if (std::strcmp(parts.key, "mov") == 0) {
        st.mov[0] = v.held(0, -64, 64);
        st.mov[1] = v.held(1, -64, 64);
    }
    for (const colour_key &k : colour_keys)
        if (std::strcmp(parts.key, k.key) == 0) {
            int32_t(&c)[3] = st.*k.bgr;
            c[2] = v.held(0, 0, 255);
            c[1] = v.held(1, 0, 255);
            c[0] = v.held(2, 0, 255);
        }
    for (const wave_key &k : wave_keys)
        if (std::strcmp(parts.key, k.read) == 0)
            st.*k.wave = {v.held(0, 1, 40000), v.held(1, 0, 1000), v.held(2, 0, 512), v.held(3, 0, 1024)};
}
