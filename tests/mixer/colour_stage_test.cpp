/*
 * Runs colour_stage() over a ramp that holds the byte levels 0 to 255 and compares the output
 * bytes with worked values. The fixture points the global work and output frames at its own
 * buffers and fills them. A test then writes its settings straight into mixer_state, calls the
 * stage and reads output_frame, where the pixel index is also the input level. The stage only
 * reads the work frame, so several runs in one test share the same ramp. Settings and the output's
 * alpha carry over from one run to the next until something rewrites them. The hue table is
 * checked last, without the fixture.
 */
#include "core/frames.h"
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A 16 x 16 frame: 256 pixels, one per input level.
constexpr int32_t stage_w = 16, stage_h = 16;

// Owns both frames for the length of one test. The globals hold borrowed pointers into the
// vectors, so the vectors must not be resized while a test runs.
class ColourStage : public testing::Test {
protected:
    render_size_scope size{stage_w, stage_h};
    // Both buffers have one row more than the frame, so an access just past the last pixel still
    // lands inside the allocation.
    std::vector<uint32_t> work = std::vector<uint32_t>(size_t{stage_w} * (stage_h + 1));
    std::vector<uint32_t> output = std::vector<uint32_t>(size_t{stage_w} * (stage_h + 1));
    // Taken while the fixture is constructed, which is before SetUp() redirects the globals.
    uint32_t *saved_work = work_frame, *saved_output = output_frame;

    void SetUp() override
    {
        work_frame = work.data();
        output_frame = output.data();
        mixer_state_reset();
        // Pixel i holds level i in B, G and R; the output frame shown last has alpha 0x5A.
        for (uint32_t i = 0; i < 256; ++i) {
            // The alphas differ on purpose, 0xC3 in the work frame and 0x5A in the output, so a
            // result shows which of the two frames its alpha came from.
            work[i] = 0xC3000000u | i * 0x010101u;
            output[i] = 0x5A000000u;
        }
    }
    void TearDown() override
    {
        // The globals go back before the vectors are destroyed; otherwise later tests would hold
        // pointers to freed memory.
        work_frame = saved_work;
        output_frame = saved_output;
        mixer_state = {};
    }

    // Byte c (0 B, 1 G, 2 R, 3 A) of the output for input level i.
    int out(int i, int c) const { return (output_frame[i] >> (8 * c)) & 255; }
};

TEST_F(ColourStage, DefaultsCopyTheColoursAndKeepTheOutputsAlpha)
{
    colour_stage();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(output_frame[i], 0x5A000000u | uint32_t(i) * 0x010101u) << i;
    EXPECT_EQ(work[5], 0xC3050505u); // the work frame is only read
}

TEST_F(ColourStage, Brightness)
{
    // 63 and 64 both leave the levels unchanged; 127 and 0 give the full curves, and values
    // between blend from the input level towards a curve. The curves are not monotonic: at 127
    // level 5 gives 8 but level 6 gives 7, and at 0 level 54 gives 2 but 55 gives 1. A smooth
    // formula in their place would fail here.
    const struct {
        int32_t brightness;
        std::vector<std::pair<int, int>> level_out;
    } cases[] = {
        {63, {{0, 0}, {1, 1}, {100, 100}, {254, 254}, {255, 255}}},
        {64, {{0, 0}, {8, 8}, {128, 128}, {255, 255}}},
        // The lightening curve itself.
        {127,
         {{0, 0}, {1, 2}, {5, 8}, {6, 7}, {8, 10}, {16, 23}, {32, 46}, {64, 98}, {96, 157}, {128, 206}, {160, 236},
          {192, 249}, {224, 254}, {241, 255}, {255, 255}}},
        // The darkening curve itself.
        {0,
         {{0, 0}, {52, 0}, {53, 1}, {54, 2}, {55, 1}, {64, 2}, {96, 16}, {128, 45}, {160, 93}, {192, 153}, {224, 212},
          {240, 237}, {254, 253}, {255, 255}}},
        // Part way: 128 + (206 - 128) x 32 / 63 and 128 + (45 - 128) x 31 / 63 toward 128.
        {96, {{128, 167}}},
        {32, {{128, 88}}},
    };
    for (const auto &c : cases) {
        mixer_state.brightness = c.brightness;
        colour_stage();
        for (const auto &[level, expected] : c.level_out)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(out(level, ch), expected) << "brightness " << c.brightness << " level " << level;
    }
}

TEST_F(ColourStage, ContrastBlackensBelowItsLevelAndStretchesTheRest)
{
    // The expected values follow (level - contrast) x 255 / (255 - contrast), rounded down, with 0
    // below the contrast level. For contrast 64 and level 200 that is 136 x 255 / 191 = 181; for
    // contrast 127 it is 73 x 255 / 128 = 145.
    const struct {
        int32_t contrast;
        std::vector<std::pair<int, int>> level_out;
    } cases[] = {
        {64, {{0, 0}, {63, 0}, {64, 0}, {65, 1}, {200, 181}, {255, 255}}},
        {127, {{126, 0}, {127, 0}, {128, 1}, {200, 145}, {255, 255}}},
    };
    for (const auto &c : cases) {
        mixer_state.contrast = c.contrast;
        colour_stage();
        for (const auto &[level, expected] : c.level_out)
            EXPECT_EQ(out(level, 2), expected) << "contrast " << c.contrast << " level " << level;
    }
}

TEST_F(ColourStage, GreyOutput)
{
    // Grey is the sum of the three colours divided by 3, rounded down, here 61 / 3 = 20 = 0x14.
    // Unlike the colour output, it writes alpha 0 instead of keeping the output's.
    mixer_state.gray = 1;
    work[0] = 0xFF1F140Au; // B 10, G 20, R 31: sum 61, level 20
    colour_stage();
    EXPECT_EQ(output_frame[0], 0x00141414u);
    EXPECT_EQ(output_frame[200], 0x00C8C8C8u);

    // The grey level passes the contrast map twice: 200 to 181 to 156.
    mixer_state.contrast = 64;
    colour_stage();
    // The second pass starts from 181: (181 - 64) x 255 / 191 = 156 = 0x9C.
    EXPECT_EQ(output_frame[200], 0x009C9C9Cu);
    mixer_state.gray = 0;
    colour_stage();
    EXPECT_EQ(output_frame[200], 0x00B5B5B5u); // the grey frame left alpha 0
}

TEST_F(ColourStage, Colorize)
{
    // Full strength towards red: blue and green vanish, red stays.
    mixer_state.colorize = 127;
    mixer_state.colorize_color = 0;
    colour_stage();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(out(i, 0), 0) << i;
        ASSERT_EQ(out(i, 1), 0) << i;
        ASSERT_EQ(out(i, 2), i) << i;
    }
    // The grey output follows the blue table: black.
    mixer_state.gray = 1;
    // Red survived in the colour output above, yet the whole pixel is 0 here, alpha included,
    // because the grey path looks its level up in the blue table, which full red has emptied.
    colour_stage();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(output_frame[i], 0u) << i;

    // Half way: blue 200 - 200 x 64 / 127 = 100.
    mixer_state.gray = 0;
    mixer_state.colorize = 64;
    colour_stage();
    // The product is cut to a whole number before it is subtracted: 200 x 64 / 127 is 100.8, taken
    // as 100. Rounding the final result down instead would give 99.
    EXPECT_EQ(out(200, 0), 100);
    EXPECT_EQ(out(200, 2), 200);
}

TEST_F(ColourStage, TheColourOfColorizeWrapsThroughTheGeneratorAndStaysOnThePalette)
{
    // With the switch on, the sum wraps once by 255 and is then held to 0..255. So 250 + 10 = 260
    // becomes 5 and -1 becomes 254, but 5 - 300 = -295 only gets to -40 and is held to 0, and 200
    // + 400 = 600 gets to 345 and is held to 255. With the switch off there is no wrap, only the
    // hold.
    const struct {
        int32_t colour, gen_switch, offset;
        int entry;
    } cases[] = {
        {250, 1, 10, 5}, {0, 1, -1, 254}, {5, 1, -300, 0}, {200, 1, 400, 255}, {255, 1, 1, 1}, {100, 0, 50, 100},
        // Written directly beyond the named range.
        {300, 0, 0, 255}, {-5, 0, 0, 0}, {100000, 1, 0, 255},
    };
    mixer_state.colorize = 127;
    for (const auto &c : cases) {
        mixer_state.colorize_color = c.colour;
        mixer_state.colorize_color_gen = c.gen_switch;
        mixer_state.shared_gen.out_a = c.offset;
        colour_stage();
        // At level 255 every channel shows the hue's component.
        const uint8_t *hue = hue_palette[c.entry];
        // The palette stores red first while out() counts from blue, hence the crossed indices.
        EXPECT_EQ(out(255, 2), hue[0]) << c.colour << " " << c.offset;
        EXPECT_EQ(out(255, 1), hue[1]) << c.colour << " " << c.offset;
        EXPECT_EQ(out(255, 0), hue[2]) << c.colour << " " << c.offset;
    }
}

TEST_F(ColourStage, GeneratorSwitchesMoveTheirValuesWithinRange)
{
    // The pointers lead into the global mixer_state, so one loop can drive any of the settings. A
    // null switch leaves the generator off for that row, and its large offset must then have no
    // effect.
    const struct {
        int32_t *value, *gen_switch;
        int32_t stored, offset;
        int level, expected;
    } cases[] = {
        {&mixer_state.contrast, &mixer_state.contrast_gen, 0, 64, 200, 181},
        {&mixer_state.contrast, &mixer_state.contrast_gen, 100, 500, 200, 145}, // held to 127
        {&mixer_state.contrast, &mixer_state.contrast_gen, 64, 0, 200, 181},
        {&mixer_state.contrast, nullptr, 64, 500, 200, 181},                     // no switch
        {&mixer_state.brightness, &mixer_state.brightness_gen, 64, 63, 128, 206},
        {&mixer_state.brightness, &mixer_state.brightness_gen, 10, -80, 128, 45}, // held to 0
        {&mixer_state.colorize, &mixer_state.colorize_gen, 0, 64, 200, 100},     // blue of red
    };
    for (const auto &c : cases) {
        // Clears the value and switch of the row before; a switch left on would add this row's
        // offset to a second setting.
        mixer_state_reset();
        *c.value = c.stored;
        if (c.gen_switch)
            *c.gen_switch = 1;
        mixer_state.shared_gen.out_a = c.offset;
        colour_stage();
        EXPECT_EQ(out(c.level, 0), c.expected) << c.stored << " + " << c.offset;
    }
}

TEST_F(ColourStage, KeyBand)
{
    // Levels 100 to 110 take the key colour outright. On either side fifteen levels fade out: at
    // distance d the share of the key colour is (17 - d) / 17, from 16 / 17 next to the band to 2
    // / 17 at distance 15. The quotient is cut towards zero, so level 99 in blue is 99 - 93 = 6.
    mixer_state.key_down = 100;
    mixer_state.key_up = 110;
    mixer_state.key_color = 0; // red
    colour_stage();
    for (int i = 100; i <= 110; ++i)
        ASSERT_EQ(output_frame[i], 0x5AFF0000u) << i;
    EXPECT_EQ(out(99, 0), 6);    // 99 + (0 - 99) x 16 / 17
    EXPECT_EQ(out(85, 0), 75);   // 85 + (0 - 85) x 2 / 17
    EXPECT_EQ(out(84, 0), 84);   // beyond the fifteen levels
    EXPECT_EQ(out(99, 2), 245);  // 99 + (255 - 99) x 16 / 17
    EXPECT_EQ(out(111, 2), 246); // 111 + (255 - 111) x 16 / 17
    EXPECT_EQ(out(125, 2), 140); // 125 + (255 - 125) x 2 / 17
    EXPECT_EQ(out(126, 2), 126);

    // Cleared outside the band: only the keyed levels show, in the key colour.
    mixer_state.key_level_clear = 1;
    colour_stage();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(out(i, 0), 0) << i;
        ASSERT_EQ(out(i, 1), 0) << i;
        int red = 0;
        // With the other levels cleared, the fade starts from 0 instead of the input level, so red
        // is 255 x (17 - d) / 17, which is 15 for each step: 30 at level 85, 240 at level 99, and
        // the same in reverse above the band.
        if (i >= 85 && i <= 99)
            red = 30 + 15 * (i - 85);
        else if (i >= 100 && i <= 110)
            red = 255;
        else if (i >= 111 && i <= 125)
            red = 240 - 15 * (i - 111);
        ASSERT_EQ(out(i, 2), red) << i;
    }

    // The grey output shows neither the clearing nor the band.
    mixer_state.gray = 1;
    colour_stage();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(output_frame[i], uint32_t(i) * 0x010101u) << i;
}

TEST_F(ColourStage, KeyBandEdges)
{
    // Each row reads a channel that a wrong band or edge would change. Level 0 beside the band
    // 1..10 would show red 240 if it counted as an edge, and level 255 beside 200..254 would fall
    // to 15. Colour 999 is held to entry 255, whose blue is 4, and -3 to entry 0, which is pure
    // red.
    const struct {
        const char *name;
        int32_t down, up, colour;
        int level, channel, expected;
    } cases[] = {
        {"equal ends: no band", 50, 50, 0, 50, 0, 50},
        {"equal ends: no edge", 50, 50, 0, 49, 0, 49},
        {"reversed ends: no band", 60, 50, 0, 55, 0, 55},
        {"level 0 is never an edge", 1, 10, 0, 0, 2, 0},
        {"the band's own levels", 1, 10, 0, 1, 2, 255},
        {"level 255 is never an edge", 200, 254, 171, 255, 2, 255},
        {"a band reaching 255 covers it", 200, 255, 171, 255, 2, 0},
        {"key colour past the palette is held", 100, 110, 999, 105, 0, 4},
        {"negative key colour is held", 100, 110, -3, 105, 2, 255},
    };
    for (const auto &c : cases) {
        mixer_state_reset();
        mixer_state.key_down = c.down;
        mixer_state.key_up = c.up;
        mixer_state.key_color = c.colour;
        colour_stage();
        EXPECT_EQ(out(c.level, c.channel), c.expected) << c.name;
    }
}

TEST_F(ColourStage, ClearingWithoutABandBlackensTheColoursOnly)
{
    mixer_state.key_level_clear = 1;
    // The alpha stays 0x5A, so clearing empties the colour bytes but does not zero the pixel.
    colour_stage();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(output_frame[i], 0x5A000000u) << i;
    mixer_state.gray = 1;
    colour_stage();
    EXPECT_EQ(output_frame[77], 0x004D4D4Du);
}

TEST_F(ColourStage, OddPixelCountsAreWhollyConverted)
{
    // 15 pixels is an odd count, so a loop that handles pixels in pairs or larger groups must also
    // finish the remainder. Colorizing to red makes a converted pixel differ from a plain copy.
    render_size_scope odd{5, 3};
    mixer_state.colorize = 127;
    colour_stage();
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(output_frame[i], 0x5A000000u | uint32_t(i) << 16) << i;
    EXPECT_EQ(output_frame[15], 0x5A000000u); // past the frame: untouched
}

TEST(HuePalette, TellingRowsAndSaturation)
{
    const struct {
        int entry, r, g, b;
    } rows[] = {
        {0, 255, 0, 0},     {1, 255, 4, 0},     {2, 255, 8, 0},     {3, 255, 11, 0},   {4, 255, 16, 0},
        {5, 255, 21, 0},    {6, 255, 26, 0},    {7, 255, 32, 0},    {8, 255, 38, 0},   {9, 255, 44, 0},
        {10, 255, 51, 0},   {20, 255, 124, 0},  {41, 255, 255, 0},  {42, 251, 255, 0}, {64, 118, 255, 0},
        {84, 1, 255, 0},    {85, 0, 255, 1},    {128, 0, 255, 247}, {130, 0, 255, 254}, {131, 0, 253, 255},
        {171, 0, 1, 255},   {172, 2, 0, 255},   {192, 110, 0, 255}, {217, 253, 0, 255}, {218, 255, 0, 254},
        {255, 255, 0, 4},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(hue_palette[row.entry][0], row.r) << row.entry;
        EXPECT_EQ(hue_palette[row.entry][1], row.g) << row.entry;
        EXPECT_EQ(hue_palette[row.entry][2], row.b) << row.entry;
    }
    // Each arc: the component that runs (R 0, G 1, B 2), rising or falling strictly, with the
    // steps of an S: small near the corners, larger in the middle.
    const struct {
        // The six arcs cover entries 0 to 255 without a gap. In each arc one component runs while
        // the other two rest at 255 and 0.
        int first, last, component;
        bool rising;
    } arcs[] = {{0, 41, 1, true},      {42, 84, 0, false},   {85, 130, 2, true},
                {131, 171, 1, false},  {172, 217, 0, true},  {218, 255, 2, false}};
    for (const auto &arc : arcs) {
        int largest = 0;
        for (int e = arc.first; e <= arc.last; ++e) {
            const uint8_t *c = hue_palette[e];
            int full = 0, empty = 0;
            for (int k = 0; k < 3; ++k) {
                full += c[k] == 255;
                empty += c[k] == 0;
            }
            // One component at 255 and one at 0 means full saturation; corner entries such as 41
            // (255, 255, 0) may have two at an end, hence "at least".
            EXPECT_TRUE(full >= 1 && empty >= 1) << e;
            // The entry before belongs to another arc, where a different component runs, so there
            // is no step to measure.
            if (e == arc.first)
                continue;
            const int step = arc.rising ? c[arc.component] - hue_palette[e - 1][arc.component]
                                        : hue_palette[e - 1][arc.component] - c[arc.component];
            // A repeated or backward entry gives a step below 1.
            EXPECT_GE(step, 1) << e;
            EXPECT_LE(step, 9) << e;
            largest = std::max(largest, step);
        }
        EXPECT_GE(largest, 6) << arc.first;
    }
}

} // namespace
