// What the slider tests share: a deck of the slider source over a data folder of banks
// written by the test, with flat pictures whose colour tells which one a frame shows.
#pragma once

#include "core/engine_settings.h"
#include "gfx/resample.h"
#include "gfx/scale.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/slider/slider.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A 32-bit TGA of w x h pixels of one colour (B, G, R, A as the bytes of 0xAARRGGBB).
inline std::vector<uint8_t> slider_flat_tga(uint16_t w, uint16_t h, uint32_t colour)
{
    std::vector<uint8_t> body;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        for (int k = 0; k < 32; k += 8)
            body.push_back(static_cast<uint8_t>(colour >> k));
    return tga_file(2, 32, w, h, body, 0, 8);
}

// The colour of test picture n: every byte (alpha too) 16 (n + 1), so that blends of two
// pictures are worked out per byte alike.
constexpr uint32_t slider_colour(int n)
{
    return 0x01010101u * static_cast<uint32_t>(16 * (n + 1));
}

class SliderDeck : public ::testing::Test {
protected:
    SliderDeck() : env(8, 6) {}
    void SetUp() override
    {
        coltab_fill_default();
        gfxlib_bilinear_weights_fill(); // the scalers' weights, as the engine's start builds them
        bilinear_weights_init();
        saved_settings = engine_settings;
        engine_settings.gui_shown = 0;
    }
    void TearDown() override
    {
        for (source_deck *d : {&deck, &deck1})
            if (d->state_size() > 0)
                d->send(module_msg_close); // releases the pictures the deck holds
        engine_settings = saved_settings;
    }

    // A bank list line per entry and, for each bank, its list and its frame-sized pictures
    // named p0.tga, p1.tga, ... of colours slider_colour(base + k).
    void put_bank(const std::string &folder, int pictures, int colour_base = 0)
    {
        std::string list;
        for (int k = 0; k < pictures; ++k) {
            const std::string name = "p" + std::to_string(k) + ".tga";
            tree.put("slider\\" + folder + "\\" + name, slider_flat_tga(8, 6, slider_colour(colour_base + k)));
            list += name + "\n";
        }
        tree.put("slider\\" + folder + "\\list.txt", list);
    }

    // Message 0 and the deck's reset.
    void start()
    {
        ASSERT_TRUE(deck.load("slider"));
        deck.reset();
    }
    void step(uint8_t ms = 0) { deck.time_step(ms); }
    slider_state &inst() { return deck.instance_as<slider_state>(); }

    source_env env;
    source_data_tree tree;
    source_deck deck{env, slider_proc, 0};
    source_deck deck1{env, slider_proc, 1};
    engine_settings_block saved_settings{};
};
