// The spectrum source: defaults, keys, mouse and knobs, the time step, the band store with
// its threshold and history, the bars with the widening pass, the graphs, the deformed
// object and the sample buffer.
#include "platform/platform.h"
#include "sources/module_procs.h"
#include "sources/spectrum/spectrum.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/log_capture.h"
#include "tests/support/model3d_bytes.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A spectrum the tests fill (nothing fills the engine's own).
std::array<float, 1024> test_bands{};
// Handed to the source as its spectrum link. The pointer stays the same for the whole run, so a
// test changes what the next render reads just by writing to test_bands.
float *test_spectrum()
{
    return test_bands.data();
}

// A spindle: four points round the middle, and a top and a bottom off the axis at x 2.
std::vector<uint8_t> spindle_bytes(float top_x)
{
    // Vertices 0 to 3 are the ring at y 0; 4 is the top and 5 the bottom, the two the tests look
    // at. Both lie at x top_x rather than on the axis, because a factor applied to x would leave a
    // point at x 0 where it is.
    return model3d_bytes({{6, 0, 0}, {0, 0, 6}, {-6, 0, 0}, {0, 0, -6}, {top_x, 6, 0}, {top_x, -6, 0}},
                         {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}, {5, 1, 0}, {5, 2, 1}, {5, 3, 2}, {5, 0, 3}});
}

// The deck sits on row 1, so the tests look for its data at index 1 of the band stores and drawn
// models, and use other rows to check that nothing spills over.
class Spectrum : public ::testing::Test {
protected:
    source_env env{640, 480};
    source_data_tree tree;
    source_deck deck{env, spectrum_proc, 1};

    Spectrum()
    {
        // The array outlives each test object, so bands written by an earlier test have to be
        // wiped here.
        test_bands.fill(0.0f);
        source_links.spectrum = test_spectrum;
        // The model files must exist before load, which reads them. Each gets its own top x, 2 for
        // the first up to 6 for the last, so a vertex alone tells which file a shape came from.
        tree.put("spectrum\\sphere.3d", spindle_bytes(2));
        tree.put("spectrum\\geosph.3d", spindle_bytes(3));
        tree.put("spectrum\\pyramid.3d", spindle_bytes(4));
        tree.put("spectrum\\line_128.3d", spindle_bytes(5));
        tree.put("spectrum\\plane.3d", spindle_bytes(6));
        deck.load("spectrum");
        deck.reset();
    }
    spectrum_state &st() { return deck.instance_as<spectrum_state>(); }
    // Compares whole pixels, the fourth byte included, within the top left w x h part of the
    // frame.
    uint32_t count_not(uint32_t value, int32_t w, int32_t h)
    {
        uint32_t n = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                n += deck.pixel(x, y) != value;
        return n;
    }
};

TEST_F(Spectrum, ANewDeckDrawsTheCentreLineAcrossTheFrameAtAnyRenderSize)
{
    struct {
        int32_t w, h, row; // the two rows of the line: row - 1 and row
    } sizes[] = {{640, 480, 240}, {1280, 720, 360}, {64, 48, 24}, {7, 3, 1}};
    for (const auto &s : sizes) {
        env.resize(s.w, s.h);
        // The reset takes the centre from the frame size, so it has to follow the resize. In the 7
        // x 3 frame the centre is 3, 1 and the line covers rows 0 and 1.
        deck.reset();
        EXPECT_EQ(st().centre_x, s.w / 2);
        EXPECT_EQ(st().centre_y, s.row);
        EXPECT_EQ(st().mode, 0);
        EXPECT_EQ(st().bar_styles, 1);
        EXPECT_EQ(st().bar_height, 500);
        deck.fill(0);
        deck.render();
        for (int32_t y = 0; y < s.h; ++y)
            for (int32_t x = 0; x < s.w; ++x) {
                // All bands are 0 here, so each bar shrinks to its starting points: one in the row
                // above the centre and one in the centre row.
                const bool line = y == s.row - 1 || y == s.row;
                if (!line)
                    EXPECT_EQ(deck.pixel(x, y), 0u) << s.w << " " << x << "," << y;
                else if (x > 0)
                    EXPECT_EQ(deck.pixel(x, y), 0x00FFFFFFu) << s.w << " " << x << "," << y; // widened
                else
                    EXPECT_NE(deck.pixel(x, y) & 0xFFFFFFu, 0u) << s.w << " " << y; // the bar's own point
            }
    }
}

// A pixel turns white when its left neighbour is not 0. The test switches the bars off, so what
// changes in the frame comes from this pass alone.
TEST_F(Spectrum, TheWideningPassGrowsEveryPixelOneToTheRightAFrame)
{
    env.resize(64, 48);
    deck.reset();
    deck.key_down('Q'); // clear off: style 1 toggled off, no bars
    EXPECT_EQ(st().bar_styles, 0);
    deck.fill(0);
    deck.frame()[5 * 64 + 10] = 0x01000000u; // only the alpha byte: not 0
    // Were the pass to run on over the row's end, this pixel would whiten (0, 8), which is checked
    // below.
    deck.frame()[7 * 64 + 63] = 0x00000001u; // the last column has nothing to its right
    for (int32_t x = 20; x <= 40; ++x) // a run across the pass's groups of pixels
        deck.frame()[9 * 64 + x] = 0x00000100u * static_cast<uint32_t>(x);
    deck.render();
    EXPECT_EQ(deck.pixel(11, 5), 0x00FFFFFFu);
    EXPECT_EQ(deck.pixel(12, 5), 0u); // a pixel turned white does not spread in the same pass
    EXPECT_EQ(deck.pixel(0, 8), 0u);
    EXPECT_EQ(deck.pixel(20, 9), 0x00001400u); // its left neighbour is 0
    for (int32_t x = 21; x <= 41; ++x)
        EXPECT_EQ(deck.pixel(x, 9), 0x00FFFFFFu) << x;
    // Column 41 turned white only in this pass, so it must not yet have spread to 42.
    EXPECT_EQ(deck.pixel(42, 9), 0u);
    deck.render();
    EXPECT_EQ(deck.pixel(12, 5), 0x00FFFFFFu);
    EXPECT_EQ(deck.pixel(13, 5), 0u);
    // After two passes row 5 holds columns 10 to 12 and row 7 its single pixel, which makes 4; row
    // 9 holds columns 20 to 42, which makes 23.
    EXPECT_EQ(count_not(0, 64, 48), 4u + 23u);
}

// Each case presses its keys on a freshly reset deck and compares the whole set of switches, so a
// key that also changes something it should not is caught. The digit keys choose a mode one lower
// than the digit: '2' gives mode 1.
TEST_F(Spectrum, KeysActByModeThenInEveryMode)
{
    struct step {
        uint8_t key;
        uint8_t modifiers;
    };
    // The numbers follow the order of the fields below. In the second case the styles go from 1 to
    // 3 with W, to 2 with Q and to 2 | 64 with T.
    struct {
        const char *what;
        std::vector<step> keys;
        uint8_t mode, clear, styles, random, reverse, graphs, blue, red;
        uint8_t geosphere, pyramid, mirror, flip, twist, rotate_x, rotate_y, depth, history;
    } cases[] = {
        {"defaults", {}, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"clear off: styles toggle", {{'W', 0}, {'Q', 0}, {'T', 0}}, 0, 0, 2 | 64, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"C in mode 0: style 1, no random, clear toggled", {{'P', 0}, {'W', 0}, {'C', 0}}, 0, 1, 1, 0, 0, 1, 1, 1,
         0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"clear on: a style key makes it the only one", {{'C', 0}, {'E', 0}, {'S', 0}}, 0, 1, 8, 0, 0, 1, 1, 1, 0, 0,
         0, 0, 0, 0, 0, 0, 0},
        {"P in mode 0: random styles; space reverses", {{'P', 0}, {' ', 0}}, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
         0, 0, 0},
        {"Ctrl keys count for nothing", {{'C', source_deck::lctrl}, {'2', source_deck::rctrl}}, 0, 0, 1, 0, 0, 1, 1, 1,
         0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"C in mode 1 only toggles clear", {{'2', 0}, {'C', 0}}, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"mode 1: graphs and colour channels", {{'2', 0}, {'Q', 0}, {'W', 0}, {'J', 0}, {'L', 0}}, 1, 0, 1, 0, 0, 2, 0,
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"mode 4: the object's switches", {{'5', 0}, {'O', 0}, {'P', 0}, {'M', 0}, {'S', 0}, {'T', 0}, {'R', 0},
                                           {'X', 0}, {'H', 0}},
         4, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
        {"mode 5: P toggles the history", {{'6', 0}, {'P', 0}}, 5, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"mode 7 reached by 7", {{'7', 0}, {'Q', 0}}, 6, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        deck.reset();
        for (const step &k : c.keys)
            deck.key_down(k.key, k.modifiers);
        const spectrum_state &s = st();
        EXPECT_EQ(s.mode, c.mode) << c.what;
        EXPECT_EQ(s.clear, c.clear) << c.what;
        EXPECT_EQ(s.bar_styles, c.styles) << c.what;
        EXPECT_EQ(s.random_styles, c.random) << c.what;
        EXPECT_EQ(s.reverse, c.reverse) << c.what;
        EXPECT_EQ(s.graphs, c.graphs) << c.what;
        EXPECT_EQ(s.blue, c.blue) << c.what;
        EXPECT_EQ(s.green, 1) << c.what;
        EXPECT_EQ(s.red, c.red) << c.what;
        // The order is that of the keys O, P, M, S, T, R, X, H in the mode 4 case, so the switch
        // number in a failure message points to its key.
        const uint8_t mode4[8] = {s.geosphere, s.pyramid, s.mirror, s.flip, s.twist, s.rotate_x, s.rotate_y, s.depth_from_y};
        const uint8_t want4[8] = {c.geosphere, c.pyramid, c.mirror, c.flip, c.twist, c.rotate_x, c.rotate_y, c.depth};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(mode4[k], want4[k]) << c.what << " switch " << k;
        EXPECT_EQ(s.history, c.history) << c.what;
    }

    // V stops the band offset where it is and sets it back.
    st().offset_speed = 9;
    st().band_offset = 100;
    deck.key_down('V');
    EXPECT_EQ(st().offset_speed, 0);
    EXPECT_EQ(st().band_offset, 0);
}

TEST_F(Spectrum, TheMouseMovesTheCentreWithinTheFrameAndTheKnobsStepByMode)
{
    deck.mouse(100, 200);
    EXPECT_EQ(st().centre_x, 100);
    EXPECT_EQ(st().centre_y, 200);
    deck.mouse(5000, -3);
    EXPECT_EQ(st().centre_x, 639);
    EXPECT_EQ(st().centre_y, 0);

    // A knob turn is multiplied by its step and added to the default, then held to the range: 500
    // + 2 x 50 = 600, while 500 - 20 x 50 = -500 becomes 0. The threshold moves by 0.000001 a
    // step, so 100 steps give 0.0001. Knob index 0 is knob 1 in the labels.
    struct {
        const char *what;
        uint8_t mode;
        int knob;
        int8_t step;
        uint8_t modifiers;
        int32_t height, offset_speed, outline;
        float scale, threshold;
    } cases[] = {
        {"mode 0: bar height by 50", 0, 0, 2, 0, 600, 0, 16, 3.0f, 0.0f},
        {"mode 0: by 200 with left Ctrl", 0, 0, -2, source_deck::lctrl, 100, 0, 16, 3.0f, 0.0f},
        {"mode 0: held to 0", 0, 0, -20, 0, 0, 0, 16, 3.0f, 0.0f},
        {"mode 0: held to 4000", 0, 0, 127, source_deck::lctrl, 4000, 0, 16, 3.0f, 0.0f},
        {"mode 4: object scale by 0.5", 4, 0, 3, 0, 500, 0, 16, 4.5f, 0.0f},
        {"mode 4: by 1 with left Ctrl", 4, 0, 3, source_deck::lctrl, 500, 0, 16, 6.0f, 0.0f},
        {"mode 4: held to 0.1", 4, 0, -127, 0, 500, 0, 16, 0.1f, 0.0f},
        {"mode 1: knob 1 does nothing", 1, 0, 5, 0, 500, 0, 16, 3.0f, 0.0f},
        {"right Ctrl: the threshold in every mode", 1, 0, 100, source_deck::rctrl, 500, 0, 16, 3.0f, 0.0001f},
        {"right Ctrl, knob 3: the offset speed", 0, 2, -7, source_deck::rctrl, 500, -7, 16, 3.0f, 0.0f},
        {"knob 3 without right Ctrl: nothing", 0, 2, -7, 0, 500, 0, 16, 3.0f, 0.0f},
        {"right Ctrl, knob 2: the outline alpha, held to 127", 0, 1, 120, source_deck::rctrl, 500, 0, 127, 3.0f, 0.0f},
    };
    for (const auto &c : cases) {
        deck.reset();
        // Set after the reset, which puts the mode back to 0.
        st().mode = c.mode;
        deck.knob(c.knob, c.step, c.modifiers);
        EXPECT_EQ(st().bar_height, c.height) << c.what;
        EXPECT_EQ(st().offset_speed, c.offset_speed) << c.what;
        EXPECT_EQ(st().outline_alpha, c.outline) << c.what;
        EXPECT_NEAR(st().object_scale, c.scale, 1e-6f) << c.what;
        EXPECT_NEAR(st().threshold, c.threshold, 1e-9f) << c.what;
    }
    // The outlines keep the defaults' alpha whatever a deck set.
    EXPECT_EQ(static_cast<spectrum_state *>(deck.working())->outline_alpha, 16);
}

// The phase moves by 0.0005 per millisecond, so 100 ms give 0.05. After the space key it runs
// backwards, and 40 ms take 0.02 off again.
TEST_F(Spectrum, TheTimeStepTurnsThePhaseAndKeepsTheBandOffsetInRange)
{
    deck.time_step(100);
    EXPECT_NEAR(st().phase, 0.05f, 1e-5f);
    deck.key_down(' ');
    deck.time_step(40);
    EXPECT_NEAR(st().phase, 0.03f, 1e-5f);

    // The sum is wrapped into 0 to 1023 even when it is more than one turn outside: 10 + 2100 =
    // 2110 less 2 x 1024 is 62, and -1500 plus 2 x 1024 is 548. An exact turn back gives 0.
    struct {
        int32_t offset, speed, after;
    } cases[] = {{0, 3, 3}, {1022, 3, 1}, {2, -5, 1021}, {0, 1500, 476}, {0, -1500, 548}, {10, 2100, 62}, {0, -1024, 0}};
    for (const auto &c : cases) {
        st().band_offset = c.offset;
        st().offset_speed = c.speed;
        deck.time_step(1);
        EXPECT_EQ(st().band_offset, c.after) << c.offset << " + " << c.speed;
    }
}

TEST_F(Spectrum, TheBandStoreTakesTheOffsetTheThresholdAndTheHistory)
{
    for (int i = 0; i < 1024; ++i)
        test_bands[static_cast<size_t>(i)] = static_cast<float>(i) / 1000.0f;
    test_bands[3] = -0.5f;
    // A marker in the next row's store; the end of the test checks that row 1's renders left it
    // alone.
    spectrum_band_store[2][7] = -7.0f;
    st().mode = 2; // draws nothing
    st().band_offset = 5;
    deck.fill(0x12345678u);
    deck.render();
    // Points into the store itself, so the checks after later renders see the new values. Each
    // history row is 1024 floats further on.
    const float *store = spectrum_band_store[1];
    EXPECT_FLOAT_EQ(store[0], 0.005f);
    // The offset wraps round the end of the spectrum: 1020 + 5 = 1025 reads band 1, and 1022 + 5 =
    // 1027 reads band 3, the negative one.
    EXPECT_FLOAT_EQ(store[1020], 0.001f);
    EXPECT_FLOAT_EQ(store[1022], -0.5f); // a threshold of exactly 0 keeps negative bands
    EXPECT_EQ(count_not(0x12345678u, 640, 480), 0u);

    st().threshold = 0.1f;
    deck.render();
    EXPECT_FLOAT_EQ(store[0], 0.0f);
    // The threshold is taken off rather than just compared: band 205 holds 0.205, which leaves
    // 0.105. What would fall below 0 becomes 0, as in the checks on either side.
    EXPECT_NEAR(store[200], 0.105f, 1e-6f);
    EXPECT_FLOAT_EQ(store[1022], 0.0f);

    // With the history on, row r holds the spectrum of r - 1 frames before: row 1 equals row 0.
    st().threshold = 0.0f;
    st().band_offset = 0;
    st().history = 1;
    deck.render();
    // Changed between two renders, so the old value 0.007 must have moved on to row 2 while rows 0
    // and 1 both show 0.9.
    test_bands[7] = 0.9f;
    deck.render();
    EXPECT_FLOAT_EQ(store[7], 0.9f);
    EXPECT_FLOAT_EQ(store[1024 + 7], 0.9f);
    EXPECT_FLOAT_EQ(store[2048 + 7], 0.007f);
    // Another deck row has its own store.
    EXPECT_FLOAT_EQ(spectrum_band_store[2][7], -7.0f);
}

// The recorder keeps the line calls themselves, so lengths that run past the frame, such as an end
// at y -51, can be checked exactly.
TEST_F(Spectrum, BarStylesDrawTheirLinesAndNegativeBandsDrawNoneLonger)
{
    draw_recorder rec;
    st().centre_x = 300;
    st().centre_y = 200;
    test_bands[16] = 0.25f; // style 1, k 0: sqrt 0.5 x 500 = 250
    test_bands[17] = -4.0f; // k 1: a negative band gives a bar of length 0
    deck.render();
    const auto lines = rec.of(draw_call::line_aa);
    // Four lines for each of the 640 columns: up and down to the right of the centre, then the
    // same mirrored to its left.
    ASSERT_EQ(lines.size(), 640u * 4);
    struct {
        int index;
        int32_t x0, y0, x1, y1;
    } want[] = {{0, 300, 199, 300, -51}, {1, 300, 200, 300, 450}, {2, 299, 199, 299, -51},
                {3, 299, 200, 299, 450}, {4, 301, 199, 301, 199}, {5, 301, 200, 301, 200}};
    for (const auto &w : want) {
        const draw_call &l = lines[static_cast<size_t>(w.index)];
        EXPECT_EQ(l.x0, w.x0) << w.index;
        EXPECT_EQ(l.y0, w.y0) << w.index;
        EXPECT_EQ(l.x1, w.x1) << w.index;
        EXPECT_EQ(l.y1, w.y1) << w.index;
        EXPECT_EQ(l.alpha, 255) << w.index;
        EXPECT_EQ(l.skip_first, 0) << w.index;
    }
    // Style 2 runs over the rows, the others over the columns; all seven draw.
    struct {
        uint8_t styles;
        size_t lines;
    } counts[] = {{2, 480u * 4}, {4, 640u * 4}, {8, 640u * 4}, {16, 640u * 4}, {32, 640u * 4}, {64, 640u * 4},
                  {127, 480u * 4 + 6 * 640u * 4}, {0, 0}};
    for (const auto &c : counts) {
        // The recorder adds up calls over renders, so it must be emptied before each count.
        rec.clear();
        st().bar_styles = c.styles;
        deck.render();
        EXPECT_EQ(rec.of(draw_call::line_aa).size(), c.lines) << int{c.styles};
    }
    // Style 32 at phase 0: from (X, Y + k) across by +-A.
    rec.clear();
    st().bar_styles = 32;
    deck.render();
    const auto turned = rec.of(draw_call::line_aa);
    EXPECT_EQ(turned[0].x0, 300);
    EXPECT_EQ(turned[0].y0, 200);
    // The half length is again 250 from band 16: 300 - 250 = 50 here, and 300 + 250 = 550 for the
    // second line.
    EXPECT_EQ(turned[0].x1, 50);
    EXPECT_EQ(turned[0].y1, 200);
    EXPECT_EQ(turned[1].x1, 550);
}

// The test runs a copy of the generator from the same seed and expects its numbers in the same
// order. This holds only while a render takes exactly one number for its styles, since the second
// check uses the very next one.
TEST_F(Spectrum, RandomStylesDrawFromTheThreadsGenerator)
{
    st().random_styles = 1;
    sys_srand(77);
    uint32_t state = 77;
    deck.render();
    EXPECT_EQ(st().bar_styles, sys_rand_next(&state) % 128);
    // With clear on, one style (or none for 128), and the frame cleared first.
    st().clear = 1;
    deck.fill(0x00112233u);
    deck.render();
    // A remainder of 7 gives bit 128, which belongs to none of the seven styles, so that frame has
    // no bars.
    EXPECT_EQ(st().bar_styles, static_cast<uint8_t>(1 << (sys_rand_next(&state) % 8)));
    EXPECT_EQ(deck.pixel(3, 3), 0u);
}

// Band k lands k + 1 pixels from the centre on both sides, and the centre pixel itself repeats
// band 0. Only the bytes of the channels switched on are written; the others keep what the frame
// held.
TEST_F(Spectrum, GraphsWriteTheChosenColourBytesAlongTheCentreColumnAndRow)
{
    env.resize(64, 48);
    deck.reset();
    test_bands[0] = 0.0001f; // sqrt x 2000 = 20
    test_bands[1] = 1.0f;    // 2000: held to 255
    test_bands[2] = -1.0f;   // negative: 0
    test_bands[3] = 0.0004f; // 40
    deck.key_down('2');
    deck.key_down('J'); // blue off
    deck.fill(0xAA0000C0u);
    deck.render();
    // Grey 20 is 0x14 and 40 is 0x28. The blue byte C0 and the top byte AA come through from the
    // fill, and (33, 24) shows that the column next to the graph is untouched.
    struct {
        int32_t x, y;
        uint32_t pixel;
    } column[] = {{32, 24, 0xAA1414C0u}, {32, 23, 0xAA1414C0u}, {32, 25, 0xAA1414C0u}, {32, 22, 0xAAFFFFC0u},
                  {32, 26, 0xAAFFFFC0u}, {32, 21, 0xAA0000C0u}, {32, 20, 0xAA2828C0u}, {32, 47, 0xAA0000C0u},
                  {33, 24, 0xAA0000C0u}};
    for (const auto &c : column)
        EXPECT_EQ(deck.pixel(c.x, c.y), c.pixel) << c.x << "," << c.y;

    // The row graph alone, with the centre at the frame's edge; clear on.
    deck.key_down('Q');
    // Q has taken the column graph away and W adds the row graph. Blue is still off from before,
    // so the blue byte now shows the cleared 0 in place of C0.
    deck.key_down('W');
    deck.key_down('C');
    deck.mouse(63, 47);
    deck.fill(0xAA0000C0u);
    deck.render();
    EXPECT_EQ(deck.pixel(63, 47), 0x00141400u);
    // Band 1 lies two pixels left of the centre, and band 3 four pixels left, at 59. The right
    // half would fall outside the frame.
    EXPECT_EQ(deck.pixel(61, 47), 0x00FFFF00u);
    EXPECT_EQ(deck.pixel(59, 47), 0x00282800u);
    EXPECT_EQ(deck.pixel(32, 24), 0u);
    EXPECT_EQ(count_not(0, 64, 47), 0u);
}

TEST_F(Spectrum, TheObjectIsPushedOutByTheBandsOfItsHeights)
{
    // Band k holds k / 1000: mn 0, range 1023. A vertex at height y reads bands i + 40 .. i + 44
    // with i = trunc(4 y + 410), so d = (i + 42) x 3 / 1023 with the default scale 3.
    for (int i = 0; i < 1024; ++i)
        test_bands[static_cast<size_t>(i)] = static_cast<float>(i) / 1000.0f;
    deck.key_down('5');
    // The mean of five neighbouring bands of the ramp is its middle one, i + 42. At y 6, i is 434
    // and d is 476 x 3 / 1023, about 1.396, so the sphere's top moves from x 2 to about 2.79.
    auto d = [](int32_t i) { return static_cast<float>(i + 42) * 3.0f / 1023.0f; };
    // Flip reads at 410 - 4 y, which swaps 434 and 386. Mirror gives both ends the same index, 4 x
    // 6 = 24, and with flip as well 410 - 24 = 386. Twist keeps the distance 2 from the axis and
    // uses d as an angle.
    struct {
        const char *what;
        std::vector<uint8_t> keys;
        int shape;
        float top_x, bottom_x; // x of the top (y 6) and the bottom (y -6)
        float top_z;
    } cases[] = {
        {"sphere", {}, 0, 2 * d(434), 2 * d(386), 0},
        {"flip", {'S'}, 0, 2 * d(386), 2 * d(434), 0},
        {"mirror", {'M'}, 0, 2 * d(24), 2 * d(24), 0},
        {"mirror and flip", {'M', 'S'}, 0, 2 * d(386), 2 * d(386), 0},
        {"geosphere", {'O'}, 1, 3 * d(434), 3 * d(386), 0},
        {"the pyramid wins over the geosphere", {'O', 'P'}, 2, 4 * d(434), 4 * d(386), 0},
        {"twist turns instead", {'T'}, 0, 2 * std::cos(d(434)), 2 * std::cos(d(386)), 2 * std::sin(d(434))},
    };
    for (const auto &c : cases) {
        deck.reset();
        deck.key_down('5');
        for (uint8_t k : c.keys)
            deck.key_down(k);
        deck.render();
        // Several cases in a row use shape 0, yet each expects the loaded x times its own d. The
        // deformation therefore has to start from the kept copy, or the factors would multiply
        // from render to render.
        const obj3d &o = spectrum_drawn[1][c.shape].objects[0];
        EXPECT_NEAR(o.vertices[4].x, c.top_x, 1e-3f) << c.what;
        EXPECT_NEAR(o.vertices[5].x, c.bottom_x, 1e-3f) << c.what;
        EXPECT_NEAR(o.vertices[4].z, c.top_z, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(o.vertices[4].y, 6.0f) << c.what;
        // The kept copy and the other rows' copies stay as loaded.
        EXPECT_FLOAT_EQ(spectrum_kept[c.shape].objects[0].vertices[4].x, static_cast<float>(2 + c.shape)) << c.what;
        EXPECT_FLOAT_EQ(spectrum_drawn[2][c.shape].objects[0].vertices[4].x, static_cast<float>(2 + c.shape)) << c.what;
    }

    // It draws white outlines; a silent spectrum keeps the last deformation.
    deck.reset();
    deck.key_down('5');
    deck.fill(0);
    deck.render();
    EXPECT_GT(count_not(0, 640, 480), 100u);
    // With all bands equal the range is 0 and d would have nothing to be divided by, so the shape
    // of the render before is expected to stay.
    test_bands.fill(0.0f);
    deck.render();
    EXPECT_NEAR(spectrum_drawn[1][0].objects[0].vertices[4].x, 2 * d(434), 1e-3f);

    // Heights far outside the band store read its ends.
    test_bands[1] = 1.0f;
    obj3d &o = spectrum_drawn[1][0].objects[0];
    o.vertices[4].y = 1e9f;
    o.vertices[5].y = -1e9f;
    // The keys are toggles and the deck is not reset between rounds, so the three renders are
    // plain, mirrored, and mirrored with flip. At a height of 1e9 the index 4 y + 410 is about
    // 4e9, more than an int32_t can hold.
    const uint8_t keys[] = {0, 'M', 'S'};
    for (uint8_t k : keys) {
        if (k)
            deck.key_down(k);
        deck.render();
        EXPECT_TRUE(std::isfinite(o.vertices[4].x)) << k;
        EXPECT_TRUE(std::isfinite(o.vertices[5].x)) << k;
    }
}

TEST_F(Spectrum, TheObjectDrawsOnlyOnRowsWithARenderChannelAndNothingWithoutModels)
{
    // This deck needs no load of its own: the models were loaded through the fixture's deck. The
    // centre pixel would be covered if the object were drawn.
    source_deck high(env, spectrum_proc, 5);
    high.reset();
    high.key_down('5');
    high.fill(0);
    high.render();
    EXPECT_EQ(high.pixel(320, 240), 0u);

    // Missing model files: message 0 logs them; mode 4 draws nothing.
    source_data_tree empty;
    log_capture log;
    // The fixture has already loaded good models, so this second load must also drop them for the
    // frame below to stay empty.
    deck.load("spectrum");
    EXPECT_TRUE(log.has("3D model fileread error spectrum\\sphere.3d"));
    EXPECT_TRUE(log.has("3D model fileread error spectrum\\plane.3d"));
    deck.key_down('5');
    deck.fill(0);
    deck.render();
    EXPECT_EQ(count_not(0, 640, 480), 0u);
}

// Samples are 16-bit with the low byte first, and the buffer stores 127 minus the signed high
// byte: 0x10 gives 127 - 16 = 111, 0x80 gives 127 + 128 = 255 and 0xFF gives 127 + 1 = 128.
TEST_F(Spectrum, TheSampleBufferTakesHighBytesUntilItIsFull)
{
    const uint8_t samples[] = {0x00, 0x10, 0x00, 0x80, 0x00, 0xFF, 0x77};
    spectrum_sample_position = 0;
    spectrum_samples_feed(samples, 7); // three samples; the odd byte is no sample
    EXPECT_EQ(spectrum_sample_position.load(), 3);
    EXPECT_EQ(spectrum_samples[0], 111);
    EXPECT_EQ(spectrum_samples[1], 255);
    EXPECT_EQ(spectrum_samples[2], 128);
    deck.render();
    // A render starts the buffer over, so the next feed writes from the beginning again.
    EXPECT_EQ(spectrum_sample_position.load(), 0);

    // Near the end: what fits, then the buffer stays full.
    spectrum_sample_position = 65534;
    // Two places are left for three samples: 111 and 255 go in and the third is dropped. The
    // position 65536 means full and is never a place to write to.
    spectrum_samples_feed(samples, 6);
    EXPECT_EQ(spectrum_sample_position.load(), 65536);
    EXPECT_EQ(spectrum_samples[65535], 255);
    spectrum_samples_feed(samples, 6);
    EXPECT_EQ(spectrum_sample_position.load(), 65536);

    // More than 32768 bytes count as 32767: 16383 samples.
    std::vector<uint8_t> many(40000, 0x01);
    spectrum_sample_position = 0;
    spectrum_samples_feed(many.data(), 40000);
    // 32767 / 2 is 16383 whole samples, with one byte over.
    EXPECT_EQ(spectrum_sample_position.load(), 16383);
    // The position is shared by the whole program, so it is put back for the tests that follow.
    spectrum_sample_position = 0;
}

} // namespace
