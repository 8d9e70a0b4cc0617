// What the twister tests share: a deck of the twister source over a generated shading.
#pragma once

#include "sources/twister/twister.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The texel a test picture holds at (x, y): its own position, y x 1024 + x.
inline uint32_t twister_texel(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y * 1024 + x); }

// A grey TGA of w x h whose pixel is shade(x, y).
template <typename Shade>
std::vector<uint8_t> twister_grey_tga(uint16_t w, uint16_t h, Shade shade)
{
    std::vector<uint8_t> body(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) // the file's rows run bottom up
        for (int x = 0; x < w; ++x)
            body[static_cast<size_t>(h - 1 - y) * w + x] = shade(x, y);
    return tga_file(3, 8, w, h, body);
}

class TwisterDeck : public ::testing::Test {
protected:
    explicit TwisterDeck(int32_t w = 1280, int32_t h = 720) : env(w, h) {}
    void TearDown() override
    {
        twister_forget_pictures();
        twister_phase.store(0.0f);
    }
    // The shading all 0, message 0 and 13 and the reset; the tables are then the plain ones.
    void start(bool with_shading = true)
    {
        if (with_shading)
            tree.put("twister\\d.tga", twister_grey_tga(1536, 1536, [](int, int) { return 0; }));
        loaded = deck.load("twister");
        module_msg m{};
        m.name = "twister";
        deck.send(module_msg_all_loaded, m);
        deck.reset();
    }
    twister_state &instance() { return deck.instance_as<twister_state>(); }

    source_env env;
    source_data_tree tree;
    picture_world world;
    source_deck deck{env, twister_proc, 0};
    bool loaded = false;
};
