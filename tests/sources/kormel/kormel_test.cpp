// The about screen: its answer, reset and time step, the dotted-line steps, the feedback
// blur, the texture window, the credit lines, the zoomed edge lines of the first frame, and
// renders without assets, with small textures and at small render sizes.
#include "gfx/scale.h"
#include "sources/kormel/kormel_internal.h"
#include "sources/module_procs.h"
#include "tests/sources/kormel/kormel_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/lanes_scope.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class Kormel : public ::testing::Test {
protected:
    source_env env{640, 360};
    source_data_tree tree;
    source_deck deck{env, kormel_proc, 1};

    // The bilinear weights that the layer's scaling reads (the engine's graphics start fills
    // them).
    Kormel() { gfxlib_bilinear_weights_fill(); }

    // The mixer's call on a frame with the about screen on: message 2 with the frame's time,
    // then message 4.
    void frame_step(uint8_t t)
    {
        deck.time_step(t);
        deck.render();
    }
    bool frame_is(uint32_t value, int32_t w, int32_t h)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (deck.pixel(x, y) != value)
                    return false;
        return true;
    }
};

TEST_F(Kormel, AnswersEveryMessageWithItsModuleWideState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u, 12u, 13u, 14u, 15u, 0x104u, 9u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &kormel_working) << code;
        EXPECT_EQ(answer.state_size, 88) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
    }
}

TEST_F(Kormel, ResetThenTimeStepsAdvanceTheState)
{
    std::memset(&kormel_working, 0x55, sizeof kormel_working);
    deck.reset();
    kormel_state &s = kormel_working;
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -200, 1};
    EXPECT_EQ(std::memcmp(s.logo_camera, camera, sizeof camera), 0);
    struct {
        uint8_t t;
        float z, x, wave, pulse;
        uint8_t dot;
        int32_t row;
    } steps[] = {
        // A time of 0 only moves the dotted-line phase.
        {0, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0},
        // 10 ms: 0.05, 0.115, -0.075 and 0.245436926015625 (a turn in 256 ms).
        {10, 0.05f, 0.115f, -0.075f, 0.245436926015625f, 2, 10},
        // A mixer frame of 300 ms arrives as 44 ms: the window row wraps 10 + 44 + 100 past 128.
        {44, 0.27f, 0.621f, -0.405f, 1.32535940048437f, 3, 54},
        {100, 0.77f, 1.771f, -1.155f, 3.77972866064062f, 4, 26},
    };
    for (const auto &c : steps) {
        deck.time_step(c.t);
        EXPECT_FLOAT_EQ(s.logo_angle_z, c.z) << int(c.t);
        EXPECT_FLOAT_EQ(s.logo_angle_x, c.x) << int(c.t);
        EXPECT_FLOAT_EQ(s.wave_phase, c.wave) << int(c.t);
        EXPECT_FLOAT_EQ(s.pulse_phase, c.pulse) << int(c.t);
        EXPECT_EQ(s.dot_phase, c.dot) << int(c.t);
        EXPECT_EQ(s.texture_row, c.row) << int(c.t);
    }
    EXPECT_EQ(std::memcmp(s.logo_camera, camera, sizeof camera), 0);
    for (int k = 0; k < 28; ++k)
        deck.time_step(1);
    EXPECT_EQ(s.dot_phase, 0); // 32 steps: round again
}

TEST_F(Kormel, TheDottedStepRisesAndFallsOverThirtyTwoSteps)
{
    std::vector<int32_t> steps;
    for (uint8_t p = 0; p < 32; ++p)
        steps.push_back(kormel_dot_step(p));
    EXPECT_EQ(steps, (std::vector<int32_t>{2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                           17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2}));
}

TEST(KormelFeedback, TheBlurMovesThePictureUpARowAndClearsTheBorder)
{
    // 5 x 4: V at (2, 3) on the bottom row, U at (1, 2) on row H - 2.
    constexpr uint32_t V = 0xFF804020u, U = 0x08080808u;
    std::vector<uint32_t> p(5 * 4, 0);
    p[3 * 5 + 2] = V;
    p[2 * 5 + 1] = U;
    kormel_feedback_blur(p.data(), 5, 4);
    // Row 1 from rows 2 and 3, byte by byte: x = 1 and 3 see 2 V / 8 (0x3F, 0x20, 0x10, 0x08);
    // x = 2 sees (U + 2 V) / 8 (0x40, 0x21, 0x11, 0x09). Row 2 keeps U; the border is 0.
    const std::vector<uint32_t> expected = {
        0, 0,           0,           0,           0, //
        0, 0x3F201008u, 0x40211109u, 0x3F201008u, 0, //
        0, U,           0,           0,           0, //
        0, 0,           0,           0,           0,
    };
    EXPECT_EQ(p, expected);
    // Too small for an inside: only the border is cleared.
    std::vector<uint32_t> tiny(2 * 3, 0xFFFFFFFFu);
    kormel_feedback_blur(tiny.data(), 2, 3);
    EXPECT_EQ(tiny, std::vector<uint32_t>(6, 0));
    kormel_feedback_blur(nullptr, 5, 4);
}

TEST(KormelFeedback, EveryVectorBodyBlursEachByteOnItsOwn)
{
    // Rows wide enough for whole vectors and a tail: each inside byte of row y - 1 from the
    // bytes of rows y and y + 1 before the blur.
    constexpr int32_t w = 45, h = 6;
    std::vector<uint32_t> before(w * h);
    uint32_t seed = 77;
    for (uint32_t &p : before)
        p = seed = seed * 1664525u + 1013904223u;
    const auto byte = [&](int32_t x, int32_t y, int k) { return int(before[y * w + x] >> (8 * k) & 0xFF); };
    std::vector<uint32_t> want(w * h, 0);
    for (int32_t y = 1; y + 1 < h; ++y)
        for (int32_t x = 1; x + 1 < w; ++x) {
            uint32_t p = 0;
            for (int k = 0; k < 4; ++k) {
                const int sum = byte(x - 1, y, k) + byte(x + 1, y, k) +
                                2 * (byte(x - 1, y + 1, k) + byte(x, y + 1, k) + byte(x + 1, y + 1, k));
                p |= uint32_t(sum / 8) << (8 * k);
            }
            want[(y - 1) * w + x] = p;
        }
    for (int32_t x = 1; x + 1 < w; ++x) // row H - 2 keeps its inside
        want[(h - 2) * w + x] = before[(h - 2) * w + x];
    for (int32_t x = 0; x < w; ++x) // row 0 is cleared after the blur wrote it
        want[x] = 0;
    const test_lanes::widest_restored restore;
    for (auto most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        std::vector<uint32_t> p = before;
        kormel_feedback_blur(p.data(), w, h);
        EXPECT_EQ(p, want) << test_lanes::name(most);
    }
}

TEST(KormelTexture, TheWindowStaysInsideThePicture)
{
    std::vector<uint8_t> pixels(256 * 300 * 4);
    struct {
        uint8_t type;
        int32_t w, h, row;
        int32_t first, rows; // the window's first row and height; rows 0 for none
    } cases[] = {
        {2, 256, 256, 0, 0, 128},   {2, 256, 256, 127, 127, 128}, // 1024 bytes a row
        {2, 256, 255, 127, 127, 128}, {2, 256, 300, 100, 100, 128},
        {2, 256, 200, 100, 27, 128},  // 73 first rows leave room: 100 mod 73
        {2, 64, 32, 90, 0, 32},       // fewer rows than the window: all of them
        {2, 16, 128, 5, 0, 128},      {1, 256, 256, 5, 0, 0}, // not 32-bit: none
        {2, 0, 256, 5, 0, 0},
    };
    for (const auto &c : cases) {
        picture tex{};
        tex.type = c.type;
        tex.width = c.w;
        tex.height = c.h;
        tex.pixels = pixels.data();
        const picture win = kormel_texture_window(tex, c.row);
        if (c.rows == 0) {
            EXPECT_EQ(win.pixels, nullptr) << c.w << "x" << c.h;
            continue;
        }
        EXPECT_EQ(win.pixels, pixels.data() + size_t(c.first) * c.w * 4) << c.w << "x" << c.h << " " << c.row;
        EXPECT_EQ(win.height, c.rows);
        EXPECT_EQ(win.width, c.w);
        EXPECT_LE((c.first + win.height) * c.w, c.w * c.h);
    }
    picture none{};
    EXPECT_EQ(kormel_texture_window(none, 0).pixels, nullptr);
}

TEST_F(Kormel, CreditRowsStartFifteenPixelsApartInTheirStylesColour)
{
    struct {
        char style;
        bool drawn;
        uint8_t r, g, b;
    } styles[] = {{'_', true, 255, 255, 255}, {'!', true, 255, 192, 0}, {'-', true, 128, 128, 128},
                  {'=', true, 192, 180, 128}, {'#', false, 0, 0, 0},    {' ', false, 0, 0, 0}};
    for (const auto &s : styles) {
        uint8_t rgb[3] = {1, 2, 3};
        EXPECT_EQ(kormel_credit_colour(s.style, rgb), s.drawn) << s.style;
        if (s.drawn) {
            EXPECT_EQ(rgb[0], s.r);
            EXPECT_EQ(rgb[1], s.g);
            EXPECT_EQ(rgb[2], s.b);
        }
    }

    kormel_fixture::put_assets(tree);
    ASSERT_TRUE(deck.load("kormel"));
    std::vector<uint32_t> layer(640 * 361, 0x00020202u);
    kormel_credits_draw(layer.data());
    int32_t lines = 0;
    for (int32_t i = 0; kormel_credits[i]; ++i, ++lines) {
        const char *line = kormel_credits[i];
        uint8_t rgb[3];
        const bool drawn = kormel_credit_colour(line[0], rgb) && line[1] != 0;
        const int32_t y = 15 * i + 10;
        const uint32_t expected = drawn ? (uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]) : 0x00020202u;
        EXPECT_EQ(layer[size_t(y) * 640 + 10], expected) << i;
        EXPECT_EQ(layer[size_t(y) * 640 + 9], 0x00020202u) << i; // the text starts at x = 10
        EXPECT_EQ(layer[size_t(y - 1) * 640 + 10], 0x00020202u) << i;
    }
    EXPECT_GT(lines, 10);
    EXPECT_LE(lines, 24); // row 24 would start at 370, past the 360 rows shown
    // The logo picture added at (58, 7), each byte saturating.
    for (int32_t x = 58; x < 61; ++x)
        EXPECT_EQ(layer[7 * 640 + size_t(x)], 0x00FF0303u) << x;
    EXPECT_EQ(layer[7 * 640 + 61], 0x00020202u);
}

TEST_F(Kormel, TheFirstFrameDrawsZoomedDottedEdgesEveryThirdPixel)
{
    env.resize(640, 480);
    tree.put("wendarolith\\kormel\\kormel.3d", kormel_fixture::two_triangles());
    ASSERT_TRUE(deck.load("kormel"));
    deck.reset();
    draw_recorder rec(false);
    frame_step(0); // dot phase 1: every third pixel; pulse 0: zoom 1.2
    const std::vector<draw_call> lines = rec.of(draw_call::line_solid_dotted);
    ASSERT_EQ(lines.size(), 6u);
    // The logo's matrix scales w by 0.1, so the camera's 200 units count 20 and the model lies
    // 120 units ahead: (x, y) projects to (320 + x 4096 / 120, 240 - y 4096 / 120) and then
    // moves 1.2 times as far from (320, 240): (3, 0) to 422, then 442; (0, 3) to 137, then
    // 116; (6, 0) to 524, then 564; (3, 3) to (442, 116). The corner (3, 0) of both faces
    // moves again for the second face drawn: 466.
    struct seg {
        int32_t x0, y0, x1, y1;
        bool operator==(const seg &) const = default;
    };
    auto face_a = [](int32_t v1) {
        return std::vector<seg>{{320, 240, v1, 240}, {320, 240, 320, 116}, {320, 116, v1, 240}};
    };
    auto face_b = [](int32_t v1) {
        return std::vector<seg>{{v1, 240, 564, 240}, {v1, 240, 442, 116}, {442, 116, 564, 240}};
    };
    std::vector<seg> got;
    for (const draw_call &c : lines)
        got.push_back({c.x0, c.y0, c.x1, c.y1});
    std::vector<seg> a_first = face_a(442), b_first = face_b(442);
    for (const seg &s : face_b(466))
        a_first.push_back(s);
    for (const seg &s : face_a(466))
        b_first.push_back(s);
    EXPECT_TRUE(got == a_first || got == b_first);
    for (size_t k = 0; k < lines.size(); ++k) {
        const draw_call &c = lines[k];
        EXPECT_EQ(c.step, 3);
        EXPECT_LT(c.rgb[0], 32);
        EXPECT_LT(c.rgb[1], 128);
        EXPECT_LT(c.rgb[2], 192);
        EXPECT_EQ(std::memcmp(c.rgb, lines[k / 3 * 3].rgb, 3), 0); // one colour a face
    }
}

TEST_F(Kormel, WithoutItsFilesTheScreenIsDarkAndNothingFails)
{
    ASSERT_TRUE(deck.load("kormel")); // an empty data folder
    deck.reset();
    for (int k = 0; k < 3; ++k) {
        deck.fill(0xFFFFFFFFu);
        frame_step(40);
        EXPECT_TRUE(frame_is(0u, 640, 360)) << k;
    }
    deck.send(module_msg_shutdown); // the frames go, and come back at the next render
    deck.fill(0xFFFFFFFFu);
    frame_step(40);
    EXPECT_TRUE(frame_is(0u, 640, 360));
}

TEST_F(Kormel, WithoutAModelTheCreditsLayerStillShows)
{
    kormel_fixture::put_assets(tree);
    tree.put("wendarolith\\kormel\\kormel.3d", std::vector<uint8_t>{1, 2, 3}); // a broken model
    ASSERT_TRUE(deck.load("kormel"));
    deck.reset();
    deck.fill(0xFFFFFFFFu);
    frame_step(40);
    // At 640 x 360 the layer is scaled almost one to one: the first glyph of credit row i
    // lands within a pixel of (10, 15 i + 10) and nothing shows where no line reaches.
    int32_t row = 0;
    while (kormel_credits[row] && (kormel_credits[row][0] != '_' || kormel_credits[row][1] == 0))
        ++row;
    ASSERT_NE(kormel_credits[row], nullptr);
    bool lit = false;
    for (int32_t y = 15 * row + 9; y <= 15 * row + 11; ++y)
        for (int32_t x = 9; x <= 11; ++x)
            lit = lit || (deck.pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(lit);
    for (int32_t y = 0; y < 360; ++y)
        EXPECT_EQ(deck.pixel(639, y), 0u) << y;
}

TEST_F(Kormel, ResetClearsTheFireTrail)
{
    kormel_fixture::put_assets(tree);
    ASSERT_TRUE(deck.load("kormel"));
    deck.reset();
    for (int k = 0; k < 6; ++k)
        frame_step(30);
    const kormel_frames &f = kormel_buffers;
    ASSERT_NE(f.feedback, nullptr);
    const auto lit = [&] {
        return std::any_of(f.feedback, f.feedback + size_t(f.width) * f.height, [](uint32_t p) { return p != 0; });
    };
    EXPECT_TRUE(lit());
    deck.reset();
    EXPECT_FALSE(lit());
}

TEST_F(Kormel, AnyTextureAndAnyRenderSizeStaysInsideItsBuffers)
{
    struct {
        uint16_t tw, th;
    } textures[] = {{256, 256}, {16, 8}, {300, 130}};
    struct {
        int32_t w, h;
    } sizes[] = {{640, 360}, {1280, 720}, {320, 180}, {17, 9}, {16, 16}, {3, 2}, {1, 1}};
    for (const auto &t : textures) {
        kormel_fixture::put_assets(tree, t.tw, t.th);
        ASSERT_TRUE(deck.load("kormel"));
        deck.reset();
        for (const auto &s : sizes) {
            env.resize(s.w, s.h);
            for (int k = 0; k < 3; ++k)
                frame_step(static_cast<uint8_t>(45 + k));
            if (s.w == 640 && s.h == 360) { // the logo and the credits show
                EXPECT_FALSE(frame_is(0u, 640, 360)) << t.tw << "x" << t.th;
            }
        }
        env.resize(640, 360);
    }
}

} // namespace
