// The starfield source: answer and reset, keys, mouse and the state line, the star field's
// clear, fade, brightness and rebirths, the dot spiral, and frames too small for births.
#include "sources/module_procs.h"
#include "sources/starfield/starfield.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Starfield : public ::testing::Test {
protected:
    source_env env{200, 48};
    source_deck deck{env, starfield_proc, 1};

    void SetUp() override
    {
        // The rows' last render times as at start, whatever earlier cases rendered.
        starfield_rows_forget();
        env.set_clock(0);
        deck.reset();
    }
    starfield_state &st() { return deck.instance_as<starfield_state>(); }
    // Every star far off the frame: a render draws none of them (they are born anew).
    void park()
    {
        for (starfield_star &s : st().stars)
            s = {1e9f, 0, 1, 0, env.clock()};
    }
    int32_t count_not(uint32_t value)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 200; ++x)
                n += deck.pixel(x, y) != value;
        return n;
    }
};

TEST_F(Starfield, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 0x104u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &starfield_working) << code;
        EXPECT_EQ(answer.state_size, 20492) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
    }
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Starfield, ResetCentresTheFieldAndBearsEveryStarAwayFromTheCentre)
{
    env.set_clock(4321);
    deck.reset();
    EXPECT_EQ(st().type, 1);
    EXPECT_EQ(st().centre_x, 100);
    EXPECT_EQ(st().centre_y, 24);
    for (const starfield_star &s : st().stars) {
        EXPECT_EQ(s.birth, 4321);
        // Places 8 .. W - 9 and 8 .. H - 9, at least 8 pixels from the centre on each axis.
        EXPECT_GE(std::fabs(s.x), 8.0f);
        EXPECT_GE(std::fabs(s.y), 8.0f);
        EXPECT_GE(s.x + 100, 8.0f);
        EXPECT_LE(s.x + 100, 191.0f);
        EXPECT_GE(s.y + 24, 8.0f);
        EXPECT_LE(s.y + 24, 39.0f);
        EXPECT_NEAR(s.dx * s.dx + s.dy * s.dy, 1.0f, 1e-5f);
        EXPECT_EQ(s.dx > 0, s.x > 0);
        EXPECT_EQ(s.dy > 0, s.y > 0);
    }
}

TEST_F(Starfield, KeysChooseThePictureAndTheMouseMovesTheCentre)
{
    struct {
        const char *what;
        uint8_t key, modifiers, type_before, type_after;
    } cases[] = {
        {"1 chooses the star field", '1', 0, 1, 0},
        {"2 chooses the spiral", '2', 0, 0, 1},
        {"with Ctrl 1 does nothing", '1', source_deck::lctrl, 1, 1},
        {"with Ctrl 2 does nothing", '2', source_deck::rctrl, 0, 0},
        {"another key does nothing", '3', 0, 0, 0},
    };
    for (const auto &c : cases) {
        st().type = c.type_before;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(st().type, c.type_after) << c.what;
    }
    deck.key_up('1');
    EXPECT_EQ(st().type, 0); // released keys do nothing
    deck.mouse(37, 5);
    EXPECT_EQ(st().centre_x, 37);
    EXPECT_EQ(st().centre_y, 5);
    EXPECT_EQ(starfield_working.centre_x, 100); // the deck's own, not the working state
}

TEST_F(Starfield, TheTypeLineIsClampedToZeroToThree)
{
    struct {
        const char *line;
        uint8_t type;
    } cases[] = {{"type,2", 2}, {"type,3", 3}, {"type,9", 3}, {"type,-1", 0}, {"TYPE, 1", 1}, {"style,0", 1}};
    for (const auto &c : cases) {
        deck.read_line(c.line);
        EXPECT_EQ(st().type, c.type) << c.line;
    }
}

TEST_F(Starfield, AStarsGreyRisesToWhiteAtFiftyPixelsAndFallsToBlackAtAHundred)
{
    // k = age^2 / 100000 pixels; grey m = trunc(k 510 / 100) mod 510, m up to 255, else 509 - m.
    struct {
        int32_t age;
        int32_t k;     // trunc(k): how far the star flew
        uint32_t grey;
    } cases[] = {
        {1000, 10, 51},   // k 10: m 51
        {2000, 40, 204},  // k 40: m 204
        {2237, 50, 255},  // k 50.04: m 255
        {3000, 90, 50},   // k 90: m 459, 509 - 459
        {3163, 100, 0},   // k 100.05: m 510 mod 510
    };
    deck.read_line("type,0");
    int32_t t = 200000;
    for (const auto &c : cases) {
        t += 5000; // more than 1000 ms after the previous render: the frame is cleared
        env.set_clock(t);
        park();
        st().centre_x = 5;
        st().centre_y = 10;
        st().stars[0] = {20, 0, 1, 0, t - c.age};
        deck.fill(0xFF123456u);
        deck.render();
        const int32_t x = 5 + 20 + c.k;
        EXPECT_EQ(deck.pixel(x, 10), c.grey * 0x010101u) << c.age; // on cleared black, fourth byte 0
        EXPECT_EQ(count_not(0), c.grey ? 1 : 0) << c.age;
        EXPECT_EQ(st().stars[0].birth, t - c.age) << c.age; // still in flight
    }
}

TEST_F(Starfield, WithinASecondTheFrameFadesAfterASecondItIsCleared)
{
    deck.read_line("type,0");
    const int32_t t = 400000;
    struct {
        int32_t now;
        uint32_t after; // a pixel of 0x7F64C8FF afterwards
    } steps[] = {
        {t, 0u},                    // long after the row's last render: cleared
        {t + 1000, 0x7F55ABDBu},    // 1000 ms later: faded, 255 -> 219, 200 -> 171, 100 -> 85
        {t + 1000, 0x7F55ABDBu},    // at the same time again
        {t + 2001, 0u},             // 1001 ms later: cleared
    };
    for (const auto &s : steps) {
        env.set_clock(s.now);
        park();
        deck.fill(0x7F64C8FFu);
        deck.render();
        EXPECT_EQ(deck.pixel(0, 0), s.after) << s.now;
        EXPECT_EQ(count_not(s.after), 0) << s.now;
    }
}

TEST_F(Starfield, AStarThatLeavesTheFrameIsBornAgainAndNotDrawn)
{
    deck.read_line("type,0");
    env.set_clock(600000);
    park();
    st().stars[0] = {20, 0, 1, 0, 600000 - 4000}; // k = 160: x = 5 + 20 + 160 = 185 < 200
    st().stars[1] = {20, 0, 1, 0, 600000 - 4500}; // k = 202.5: x = 227, past the frame
    st().centre_x = 5;
    st().centre_y = 10;
    deck.render();
    EXPECT_NE(deck.pixel(185, 10), 0u);
    EXPECT_EQ(count_not(0), 1);
    EXPECT_EQ(st().stars[0].birth, 600000 - 4000);
    const starfield_star &again = st().stars[1];
    EXPECT_EQ(again.birth, 600000);
    EXPECT_GE(std::fabs(again.x), 8.0f);
    EXPECT_GE(again.x + 5, 8.0f); // born inside the frame round the deck's centre
    EXPECT_LE(again.x + 5, 191.0f);
}

TEST_F(Starfield, TheSpiralStartsAtOneHundredOneHundredAndDependsOnlyOnTheClock)
{
    // Row 6 has no work frame: the spiral's dots unblurred.
    source_deck scratch(env, starfield_proc, 6);
    scratch.reset();
    env.set_clock(777);
    scratch.fill(0x12345678u);
    scratch.render();
    int32_t white = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const uint32_t p = scratch.pixel(x, y);
            EXPECT_TRUE(p == 0 || p == 0x00FFFFFFu) << x << "," << y;
            white += p != 0;
        }
    EXPECT_GT(white, 500);
    // The first steps of the curve are shorter than a pixel: its first dot, at (100, 100),
    // lies below this 48-row frame and wraps to row 100 - 48 - 48 = 4.
    EXPECT_EQ(scratch.pixel(100, 4), 0x00FFFFFFu);

    // Blurred in row 1: the same clock gives the same frame, another clock another.
    std::vector<uint32_t> first, again, later;
    for (auto [now, out] : {std::pair{777, &first}, std::pair{777, &again}, std::pair{5000, &later}}) {
        env.set_clock(now);
        deck.fill(0xFFFFFFFFu);
        deck.render();
        out->assign(deck.frame(), deck.frame() + 200 * 48);
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, later);
}

TEST_F(Starfield, FramesOfSixteenPixelsOrLessNeitherDivideByZeroNorLoop)
{
    for (auto [w, h] : {std::pair{16, 16}, std::pair{17, 17}, std::pair{8, 40}, std::pair{40, 1}, std::pair{1, 1}}) {
        env.resize(w, h);
        env.set_clock(800000 + w * 10 + h);
        deck.reset();
        for (const starfield_star &s : st().stars) {
            EXPECT_TRUE(std::isfinite(s.dx) && std::isfinite(s.dy)) << w << "x" << h;
            EXPECT_NEAR(s.dx * s.dx + s.dy * s.dy, 1.0f, 1e-5f) << w << "x" << h;
        }
        for (uint8_t type : {0, 1}) {
            st().type = type;
            deck.render();
            env.set_clock(env.clock() + 3000);
            deck.render();
        }
    }
}

} // namespace
