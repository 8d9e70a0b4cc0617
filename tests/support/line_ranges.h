// line_ranges.h: checks that a module holds every integer state line to its key's range.
//
// For each of the texts "-2147483648", "2147483647", "99999999999" and "1e308", and once
// with the first two taking turns key by key, every key of the table is read (message 6);
// the value message 5 then writes for each key (0 when it leaves the key out) must be the
// text's value held to lo..hi: lo for the lowest, hi for the two largest, and for "1e308"
// its digits before the "e", 1, held to lo..hi. Then the deck is stepped (message 2) and
// rendered (message 4) at two engine times: run under the undefined-behaviour sanitizer,
// this shows that the module's arithmetic stays defined at the ends of every range, alone
// and combined.
//
//     const line_range ranges[] = {{"alfa1", 0, 255}, {"x1", 0, 1024}};
//     expect_lines_clamped(env, deck, ranges);
#pragma once

#include "tests/support/source_harness.h"

#include <cstdint>
#include <span>

struct line_range {
    const char *key;
    int32_t lo, hi;
};

void expect_lines_clamped(source_env &env, source_deck &deck, std::span<const line_range> ranges);
