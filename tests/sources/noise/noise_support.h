// What the noise tests share: a deck of the noise source among registered pictures.
#pragma once

#include "gfx/scale.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/noise/noise.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

// A picture whose blue byte is its column and green byte its row, so that a frame pixel
// tells where in the picture it was read.
inline uint32_t noise_where(int32_t x, int32_t y)
{
    return 0xFF000000u | static_cast<uint32_t>(y & 255) << 8 | static_cast<uint32_t>(x & 255);
}

class NoiseDeck : public ::testing::Test {
protected:
    explicit NoiseDeck(int32_t w = 16, int32_t h = 12) : env(w, h) {}
    void SetUp() override
    {
        coltab_fill_default();
        gfxlib_bilinear_weights_fill(); // the scaler's weights, as the engine's start builds them
    }
    void TearDown() override { noise_forget_pictures(); }

    // Message 0 (nothing to load but the list file, if a test wrote one), the registered
    // pictures taken at message 13, then the deck reset.
    void start()
    {
        ASSERT_TRUE(deck.load("noise"));
        deck.send(module_msg_all_loaded, all_loaded());
        deck.reset();
    }
    static module_msg all_loaded()
    {
        module_msg m{};
        m.name = "noise";
        return m;
    }
    noise_state &working() { return deck.working_as<noise_state>(); }
    noise_state &instance() { return deck.instance_as<noise_state>(); }
    int32_t count() { return source_picture_count(noise_pictures); }

    source_env env;
    source_data_tree tree;
    picture_world world;
    source_deck deck{env, noise_proc, 0};
};
