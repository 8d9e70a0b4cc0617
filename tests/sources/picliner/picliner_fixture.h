// The picliner tests' deck: a 64 x 48 frame on deck row 1, the built-in blend table, and an
// empty photo list that a test fills with registered pictures of other owners.
#pragma once

#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picliner/picliner.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

class PiclinerTest : public ::testing::Test {
public:
    static constexpr int32_t W = 64, H = 48;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, picliner_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        picliner_photos.count = 0;
    }
    void TearDown() override
    {
        picliner_photos.count = 0;
        deck.send(module_msg_shutdown);
    }

    // Loads the module (a list file only where the test made a data tree), collects the
    // registered pictures and resets.
    void start()
    {
        deck.load("picliner");
        deck.send(module_msg_all_loaded);
        deck.reset();
    }

    picliner_state &inst() { return deck.instance_as<picliner_state>(); }

    // A blend table whose rows 0..127 are not the built-in ones.
    static void other_table()
    {
        for (int r = 0; r < 128; ++r)
            for (int v = 0; v < 256; ++v)
                coltab[r][v] = static_cast<uint8_t>(r * v / 3 + 1);
    }

    // What the frame holds before the lines: colours and A bytes of every value, many of A 0,
    // so that a lost blend or coverage shows.
    static uint32_t ground(int32_t x, int32_t y)
    {
        const auto v = static_cast<uint32_t>(x * 37 + y * 101);
        return ((v % 3 == 0 ? 0u : v * 29u) & 0xFF) << 24 | (v * 0x010305u & 0x00FFFFFFu);
    }
};
