#include "tests/faders/fake_mixer.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int floor_div(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The blends byte by byte as the types define them (x from input A, y from input B).
int cross(int x, int y, int p)
{
    return x + floor_div((y - x) * p, 256);
}
int add(int x, int y, int p)
{
    const int s = p < 127 ? x + y * p / 128 : y + x * (255 - p) / 128;
    return s <= 255 ? s : 511 - s;
}
int addsatur(int x, int y, int p)
{
    const int s = p < 128 ? x + y * p / 128 : y + x * (255 - p) / 128;
    return s < 255 ? s : 255;
}
int dif(int x, int y, int p)
{
    const int d = p < 127 ? x - y * p / 128 : x * (255 - p) / 128 - y;
    return d >= 0 ? d : -d - 1;
}
int colorize(int x, int y, int p)
{
    const int m = x * y / 256;
    return p < 128 ? x + floor_div((m - x) * 2 * p, 256) : m + floor_div((y - m) * (2 * p - 256), 256);
}

struct blend_type {
    const char *name;
    int (*byte)(int, int, int);
};
const blend_type blend_types[] = {
    {"cross", cross}, {"add", add}, {"addsatur", addsatur}, {"dif", dif}, {"colorize", colorize}};

// Byte values that reach the folds, the saturation and both signs of y - x.
const int byte_values[] = {0, 1, 10, 127, 128, 200, 250, 255};

class blend_fader_types : public ::testing::Test {
protected:
    fake_mixer mixer{8, 8};

    // Input A and B over all 64 pairs of byte_values: pixel i has x = values[i / 8] and
    // y = values[i % 8], spread over the four bytes with a rotation so bytes differ.
    void fill_pairs()
    {
        for (int i = 0; i < 64; ++i) {
            const int x = byte_values[i / 8], y = byte_values[i % 8];
            work_frame[i] = bgra(x, 255 - x, x, y);
            mixer.b[i] = bgra(y, 255 - y, y, x);
        }
    }
};

TEST_F(blend_fader_types, give_the_blend_of_each_byte_between_the_ends)
{
    for (const blend_type &t : blend_types)
        for (int p : {1, 126, 127, 128, 129, 254}) {
            SCOPED_TRACE(std::string(t.name) + " at " + std::to_string(p));
            fill_pairs();
            mixer.fetches.clear();
            mixer.render(t.name, p);
            EXPECT_EQ(mixer.fetches, "AB");
            for (int i = 0; i < 64; ++i) {
                const uint32_t a = bgra(byte_values[i / 8], 255 - byte_values[i / 8], byte_values[i / 8],
                                        byte_values[i % 8]);
                const uint32_t b = mixer.b[i];
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(byte_of(work_frame[i], c), t.byte(byte_of(a, c), byte_of(b, c), p))
                        << "pixel " << i << " byte " << c;
            }
        }
    EXPECT_TRUE(mixer.spare_rows_intact());
}

TEST_F(blend_fader_types, worked_examples)
{
    struct example {
        const char *type;
        int p, x, y, expected;
    };
    const example examples[] = {
        {"cross", 128, 10, 201, 105},    // floor((x + y) / 2)
        {"add", 127, 250, 10, 251},      // 260 folds back to 251
        {"add", 126, 100, 50, 149},      // 100 + floor(50 * 126 / 128)
        {"addsatur", 127, 10, 128, 137}, // 10 + floor(127 * 128 / 128)
        {"addsatur", 128, 255, 128, 255},
        {"dif", 127, 77, 77, 0},
        {"dif", 127, 0, 1, 0},           // -1 becomes 0
        {"dif", 127, 0, 255, 254},       // -255 becomes 254
        {"colorize", 128, 200, 100, 78}, // the product floor(x * y / 256)
    };
    for (const example &e : examples) {
        SCOPED_TRACE(std::string(e.type) + " at " + std::to_string(e.p));
        mixer.fill(work_frame, bgra(e.x, e.x, e.x, e.x));
        mixer.fill(mixer.b, bgra(e.y, e.y, e.y, e.y));
        mixer.render(e.type, e.p);
        EXPECT_EQ(mixer.at(work_frame, 5, 7), bgra(e.expected, e.expected, e.expected, e.expected));
    }
}

TEST_F(blend_fader_types, the_ends_fetch_one_input_and_leave_exactly_it)
{
    const uint32_t a = bgra(1, 2, 3, 4), b = bgra(250, 240, 230, 220);
    for (const char *type : {"cross", "add", "addsatur", "dif", "colorize", "strobo", "flash"}) {
        SCOPED_TRACE(type);
        mixer.fill(work_frame, a);
        mixer.fill(mixer.b, b);
        mixer.fetches.clear();
        mixer.render(type, 0);
        EXPECT_EQ(mixer.fetches, "A");
        EXPECT_EQ(mixer.pixels(work_frame), std::vector<uint32_t>(64, a));
        mixer.fetches.clear();
        mixer.render(type, 255);
        EXPECT_EQ(mixer.fetches, "B");
        EXPECT_EQ(mixer.pixels(work_frame), std::vector<uint32_t>(64, b));
        // Positions past the ends count as the ends.
        mixer.fetches.clear();
        mixer.render(type, -7);
        mixer.render(type, 300);
        EXPECT_EQ(mixer.fetches, "AB");
    }
}

// "alfa" weights B's colour by blend-table row k = B.alpha * p / 512; with the built-in
// table row r scales v to floor(v * r / 127).
TEST_F(blend_fader_types, alfa_blends_by_input_b_alpha_and_keeps_a_alpha)
{
    struct alfa_case {
        int p, b_alpha, x, y, expected;
    };
    mixer.b_fills_work_at_end = false; // the type's own arithmetic at 255
    const alfa_case cases[] = {
        {255, 255, 90, 200, 200},              // k = 127: B's colour
        {255, 0, 90, 200, 90},                 // k = 0 wherever B's alpha is 0
        {1, 0, 90, 200, 90},
        {200, 128, 90, 200, 54 + 78},          // k = 50: 90 * 77 / 127 + 200 * 50 / 127
        {1, 255, 90, 200, 90},                 // k = 0
        {3, 255, 127, 127, 126 + 1},           // k = 1: 127 * 126 / 127 + 127 / 127
    };
    for (const alfa_case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "p " << c.p << " alpha " << c.b_alpha);
        mixer.fill(work_frame, bgra(c.x, c.x, c.x, 33));
        mixer.fill(mixer.b, bgra(c.y, c.y, c.y, c.b_alpha));
        mixer.fetches.clear();
        mixer.render("alfa", c.p);
        EXPECT_EQ(mixer.fetches, "AB"); // no shortcut at 255
        EXPECT_EQ(mixer.at(work_frame, 2, 3), bgra(c.expected, c.expected, c.expected, 33));
    }
    mixer.fetches.clear();
    mixer.render("alfa", 0);
    EXPECT_EQ(mixer.fetches, "A");
    // With the mixer's getters, B's picture lies in the work frame at 255 before the blend,
    // so "alfa" blends B with itself there.
    mixer.b_fills_work_at_end = true;
    mixer.fill(work_frame, bgra(90, 90, 90, 33));
    mixer.fill(mixer.b, bgra(200, 200, 200, 128));
    mixer.render("alfa", 255); // k = 63: 200 * 64 / 127 + 200 * 63 / 127 = 100 + 99
    EXPECT_EQ(mixer.at(work_frame, 0, 0), bgra(199, 199, 199, 128));
}

TEST_F(blend_fader_types, strobo_shows_a_or_b_whole_by_a_fresh_draw_each_frame)
{
    const uint32_t a = bgra(1, 1, 1, 1), b = bgra(9, 9, 9, 9);
    for (int p : {1, 100, 254}) {
        SCOPED_TRACE(p);
        sys_srand(4711);
        reference_rand ref{4711};
        for (int frame = 0; frame < 300; ++frame) {
            mixer.fill(work_frame, a);
            mixer.fill(mixer.b, b);
            mixer.fetches.clear();
            mixer.render("strobo", p);
            const bool shows_b = p >= ref.next() % 256;
            ASSERT_EQ(mixer.fetches, shows_b ? "B" : "A") << "frame " << frame;
            ASSERT_EQ(mixer.at(work_frame, 7, 7), shows_b ? b : a);
        }
    }
}

TEST_F(blend_fader_types, flash_alternates_between_the_ends_per_slot)
{
    mixer.fill(work_frame, 0);
    auto sequence = [&](uint8_t slot, std::initializer_list<int> positions) {
        std::string shown;
        for (int p : positions) {
            mixer.fetches.clear();
            mixer.render("flash", p, slot);
            shown += mixer.fetches;
        }
        return shown;
    };
    EXPECT_EQ(sequence(1, {0, 100, 100, 100, 100}), "AABAB");
    EXPECT_EQ(sequence(1, {255, 100, 100}), "BBA");
    // The third fader's slot keeps a phase of its own.
    EXPECT_EQ(sequence(2, {0, 50}), "AA");
    EXPECT_EQ(sequence(1, {100}), "B"); // slot 1 went on from its own phase
    // Leaving the type and coming back does not reset the phase.
    mixer.send("flash", fader_stop, "");
    mixer.send("flash", fader_start, "");
    EXPECT_EQ(sequence(1, {100}), "A");
}

TEST_F(blend_fader_types, flash_copies_b_over_the_work_frame)
{
    mixer.fill(work_frame, bgra(1, 2, 3, 4));
    mixer.fill(mixer.b, bgra(5, 6, 7, 8));
    mixer.render("flash", 255);
    mixer.fill(work_frame, bgra(1, 2, 3, 4));
    mixer.render("flash", 30); // after 255 the next frame shows B
    EXPECT_EQ(mixer.pixels(work_frame), std::vector<uint32_t>(64, bgra(5, 6, 7, 8)));
    EXPECT_TRUE(mixer.spare_rows_intact());
}

TEST_F(blend_fader_types, start_writes_the_empty_parameter_and_stop_and_edit_change_nothing)
{
    const input_block key = key_press('X');
    for (const char *type : {"cross", "strobo", "flash", "add", "addsatur", "dif", "colorize", "alfa"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(mixer.send(type, fader_start, "left over"), "");
        EXPECT_EQ(mixer.send(type, fader_stop, "kept"), "kept");
        EXPECT_EQ(mixer.send(type, fader_edit, "kept", &key), "kept");
    }
}

} // namespace
