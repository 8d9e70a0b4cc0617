// The shifter state lines (messages 5 and 6): positions as fractions, flags as bare words.
#include "sources/shifter/shifter.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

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

struct integer_key {
    const char *key;
    int32_t shifter_state::*field;
};
constexpr integer_key integers[] = {{"pulse_x", &shifter_state::pulse_x},       {"pulse_y", &shifter_state::pulse_y},
                                    {"fade_speed", &shifter_state::fade_speed}, {"fade_satur", &shifter_state::fade_satur},
                                    {"clear_count", &shifter_state::clear_count}};

} // namespace

void shifter_lines_write(const module_msg *msg, const shifter_state &st)
{
    for (const fraction_key &k : fractions)
        source_line_write(msg, "%s,%f", k.key, static_cast<double>(st.*k.field));
    for (const integer_key &k : integers)
        if (k.field != &shifter_state::clear_count)
            source_line_write(msg, "%s,%d", k.key, st.*k.field);
    for (const flag_word &f : leading_flags)
        if (st.*f.flag)
            source_line_write(msg, "%s", f.word);
    if (st.clear_count != 0)
        source_line_write(msg, "clear_count,%d", st.clear_count);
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
    for (const integer_key &k : integers)
        if (std::strcmp(parts.key, k.key) == 0) {
            st.*k.field = str_to_int(parts.value);
            return;
        }
    for (const auto &flags : {std::span<const flag_word>(leading_flags), std::span<const flag_word>(trailing_flags)})
        for (const flag_word &f : flags)
            if (std::strcmp(parts.key, f.word) == 0) {
                st.*f.flag = 1;
                return;
            }
}
