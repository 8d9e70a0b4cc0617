// SCREENSHOT, BLUR, GAUSIAN, GRAY, EMBOSS, NEGA, STROBO, THRESHOLD and POSTERIZE through the
// chain.
#include "kernels/emboss.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int screenshot = 1, gausian = 16;

TEST(Screenshot, GrabsHoldsAndReleases)
{
    effect_channel ch(7, 5);
    pfx_state &s = ch.state();
    ch.fill_positions();
    s.screenshot_request = 1;
    ch.run();
    EXPECT_EQ(ch.at(6, 4), position_code(6, 4)) << "the grabbed frame passes unchanged";
    EXPECT_EQ(s.screenshot_hold, 1);
    EXPECT_EQ(s.screenshot_request, 0);

    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        ch.fill([frame](int, int) { return grey(frame); }); // the deck moves on
        ch.run();
        EXPECT_EQ(ch.at(0, 0), position_code(0, 0));
        EXPECT_EQ(ch.at(6, 4), position_code(6, 4));
    }

    s.screenshot_hold = 0; // the key releases it
    EXPECT_EQ(pfx_effect_table[screenshot].enabled(&s), 0);
    ch.fill([](int, int) { return grey(9); });
    ch.run();
    EXPECT_EQ(ch.at(6, 4), grey(9));
}

TEST(Blur, KernelByTypeWithItsBorderMirrored)
{
    // One white pixel at (3, 3) on black (alpha 255 everywhere). The four-neighbour mean
    // puts 255 / 4 = 63 beside it, the eight-neighbour mean 255 / 8 = 31 around it; the
    // one-pixel border takes the pixel just inside it.
    struct blur_case {
        const char *what;
        int32_t type;
        int x, y;
        uint32_t want;
        bool exchanged;
    };
    const blur_case cases[] = {
        {"cross: beside the pixel", 1, 2, 3, 0xFF3F3F3F, true},
        {"cross: the pixel itself", 1, 3, 3, 0xFF000000, true},
        {"cross: diagonal", 1, 2, 2, 0xFF000000, true},
        {"ring: diagonal", 2, 2, 2, 0xFF1F1F1F, true},
        {"ring: border (1, 0) takes (1, 1)", 2, 1, 0, 0xFF000000, true},
        {"type 7: nothing", 7, 3, 3, 0xFFFFFFFF, false},
        {"type 0: nothing", 0, 3, 3, 0xFFFFFFFF, false},
    };
    effect_channel ch(9, 8);
    for (const blur_case &c : cases) {
        SCOPED_TRACE(c.what);
        ch.state().blur_on = 1;
        ch.state().blur_size = c.type;
        ch.fill([](int x, int y) { return x == 3 && y == 3 ? 0xFFFFFFFFu : grey(0); });
        uint32_t *received = ch.frame;
        ch.run();
        EXPECT_EQ(ch.at(c.x, c.y), c.want);
        EXPECT_EQ(ch.frame != received, c.exchanged);
    }

    // A white pixel next to the corner: after the cross blur (1, 2) and (2, 1) hold 63, and
    // the border mirrors them onto (0, 2) and (2, 0).
    ch.state().blur_size = 1;
    ch.fill([](int x, int y) { return x == 1 && y == 1 ? 0xFFFFFFFFu : grey(0); });
    ch.run();
    EXPECT_EQ(ch.at(0, 2), 0xFF3F3F3Fu);
    EXPECT_EQ(ch.at(2, 0), 0xFF3F3F3Fu);
}

TEST(Blur, EveryTypeRefillsItsBorderByMirroring)
{
    // Borders 1, 1, 2, 2, 3, 4 by type: the pixel at distance d from the left or right edge
    // equals the one at distance 2b - 1 - d.
    const int32_t border[] = {1, 1, 2, 2, 3, 4};
    constexpr int W = 20, H = 18;
    effect_channel ch(W, H);
    for (int32_t type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        const int b = border[type - 1];
        ch.state().blur_on = 1;
        ch.state().blur_size = type;
        ch.fill([](int x, int y) { return 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 101) % 251) * 0x010101u; });
        ch.run();
        for (int y = b; y < H - b; ++y)
            for (int d = 0; d < b; ++d) {
                EXPECT_EQ(ch.at(d, y), ch.at(2 * b - 1 - d, y)) << "left, row " << y;
                EXPECT_EQ(ch.at(W - 1 - d, y), ch.at(W - 2 * b + d, y)) << "right, row " << y;
            }
    }
}

TEST(Gausian, BoxBlurAcrossDownOrBoth)
{
    // A white line one pixel wide (column 5, or row 5) on black, a window of 3: the pixel
    // beside the line takes (255 + 0 + 0) / 3 = 85; a window along the line keeps it white.
    struct gausian_case {
        const char *what;
        uint8_t type;
        int32_t size;
        uint8_t selector;
        bool column; // else a row
        int x, y;
        uint32_t rgb;
    };
    // Generator 2 adds 3.
    const gausian_case cases[] = {
        {"across, beside a column", 0, 3, 0, true, 4, 4, 0x555555},
        {"across, two away", 0, 3, 0, true, 3, 4, 0},
        {"across, on a row", 0, 3, 0, false, 4, 5, 0xFFFFFF},
        {"down, beside a row", 1, 3, 0, false, 4, 4, 0x555555},
        {"down, on a column", 1, 3, 0, true, 5, 4, 0xFFFFFF},
        {"both, beside a column", 2, 3, 0, true, 6, 4, 0x555555},
        {"both, beside a row", 2, 3, 0, false, 4, 6, 0x555555},
        {"size 0, generator 2: a window of 3", 0, 0, 2, true, 4, 4, 0x555555},
        {"size 0, pair selector: nothing", 0, 0, 34, true, 4, 4, 0},
        {"type 3: nothing", 3, 3, 0, true, 4, 4, 0},
    };
    effect_channel ch(12, 11);
    for (const gausian_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.gausian_on = 1;
        s.gausian_type = c.type;
        s.gausian_size = c.size;
        s.gausian_size_gen = c.selector;
        s.gens[1].out_a = 3;
        const bool column = c.column;
        ch.fill([column](int x, int y) { return (column ? x : y) == 5 ? 0xFFFFFFFFu : grey(0); });
        ch.run();
        EXPECT_EQ(ch.at(c.x, c.y) & 0xFFFFFF, c.rgb);
    }
    pfx_state &s = ch.state();
    s.gausian_size = 0;
    s.gausian_size_gen = 0;
    EXPECT_EQ(pfx_effect_table[gausian].enabled(&s), 0) << "size 0 and no generator";
}

TEST(GrayAndNega, WholePixelsAndColourBytes)
{
    effect_channel ch(3, 2);
    // R 200, G 100, B 50, A 7: luma floor((28 x 50 + 151 x 100) / 256) + floor(76 x 200 / 256)
    // = 64 + 59 = 123, in every byte.
    ch.state().gray_on = 1;
    ch.fill([](int, int) { return 0x07C86432u; });
    ch.run();
    EXPECT_EQ(ch.at(2, 1), 0x7B7B7B7Bu);

    ch.state() = quiet_state(3, 2);
    ch.state().nega_on = 1;
    ch.fill([](int, int) { return 0x80C08040u; });
    ch.run();
    EXPECT_EQ(ch.at(2, 1), 0x803F7FBFu) << "alpha kept";
}

// Installs a 256 x 256 grey light picture for one test.
struct test_light {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(256 * 256);
    picture saved = emboss_light_picture;
    test_light()
    {
        for (int i = 0; i < 256 * 256; ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        emboss_light_picture = picture{};
        emboss_light_picture.type = 1;
        emboss_light_picture.width = emboss_light_picture.height = 256;
        emboss_light_picture.pixels = pixels.data();
    }
    ~test_light() { emboss_light_picture = saved; }
};

TEST(Emboss, RebuildsTheLightMapOnlyWhenLevelOrLightMoves)
{
    effect_channel ch(8, 6, 1);
    test_light light; // after the channel: the module's release would free it
    pfx_state &s = ch.state();
    s.emboss_on = 1;
    s.emboss_x = 4;
    s.emboss_y = -3;
    s.emboss_level = 100;
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(s.emboss_cache_a, 100);
    EXPECT_EQ(s.emboss_cache_b, 4);
    EXPECT_EQ(s.emboss_cache_c, -3);

    // A poisoned map survives a run that needs no rebuild; a rebuild rewrites the 256 x 256
    // window at row 128 + y, column 128 + x.
    uint8_t *map = pfx_emboss_maps[1];
    auto window_poisoned = [&] {
        const uint8_t *row = map + (128 + s.emboss_y + 100) * 512 + 128 + s.emboss_x;
        return std::all_of(row, row + 256, [](uint8_t v) { return v == 0xA5; });
    };
    struct change_case {
        const char *what;
        void (*change)(pfx_state &s);
        bool rebuilt;
    };
    const change_case cases[] = {
        {"nothing changed", [](pfx_state &) {}, false},
        {"the type changed", [](pfx_state &s) { s.emboss_type = 1; }, false},
        {"the level changed", [](pfx_state &s) { s.emboss_level = 99; }, true},
        {"x changed", [](pfx_state &s) { s.emboss_x = 5; }, true},
        {"y changed", [](pfx_state &s) { s.emboss_y = 0; }, true},
        {"the keys were cleared", [](pfx_state &s) { pfx_state_invalidate_tables(&s); }, true},
    };
    for (const change_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(map, 0xA5, emboss_light_map_bytes);
        c.change(s);
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(!window_poisoned(), c.rebuilt);
        EXPECT_EQ(s.emboss_cache_a, s.emboss_level);
        EXPECT_EQ(s.emboss_cache_b, s.emboss_x);
        EXPECT_EQ(s.emboss_cache_c, s.emboss_y);
    }
}

// The inversion applied to a black pixel: pix_invert_fade gives floor(255 f / 256).
uint32_t inverted_black(int32_t f) { return static_cast<uint32_t>(255 * f / 256); }

TEST(Strobo, FlashesForHalfOfEveryPeriod)
{
    struct flash_case {
        const char *what;
        int32_t delay;
        int runs;
        std::vector<int> inverted; // runs (from 1) that show the inverted frame
    };
    const flash_case cases[] = {
        {"delay 0: every second frame", 0, 6, {1, 3, 5}},
        {"delay 2: three of six", 2, 12, {3, 4, 5, 9, 10, 11}},
    };
    for (const flash_case &c : cases) {
        SCOPED_TRACE(c.what);
        effect_channel ch(2, 2);
        ch.state().strobo_on = 1;
        ch.state().strobo_delay = c.delay;
        for (int run = 1; run <= c.runs; ++run) {
            ch.fill([](int, int) { return grey(0); });
            ch.run();
            const bool want = std::find(c.inverted.begin(), c.inverted.end(), run) != c.inverted.end();
            // Every byte moves to floor(255 x 255 / 256) past itself: black to 254, alpha 255 to 0.
            EXPECT_EQ(ch.at(1, 1), want ? 0x00FEFEFEu : grey(0)) << "run " << run;
        }
    }
}

TEST(Strobo, DelaysAbove126KeepTheirPeriod)
{
    // Delay 200: a period of 402 frames, of which the last 201 are inverted.
    effect_channel ch(1, 1);
    ch.state().strobo_on = 1;
    ch.state().strobo_delay = 200;
    std::vector<int> inverted;
    for (int run = 1; run <= 804; ++run) {
        ch.fill([](int, int) { return grey(0); });
        ch.run();
        if (ch.at(0, 0) != grey(0))
            inverted.push_back(run);
    }
    ASSERT_EQ(inverted.size(), 402u);
    EXPECT_EQ(inverted.front(), 201);
    EXPECT_EQ(inverted[200], 401);
    EXPECT_EQ(inverted[201], 603);
    EXPECT_EQ(inverted.back(), 803);
}

TEST(Strobo, CrossFadeRisesAndFallsInATriangle)
{
    // Delay 2: P = 6; the inversion steps 1..6 and back, strength step x 255 / 6: 42, 85,
    // 127, 170, 212, 255, then 212 ... 0 and up again.
    effect_channel ch(2, 1);
    pfx_state &s = ch.state();
    s.strobo_on = s.strobo_phase = s.strobo_xfd = 1; // as the command "strobo" sets them
    s.strobo_delay = 2;
    const int32_t strength[] = {42, 85, 127, 170, 212, 255, 212, 170, 127, 85, 42, 0, 42, 85};
    for (int run = 0; run < 14; ++run) {
        ch.fill([](int, int) { return grey(0); });
        ch.run();
        EXPECT_EQ(ch.at(1, 0) & 0xFF, inverted_black(strength[run])) << "run " << run + 1;
    }
    EXPECT_EQ(s.strobo_fade_step, 2);

    // Switched off (the command clears the phase with the on byte): the inversion falls
    // back to 0, and the effect stays enabled until it gets there.
    s.strobo_on = s.strobo_phase = 0;
    for (int32_t step : {1, 0}) {
        ch.fill([](int, int) { return grey(0); });
        ASSERT_NE(pfx_effect_table[20].enabled(&s), 0);
        ch.run();
        EXPECT_EQ(ch.at(1, 0) & 0xFF, inverted_black(step * 255 / 6));
    }
    EXPECT_EQ(pfx_effect_table[20].enabled(&s), 0);
}

TEST(Strobo, CrossFadeOfTheLongestDelayReachesItsPeak)
{
    // Delay 255: P = 512, so the step climbs for 512 frames and falls for 512.
    effect_channel ch(1, 1);
    pfx_state &s = ch.state();
    s.strobo_on = s.strobo_phase = s.strobo_xfd = 1;
    s.strobo_delay = 255;
    for (int run = 1; run <= 1024; ++run) {
        ch.fill([](int, int) { return grey(0); });
        ch.run();
        if (run == 256) {
            EXPECT_EQ(ch.at(0, 0) & 0xFF, inverted_black(127)); // 256 x 255 / 512
        }
        if (run == 512) {
            EXPECT_EQ(s.strobo_fade_step, 512);
            EXPECT_EQ(ch.at(0, 0) & 0xFF, inverted_black(255));
        }
    }
    EXPECT_EQ(s.strobo_fade_step, 0);
    EXPECT_EQ(s.strobo_phase, 1);
}

TEST(Threshold, TwoColoursOrPerChannel)
{
    struct threshold_case {
        const char *what;
        uint8_t mix;
        int32_t level;
        uint8_t selector;
        uint32_t in;
        uint32_t want;
    };
    // High (10, 20, 30), low (40, 50, 60); results have alpha 0. Generator 6 adds 100.
    constexpr uint32_t high = 0x000A141E, low = 0x0028323C;
    const threshold_case cases[] = {
        {"luma 255: any light is above", 0, 255, 0, 0xFF000001, high},
        {"luma 255: black is below", 0, 255, 0, 0xFF000000, low},
        {"luma 128: a sum of 381 is above 380", 0, 128, 0, 0xFF7F7F7F, high},
        {"luma 128: a sum of 380 is not", 0, 128, 0, 0xFF7F7F7E, low},
        {"luma 28 with generator 6: 128", 0, 28, 6, 0xFF7F7F7F, high},
        {"luma 28, pair selector: no generator", 0, 28, 12, 0xFF7F7F7F, low},
        {"rgb 100: R 156 above 155, G 155 and B not", 1, 100, 0, 0xFF9C9B00, 0x000A323C},
        {"rgb 255: every non-zero byte", 1, 255, 0, 0xFF010001, 0x000A321E},
        {"mix 2: nothing", 2, 255, 0, 0xFF010001, 0xFF010001},
    };
    effect_channel ch(4, 3);
    for (const threshold_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.trashhold_on = 1;
        s.trashhold_mix = c.mix;
        s.trashhold_level = c.level;
        s.trashhold_level_gen = c.selector;
        s.gens[5].out_a = 100;
        s.high_color_r = 10, s.high_color_g = 20, s.high_color_b = 30;
        s.low_color_r = 40, s.low_color_g = 50, s.low_color_b = 60;
        ch.fill([&](int, int) { return c.in; });
        ch.run();
        EXPECT_EQ(ch.at(3, 2), c.want);
    }
}

TEST(ThresholdAndDither, CrossFadeWithTheIncomingFrameDuringAComboFade)
{
    // Grey 100 falls below THRESHOLD's level 128 and below DITHER's threshold 128 at (1, 0):
    // black, alpha 0. The result r then moves toward the incoming grey by f / 256:
    // r + floor((100 - r) f / 256), alpha 0 + floor(255 f / 256); f is the fade level when
    // the effect fades out (mode 1), 255 minus it when it fades in (mode 2).
    struct fade_case {
        const char *what;
        uint8_t mode;
        int32_t fade_level;
        uint32_t want;
    };
    const fade_case cases[] = {
        {"no fade", 0, 128, 0x00000000},
        {"fading out at 0: the effect's result", 1, 0, 0x00000000},
        {"fading out at 64", 1, 64, 0x3F191919},
        {"fading out at 128: halfway", 1, 128, 0x7F323232},
        {"fading in at 255: the effect's result", 2, 255, 0x00000000},
        {"fading in at 0: the incoming frame as far as 255 / 256", 2, 0, 0xFE636363},
    };
    struct effect_case {
        const char *what;
        void (*set)(pfx_state &s, uint8_t mode);
    };
    const effect_case effects[] = {
        {"threshold", [](pfx_state &s, uint8_t mode) { s.trashhold_on = 1; s.trashhold_fade_mode = mode; }},
        {"dither", [](pfx_state &s, uint8_t mode) { s.dither_on = 1; s.dither_fade_mode = mode; }},
    };
    effect_channel ch(5, 4);
    for (const effect_case &e : effects)
        for (const fade_case &c : cases) {
            SCOPED_TRACE(std::string(e.what) + ", " + c.what);
            pfx_state &s = ch.state();
            s = quiet_state(5, 4);
            e.set(s, c.mode);
            s.combo_fade_level = c.fade_level;
            ch.fill([](int, int) { return grey(100); });
            ch.run();
            EXPECT_EQ(ch.at(1, 0), c.want);
        }
}

TEST(Posterize, FloorsColourBytesToMultiplesOfTheLevel)
{
    struct posterize_case {
        const char *what;
        int32_t level;
        uint8_t selector;
        uint32_t in, want;
    };
    // Generator 1 adds 64.
    const posterize_case cases[] = {
        {"level 1: unchanged", 1, 0, 0x12C8403F, 0x12C8403F},
        {"level 64: 200, 64, 63 to 192, 64, 0; alpha kept", 64, 0, 0x12C8403F, 0x12C04000},
        {"level 64: 130 and 255 to 128 and 192", 64, 0, 0x0082FF00, 0x0080C000},
        {"level 100: 255 to 200", 100, 0, 0xFFFFFFFF, 0xFFC8C8C8},
        {"level 0, generator 1: 64", 0, 1, 0x12C8403F, 0x12C04000},
        {"level 0, pair selector: nothing", 0, 56, 0x12C8403F, 0x12C8403F},
    };
    effect_channel ch(3, 3);
    for (const posterize_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.posterize_on = 1;
        s.posterize_level = c.level;
        s.posterize_level_gen = c.selector;
        s.gens[0].out_a = 64;
        ch.fill([&](int, int) { return c.in; });
        ch.run();
        EXPECT_EQ(ch.at(1, 2), c.want);
    }
}

} // namespace
