// The colour picker (type 13): its template from GUI start, the hue found at open, the
// rendered square and swatch, picks in the square and the strip, and hue wheel wraps.
#include "tests/gui/items/item_fixture.h"

namespace {

class colour_picker_test : public item_test {
protected:
    void TearDown() override
    {
        gui_picture_pixels_free(&d.picture);
        item_test::TearDown();
    }
    void make(int32_t r, int32_t g, int32_t b)
    {
        red = r;
        green = g;
        blue = b;
        gui_picture_pixels_free(&d.picture);
        d = {};
        d.red = &red;
        d.green = &green;
        d.blue = &blue;
        d.last_colour = -1;
        d.help = "";
        alloc(item_colour_picker, &d);
    }
    int32_t red = 0, green = 0, blue = 0;
    colour_picker_item d{};
};

// The system never loads the template: GUI start makes it, so that a picker that opens reads
// no null picture.
TEST_F(colour_picker_test, template_made_at_gui_start)
{
    gui_picture_pixels_free(&colour_picker_template);
    gui_start();
    grid_font_set(gui_test_font());
    const picture &t = colour_picker_template;
    ASSERT_NE(t.pixels, nullptr);
    EXPECT_EQ(t.type, 2);
    EXPECT_EQ(t.width, 40);
    EXPECT_EQ(t.height, 40);
    const uint32_t *px = reinterpret_cast<const uint32_t *>(t.pixels);
    // Base level full at the top left, nothing at the top right and along the bottom.
    EXPECT_EQ(px[0] & 0xFF, 255u);
    EXPECT_EQ(px[31] & 0xFF, 0u);
    EXPECT_EQ(px[31 * 40 + 5] & 0xFF, 0u);

    // A picker that opens before the GUI started makes the template itself.
    gui_picture_pixels_free(&colour_picker_template);
    make(255, 0, 0);
    open(item_colour_picker, &d);
    update(item_colour_picker, &d);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(31, 0), 0xFE0000u);
}

TEST_F(colour_picker_test, open_finds_the_nearest_hue)
{
    struct row {
        int32_t r, g, b, hue;
    };
    // The mixer's hue circle: red at 0, pure yellow at 41, blue at 171. Of rows at the same
    // distance the first wins: pure green lies 1 from 84 (1, 255, 0) and from 85 (0, 255, 1);
    // (250, 250, 5) lies 11 from 40 (255, 251, 0) and from 42 (251, 255, 0), 15 from 41.
    const row rows[] = {{255, 0, 0, 0}, {255, 255, 0, 41}, {0, 255, 0, 84}, {0, 0, 255, 171}, {250, 250, 5, 40}};
    for (const row &r : rows) {
        make(r.r, r.g, r.b);
        open(item_colour_picker, &d);
        EXPECT_EQ(d.hue, r.hue) << r.r << "," << r.g << "," << r.b;
        EXPECT_EQ(d.last_colour, -1);
        EXPECT_EQ(d.drag_mode, 0);
    }
}

TEST_F(colour_picker_test, square_and_swatch)
{
    make(10, 20, 30);
    d.hue = 41;
    open(item_colour_picker, &d);
    d.hue = 41; // yellow (255, 255, 0)
    update(item_colour_picker, &d);
    // Each channel: base + hue * amount / 256 with base = template blue at (c, r) and amount
    // = template blue at (31 - c, r): white top left, yellow (254 = 255 * 255 / 256) top
    // right, black along the bottom.
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(31, 0), 0xFEFE00u);
    EXPECT_EQ(at(16, 31), 0x000000u);
    EXPECT_EQ(at(35, 10), 0x0A141Eu); // the swatch holds the bound colour
    EXPECT_EQ(d.last_colour, 0x0A141E);

    // Only the hue changed: the square is rendered again, the swatch stays.
    d.hue = 171; // blue (0, 0, 255)
    d.redraws_left = 2;
    update(item_colour_picker, &d);
    EXPECT_EQ(at(31, 0), 0x0000FEu);
    EXPECT_EQ(at(35, 10), 0x0A141Eu);
}

TEST_F(colour_picker_test, picks_in_the_square_and_the_strip)
{
    make(0, 0, 0);
    d.hue = 41;
    open(item_colour_picker, &d);
    d.hue = 41;
    update(item_colour_picker, &d);
    input(item_colour_picker, &d, press(31, 0));
    EXPECT_EQ(red, 254);
    EXPECT_EQ(green, 254);
    EXPECT_EQ(blue, 0);
    EXPECT_EQ(d.drag_mode, 1);
    EXPECT_EQ(gui_state.capture_active, 1);
    // A drag that started in the square does not move the hue in the strip.
    input(item_colour_picker, &d, drag(20, 35));
    EXPECT_EQ(d.hue, 41);
    input(item_colour_picker, &d, hover(20, 35));
    EXPECT_EQ(d.drag_mode, 0);
    EXPECT_EQ(gui_state.capture_active, 0);
    // The strip: hue = x * 255 / 39; a drag from the strip does not pick in the square.
    input(item_colour_picker, &d, press(20, 35));
    EXPECT_EQ(d.hue, 130);
    EXPECT_EQ(d.drag_mode, 2);
    input(item_colour_picker, &d, drag(39, 39));
    EXPECT_EQ(d.hue, 255);
    input(item_colour_picker, &d, drag(0, 0));
    EXPECT_EQ(red, 254);
    EXPECT_EQ(d.hue, 255);
    input(item_colour_picker, &d, hover(0, 0));
    EXPECT_EQ(gui_state.capture_active, 0);
}

TEST_F(colour_picker_test, wheel_turns_the_hue_round)
{
    struct row {
        int32_t hue, wheel;
        key k;
        int32_t expected;
    };
    // 4 a notch, 16 with left Ctrl, 1 with left Alt; wrapped by 255 into 0..254 below 0 and
    // into 1..255 above 255.
    const row rows[] = {
        {2, -1, key::ctrl, 241}, {250, 1, key::none, 254}, {254, 1, key::none, 3}, {100, 1, key::alt, 101},
        {0, -1, key::alt, 254},  {255, 1, key::alt, 1},    {200, 2, key::ctrl, 232},
    };
    make(0, 0, 0);
    for (const row &r : rows) {
        d.hue = r.hue;
        d.redraws_left = 0;
        input(item_colour_picker, &d, wheel_at(5, 5, r.wheel), r.k);
        EXPECT_EQ(d.hue, r.expected) << r.hue << " " << r.wheel;
        EXPECT_EQ(d.redraws_left, gui_state.redraw_count);
    }
    // The wheel over the strip turns it too; the bound colour does not change.
    d.hue = 10;
    input(item_colour_picker, &d, wheel_at(20, 36, 1));
    EXPECT_EQ(d.hue, 14);
    EXPECT_EQ(red + green + blue, 0);
}

} // namespace
