// The mk-schm tests' deck: a 64 x 48 frame on deck row 1, the resampler's weights, an empty
// picture list, and pictures whose pixels tell where they were taken from.
#pragma once

#include "gfx/resample.h"
#include "gfx/tables.h"
#include "sources/mkschm/mkschm.h"
#include "sources/module_procs.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

class MkschmTest : public ::testing::Test {
public:
    static constexpr int32_t W = 64, H = 48;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, mkscheme_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        bilinear_weights_init(); // as the engine's start does
        mkscheme_pictures.count = 0;
    }
    void TearDown() override { mkscheme_pictures.count = 0; }

    // Pixel (x, y): green x, blue y, opaque.
    static uint32_t xy_pixel(int32_t x, int32_t y)
    {
        return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 8 | static_cast<uint32_t>(y & 0xFF);
    }

    // Registers a w x h picture of xy_pixel under another owner, then loads the module, sends
    // message 13 and resets the deck, which then shows it (choice 0).
    picture *start(int32_t w = 200, int32_t h = 150)
    {
        picture *p = world.add("pics\\Scheme.tga", "picblur", w, h, xy_pixel);
        EXPECT_TRUE(deck.load("mk-schm"));
        deck.send(module_msg_all_loaded);
        deck.reset();
        return p;
    }

    mkscheme_state &inst() { return deck.instance_as<mkscheme_state>(); }
};
