// plasma_support.h: a plasma deck with its tables loaded, and table patterns of the tests.
#pragma once

#include "sources/module_procs.h"
#include "sources/plasma/plasma.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace plasma_test {

// A byte of table n (0, 1) at column c, row r.
inline uint8_t &table_at(int n, int32_t c, int32_t r)
{
    return plasma_tables[n].pixels[static_cast<size_t>(r) * plasma_table_size + static_cast<size_t>(c)];
}

// Writes fn(column, row) into every byte of table n.
template <typename Fn>
void fill_table(int n, Fn fn)
{
    for (int32_t r = 0; r < plasma_table_size; ++r)
        for (int32_t c = 0; c < plasma_table_size; ++c)
            table_at(n, c, r) = static_cast<uint8_t>(fn(c, r));
}

// The grey of gradient entry i from black to white: i 255 >> 8 in each channel.
inline uint32_t grey_entry(int32_t i)
{
    const auto v = static_cast<uint32_t>(i * 255 >> 8);
    return v << 16 | v << 8 | v;
}

} // namespace plasma_test
