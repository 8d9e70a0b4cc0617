// Shared by the q42 tests: a score file made of a few records, padded to the full count with
// records that never come due, and a deck loaded with it.
#pragma once

#include "sources/module_procs.h"
#include "sources/q42/q42.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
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

// A q42 deck at one of the two render sizes the figures are worked out for, its score empty
// and every row's data zero, as at program start.
struct q42_size {
    int32_t width, height;
};

class Q42Sized : public ::testing::TestWithParam<q42_size> {
protected:
    Q42Sized() : env(GetParam().width, GetParam().height), deck(env, q42_proc, 1) {}

    void SetUp() override
    {
        tree.put("demos\\q42\\inst.dat", q42_score_bytes_of({}));
        ASSERT_TRUE(deck.load("q42"));
        deck.reset();
    }

    // A key press, then one render with the steps the last time step left (0 after a reset).
    void press_and_render(uint8_t key)
    {
        deck.key_down(key);
        deck.render();
    }
    // A time step of periods 20-ms periods (steps = periods + 1), then one render.
    void step_and_render(uint8_t periods)
    {
        deck.time_step(periods);
        deck.render();
    }

    int32_t w() const { return GetParam().width; }
    int32_t h() const { return GetParam().height; }
    q42_state &inst() { return deck.instance_as<q42_state>(); }
    q42_row_data &row() { return q42_rows[deck.row()]; }
    q42_value_entry &entry(int channel) { return row().values[channel]; }

    source_env env;
    source_data_tree tree;
    source_deck deck;
};

inline std::string q42_size_name(const ::testing::TestParamInfo<q42_size> &info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

#define Q42_AT_BOTH_SIZES(suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Sizes, suite, ::testing::Values(q42_size{640, 480}, q42_size{1280, 720}),          \
                             q42_size_name)
