// The picslicer tests' decks: a frame on deck row 1, the built-in blend table, an empty
// photo list; the common 16 x 8 one with photos whose pixels tell where they were taken from.
#pragma once

#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picslicer/picslicer.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A deck of picslicer on a Width x Height frame on deck row 1, the built-in blend table and
// an empty photo list.
template <int32_t Width, int32_t Height>
class picslicer_deck_test : public ::testing::Test {
protected:
    source_env env{Width, Height};
    picture_world world;
    source_deck deck{env, picslicer_proc, 1};
    int photos_made = 0;

    void SetUp() override
    {
        coltab_fill_default();
        picslicer_photos.count = 0;
    }
    void TearDown() override { picslicer_photos.count = 0; }

    // Loads the module, sends message 13 and resets the deck.
    void start()
    {
        ASSERT_TRUE(deck.load("picslicer"));
        deck.send(module_msg_all_loaded);
        deck.reset();
    }
};

class PicslicerTest : public picslicer_deck_test<16, 8> {
public:
    static constexpr int32_t W = 16, H = 8;
    static constexpr uint32_t fill = 0x11223344u;

protected:
    // Photo pixel (x, y): green x, blue the low byte of y, red 0x80 plus y's high bits.
    static uint32_t where(int32_t x, int32_t y)
    {
        return 0xFF000000u | static_cast<uint32_t>(0x80 + (y >> 8)) << 16 | static_cast<uint32_t>(x) << 8 |
               static_cast<uint32_t>(y & 0xFF);
    }

    // A w x h photo of pixels where() registered and chosen, the deck set to still strips
    // v1 pixels wide (v3 0, periods 0: no swing), nothing kept; the frame filled with fill.
    void start_photo(int32_t w, int32_t h, int32_t v1 = 4)
    {
        const std::string name = "photo" + std::to_string(photos_made++) + ".tga";
        world.add(name.c_str(), "browser", w, h, where);
        start();
        picslicer_state &s = inst();
        s.photo = source_picture_count(picslicer_photos) - 1;
        s.v1 = v1;
        s.v2 = 0;
        s.v5 = 0;
        s.v7 = 0;
        deck.fill(fill);
    }

    picslicer_state &inst() { return deck.instance_as<picslicer_state>(); }
};
