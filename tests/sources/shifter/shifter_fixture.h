// The shifter tests' deck: a 100 x 6 frame on deck row 1 holding a numbered pattern, the
// built-in blend table, the mixer's cross-fade at 0, and no maps loaded.
#pragma once

#include "core/mixer_state.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/shifter/shifter.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class ShifterTest : public ::testing::Test {
public:
    static constexpr int32_t W = 100, H = 6;

protected:
    source_env env{W, H};
    source_deck deck{env, shifter_proc, 1};
    int32_t saved_cross_fade = 0;

    void SetUp() override
    {
        coltab_fill_default();
        saved_cross_fade = mixer_state.cross_fade;
        mixer_state.cross_fade = 0;
        shifter_working = {};
        shifter_maps_release(); // no maps: message 0 runs only where a test sends it
        deck.reset();
    }
    void TearDown() override
    {
        mixer_state.cross_fade = saved_cross_fade;
        shifter_maps_release();
    }

    // Pattern pixel (x, y): its number in the green and blue bytes, opaque.
    static uint32_t pattern(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y * W + x); }

    void fill_pattern()
    {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                deck.frame()[y * W + x] = pattern(x, y);
    }

    // True when the frame is the pattern moved dx pixels right and dy down, wrapping.
    ::testing::AssertionResult moved(int32_t dx, int32_t dy)
    {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t expected = pattern(((x - dx) % W + W) % W, ((y - dy) % H + H) % H);
                if (deck.pixel(x, y) != expected)
                    return ::testing::AssertionFailure() << "at " << x << ", " << y << ": " << deck.pixel(x, y)
                                                         << " instead of " << expected;
            }
        return ::testing::AssertionSuccess();
    }

    // A grey TGA of W x H bytes, all value.
    static std::vector<uint8_t> grey(uint8_t value, int32_t w = W, int32_t h = H)
    {
        return tga_file(3, 8, static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                        std::vector<uint8_t>(static_cast<size_t>(w) * h, value));
    }

    shifter_state &inst() { return deck.instance_as<shifter_state>(); }
};
