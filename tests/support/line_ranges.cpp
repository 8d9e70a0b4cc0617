#include "tests/support/line_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The value message 5 wrote for key: the number after "key," (a letter after it, as in
// "roto1_time,5000s", ends it), or 0 when no line has the key (some modules leave a line
// out at 0).
int64_t written_value(const std::vector<std::string> &lines, const std::string &key)
{
    const std::string prefix = key + ",";
    for (const std::string &line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtoll(line.c_str() + prefix.size(), nullptr, 10);
    return 0;
}

struct probe {
    const char *name;
    const char *even, *odd; // the texts for the keys at even and at odd places of the table
};

int64_t expected(const char *text, const line_range &r)
{
    const int64_t given = std::string(text) == "1e308" ? 1 : std::strtoll(text, nullptr, 10);
    return std::clamp<int64_t>(given, r.lo, r.hi);
}

} // namespace

void expect_lines_clamped(source_env &env, source_deck &deck, std::span<const line_range> ranges)
{
    const probe probes[] = {
        {"lowest", "-2147483648", "-2147483648"},
        {"highest", "2147483647", "2147483647"},
        {"beyond 32 bits", "99999999999", "99999999999"},
        {"a real number", "1e308", "1e308"},
        {"lowest and highest in turn", "-2147483648", "2147483647"},
    };
    for (const probe &p : probes) {
        SCOPED_TRACE(p.name);
        for (size_t i = 0; i < ranges.size(); ++i)
            deck.read_line(std::string(ranges[i].key) + "," + (i % 2 ? p.odd : p.even));
        const std::vector<std::string> lines = deck.write_state();
        for (size_t i = 0; i < ranges.size(); ++i) {
            const line_range &r = ranges[i];
            EXPECT_EQ(written_value(lines, r.key), expected(i % 2 ? p.odd : p.even, r)) << r.key;
        }
        for (int32_t ms : {0, 123457}) {
            env.set_clock(ms);
            deck.time_step(20);
            deck.render();
        }
    }
}
