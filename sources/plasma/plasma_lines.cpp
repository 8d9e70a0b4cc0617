// The plasma source's state lines: sixteen sine parameters and four periods. The colours
// and the rebuild flags are not saved.
#include "sources/plasma/plasma.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Ties a line's key to the member it fills, so that one table serves both directions:
// plasma_lines_write walks it to print and plasma_line_read to match. A parameter added to it is
// written and read with no other change.
struct float_key {
    const char *key;
    float plasma_state::*field;
};

constexpr float_key float_keys[] = {
    {"plasma1_s1x", &plasma_state::plasma1_s1x}, {"plasma1_s2x", &plasma_state::plasma1_s2x},
    {"plasma1_s1y", &plasma_state::plasma1_s1y}, {"plasma1_s2y", &plasma_state::plasma1_s2y},
    {"plasma1_p1x", &plasma_state::plasma1_p1x}, {"plasma1_p2x", &plasma_state::plasma1_p2x},
    {"plasma1_p1y", &plasma_state::plasma1_p1y}, {"plasma1_p2y", &plasma_state::plasma1_p2y},
    {"plasma2_s1x", &plasma_state::plasma2_s1x}, {"plasma2_s2x", &plasma_state::plasma2_s2x},
    {"plasma2_s1y", &plasma_state::plasma2_s1y}, {"plasma2_s2y", &plasma_state::plasma2_s2y},
    {"plasma2_p1x", &plasma_state::plasma2_p1x}, {"plasma2_p2x", &plasma_state::plasma2_p2x},
    {"plasma2_p1y", &plasma_state::plasma2_p1y}, {"plasma2_p2y", &plasma_state::plasma2_p2y},
};

// The key is the member's own name as a string, so renaming the member changes the saved key and
// lines written earlier no longer match.
#define PLASMA_PERIOD(field) {#field, offsetof(plasma_state, field), source_key_kind::i32, 200, 20000, 0}

// The swing periods in ms, held to the panel's range.
constexpr source_key period_keys[] = {PLASMA_PERIOD(plasma1_tx), PLASMA_PERIOD(plasma1_ty),
                                      PLASMA_PERIOD(plasma2_tx), PLASMA_PERIOD(plasma2_ty)};

#undef PLASMA_PERIOD

} // namespace

void plasma_lines_write(const module_msg *msg, const plasma_state &st)
{
    // %f keeps six decimals: a plasma1_s1x of 1.5207959 is written as 1.520796.
    for (const float_key &k : float_keys)
        source_line_write(msg, "%s,%f", k.key, static_cast<double>(st.*k.field));
    source_lines_write(msg, &st, period_keys);
}

void plasma_line_read(const char *line, plasma_state &st)
{
    if (!line)
        return;
    const source_line parts = source_line_split(line);
    // Unlike the periods, these values are stored as atof gives them, 0 for text that is not a
    // number. No rebuild flag is set, so the tables keep their present sines until a rebuild is
    // asked for.
    for (const float_key &k : float_keys)
        if (std::strcmp(parts.key, k.key) == 0)
            st.*k.field = static_cast<float>(std::atof(parts.value));
    source_line_read(line, &st, period_keys);
}
