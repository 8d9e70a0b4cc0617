// Shared by the q42 tests: a score file made of a few records, padded to the full count with
// records that never come due, and a deck loaded with it.
#pragma once

#include "sources/module_procs.h"
#include "sources/q42/q42.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

// The bytes of a score: the given records, then records at time INT32_MAX up to 11,677.
inline std::vector<uint8_t> q42_score_bytes_of(const std::vector<q42_event> &records, size_t size = 280248)
{
    std::vector<uint8_t> bytes;
    auto put = [&](int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
    };
    for (size_t k = 0; k < 11677; ++k) {
        const q42_event e = k < records.size() ? records[k] : q42_event{INT_MAX, 0, 0, 0, 0, 0};
        for (int32_t v : {e.time, e.channel, e.trigger_flag, e.on, e.param, e.param2})
            put(v);
    }
    bytes.resize(size);
    return bytes;
}

// One deck row showing q42 at a render size, with a score of the given records.
class Q42 : public ::testing::Test {
protected:
    explicit Q42(int32_t width = 64, int32_t height = 48, uint8_t row = 0)
        : env(width, height), deck(env, q42_proc, row)
    {
    }

    void load(const std::vector<q42_event> &records)
    {
        tree.put("demos\\q42\\inst.dat", q42_score_bytes_of(records));
        ASSERT_TRUE(deck.load("q42"));
    }

    q42_state &inst() { return deck.instance_as<q42_state>(); }
    q42_row_data &row() { return q42_rows[deck.row()]; }
    q42_value_entry &entry(int channel) { return row().values[channel]; }

    source_env env;
    source_data_tree tree;
    source_deck deck;
};

// The runtime's generator, worked out independently of the code under test.
struct q42_lcg {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 32767u);
    }
};
