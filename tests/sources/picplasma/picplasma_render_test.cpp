// picplasma's render: the swinging row start, the steps the blue bytes pick, the wrap at the
// picture's end, the step height's wave and the choices that draw nothing.
#include "tests/sources/picplasma/picplasma_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

using PicplasmaRender = PicplasmaTest;

// A 5 x 3 picture (15 pixels) whose pixel i has the blue byte blue(i); the deck reads it
// with v2 = 4 (the row start swings around column 2), v6 = v7 = 0 (every row has the step
// height v3) and renders at t.
struct render_case {
    const char *what;
    std::function<uint8_t(int32_t)> blue;
    int32_t v3, v8, t;
    std::vector<std::vector<int32_t>> rows; // picture numbers of frame rows 0..3
};

TEST_F(PicplasmaRender, RowsReadOnFromTheirStartByTheBlueBytesSteps)
{
    const render_case cases[] = {
        // Step 1: each row is picture row y mod 3 from column 2, running on into the next
        // rows; past pixel 14 the reading restarts at pixel 0, not at the row's start.
        {"black", [](int32_t) { return uint8_t{0}; }, 4, 1024, 0,
         {{2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9, 10, 11, 12, 13, 14}, {12, 13, 14, 0, 1, 2, 3, 4}, {2, 3, 4, 5, 6, 7, 8, 9}}},
        {"white", [](int32_t) { return uint8_t{255}; }, 4, 1024, 0,
         {{2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9, 10, 11, 12, 13, 14}, {12, 13, 14, 0, 1, 2, 3, 4}, {2, 3, 4, 5, 6, 7, 8, 9}}},
        // Blue 127 and 128 both step 1 + m, here m = 2.
        {"blue 127", [](int32_t) { return uint8_t{127}; }, 2, 1024, 0,
         {{2, 5, 8, 11, 14, 0, 3, 6}, {7, 10, 13, 0, 3, 6, 9, 12}, {12, 0, 3, 6, 9, 12, 0, 3}, {2, 5, 8, 11, 14, 0, 3, 6}}},
        {"blue 128", [](int32_t) { return uint8_t{128}; }, 2, 1024, 0,
         {{2, 5, 8, 11, 14, 0, 3, 6}, {7, 10, 13, 0, 3, 6, 9, 12}, {12, 0, 3, 6, 9, 12, 0, 3}, {2, 5, 8, 11, 14, 0, 3, 6}}},
        // One pixel of blue 127 (pixel 3) jumps 1 + 5; blue 64 elsewhere steps
        // 1 + 64 * 5 / 127 = 3 rounded down to 1 + 2.
        {"mixed", [](int32_t i) { return uint8_t(i == 3 ? 127 : 64); }, 5, 1024, 0,
         {{2, 5, 8, 11, 14, 0, 3, 9}, {7, 10, 13, 0, 3, 9, 12, 0}, {12, 0, 3, 9, 12, 0, 3, 9}, {2, 5, 8, 11, 14, 0, 3, 9}}},
        // v3 = v8 = 0: step 1 whatever the colours.
        {"no height", [](int32_t) { return uint8_t{127}; }, 0, 0, 0,
         {{2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9, 10, 11, 12, 13, 14}, {12, 13, 14, 0, 1, 2, 3, 4}, {2, 3, 4, 5, 6, 7, 8, 9}}},
        // A quarter of v1 (5000 ms) on, the start reaches 2 (v2 / 2) up to 4; at three
        // quarters it is at 0.
        {"swing up", [](int32_t) { return uint8_t{0}; }, 4, 1024, 1250,
         {{4, 5, 6, 7, 8, 9, 10, 11}, {9, 10, 11, 12, 13, 14, 0, 1}, {14, 0, 1, 2, 3, 4, 5, 6}, {4, 5, 6, 7, 8, 9, 10, 11}}},
        {"swing down", [](int32_t) { return uint8_t{0}; }, 4, 1024, 3750,
         {{0, 1, 2, 3, 4, 5, 6, 7}, {5, 6, 7, 8, 9, 10, 11, 12}, {10, 11, 12, 13, 14, 0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7}}},
    };
    int n = 0;
    for (const render_case &c : cases) {
        picplasma_pictures.count = 0;
        const std::string name = "case" + std::to_string(n++) + ".tga";
        world.add(name.c_str(), "browser", 5, 3, [&](int32_t x, int32_t y) { return numbered(y * 5 + x, c.blue(y * 5 + x)); });
        start();
        inst().pic = source_picture_count(picplasma_pictures) - 1;
        inst().v2 = 4;
        inst().v3 = c.v3;
        inst().v6 = 0;
        inst().v7 = 0;
        inst().v8 = c.v8;
        env.set_clock(c.t);
        deck.render();
        for (int32_t y = 0; y < H; ++y)
            EXPECT_EQ(row_numbers(y), c.rows[static_cast<size_t>(y)]) << c.what << ", row " << y;
        // Pixels are copied whole.
        EXPECT_EQ(deck.pixel(0, 0) & 0xFFFF00FFu, 0xFF000000u | c.blue(c.rows[0][0])) << c.what;
    }
}

// Rows are drawn several at a time, each from its own start with its own step table: in a
// frame of 11 rows (a group of eight and three more) whose step heights differ from row to
// row, every row reads on as it would alone. The expected rows walk the picture by the
// stated rule, with each row's height m.
TEST_F(PicplasmaRender, EachRowOfAGroupReadsWithItsOwnStartAndSteps)
{
    constexpr int32_t rows = 11;
    auto blue = [](int32_t i) { return uint8_t(i * 37 % 256); };
    world.add("steps.tga", "browser", 5, 3, [&](int32_t x, int32_t y) { return numbered(y * 5 + x, blue(y * 5 + x)); });
    start();
    env.resize(W, rows);
    inst().pic = 0;
    inst().v2 = 4; // at t 0 every row starts at column 2
    env.set_clock(0);
    deck.render();
    std::vector<int64_t> heights;
    for (int32_t y = 0; y < rows; ++y) {
        const int64_t m = picplasma_height(inst(), 0, y);
        heights.push_back(m);
        std::vector<int32_t> want;
        int64_t pos = (y % 3) * 5 + 2;
        for (int32_t x = 0; x < W; ++x) {
            if (pos >= 15)
                pos = 0;
            want.push_back(static_cast<int32_t>(pos));
            const int32_t b = blue(static_cast<int32_t>(pos));
            pos += 1 + (b < 128 ? b * m / 127 : (255 - b) * m / 127);
        }
        EXPECT_EQ(row_numbers(y), want) << "row " << y << ", m " << m;
    }
    // The rows of the group of eight do not all share one height.
    EXPECT_NE(std::count(heights.begin(), heights.begin() + 8, heights[0]), 8);
}

TEST_F(PicplasmaRender, TheStepHeightWavesOverTimeAndRows)
{
    picplasma_state st{};
    picplasma_defaults(st); // v3 4, v4 3000, v5 4000, v6 16, v7 24, v8 1024
    struct {
        int32_t t, y;
        int64_t m;
    } cases[] = {
        {0, 0, 4 + 12},   // amp = 12 + 12 sin(0)
        {750, 0, 4 + 24}, // a quarter of v4: amp 24
        {2250, 0, 4 + 0}, // three quarters: amp 0
        // Row 10: dly = 16 * 10 / 2 = 80, phw = 80 at t 0 (the wobble's sine is 0);
        // amp = trunc(12 + 12 sin(2 pi (-80) / 3000)) = trunc(9.9988) = 9.
        {0, 10, 4 + 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picplasma_height(st, c.t, c.y), c.m) << c.t << " " << c.y;

    // Large values from state lines: amp = 50000 and v8 = 100000 make 5e9 >> 10, beyond
    // 32 bits before the shift.
    st.v6 = 0;
    st.v7 = 100000;
    st.v8 = 100000;
    EXPECT_EQ(picplasma_height(st, 0, 5), 4 + 4882812);

    int64_t table[256];
    picplasma_steps(table, 10);
    const int64_t expected[][2] = {{0, 0}, {1, 0}, {13, 1}, {64, 5}, {127, 10}, {128, 10}, {200, 4}, {255, 0}};
    for (const auto &e : expected)
        EXPECT_EQ(table[e[0]], e[1]) << e[0];
}

TEST_F(PicplasmaRender, HugeStepsAndZeroPeriodsStayInsideThePicture)
{
    world.add("p.tga", "browser", 5, 3, [](int32_t x, int32_t y) { return numbered(y * 5 + x, 127); });
    start();
    // Every step leaves the picture, so each row shows its start pixel, then pixel 0.
    deck.read_lines({"v2,4", "v6,0", "v7,100000", "v8,100000"});
    deck.render();
    EXPECT_EQ(row_numbers(0), (std::vector<int32_t>{2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row_numbers(1), (std::vector<int32_t>{7, 0, 0, 0, 0, 0, 0, 0}));

    // Periods of 0 from state lines swing nothing: the row start stays at v2 / 2, and a
    // start beyond the picture (v2 = 100000) restarts at pixel 0.
    deck.read_lines({"v1,0", "v4,0", "v5,0", "v3,0", "v8,0", "v2,100000"});
    env.set_clock(1234);
    deck.render();
    EXPECT_EQ(row_numbers(0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PicplasmaRender, ChoicesWithoutAPictureLeaveTheFrame)
{
    start(); // an empty list: the default choice is -2, deck row 1's own frame
    EXPECT_EQ(inst().pic, -2);
    deck.fill(0x12345678u);
    deck.render();
    EXPECT_EQ(deck.pixel(3, 2), 0x12345678u);
    inst().pic = 0; // a list entry while the list is empty
    deck.render();
    EXPECT_EQ(deck.pixel(3, 2), 0x12345678u);
    EXPECT_EQ(world.uses(1, 1), 0);

    // Deck 0's frame (0xFF111111, blue 17: step 1 + 17 * 16 / 127 = 3) is drawn from.
    inst().pic = -1;
    deck.render();
    EXPECT_EQ(deck.pixel(3, 2), picture_world::deck_fill(0));
    EXPECT_EQ(world.uses(1, 0), 1);
}

} // namespace
