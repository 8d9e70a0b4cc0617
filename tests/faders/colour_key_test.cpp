#include "tests/faders/fake_mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 6, H = 5;
constexpr uint32_t key_a_pixel = 0x11111111u;
constexpr uint32_t line_pixel = 0x00123456u; // outline R 0x12, G 0x34, B 0x56, alpha 0

// A fake mixer with a key set and deck image buffers of its own, picking off and the set
// empty at the start; everything is put back afterwards.
class colour_key_type : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_set = colour_key_set;
        saved_deck1 = deck_image_buffers[1];
        colour_key_set = set.get();
        deck_image_buffers[1] = m.new_frame(0x77777777u);
        m.outline_rgb[0] = 0x12;
        m.outline_rgb[1] = 0x34;
        m.outline_rgb[2] = 0x56;
        stop();
        render(0); // takes any pick left waiting
        press('C');
    }
    void TearDown() override
    {
        stop();
        colour_key_set = saved_set;
        deck_image_buffers[1] = saved_deck1;
    }

    void press(char key)
    {
        const input_block in = key_press(key);
        EXPECT_EQ(m.send("colorkey", fader_edit, "", &in), "");
    }
    void click(int32_t x, int32_t y, uint8_t button = 1)
    {
        input_block in = {};
        in.kind = 3;
        in.mouse_x = x;
        in.mouse_y = y;
        in.button1 = button;
        m.send("colorkey", fader_edit, "", &in);
    }
    void stop() { m.send("colorkey", fader_stop, ""); }
    void render(int32_t p)
    {
        m.fill(work_frame, key_a_pixel);
        m.fetches.clear();
        m.render("colorkey", p);
    }
    // B all one colour except pixel (1, 1) = other.
    void b_with(uint32_t colour, uint32_t other = 0)
    {
        m.fill(m.b, colour);
        m.at(m.b, 1, 1) = other;
    }

    fake_mixer m{W, H};
    std::unique_ptr<uint8_t[]> set = std::make_unique<uint8_t[]>(colour_key_set_bytes);
    uint8_t *saved_set = nullptr;
    uint32_t *saved_deck1 = nullptr;
};

TEST_F(colour_key_type, an_empty_set_shows_input_b_at_every_position)
{
    m.outline = 1; // the outline lies only around keyed parts: none here
    for (int32_t p : {0, 100, 255}) {
        SCOPED_TRACE(p);
        for (int32_t i = 0; i < W * H; ++i)
            m.b[i] = 0x01000000u * uint32_t(i) + uint32_t(i * 7);
        render(p);
        EXPECT_EQ(m.fetches, "AB");
        EXPECT_EQ(m.pixels(work_frame), m.pixels(m.b));
    }
    EXPECT_EQ(m.send("colorkey", fader_start, "x"), "");
}

// A pick keys the colour of B's pixel under the mouse with all colours that share its six
// high bits per channel.
TEST_F(colour_key_type, a_picked_colour_keys_its_four_by_four_by_four_neighbours)
{
    const uint32_t picked = bgra(50, 100, 200, 255);
    b_with(bgra(0, 0, 0, 255), picked);
    press('X');
    click(1, 1);
    render(128); // the pick is taken here
    EXPECT_EQ(m.at(work_frame, 1, 1), key_a_pixel);
    EXPECT_EQ(m.at(work_frame, 0, 0), bgra(0, 0, 0, 255));
    struct colour_case {
        int r, g, b;
        bool keyed;
    };
    const colour_case cases[] = {
        {200, 100, 50, true},  {203, 103, 51, true},  {200, 103, 48, true},  {203, 100, 49, true},
        {199, 100, 50, false}, {204, 100, 50, false}, {200, 99, 50, false},  {200, 104, 50, false},
        {200, 100, 47, false}, {200, 100, 52, false},
    };
    for (const colour_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b));
        const uint32_t colour = bgra(c.b, c.g, c.r, 3); // alpha is not part of the key
        b_with(colour, colour);
        render(0);
        EXPECT_EQ(m.at(work_frame, 3, 2), c.keyed ? key_a_pixel : colour);
    }
}

TEST_F(colour_key_type, keys_switch_picking_and_clear_the_set)
{
    const uint32_t picked = bgra(9, 9, 9, 0);
    b_with(bgra(250, 250, 250, 0), picked);
    // A click while picking is off is not kept.
    click(1, 1);
    render(50);
    EXPECT_EQ(m.at(work_frame, 1, 1), picked);
    // X switches picking and the mouse marker on; a click without the button is ignored.
    press('X');
    EXPECT_EQ(m.mouse_marker, 1);
    click(1, 1, 0);
    render(50);
    EXPECT_EQ(m.at(work_frame, 1, 1), picked);
    click(1, 1); // taken at the next render
    render(50);
    EXPECT_EQ(m.at(work_frame, 1, 1), key_a_pixel);
    // Z switches both off; the set stays.
    press('Z');
    EXPECT_EQ(m.mouse_marker, 0);
    click(0, 0);
    render(50);
    EXPECT_EQ(m.at(work_frame, 1, 1), key_a_pixel);
    EXPECT_EQ(m.at(work_frame, 0, 0), bgra(250, 250, 250, 0));
    // C clears the set, picking on or off.
    press('C');
    render(50);
    EXPECT_EQ(m.pixels(work_frame), m.pixels(m.b));
    // Stopping the type ends picking and hides the marker, keeping the set.
    press('X');
    click(0, 0);
    render(50);
    stop();
    EXPECT_EQ(m.mouse_marker, 0);
    click(1, 1);
    render(50);
    EXPECT_EQ(m.at(work_frame, 0, 0), key_a_pixel);
    EXPECT_EQ(m.at(work_frame, 1, 1), picked);
}

TEST_F(colour_key_type, a_pick_outside_the_frame_takes_the_nearest_pixel)
{
    struct pick_case {
        int32_t x, y, nearest_x, nearest_y;
    };
    const pick_case cases[] = {{-5, 999, 0, 4}, {6, 2, 5, 2}, {1000, -1000, 5, 0}, {-1, 3, 0, 3}};
    for (const pick_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        press('C');
        m.fill(m.b, bgra(1, 2, 3, 4));
        m.at(m.b, c.nearest_x, c.nearest_y) = bgra(200, 0, 0, 0);
        press('X');
        click(c.x, c.y);
        render(10);
        EXPECT_EQ(m.at(work_frame, c.nearest_x, c.nearest_y), key_a_pixel);
        EXPECT_EQ(m.at(work_frame, 2, 2), bgra(1, 2, 3, 4));
    }
    EXPECT_TRUE(m.spare_rows_intact());
}

// The outline marks keyed pixels next to visible ones: a ring one pixel wide around B's
// visible parts, never on rows 0 and h - 1.
TEST_F(colour_key_type, the_outline_rings_the_visible_parts_of_b)
{
    const uint32_t keyed = bgra(0, 0, 255, 0), shown = bgra(0, 255, 0, 0);
    m.fill(m.b, keyed);
    press('X');
    click(0, 0);
    render(0);
    m.at(m.b, 3, 2) = shown; // inside
    m.at(m.b, 4, 0) = shown; // on row 0: only its neighbour below is outlined
    m.outline = 1;
    render(200);
    std::vector<uint32_t> expected(W * H, key_a_pixel);
    auto at = [&](int32_t x, int32_t y) -> uint32_t & { return expected[size_t(y * W + x)]; };
    at(2, 2) = at(4, 2) = at(3, 1) = at(3, 3) = at(4, 1) = line_pixel;
    at(3, 2) = at(4, 0) = shown;
    EXPECT_EQ(m.pixels(work_frame), expected);
}

// Input B is fetched with deck 1's image buffer standing in for the work frame: a getter
// that leaves B in the work frame (as at position 255) does not overwrite input A, and the
// frame it leaves becomes deck 1's image buffer.
TEST_F(colour_key_type, input_b_is_fetched_into_deck_1s_buffer_and_input_a_kept)
{
    const uint32_t keyed = bgra(0, 0, 255, 0);
    m.fill(m.b, keyed);
    press('X');
    click(0, 0);
    render(10);
    m.at(m.b, 2, 3) = bgra(5, 5, 5, 5);
    uint32_t *const work = work_frame, *const deck1 = deck_image_buffers[1];
    render(255);
    EXPECT_EQ(m.fetches, "AB");
    EXPECT_EQ(work_frame, work);
    EXPECT_EQ(deck_image_buffers[1], deck1);
    EXPECT_EQ(m.at(deck1, 2, 3), bgra(5, 5, 5, 5)); // B's picture was left there
    std::vector<uint32_t> expected(W * H, key_a_pixel);
    expected[3 * W + 2] = bgra(5, 5, 5, 5);
    EXPECT_EQ(m.pixels(work_frame), expected);
    // Between the ends B is read where its getter returned it.
    m.fill(deck1, 0x99999999u);
    render(128);
    EXPECT_EQ(m.pixels(work_frame), expected);
}

} // namespace
