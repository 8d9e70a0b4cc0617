#include "tests/faders/fake_mixer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Row r of input A is all 0xA0 + r, of input B all 0xB0 + r.
uint32_t a_row(int32_t r)
{
    return 0xA0u + uint32_t(r);
}
uint32_t b_row(int32_t r)
{
    return 0xB0u + uint32_t(r);
}

class shift_fader_types : public ::testing::Test {
protected:
    void fill_rows(fake_mixer &m)
    {
        for (int32_t y = 0; y < m.h; ++y)
            for (int32_t x = 0; x < m.w; ++x) {
                m.at(work_frame, x, y) = a_row(y);
                m.at(m.b, x, y) = b_row(y);
            }
    }

    // What each row of a frame holds (its first pixel; the rows are uniform).
    static std::vector<uint32_t> row_values(fake_mixer &m, uint32_t *frame)
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < m.h; ++y)
            out.push_back(m.at(frame, 0, y));
        return out;
    }

    static std::vector<uint32_t> rows_of(uint32_t (*row)(int32_t), int32_t first, int32_t count)
    {
        std::vector<uint32_t> out;
        for (int32_t r = first; r < first + count; ++r)
            out.push_back(row(r));
        return out;
    }

    static std::vector<uint32_t> joined(std::vector<uint32_t> a, const std::vector<uint32_t> &b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(shift_fader_types, the_shifts_compose_in_the_scratch_frame_and_exchange_it_with_the_work_frame)
{
    fake_mixer m(4, 6);
    struct shift_case {
        const char *type;
        int32_t p;
        std::vector<uint32_t> rows;
    };
    const shift_case cases[] = {
        // shift1, p < 128: b = 6 p / 127 rows; A moves up, B comes in from below.
        {"shift1", 0, rows_of(a_row, 0, 6)},
        {"shift1", 64, joined(rows_of(a_row, 3, 3), rows_of(b_row, 0, 3))},
        {"shift1", 127, rows_of(b_row, 0, 6)},
        // p >= 128: b = 6 (255 - p) / 127; B's picture moved up with A's coming in below.
        {"shift1", 128, rows_of(a_row, 0, 6)},
        {"shift1", 200, joined(rows_of(b_row, 2, 4), rows_of(a_row, 0, 2))},
        // shift2: a = 6 p / 255 rows of B's bottom over A's top rows.
        {"shift2", 0, rows_of(a_row, 0, 6)},
        {"shift2", 100, joined(rows_of(b_row, 4, 2), rows_of(a_row, 0, 4))},
        {"shift2", 254, joined(rows_of(b_row, 1, 5), rows_of(a_row, 0, 1))},
    };
    for (const shift_case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.p));
        fill_rows(m);
        uint32_t *const old_work = work_frame, *const old_scratch = channel_work_frames[0];
        m.fetches.clear();
        m.render(c.type, c.p);
        EXPECT_EQ(m.fetches, "AB"); // no shortcut at either end
        EXPECT_EQ(work_frame, old_scratch);
        EXPECT_EQ(channel_work_frames[0], old_work);
        EXPECT_EQ(row_values(m, work_frame), c.rows);
    }
    EXPECT_TRUE(m.spare_rows_intact());
}

TEST_F(shift_fader_types, shift1_and_shift2_at_the_ends_and_on_tall_frames)
{
    fake_mixer m(2, 480);
    for (const char *type : {"shift1", "shift2"}) {
        SCOPED_TRACE(type);
        fill_rows(m);
        m.render(type, 255); // the getter leaves B in the work frame; B's whole picture results
        EXPECT_EQ(row_values(m, work_frame), rows_of(b_row, 0, 480));
    }
    // shift2 at 128: B's lower 240 rows on top of A's upper 240 rows.
    fill_rows(m);
    m.render("shift2", 128);
    EXPECT_EQ(row_values(m, work_frame), joined(rows_of(b_row, 240, 240), rows_of(a_row, 0, 240)));
    EXPECT_EQ(m.send("shift1", fader_start, "x"), "");
    EXPECT_EQ(m.send("shift2", fader_start, "x"), "");
}

uint32_t *output_getter()
{
    return output_frame;
}

// A displaced by B: the scratch pixel (x, y) is A's at (min(x + dx, w - 1), min(y + dy, h - 1))
// with dx = (B.B + B.G) amount / 512 and dy = (B.G + B.R) amount / 512; from p 128 on the
// amount is 255 - p and B is added at q = 2p - 256.
TEST_F(shift_fader_types, offset_displaces_a_by_the_colours_of_b)
{
    fake_mixer m(8, 6);
    auto a_at = [](int32_t x, int32_t y) { return bgra(10 * x, 20 * y, 7, 9); };
    auto setup = [&] {
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                m.at(work_frame, x, y) = a_at(x, y);
        m.fill(m.b, bgra(10, 6, 20, 100)); // B + G = 16, G + R = 26
    };
    // p 100: dx = 16 * 100 / 512 = 3, dy = 26 * 100 / 512 = 5.
    setup();
    m.render("offset", 100);
    EXPECT_EQ(m.at(work_frame, 0, 0), a_at(3, 5));
    EXPECT_EQ(m.at(work_frame, 4, 0), a_at(7, 5));
    EXPECT_EQ(m.at(work_frame, 7, 3), a_at(7, 5));
    // p 200: amount 55, dx = 1, dy = 2; then q = 144: B + floor(x * 111 / 128), at most 255.
    setup();
    m.render("offset", 200);
    const uint32_t shifted = a_at(3, 4); // bytes B 30, G 80, R 7, A 9
    EXPECT_EQ(shifted, bgra(30, 80, 7, 9));
    EXPECT_EQ(m.at(work_frame, 2, 2), bgra(10 + 26, 6 + 69, 20 + 6, 100 + 7));
}

// The composed frame takes the place of the frame input A came from: the work frame for the
// first and second fader; for the third fader the output frame when it runs over the output
// frame, the work frame when it runs over the work frame.
TEST_F(shift_fader_types, the_composed_frame_replaces_the_frame_input_a_came_from)
{
    fake_mixer m(8, 6);
    const fader_input_getters work_getters = fader_inputs;
    struct place_case {
        const char *type;
        uint8_t slot;
        bool over_output;
    };
    const place_case cases[] = {{"offset", 1, false}, {"offset", 2, true}, {"offset", 2, false},
                                {"shift1", 2, true},  {"shift2", 2, true}, {"shift2", 1, false}};
    for (const place_case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " slot " + std::to_string(c.slot) + (c.over_output ? " over the output" : ""));
        m.fill(work_frame, 0x01010101u);
        m.fill(output_frame, 0x02020202u);
        m.fill(m.b, 0x30303030u);
        fader_inputs = work_getters;
        if (c.over_output)
            fader_inputs.a = output_getter;
        uint32_t *const work = work_frame, *const output = output_frame, *const scratch = channel_work_frames[0];
        m.render(c.type, 64, c.slot);
        uint32_t *&result = c.over_output ? output_frame : work_frame;
        uint32_t *const other = c.over_output ? work_frame : output_frame;
        EXPECT_EQ(result, scratch);
        EXPECT_EQ(channel_work_frames[0], c.over_output ? output : work);
        EXPECT_EQ(other, c.over_output ? work : output);
        // Row 1 shows A's picture in each type at 64 (shift1: A's row 4; shift2: A's row 0;
        // offset: A displaced, all one colour).
        EXPECT_EQ(m.at(result, 0, 1), c.over_output ? 0x02020202u : 0x01010101u);
    }
    fader_inputs = work_getters;
}

} // namespace
