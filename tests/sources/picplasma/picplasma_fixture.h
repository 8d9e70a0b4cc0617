// The picplasma tests' deck: an 8 x 4 frame on deck row 1, an empty picture list, and
// pictures whose green byte numbers their pixels.
#pragma once

#include "sources/module_procs.h"
#include "sources/picplasma/picplasma.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class PicplasmaTest : public ::testing::Test {
public:
    static constexpr int32_t W = 8, H = 4;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, picplasma_proc, 1};

    void SetUp() override { picplasma_pictures.count = 0; }
    void TearDown() override { picplasma_pictures.count = 0; }

    // Pixel number i (row-major) of a picture: i in the green byte, blue from blue(i).
    static uint32_t numbered(int32_t i, uint8_t blue) { return 0xFF000000u | static_cast<uint32_t>(i) << 8 | blue; }

    // Registers pictures under another owner, then loads the module, sends message 13 and
    // resets the deck.
    void start() {
        ASSERT_TRUE(deck.load("picplasma"));
        deck.send(module_msg_all_loaded);
        deck.reset();
    }

    picplasma_state &inst() { return deck.instance_as<picplasma_state>(); }

    // The picture number (green byte) of every frame pixel of row y.
    std::vector<int32_t> row_numbers(int32_t y)
    {
        std::vector<int32_t> out;
        for (int32_t x = 0; x < W; ++x)
            out.push_back(static_cast<int32_t>((deck.pixel(x, y) >> 8) & 0xFF));
        return out;
    }
};
