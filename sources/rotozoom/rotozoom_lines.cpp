// The rotozoom state lines (messages 5 and 6): 26 lines, two of them picture names.
#include "sources/rotozoom/rotozoom.h"

#include "sources/kit/kit.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace {

constexpr source_key_kind raw = source_key_kind::i32_raw;

#define ROTOZOOM_KEY(field, kind) {#field, offsetof(rotozoom_state, field), kind, INT32_MIN, INT32_MAX, 0}

// Plain numbers without a range check; the two direction bytes keep the low 8 bits.
constexpr source_key head_keys[] = {ROTOZOOM_KEY(blend, raw), ROTOZOOM_KEY(alfa, raw), ROTOZOOM_KEY(alfa_t, raw),
                                    ROTOZOOM_KEY(alfa_a, raw)};

constexpr source_key turn_keys[] = {
    ROTOZOOM_KEY(ans1, raw), ROTOZOOM_KEY(adir1, source_key_kind::u8_low),
    ROTOZOOM_KEY(anp1, raw), ROTOZOOM_KEY(ant1, raw),
    ROTOZOOM_KEY(ana1, raw), ROTOZOOM_KEY(ans2, raw),
    ROTOZOOM_KEY(adir2, source_key_kind::u8_low), ROTOZOOM_KEY(anp2, raw),
    ROTOZOOM_KEY(ant2, raw), ROTOZOOM_KEY(ana2, raw),
    ROTOZOOM_KEY(zms1, raw), ROTOZOOM_KEY(zmt1, raw),
    ROTOZOOM_KEY(zma1, raw), ROTOZOOM_KEY(zms2, raw),
    ROTOZOOM_KEY(zmt2, raw), ROTOZOOM_KEY(zma2, raw),
    ROTOZOOM_KEY(x1, raw), ROTOZOOM_KEY(y1, raw),
    ROTOZOOM_KEY(x2, raw), ROTOZOOM_KEY(y2, raw),
};

#undef ROTOZOOM_KEY

} // namespace

void rotozoom_state_write(const module_msg *msg, const rotozoom_state &st)
{
    source_lines_write(msg, &st, head_keys);
    source_list_choice_write(msg, "p1", st.p1, rotozoom_pictures);
    source_list_choice_write(msg, "p2", st.p2, rotozoom_pictures);
    source_lines_write(msg, &st, turn_keys);
}

void rotozoom_state_parse(const char *line, rotozoom_state &st)
{
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "p1") == 0)
        source_list_choice_read(parts.value, rotozoom_pictures, st.p1, "Rotozoom: image1 %s not found");
    else if (std::strcmp(parts.key, "p2") == 0)
        source_list_choice_read(parts.value, rotozoom_pictures, st.p2, "Rotozoom: image2 %s not found");
    else if (!source_line_read(line, &st, head_keys))
        source_line_read(line, &st, turn_keys);
}
