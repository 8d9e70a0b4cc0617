// Shared fixture of the btcriver tests: a 1280 x 720 engine, a data folder for
// "btcriver\data.csv", and a recording MIDI sender.
#pragma once

#include "sources/btcriver/btcriver.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// One CSV line with the fields the source reads; the others hold filler.
inline std::string btc_line(int32_t time, const std::string &hash, long long value = 0,
                            const std::string &shift = "", long long value2 = 0)
{
    return std::to_string(time) + "," + hash + ",b,i,f,1,2," + std::to_string(value) + "," + shift + "," +
           std::to_string(value2) + "\n";
}

// A packed short message: status, key, velocity.
constexpr uint32_t btc_msg(uint32_t status, uint32_t key, uint32_t velocity)
{
    return status | key << 8 | velocity << 16;
}

inline std::vector<uint32_t> btc_sent;

class Btcriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        btc_sent.clear();
        btcriver_midi_send = [](uint32_t m) { btc_sent.push_back(m); };
    }
    void TearDown() override { btcriver_midi_send = saved_send_; }

    // Loads text as the data file; true when the load answered without error.
    bool load(const std::string &text)
    {
        tree.put("btcriver\\data.csv", text);
        return deck.load("btcriver");
    }
    btcriver_state &inst() { return deck.instance_as<btcriver_state>(); }
    btcriver_state &working() { return deck.working_as<btcriver_state>(); }

    source_env env{1280, 720};
    source_data_tree tree;
    source_deck deck{env, btcriver_proc, 0};

private:
    void (*saved_send_)(uint32_t) = btcriver_midi_send;
};

inline const std::string btc_ones(64, '1'); // x = y = 529 at 1280 x 720
