// The picwave tests' deck: a 48 x 4 frame on deck row 1, the built-in blend table, an
// empty picture list, and pictures whose pixels tell where they were taken from.
#pragma once

#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picwave/picwave.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

class PicwaveTest : public ::testing::Test {
public:
    static constexpr int32_t W = 48, H = 4;
    static constexpr uint32_t fill = 0x12345678u;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, picwave_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        picwave_pictures.count = 0;
    }
    void TearDown() override { picwave_pictures.count = 0; }

    // The colour bytes of a pixel: the frame's A byte is never written by the blends.
    static uint32_t rgb(uint32_t p) { return p & 0x00FFFFFFu; }

    // Picture 1's pixel (x, y): red x, blue y; picture 2's: green x, blue 0x80 + y; opaque.
    static uint32_t one(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y); }
    static uint32_t two(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(0x80 + y); }

    // Loads the module, sends message 13 and resets the deck.
    void start()
    {
        ASSERT_TRUE(deck.load("picwave"));
        deck.send(module_msg_all_loaded);
        deck.reset();
    }

    // Pictures 1 (w1 x h1) and 2 (w2 x h2) registered and chosen; the scan set to steps of
    // v5 / 2 (v4 0: no swing), no shift (v9 0), picture 2 fully over picture 1 (cros 255),
    // no vertical swing (v7 = v8 = 0), nothing kept; the frame filled with fill.
    void start_scan(int32_t w1, int32_t h1, int32_t w2, int32_t h2, int32_t v5 = 8)
    {
        world.add("one.tga", "browser", w1, h1, one);
        world.add("two.tga", "browser", w2, h2, two);
        start();
        picwave_state &s = inst();
        s.pic1 = source_picture_count(picwave_pictures) - 2; // the two just registered
        s.pic2 = s.pic1 + 1;
        s.v4 = 0;
        s.v5 = v5;
        s.v9 = 0;
        s.cros = 255;
        s.v7 = 0;
        s.v8 = 0;
        s.keep_bg = 0;
        deck.fill(fill);
    }

    picwave_state &inst() { return deck.instance_as<picwave_state>(); }
};
