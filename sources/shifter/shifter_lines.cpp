// The shifter state lines (messages 5 and 6): positions as fractions, flags as bare words.
#include "sources/shifter/shifter.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

struct flag_word {
    const char *word;
    uint8_t shifter_state::*flag;
};

// The flags written as bare words when set, in the order they are written.
constexpr flag_word leading_flags[] = {{"wrap", &shifter_state::wrap}, {"hold", &shifter_state::hold}};
constexpr flag_word trailing_flags[] = {{"twirl", &shifter_state::twirl},
                                        {"twirl_hold", &shifter_state::twirl_hold},
                                        {"shift", &shifter_state::shift},
                                        {"fire", &shifter_state::fire}};

struct fraction_key {
    const char *key;
    float shifter_state::*field;
};
constexpr fraction_key fractions[] = {{"pos_x", &shifter_state::pos_x},
                                      {"pos_y", &shifter_state::pos_y},
                                      {"step_x", &shifter_state::step_x},
                                      {"step_y", &shifter_state::step_y}};

#define SHIFTER_INT(field, lo, hi) {#field, offsetof(shifter_state, field), source_key_kind::i32, lo, hi, 0}

// The integers, each held to its range: the pulses are -1, 0 or 1 as the keys set them, the
// rest as their panel items run (the fade's number item 0..238 reaches past its bar's 0..127).
constexpr source_key integers[] = {SHIFTER_INT(pulse_x, -1, 1), SHIFTER_INT(pulse_y, -1, 1),
                                   SHIFTER_INT(fade_speed, 0, 238), SHIFTER_INT(fade_satur, 0, 32)};
// Written only when not 0, after the leading flags.
constexpr source_key clear_key[] = {SHIFTER_INT(clear_count, 0, 32)};

#undef SHIFTER_INT

} // namespace

void shifter_lines_write(const module_msg *msg, const shifter_state &st)
{
    for (const fraction_key &k : fractions)
        source_line_write(msg, "%s,%f", k.key, static_cast<double>(st.*k.field));
    source_lines_write(msg, &st, integers);
    for (const flag_word &f : leading_flags)
        if (st.*f.flag)
            source_line_write(msg, "%s", f.word);
    if (st.clear_count != 0)
        source_lines_write(msg, &st, clear_key);
    for (const flag_word &f : trailing_flags)
        if (st.*f.flag)
            source_line_write(msg, "%s", f.word);
}

void shifter_line_read(const char *line, shifter_state &st)
{
    const source_line parts = source_line_split(line);
    for (const fraction_key &k : fractions)
        if (std::strcmp(parts.key, k.key) == 0) {
            st.*k.field = static_cast<float>(std::atof(parts.value));
            return;
        }
    if (source_line_read(line, &st, integers) || source_line_read(line, &st, clear_key))
        return;
    for (const auto &flags : {std::span<const flag_word>(leading_flags), std::span<const flag_word>(trailing_flags)})
        for (const flag_word &f : flags)
            if (std::strcmp(parts.key, f.word) == 0) {
                st.*f.flag = 1;
                return;
            }
}
