// The picmaze tests' deck: a 64 x 48 frame on deck row 1, the built-in blend table, an empty
// picture list, and pictures whose pixels tell where they were taken from.
#pragma once

#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picmaze/picmaze.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

class PicmazeTest : public ::testing::Test {
public:
    static constexpr int32_t W = 64, H = 48;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, picmaze_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        picmaze_pictures.count = 0;
    }
    void TearDown() override { picmaze_pictures.count = 0; }

    // Pixel (x, y) of picture A: green x, blue y; of picture B: red 0x80 + y, blue x.
    static uint32_t a_pixel(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y); }
    static uint32_t b_pixel(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(0x80 + y) << 16 | static_cast<uint32_t>(x); }

    // Registers A (a_w x a_h) and B (b_w x b_h) under other owners, then loads the module,
    // sends message 13 and resets the deck: the list holds A (0) and B (1), the deck chooses
    // A as pic1 and B as pic2.
    void start(int32_t a_w = 100, int32_t a_h = 60, int32_t b_w = W, int32_t b_h = H)
    {
        world.add("pics\\A.tga", "picblur", a_w, a_h, a_pixel);
        world.add("pics\\b.tga", "noise", b_w, b_h, b_pixel);
        ASSERT_TRUE(deck.load("picmaze"));
        deck.send(module_msg_all_loaded);
        deck.reset();
        inst().pic2 = 1;
    }

    picmaze_state &inst() { return deck.instance_as<picmaze_state>(); }

    // Walker i placed at (x, y) heading dir, inside a long segment.
    void place(int i, int32_t x, int32_t y, int32_t dir)
    {
        picmaze_walker &w = inst().walkers[i];
        w = {x, y, x, y, dir, 0, 1000, 1000, 0};
    }
};
