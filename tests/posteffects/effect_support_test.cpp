// How an effect resolves a level from its stored value and selector.
#include "posteffects/effect_support.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(ResolveLevel, StoredValueMovedByItsGeneratorWithinTheRange)
{
    pfx_state s = quiet_state(64, 48);
    for (int g = 0; g < 6; ++g)
        s.gens[g].out_a = 10 * (g + 1); // generator k adds 10 k
    struct level_case {
        const char *what;
        int32_t stored;
        uint8_t selector;
        int32_t want;
    };
    // Selectors 1 to 6 add the output of gens[selector - 1]: 100 with selector 6 gives 100 + 60 =
    // 160, and 250 with selector 3 gives 280, held to 255. The other codes here add nothing, but
    // the clamp still applies.
    const level_case cases[] = {
        {"no generator", 100, 0, 100},
        {"no generator, above the range", 300, 0, 255},
        {"generator 1", 100, 1, 110},
        {"generator 6", 100, 6, 160},
        {"generator 3 past the top", 250, 3, 255},
        {"a pair names no single generator", 100, 12, 100},
        {"pair 56", 100, 56, 100},
        {"no generator 7", 100, 7, 100},
        {"touchpad x without a touchpad", 100, 'L', 100},
        {"touchpad y without a touchpad", 100, 'M', 100},
    };
    for (const level_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The resolver takes a pointer and may write through it, so each case passes a copy and
        // then checks that it is unchanged.
        int32_t stored = c.stored;
        EXPECT_EQ(pfx_resolve_level(0, &stored, c.selector, s, 0, 255), c.want);
        EXPECT_EQ(stored, c.stored);
    }
    s.gens[1].out_a = -30;
    int32_t v = 20;
    EXPECT_EQ(pfx_resolve_level(0, &v, 2, s, 5, 255), 5); // clamped, not wrapped
}

TEST(ResolveLevel, TouchpadStoresTheNextRunsValue)
{
    pfx_state s = quiet_state(64, 48);
    // Returning 0 declines the selector; 1 says a value was written. Channel 2 over 0 to 200
    // stores 0 + 2 * 200 / 4 = 100.
    pfx_touchpad_param = [](int channel, int32_t *value, uint8_t selector, int32_t lo, int32_t hi) {
        if (selector != 'L')
            return 0;
        *value = lo + channel * (hi - lo) / 4;
        return 1;
    };
    int32_t stored = 40;
    EXPECT_EQ(pfx_resolve_level(2, &stored, 'L', s, 0, 200), 40); // this run keeps the value read
    EXPECT_EQ(stored, 100);
    s.gens[2].out_a = 1;
    EXPECT_EQ(pfx_resolve_level(2, &stored, 3, s, 0, 200), 101); // not a touchpad code
    // The hook is global, and the level cases above expect no touchpad, so it must not outlive
    // this test.
    pfx_touchpad_param = nullptr;
}

TEST(PackRgb, ComponentsHeldToAByte)
{
    EXPECT_EQ(pfx_pack_rgb(1, 2, 3), 0x00010203u);
    EXPECT_EQ(pfx_pack_rgb(300, -5, 255), 0x00FF00FFu);
}

TEST(ComboFadeBlend, KeepsOnlyForTheTwoFadeModes)
{
    // Two pixels: the kept frame is grey 200, the effect's result grey 0 (alpha 255 both).
    render_size_scope size(2, 1);
    uint32_t frame[2] = {0xFFC8C8C8, 0xFFC8C8C8}, keep[2] = {};
    struct mode_case {
        uint8_t mode;
        int32_t level;
        uint32_t want; // 0 + floor(200 f / 256)
    };
    // Mode 1 takes the level as f: 200 * 128 / 256 is 100, or 0x64. Mode 2 counts the other way, f
    // = 255 - 64 = 191, and 200 * 191 / 256 floors to 149, or 0x95.
    const mode_case cases[] = {
        {0, 128, 0xFF000000}, {1, 128, 0xFF646464}, {2, 64, 0xFF959595}, {3, 128, 0xFF000000},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.mode);
        frame[0] = frame[1] = 0xFFC8C8C8;
        // The keep has to come before the frame is overwritten. For modes 0 and 3 it gives null,
        // which the blend must accept and leave the frame black.
        const uint32_t *kept = pfx_fade_keep(frame, c.mode, keep);
        EXPECT_EQ(kept != nullptr, c.mode == 1 || c.mode == 2);
        frame[0] = frame[1] = 0xFF000000;
        pfx_fade_blend(frame, kept, c.mode, c.level);
        EXPECT_EQ(frame[1], c.want);
    }
}

} // namespace
