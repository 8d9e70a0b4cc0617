// The capture source over the synthetic driver: the frame store, the frame choice, keys and
// state lines, the display paths and post steps, the live picture, the thumbnail, the panel
// and the deck counts.
#include "core/decks.h"
#include "core/engine_settings.h"
#include "gfx/imgcache.h"
#include "gfx/scale.h"
#include "gui/panel.h"
#include "platform/platform.h"
#include "sources/capture/capture.h"
#include "sources/module_procs.h"
#include "tests/sources/capture/synthetic_driver.h"
#include "tests/support/panel_expect.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {


// The post-step tests paint the picture's centre 0x00A0A0 and its edges 0x000050; the
// bilinear zoom weighs a flat area a little below its value.
bool centre_colour(uint32_t p)
{
    return (p >> 8 & 0xFF) >= 0x9C && (p & 0xFF) >= 0x9C && (p >> 16 & 0xFF) == 0;
}

class Capture : public ::testing::Test {
protected:
    capture_world world{};
    std::unique_ptr<source_env> env;
    std::unique_ptr<source_deck> deck;

    // Loads the source with the driver reporting format, at render size W x H, and resets
    // deck row 0.
    void start(int32_t W, int32_t H, sys_capture_format format, std::initializer_list<const char *> config = {})
    {
        gfxlib_bilinear_weights_fill(); // the engine's start fills them
        for (const char *line : config)
            config_add_line(line);
        synthetic_driver::format = format;
        env = std::make_unique<source_env>(W, H);
        deck = std::make_unique<source_deck>(*env, capture_proc, 0);
        ASSERT_TRUE(deck->load("capture"));
        deck->reset();
    }
    capture_state &inst() { return deck->instance_as<capture_state>(); }

    static void paint(int32_t index, uint32_t colour)
    {
        auto &b = capture_ring.buffers[static_cast<size_t>(index)];
        std::fill(b.begin(), b.end(), colour);
    }
    // Ring buffer i holds colour i + 1 everywhere.
    static void paint_ring()
    {
        for (int32_t i = 0; i < capture_ring.ring_size; ++i)
            paint(i, static_cast<uint32_t>(i + 1));
    }
    // The ring buffer the deck shows (colour - 1), read in the bottom row, which the scaled
    // path takes from the ring's first row.
    int32_t shown()
    {
        deck->render();
        return static_cast<int32_t>(deck->pixel(0, render_size.height - 1) & 0xFFFFFF) - 1;
    }
};

// ---- The frame store -----------------------------------------------------------------------

TEST_F(Capture, EachFormatIsConvertedIntoTheNextRingBuffer)
{
    struct store_case {
        sys_capture_format format;
        std::vector<uint8_t> frame;
        std::vector<uint32_t> expected; // 4 x 2 pixels, the alpha as the ring holds it
    };
    const uint32_t red = 0xFE0000, red2 = 0xCF0000, blue = 0x0000FF, white = 0xFEFEFE;
    const store_case cases[] = {
        // RGB555: blue bits 0-4, green 5-9, red 10-14, bit 15 ignored; alpha untouched (0).
        {{4, 2, 16, 0},
         {0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x00, 0x80, 0x21, 0x04, 0x00, 0x00, 0xFF, 0xFF},
         {0xF8F8F8, 0x0000F8, 0x00F800, 0xF80000, 0, 0x080808, 0, 0xF8F8F8}},
        {{4, 2, 24, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
         {0x030201, 0x060504, 0x090807, 0x0C0B0A, 0x0F0E0D, 0x121110, 0x151413, 0x181716}},
        // 32 bits: the fourth byte is taken too.
        {{4, 2, 32, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
          29, 30, 31, 32},
         {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D, 0x14131211, 0x18171615, 0x1C1B1A19, 0x201F1E1D}},
        // Packed YUV keeps the row order.
        {{4, 2, 16, sys_capture_yuy2},
         {81, 90, 41, 240, 41, 240, 41, 110, 235, 128, 235, 128, 16, 128, 16, 128},
         {red, red2, blue, blue, white, white, 0, 0}},
        {{4, 2, 16, sys_capture_uyvy},
         {90, 81, 240, 41, 240, 41, 110, 41, 128, 235, 128, 235, 128, 16, 128, 16},
         {red, red2, blue, blue, white, white, 0, 0}},
        // I420 reverses the rows: luma row 0 (red, blue blocks) lands in the last row.
        {{4, 2, 12, sys_capture_i420},
         {81, 81, 41, 41, 81, 81, 41, 41, 90, 240, 240, 110},
         {red, red, blue, blue, red, red, blue, blue}},
    };
    for (const store_case &c : cases) {
        start(16, 8, c.format);
        const int32_t before = capture_ring.write_index.load();
        synthetic_driver::deliver(c.frame);
        const int32_t index = capture_ring.write_index.load();
        EXPECT_EQ(index, (before + 1) % 16);
        const auto &b = capture_ring.buffers[static_cast<size_t>(index)];
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(b[i], c.expected[i]) << "format " << c.format.compression << "/" << c.format.bits << " pixel " << i;
        deck.reset();
        env.reset();
        capture_shutdown();
    }
}

TEST_F(Capture, FramesAreDroppedWhileNoDeckHoldsTheSourceWhilePausedAndWhenShort)
{
    synthetic_driver::format = {4, 2, 24, 0};
    env = std::make_unique<source_env>(16, 8);
    deck = std::make_unique<source_deck>(*env, capture_proc, 0);
    ASSERT_TRUE(deck->load("capture"));
    const std::vector<uint8_t> whole(24, 0x40);
    synthetic_driver::deliver(whole);
    EXPECT_EQ(capture_ring.write_index.load(), 0); // no deck yet

    deck->reset();
    // A buffer one byte short of the format: dropped, never read (an exact-size buffer, so
    // that a read past it is reported).
    const std::vector<uint8_t> short_frame(23, 0x40);
    synthetic_driver::deliver(short_frame);
    EXPECT_EQ(capture_ring.write_index.load(), 0);
    EXPECT_EQ(capture_ring.buffers[1][0], 0u);

    deck->key_down('C'); // pause
    synthetic_driver::deliver(whole);
    EXPECT_EQ(capture_ring.write_index.load(), 0);
    deck->key_down('C');
    synthetic_driver::deliver(whole);
    EXPECT_EQ(capture_ring.write_index.load(), 1);
    EXPECT_EQ(capture_ring.buffers[1][0], 0x404040u);

    deck->send(module_msg_close);
    synthetic_driver::deliver(whole);
    EXPECT_EQ(capture_ring.write_index.load(), 1); // the last deck left
}

TEST_F(Capture, TheRingSizeComesFromTheConfigurationHeldToOneToOneHundredTwentyEight)
{
    const std::pair<const char *, int32_t> cases[] = {
        {nullptr, 16}, {"capture_buffer_size=1", 1}, {"capture_buffer_size=500", 128}, {"capture_buffer_size=0", 1},
        {"capture_buffer_size=40", 40},
    };
    for (const auto &[line, size] : cases) {
        config_table = config_store{};
        if (line)
            config_add_line(line);
        start(16, 8, {4, 2, 24, 0});
        EXPECT_EQ(capture_ring.ring_size, size) << (line ? line : "none");
        EXPECT_EQ(capture_ring.buffers.size(), static_cast<size_t>(size));
        deck.reset();
        env.reset();
    }
}

TEST_F(Capture, ARingOfOneShowsEveryFrameWhateverTheDelay)
{
    start(8, 6, {8, 6, 24, 0}, {"capture_buffer_size=1"});
    for (int32_t delay : {0, 5, -3, 32}) {
        const auto colour = static_cast<uint8_t>(10 + delay + 3);
        synthetic_driver::deliver(std::vector<uint8_t>(8 * 6 * 3, colour));
        inst().frame_delay = delay;
        deck->render();
        EXPECT_EQ(deck->pixel(0, 5) & 0xFFFFFF, colour * 0x010101u) << delay;
    }
}

// ---- Frame choice, keys, state lines ---------------------------------------------------

TEST_F(Capture, TheShownFrameIsTheBaseFrameDelayBackInTheRing)
{
    start(8, 6, {8, 6, 24, 0});
    paint_ring();
    capture_ring.write_index = 5;
    const std::pair<int32_t, int32_t> delays[] = {{0, 5}, {3, 2}, {7, 14}, {32, 5}, {-1, 6}, {-17, 6}, {100, 1}};
    for (const auto &[delay, expected] : delays) {
        inst().frame_delay = delay;
        EXPECT_EQ(shown(), expected) << delay;
    }
}

TEST_F(Capture, SteppingAndRandomChoiceMoveTheBase)
{
    start(8, 6, {8, 6, 24, 0});
    paint_ring();
    capture_ring.write_index = 5;
    capture_state &s = inst();

    s.step_back = 1, s.frozen_index = 0;
    EXPECT_EQ(shown(), 15);
    EXPECT_EQ(shown(), 14);
    EXPECT_EQ(s.frozen_index, 14);
    s.step_back = 0, s.step_forward = 1, s.frozen_index = 15;
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(shown(), 1);
    s.frame_delay = 2;
    EXPECT_EQ(shown(), 0); // frozen 2, two back
    s.frame_delay = 0;

    // Stepping wins over random; random alone draws the render thread's generator:
    // 41 is the first draw after seed 1, 41 mod 16 = 9.
    s.step_forward = 0, s.random_pick = 1;
    sys_srand(1);
    EXPECT_EQ(shown(), 9);
    s.step_back = 1, s.frozen_index = 3;
    EXPECT_EQ(shown(), 2);
}

TEST_F(Capture, KeysChooseModesStepsAndTogglesAndTheWheelHoldsTheDelayToTheRing)
{
    start(8, 6, {8, 6, 24, 0});
    capture_state &s = inst();
    for (uint8_t k : {'1', '2', '3', '4'}) {
        deck->key_down(k);
        EXPECT_EQ(s.display_mode, k - '1');
    }
    deck->key_down('2', source_deck::rctrl); // right Ctrl alone changes nothing
    EXPECT_EQ(s.display_mode, 3);

    // R, B and F: turning one on turns the other two off; turning it off leaves all off.
    struct choice_case {
        uint8_t key;
        uint8_t random, back, forward;
    };
    const choice_case choices[] = {
        {'R', 1, 0, 0}, {'B', 0, 1, 0}, {'F', 0, 0, 1}, {'F', 0, 0, 0}, {'R', 1, 0, 0}, {'R', 0, 0, 0},
    };
    for (const choice_case &c : choices) {
        deck->key_down(c.key);
        EXPECT_EQ(s.random_pick, c.random) << c.key;
        EXPECT_EQ(s.step_back, c.back) << c.key;
        EXPECT_EQ(s.step_forward, c.forward) << c.key;
    }

    // C pauses the whole module and freezes the deck at the newest frame.
    capture_ring.write_index = 9;
    deck->key_down('C');
    EXPECT_EQ(capture_ring.paused.load(), 1);
    EXPECT_EQ(s.frozen_index, 9);
    deck->key_down('C');
    EXPECT_EQ(capture_ring.paused.load(), 0);
    const std::pair<uint8_t, std::atomic<uint8_t> *> toggles[] = {
        {'V', &capture_ring.flip}, {'W', &capture_ring.sixteen_nine}, {'Q', &capture_ring.wide}};
    for (const auto &[key, flag] : toggles) {
        deck->key_down(key);
        EXPECT_EQ(flag->load(), 1) << key;
        deck->key_down(key);
        EXPECT_EQ(flag->load(), 0) << key;
    }

    // Left Ctrl and a digit: the fixed delays, not held to the ring.
    const int32_t delays[10] = {0, 1, 2, 3, 4, 6, 8, 12, 16, 32};
    for (int d = 0; d < 10; ++d) {
        deck->key_down(static_cast<uint8_t>('0' + d), source_deck::lctrl);
        EXPECT_EQ(s.frame_delay, delays[d]) << d;
    }
    deck->key_down('5', source_deck::rctrl);
    EXPECT_EQ(s.frame_delay, 32);
    // Every mouse event holds the delay to 0..ring_size - 1, with or without wheel steps.
    deck->mouse(1, 1);
    EXPECT_EQ(s.frame_delay, 15);
    deck->mouse(1, 1, 0, 0, 3);
    EXPECT_EQ(s.frame_delay, 12);
    deck->mouse(1, 1, 0, 0, 20);
    EXPECT_EQ(s.frame_delay, 0);
    deck->mouse(1, 1, 0, 0, -4);
    EXPECT_EQ(s.frame_delay, 4);
}

TEST_F(Capture, StateLinesNameTheModeAloneAndKeepTheDelayUnclamped)
{
    start(8, 6, {8, 6, 24, 0});
    EXPECT_EQ(deck->write_state(), (std::vector<std::string>{"320240_display_smooth", "frame_delay,0"}));
    deck->read_line("320240_display_mesh4x4");
    deck->read_line("frame_delay,-1");
    EXPECT_EQ(inst().display_mode, 3);
    EXPECT_EQ(inst().frame_delay, -1);
    EXPECT_EQ(deck->write_state(), (std::vector<std::string>{"320240_display_mesh4x4", "frame_delay,-1"}));
    deck->read_line("frame_delay,1000");
    deck->read_line("320240_display_norm");
    deck->read_line("unknown,5");
    EXPECT_EQ(inst().frame_delay, 1000);
    EXPECT_EQ(inst().display_mode, 0);
    inst().display_mode = 7; // no mode line for a mode outside 0..3
    EXPECT_EQ(deck->write_state(), (std::vector<std::string>{"frame_delay,1000"}));
}

TEST_F(Capture, EveryMessageIsAnsweredWithTheWorkingStateAndResetWritesTheDefaults)
{
    start(8, 6, {8, 6, 24, 0});
    capture_ring.write_index = 7;
    deck->reset();
    const capture_state &w = capture_working;
    EXPECT_EQ(w.display_mode, 1);
    EXPECT_EQ(w.frame_delay, 0);
    EXPECT_EQ(w.random_pick + w.step_back + w.step_forward, 0);
    EXPECT_EQ(w.frozen_index, 7);
    for (uint32_t code : {2u, 3u, 5u, 6u, 8u, 10u, 12u, 13u, 0x1234502u}) {
        const module_msg answer = deck->send(code);
        EXPECT_EQ(answer.state, &capture_working) << code;
        EXPECT_EQ(answer.state_size, 16) << code;
    }
}

// ---- Display paths at 640x480 ------------------------------------------------------------

class CaptureAt640 : public Capture {
protected:
    // Ring pixel of memory row r, column x for the 320x240 path: distinct bytes, even so
    // that the smooth mode's halves add up exactly.
    static uint32_t cell(int32_t x, int32_t r) { return (uint32_t(r) << 16) | (uint32_t(x & 0x7F) << 9) | uint32_t(2 * (x >> 7)); }
    uint32_t out(int32_t x, int32_t y) { return deck->pixel(x, y); }
    void paint_cells()
    {
        auto &b = capture_ring.buffers[0];
        for (int32_t r = 0; r < 240; ++r)
            for (int32_t x = 0; x < 320; ++x)
                b[static_cast<size_t>(r) * 320 + x] = cell(x, r);
        capture_ring.write_index = 0;
    }
};

TEST_F(CaptureAt640, A320x240CaptureIsDoubledInFourModes)
{
    start(640, 480, {320, 240, 24, 0});
    ASSERT_EQ(capture_ring.display_path, capture_path_320x240);
    paint_cells();
    capture_state &s = inst();

    s.display_mode = 0; // each pixel a 2x2 block; memory row 239 is the top
    deck->render();
    EXPECT_EQ(out(0, 0), cell(0, 239));
    EXPECT_EQ(out(1, 1), cell(0, 239));
    EXPECT_EQ(out(7, 4), cell(3, 237));
    EXPECT_EQ(out(639, 479), cell(319, 0));

    s.display_mode = 1; // smooth: means of the neighbours, byte by byte
    deck->render();
    EXPECT_EQ(out(0, 0), cell(0, 239));
    EXPECT_EQ(out(1, 0), (cell(0, 239) >> 1 & 0x7F7F7F) + (cell(1, 239) >> 1 & 0x7F7F7F));
    EXPECT_EQ(out(639, 0), cell(319, 239));
    EXPECT_EQ(out(0, 1) & 0xFFFFFF, (cell(0, 239) >> 1 & 0x7F7F7F) + (cell(0, 238) >> 1 & 0x7F7F7F));
    EXPECT_EQ(out(5, 479), out(5, 478));

    s.display_mode = 2; // p q q p over q p p q
    deck->render();
    const uint32_t p = cell(2, 238), q = cell(3, 238);
    const uint32_t top[4] = {p, q, q, p}, bottom[4] = {q, p, p, q};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out(4 + i, 2), top[i]) << i;
        EXPECT_EQ(out(4 + i, 3), bottom[i]) << i;
    }

    s.display_mode = 3; // a c b d / b d a c / c a d b / d b c a for each 2x2 block
    deck->render();
    const uint32_t a = cell(2, 237), b = cell(3, 237), c = cell(2, 236), d = cell(3, 236);
    const uint32_t rows[4][4] = {{a, c, b, d}, {b, d, a, c}, {c, a, d, b}, {d, b, c, a}};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(out(4 + j, 4 + i), rows[i][j]) << i << "," << j;

    s.display_mode = 9; // draws nothing
    deck->fill(0x12345678);
    deck->render();
    EXPECT_EQ(out(100, 100), 0x12345678u);
}

TEST_F(CaptureAt640, A640x480CaptureIsCopiedUprightAndFlipTurnsIt)
{
    start(640, 480, {640, 480, 24, 0});
    ASSERT_EQ(capture_ring.display_path, capture_path_640x480);
    auto &b = capture_ring.buffers[0];
    for (int32_t r = 0; r < 480; ++r)
        std::fill(b.begin() + r * 640, b.begin() + (r + 1) * 640, static_cast<uint32_t>(r));
    capture_ring.write_index = 0;
    deck->render();
    EXPECT_EQ(out(0, 0), 479u);
    EXPECT_EQ(out(639, 479), 0u);
    deck->key_down('V');
    deck->render();
    EXPECT_EQ(out(0, 0), 0u);
    EXPECT_EQ(out(10, 200), 200u);
}

TEST_F(CaptureAt640, OtherCaptureSizesAreDeinterlacedAndRemapped)
{
    start(640, 480, {160, 120, 24, 0});
    ASSERT_EQ(capture_ring.display_path, capture_path_scaled);
    // Even rows carry their number twice in blue, odd rows 255, so the deinterlaced odd rows
    // show the mean of their neighbours.
    auto &b = capture_ring.buffers[0];
    for (int32_t r = 0; r < 120; ++r)
        for (int32_t x = 0; x < 160; ++x)
            b[static_cast<size_t>(r) * 160 + x] = (r % 2 ? 255u : uint32_t(2 * r)) | (uint32_t(x) << 8);
    capture_ring.write_index = 0;
    deck->render();
    // Bottom-left: ring row 0, column 0; bottom-right: column 159.
    EXPECT_EQ(out(0, 479), 0u);
    EXPECT_EQ(out(639, 479), 159u << 8);
    // Output row 240 reads ring row 119 x 239 / 479 = 59: the mean of rows 58 and 60.
    EXPECT_EQ(out(0, 240), 118u);
    // Column 320 reads 159 x 320 / 639 = 79.
    EXPECT_EQ(out(320, 478) >> 8 & 0xFF, 79u);
}

TEST_F(CaptureAt640, SixteenNineLetterboxesAndWideZoomsTheCentre)
{
    start(640, 480, {640, 480, 24, 0});
    // Columns 80..559 of rows 60..419 (the picture's centre) are 0x00A0A0, the rest 0x000050.
    auto &b = capture_ring.buffers[0];
    for (int32_t r = 0; r < 480; ++r)
        for (int32_t x = 0; x < 640; ++x)
            b[static_cast<size_t>(r) * 640 + x] = (x >= 80 && x < 560 && r >= 60 && r < 420) ? 0xA0A0u : 0x50u;
    capture_ring.write_index = 0;

    capture_ring.sixteen_nine = 1;
    deck->render();
    EXPECT_EQ(out(320, 0), 0u);
    EXPECT_EQ(out(320, 59), 0u);
    EXPECT_EQ(out(320, 420), 0u);
    EXPECT_EQ(out(320, 479), 0u);
    EXPECT_EQ(out(0, 240) & 0xFFFFFF, 0x50u);
    EXPECT_EQ(out(320, 240) & 0xFFFFFF, 0xA0A0u); // the band holds the squeezed picture

    capture_ring.sixteen_nine = 0, capture_ring.wide = 1;
    deck->render();
    for (const auto &[x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
        EXPECT_TRUE(centre_colour(out(x, y))) << x << "," << y << " " << out(x, y);

    // Both: the wide crop cuts the bars, so the centre columns fill the frame at full
    // height (a few columns more are painted, as the squeeze averages neighbours).
    for (int32_t r = 0; r < 480; ++r)
        for (int32_t x = 0; x < 640; ++x)
            b[static_cast<size_t>(r) * 640 + x] = (x >= 72 && x < 568) ? 0xA0A0u : 0x50u;
    capture_ring.sixteen_nine = 1;
    deck->render();
    for (const auto &[x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
        EXPECT_TRUE(centre_colour(out(x, y))) << x << "," << y << " " << out(x, y);
}

// ---- Post steps at other render sizes ------------------------------------------------------

TEST_F(Capture, FlipSixteenNineAndWideWorkAtTheRenderSize)
{
    // 160 x 120: bars of 15 rows, a band of 90, a crop of 120 x 90 at column 20, row 15. A
    // 640 x 480 step would write far outside these frames.
    start(160, 120, {160, 120, 24, 0});
    auto &b = capture_ring.buffers[0];
    for (int32_t r = 0; r < 120; ++r)
        for (int32_t x = 0; x < 160; ++x)
            b[static_cast<size_t>(r) * 160 + x] = (x >= 20 && x < 140) ? 0xA0A0u : 0x50u;
    capture_ring.write_index = 0;

    capture_ring.sixteen_nine = 1;
    deck->render();
    for (int32_t y : {0, 14, 105, 119})
        EXPECT_EQ(deck->pixel(80, y), 0u) << y;
    EXPECT_EQ(deck->pixel(80, 60) & 0xFFFFFF, 0xA0A0u);
    EXPECT_EQ(deck->pixel(0, 60) & 0xFFFFFF, 0x50u);

    capture_ring.sixteen_nine = 0, capture_ring.wide = 1;
    deck->render();
    for (const auto &[x, y] : {std::pair{0, 0}, {159, 0}, {0, 119}, {159, 119}})
        EXPECT_TRUE(centre_colour(deck->pixel(x, y))) << x << "," << y;

    // Flip: the ring's first row (the picture's bottom) shows at the top.
    capture_ring.wide = 0, capture_ring.flip = 1;
    for (int32_t x = 0; x < 160; ++x)
        b[x] = 0x77;
    deck->render();
    EXPECT_EQ(deck->pixel(5, 0), 0x77u);
    EXPECT_NE(deck->pixel(5, 119), 0x77u);
}

TEST_F(Capture, At1280x720TheBarsAreAnEighthOfTheHeight)
{
    start(1280, 720, {8, 6, 24, 0}, {"capture_16:9"});
    paint(0, 0x336699);
    capture_ring.write_index = 0;
    deck->render();
    // (The band's first row also averages the top row, which the scaled path leaves as the
    // deinterlacing left it.)
    EXPECT_EQ(deck->pixel(640, 89), 0u);
    EXPECT_EQ(deck->pixel(640, 91) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(deck->pixel(640, 629) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(deck->pixel(640, 630), 0u);
}

TEST_F(Capture, TheConfigurationSetsTheTogglesAtLoad)
{
    start(8, 6, {8, 6, 24, 0}, {"capture_16:9", "capture_wide_full", "capture_flip_vert"});
    EXPECT_EQ(capture_ring.sixteen_nine.load(), 1);
    EXPECT_EQ(capture_ring.wide.load(), 1);
    EXPECT_EQ(capture_ring.flip.load(), 1);
}

// ---- The live picture, the thumbnail and the panel -----------------------------------------

TEST_F(Capture, TheLivePictureIsRefreshedOncePerClockValueByTheFirstRender)
{
    start(8, 6, {8, 6, 24, 0});
    EXPECT_EQ(imgcache_find("<live-capture>"), &live_capture_image);
    EXPECT_EQ(imgcache_count() - imgcache_count_except("capture"), 1);
    EXPECT_EQ(live_capture_image.width, 8);
    EXPECT_EQ(live_capture_image.height, 6);
    EXPECT_EQ(live_capture_image.alpha_kind, 1);
    paint_ring();
    capture_ring.write_index = 3;
    source_deck second(*env, capture_proc, 1);
    second.reset();
    second.instance_as<capture_state>().frame_delay = 1;
    const auto *live = reinterpret_cast<const uint32_t *>(live_capture_image.pixels);

    env->set_clock(100);
    deck->render();                   // shows buffer 3, colour 4
    EXPECT_EQ(live[47], 0xFF000004u); // alpha 255
    second.render();                  // buffer 2, same clock: not copied
    EXPECT_EQ(live[47], 0xFF000004u);
    env->set_clock(140);
    second.render();
    EXPECT_EQ(live[47], 0xFF000003u);
    EXPECT_EQ(live_capture_clock, 140);
    second.send(module_msg_close);
}

TEST_F(Capture, TheThumbnailFollowsTheDeckTheGuiEdits)
{
    start(160, 120, {8, 6, 24, 0});
    const std::array<panel *, 2> panels = deck->build_panels();
    ASSERT_NE(panels[0], nullptr);
    const panel_expect rows[] = {{item_custom, 0, 0}, {item_mode_callback, 0, 0}, {item_picture, 1, 0}};
    expect_panel_items(panels[0], rows, &capture_working);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_EQ(deck->build_panels()[0], panels[0]); // built once
    ASSERT_EQ(capture_thumbs[0].width, 80);

    paint(0, 0x445566);
    capture_ring.write_index = 0;
    const uint8_t saved_shown = engine_settings.gui_shown;
    const int32_t saved_rows[2] = {gui_source_panel_rows[0], gui_source_panel_rows[1]};
    engine_settings.gui_shown = 0;
    deck->render();
    EXPECT_EQ(capture_thumb_fresh[0].load(), 0);
    engine_settings.gui_shown = 1;
    gui_source_panel_rows[0] = 2, gui_source_panel_rows[1] = 0;
    deck->render();
    EXPECT_EQ(capture_thumb_fresh[0].load(), 1);
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(capture_thumbs[0].pixels)[80 * 59] & 0xFFFFFF, 0x445566u);
    engine_settings.gui_shown = saved_shown;
    gui_source_panel_rows[0] = saved_rows[0], gui_source_panel_rows[1] = saved_rows[1];
}

// ---- Deck counts and shutting down -------------------------------------------------------

TEST_F(Capture, TheInstanceCountFollowsDeckRowsWithoutDrifting)
{
    start(8, 6, {8, 6, 24, 0});
    EXPECT_EQ(capture_ring.instances.load(), 1);
    deck->reset();
    deck->reset();
    EXPECT_EQ(capture_ring.instances.load(), 1); // repeated resets of one row count once
    source_deck copy(*env, capture_proc, 2);     // took the source by a copy: never reset
    copy.send(module_msg_copied);
    copy.send(module_msg_close);
    EXPECT_EQ(capture_ring.instances.load(), 1);
    deck->send(module_msg_close);
    deck->send(module_msg_close);
    EXPECT_EQ(capture_ring.instances.load(), 0); // never below 0

    // Swapped rows keep their marks: the count falls when the moved deck closes.
    deck->reset();
    module_msg swap{};
    swap.rows[0] = 0, swap.rows[1] = 3;
    deck->send(module_msg_swapped, swap);
    EXPECT_EQ(capture_counted_rows, 1u << 3);
    deck->send(module_msg_close); // row 0 now holds another deck's module
    EXPECT_EQ(capture_ring.instances.load(), 1);
    source_deck moved(*env, capture_proc, 3);
    moved.send(module_msg_close);
    EXPECT_EQ(capture_ring.instances.load(), 0);
}

TEST_F(Capture, ShuttingDownAfterAFailedLoadIsSafeAndALaterLoadWorks)
{
    env = std::make_unique<source_env>(8, 6);
    deck = std::make_unique<source_deck>(*env, capture_proc, 0);
    synthetic_driver::present = {};
    EXPECT_FALSE(deck->load("capture"));
    deck->send(module_msg_shutdown);
    deck->send(module_msg_shutdown);
    EXPECT_EQ(synthetic_driver::stops, 1); // the failed connect ended its session itself

    synthetic_driver::present = {0};
    synthetic_driver::format = {8, 6, 24, 0};
    ASSERT_TRUE(deck->load("capture"));
    deck->reset();
    synthetic_driver::deliver(std::vector<uint8_t>(8 * 6 * 3, 0x21));
    deck->render();
    EXPECT_EQ(deck->pixel(0, 5) & 0xFFFFFF, 0x212121u);
    deck->send(module_msg_shutdown);
    EXPECT_EQ(synthetic_driver::receive, nullptr);
}

} // namespace
