// The picblock tests' deck: a 64 x 48 frame on deck row 1, the built-in blend table, a data
// folder that may hold the mask, and an empty photo list.
#pragma once

#include "gfx/resample.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picblock/picblock.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class PicblockTest : public ::testing::Test {
public:
    static constexpr int32_t W = 64, H = 48;

protected:
    source_env env{W, H};
    source_data_tree tree;
    picture_world world;
    source_deck deck{env, picblock_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        bilinear_weights_init(); // as the engine's start does
        picblock_photos.count = 0;
    }
    void TearDown() override { picblock_photos.count = 0; }

    // An 8-bit grey mask of w x h whose pixel (x, y) is (x + 3 y) & 255, as the data file.
    void put_mask(uint16_t w, uint16_t h)
    {
        std::vector<uint8_t> body(static_cast<size_t>(w) * h);
        // TGA rows are stored bottom-up; the picture comes out top-down.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                body[static_cast<size_t>(h - 1 - y) * w + x] = static_cast<uint8_t>((x + 3 * y) & 255);
        tree.put("picblock\\round.tga", tga_file(3, 8, w, h, body));
    }

    // Loads the module, collects the photos registered so far and resets the deck.
    void start()
    {
        ASSERT_TRUE(deck.load("picblock"));
        deck.send(module_msg_all_loaded);
        deck.reset();
    }

    picblock_state &inst() { return deck.instance_as<picblock_state>(); }

    // The alpha byte of pixel i of row r's block buffer.
    static uint8_t block_alpha(int row, int64_t i) { return picblock_blocks[row].pixels[4 * i + 3]; }
};
