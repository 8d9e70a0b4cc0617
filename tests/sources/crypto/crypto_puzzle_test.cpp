// The cipher-wheel chain and its SVG drawing.
#include "tests/sources/crypto/crypto_fixture.h"

#include "tests/support/draw_recorder.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double two_pi = 6.283185306;

// Calls of one kind whose ends or centre lie within 1 pixel of the given values.
bool has_line(const std::vector<draw_call> &calls, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    for (const draw_call &c : calls)
        if (std::abs(c.x0 - x0) <= 1 && std::abs(c.y0 - y0) <= 1 && std::abs(c.x1 - x1) <= 1 &&
            std::abs(c.y1 - y1) <= 1)
            return true;
    return false;
}

// The number of lines from the first on whose ends both lie 77 to 92 pixels from the wheel's
// centre.
int ring_lines(const std::vector<draw_call> &lines, const crypto_wheel &w)
{
    int n = 0;
    for (const draw_call &c : lines) {
        const double d0 = std::hypot(c.x0 - w.x, c.y0 - w.y), d1 = std::hypot(c.x1 - w.x, c.y1 - w.y);
        if (d0 < 77 || d0 > 92 || d1 < 77 || d1 > 92)
            break;
        ++n;
    }
    return n;
}

TEST_F(CryptoTest, TheSecondWheelMeshesInTheDirectionOfTheFirstCharacter)
{
    instance().ang = 0;
    instance().pos = 0;
    deck.mouse(320, 240);
    draw_recorder rec;
    deck.render();
    const crypto_state &st = instance();
    // The first character's symbol on alphabet 0 stands at tooth j, angle j * 2 pi / 27.
    const int symbol = crypto_message[0] - 64;
    int j = 0;
    while (st.alphabets[0][j] != symbol)
        ++j;
    const double theta = j * two_pi / 27;
    EXPECT_NEAR(st.wheels[1].x, 320 + std::sin(theta) * 171, 1.01);
    EXPECT_NEAR(st.wheels[1].y, 240 + std::cos(theta) * 171, 1.01);
    EXPECT_EQ(st.wheels[1].skip, 0);
    for (const draw_call &d : rec.of(draw_call::disc_aa))
        EXPECT_FALSE(d.x0 == 320 && d.y0 == 240) << "the first wheel shows no disc";
    // Its ring: 54 white segments between the radii 90 and 80, closing on itself.
    const auto lines = rec.of(draw_call::line_aa);
    EXPECT_EQ(ring_lines(lines, st.wheels[0]), 54);
    for (const draw_call &c : lines) {
        EXPECT_EQ(c.alpha, 255);
        EXPECT_EQ(c.skip_first, 0);
        EXPECT_EQ(c.rgb[0] & c.rgb[1] & c.rgb[2], 255);
    }
    // The first segment runs from the inner point at s back to the outer point at 0,
    // straight below the centre.
    const double s = two_pi / 54;
    EXPECT_TRUE(has_line(lines, int32_t(320 + std::sin(s) * 80), int32_t(240 + std::cos(s) * 80), 320, 330));
}

TEST_F(CryptoTest, PosAddsTeethShownAsADiscAndACircleElement)
{
    instance().ang = 0;
    instance().pos = 23;
    instance().svg_request = 1;
    deck.mouse(320, 240);
    draw_recorder rec;
    deck.render();
    bool disc = false;
    for (const draw_call &d : rec.of(draw_call::disc_aa))
        disc |= d.x0 == 320 && d.y0 == 240 && d.r == 71 && d.alpha == 255;
    EXPECT_TRUE(disc);
    const std::string svg = file("puzzle.svg");
    EXPECT_NE(svg.find("<circle cx=\"320.000\" cy=\"240.000\" r=\"71.000\" "
                       "style=\"stroke:black;stroke-width:1;stroke-linecap:butt;fill:transparent;opacity:1\"/>\n"),
              std::string::npos);
    // 23 teeth on from the own character's direction.
    const int symbol = crypto_message[0] - 64;
    int j = 0;
    while (instance().alphabets[0][j] != symbol)
        ++j;
    const double theta = (j + 23) * two_pi / 27;
    EXPECT_NEAR(instance().wheels[1].x, 320 + std::sin(theta) * 171, 1.01);
    EXPECT_NEAR(instance().wheels[1].y, 240 + std::cos(theta) * 171, 1.01);
    EXPECT_EQ(instance().wheels[1].skip, 23);
}

TEST_F(CryptoTest, MarkedWheelsAreCrossedOut)
{
    env.resize(1280, 720);
    deck.mouse(640, 360);
    draw_recorder rec(false);
    deck.render();
    const crypto_state &st = instance();
    ASSERT_EQ(st.wheel_count, 25);
    const auto lines = rec.of(draw_call::line_aa);
    for (int k : {6, 15, 22}) {
        const crypto_wheel &w = st.wheels[k];
        EXPECT_TRUE(has_line(lines, w.x - 10, w.y - 10, w.x + 10, w.y + 10)) << k;
        EXPECT_TRUE(has_line(lines, w.x + 10, w.y - 10, w.x - 10, w.y + 10)) << k;
    }
    for (int k : {0, 5, 7, 23})
        EXPECT_FALSE(has_line(lines, st.wheels[k].x - 10, st.wheels[k].y - 10, st.wheels[k].x + 10,
                              st.wheels[k].y + 10))
            << k;
}

TEST_F(CryptoTest, AWheelWithNoFreePlaceEndsTheChainWithTheDiagonals)
{
    // Teeth of radius 5 mesh 1 pixel apart and keep 15 pixels off: every place around the
    // second wheel lies within 2 pixels of the first.
    draw_recorder rec(false);
    crypto_state &st = instance();
    crypto_chain chain{&st, deck.frame(), 5.0f, 27, "AB", "  ", 0.0f, 0, false};
    crypto_draw_puzzle(chain, 100, 100, 0, 0, 0);
    EXPECT_EQ(st.wheel_count, 2);
    const auto lines = rec.of(draw_call::line_aa);
    EXPECT_TRUE(has_line(lines, 0, 0, W - 1, H - 1));
    EXPECT_TRUE(has_line(lines, 0, H - 1, W - 1, 0));
    EXPECT_EQ(lines.size(), 2u * 54 + 2);
    EXPECT_TRUE(rec.of(draw_call::disc_aa).empty());
}

TEST_F(CryptoTest, TheBlankLastWheelShowsItsRingOnly)
{
    crypto_state &st = instance();
    deck.fill(0);
    crypto_chain chain{&st, deck.frame(), 90.0f, 27, "A", " ", 0.0f, 0, false};
    crypto_draw_puzzle(chain, 320, 100, 0, 0, 0);
    ASSERT_EQ(st.wheel_count, 2);
    ASSERT_TRUE(st.wheels[1].x > 77 && st.wheels[1].x < W - 77 && st.wheels[1].y > 77 && st.wheels[1].y < H - 77);
    // Ink inside the ring (closer than 77 pixels to the centre) comes from the characters:
    // the wheel's own below its centre, and the symbols, which hang inwards from the ring's
    // upper half.
    auto ink_inside = [&](const crypto_wheel &w, bool own) {
        int n = 0;
        for (int32_t y = w.y - 77; y <= w.y + 77; ++y)
            for (int32_t x = w.x - 77; x <= w.x + 77; ++x) {
                const bool char_box = x >= w.x - 2 && x < w.x + 6 && y >= w.y + 17 && y < w.y + 24;
                if (x >= 0 && y >= 0 && x < W && y < H && std::hypot(x - w.x, y - w.y) < 77 && char_box == own)
                    n += deck.pixel(x, y) != 0;
            }
        return n;
    };
    EXPECT_GT(ink_inside(st.wheels[0], true), 0);
    EXPECT_GT(ink_inside(st.wheels[0], false), 0);
    EXPECT_EQ(ink_inside(st.wheels[1], true), 0);
    EXPECT_EQ(ink_inside(st.wheels[1], false), 0);
}

TEST_F(CryptoTest, AngTurnsEveryRingAndStepHalfATurnPerOneSixty)
{
    deck.mouse(320, 240);
    instance().pos = 0;
    instance().ang = 0;
    deck.render();
    const crypto_wheel second0 = instance().wheels[1];
    const std::vector<crypto_wheel> chain0(instance().wheels, instance().wheels + instance().wheel_count);
    instance().ang = 320;
    deck.render();
    // A full turn in single precision: the same chain to the pixel.
    ASSERT_EQ(instance().wheel_count, static_cast<int32_t>(chain0.size()));
    for (size_t k = 0; k < chain0.size(); ++k) {
        EXPECT_NEAR(instance().wheels[k].x, chain0[k].x, 1) << k;
        EXPECT_NEAR(instance().wheels[k].y, chain0[k].y, 1) << k;
        EXPECT_EQ(instance().wheels[k].skip, chain0[k].skip) << k;
    }
    instance().ang = 160;
    deck.render();
    EXPECT_NEAR(instance().wheels[1].x, 640 - second0.x, 2);
    EXPECT_NEAR(instance().wheels[1].y, 480 - second0.y, 2);
}

TEST_F(CryptoTest, SnapWritesOnePuzzleFileOfLinesAndCircles)
{
    env.resize(1280, 720);
    working().svg_request = 1;
    deck.store_working(); // the request reaches the deck with the working state
    deck.mouse(640, 360);
    deck.render();
    EXPECT_EQ(instance().svg_request, 0);
    const std::string svg = file("puzzle.svg");
    const crypto_state &st = instance();
    ASSERT_EQ(st.wheel_count, 25);
    EXPECT_EQ(svg, std::string(st.svg_text));
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                        "<svg width=\"1280\" height=\"720\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n"
                        "<!--\n",
                        0),
              0u);
    ASSERT_GE(svg.size(), 6u);
    EXPECT_EQ(svg.substr(svg.size() - 9), "/>\n</svg>");
    // 54 ring lines a wheel, two for each crossed wheel, one circle for each step with teeth
    // added (the skip of the wheel it placed), nothing else.
    int circles = 0;
    for (int k = 1; k < st.wheel_count; ++k)
        circles += st.wheels[k].skip != 0;
    EXPECT_GT(circles, 0);
    EXPECT_EQ(count_of(svg, "<line x1=\""), 25 * 54 + 3 * 2);
    EXPECT_EQ(count_of(svg, "<circle cx=\""), circles);
    EXPECT_EQ(count_of(svg, "\n<"), 2 + 25 * 54 + 3 * 2 + circles + 1); // svg, comment, elements, end
    EXPECT_EQ(count_of(svg, "<text"), 0);
    EXPECT_EQ(count_of(svg, "style=\"stroke:black;stroke-width:1;stroke-linecap:round;opacity:1\"/>\n"),
              25 * 54 + 3 * 2);
    // The first ring line: from the inner point at s to the outer point at 0 (ang 107).
    const auto angle = static_cast<float>(static_cast<double>(107.0f * 2.0f) * 3.141592653 / 320);
    const float s = static_cast<float>(two_pi / 54);
    char first[200];
    std::snprintf(first, sizeof first, "<line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\"",
                  double(float(640 + std::sin(double(angle + s)) * 80)), double(float(360 + std::cos(double(angle + s)) * 80)),
                  double(float(640 + std::sin(double(angle)) * 90)), double(float(360 + std::cos(double(angle)) * 90)));
    EXPECT_NE(svg.find(first), std::string::npos) << first;

    // Served once: the next render writes nothing.
    deck.render();
    EXPECT_TRUE(tree.get("puzzle001.svg").empty());
    // A second request finds the name taken and numbers it.
    instance().svg_request = 1;
    deck.render();
    EXPECT_EQ(file("puzzle001.svg"), std::string(instance().svg_text));
    EXPECT_EQ(file("puzzle.svg"), svg);
}

TEST_F(CryptoTest, AFileThatCannotBeCreatedStillClearsTheRequest)
{
    // A folder in the way of the name, and of every numbered name tried.
    std::filesystem::create_directories(tree.path() / "dat" / "puzzle.svg" / "x");
    instance().svg_request = 1;
    deck.render();
    EXPECT_EQ(instance().svg_request, 0);
}

TEST_F(CryptoTest, ALongMessageStaysWithinTheWheelsAndTheSvgText)
{
    // 100 characters, 60 of them "+": the chain holds 64 wheels, three alphabets, and the
    // SVG text its 262,144 bytes.
    std::string message, marks;
    for (int k = 0; k < 100; ++k) {
        message += static_cast<char>('A' + k % 26);
        marks += (k % 5 < 3) ? '+' : ' ';
    }
    auto st = std::make_unique<crypto_state>();
    std::memcpy(st->alphabets, instance().alphabets, sizeof st->alphabets);
    const auto alphabets = std::vector<uint8_t>(&st->alphabets[0][0], &st->alphabets[0][0] + 81);
    st->mouse_x = 1234;
    st->mouse_y = 5678;
    crypto_svg_header(st->svg_text, 640, 480);
    log_capture log;
    crypto_chain chain{st.get(), nullptr, 90.0f, 27, message.c_str(), marks.c_str(), 0.3f, 1, false};
    crypto_draw_puzzle(chain, 0, 0, 0, 0, 5);
    crypto_svg_end(st->svg_text);
    EXPECT_LE(st->wheel_count, 64);
    EXPECT_LE(st->alphabet, 2);
    EXPECT_EQ(st->mouse_x, 1234);
    EXPECT_EQ(st->mouse_y, 5678);
    EXPECT_EQ(std::vector<uint8_t>(&st->alphabets[0][0], &st->alphabets[0][0] + 81), alphabets);
    const size_t length = strnlen(st->svg_text, crypto_svg_capacity);
    ASSERT_LT(length, static_cast<size_t>(crypto_svg_capacity));
    if (st->wheel_count > 40) {
        EXPECT_TRUE(chain.svg_cut);
        EXPECT_GT(length, static_cast<size_t>(crypto_svg_capacity) - 300);
    }
    EXPECT_EQ(std::string(st->svg_text + length - 9), "/>\n</svg>");
}

} // namespace
