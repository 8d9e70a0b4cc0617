// The typer source: its text, font, picture, render and panel.
#include "tests/sources/typer/typer_fixture.h"

#include "gui/draw.h"
#include "gui/panel.h"
#include "tests/support/log_capture.h"

#include <string>

namespace {

// An 8-bit picture of w x h whose every pixel is grey.
void hold_picture(int32_t w, int32_t h, uint8_t grey)
{
    // Held to the end of the function, so a render never meets a half-replaced picture.
    sys_lock_guard hold(typer_picture_lock);
    // The old pixels must be freed before the struct is overwritten, or the only pointer to them
    // is lost.
    if (typer_picture.pixels)
        picture_free(&typer_picture);
    typer_picture = {};
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(img_alloc_grey(&typer_picture, w, h), 1);
    std::memset(typer_picture.pixels, grey, static_cast<size_t>(w) * h);
}

TEST_F(TyperTest, AnswersEveryMessageWithItsSixteenByteWorkingState)
{
    // Code 11 is left out: it builds the panel and has a test of its own at the end.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 0x104u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &typer_working) << code;
        EXPECT_EQ(answer.state_size, 16) << code;
    }
}

TEST_F(TyperTest, LoadSetsSize32AndResetOnlyThePosition)
{
    // Position, size and centre switch all differ from their defaults, so whatever the reset
    // touches shows.
    working() = {5, 6, 77, 1};
    deck.reset();
    EXPECT_EQ(working().pos_x, 0);
    EXPECT_EQ(working().pos_y, 0);
    EXPECT_EQ(working().size, 77);
    EXPECT_EQ(working().center, 1);
    EXPECT_EQ(instance().center, 1); // copied into the deck
    deck.load("typer");
    EXPECT_EQ(working().size, 32);
}

TEST_F(TyperTest, TheTwoLinesJoinAndACaretBreaksTheLine)
{
    // The lines join without a separator, and each caret becomes one newline wherever it stands,
    // also at the start or the end.
    struct {
        const char *a, *b, *text;
    } cases[] = {
        {"hello^", "world", "hello\nworld"},
        {"", "", ""},
        {"ab", "cd", "abcd"},
        {"^^x", "^", "\n\nx\n"},
    };
    for (const auto &c : cases) {
        std::strcpy(typer_lines[0], c.a);
        std::strcpy(typer_lines[1], c.b);
        // Large enough for two full lines: a caret is replaced one for one, so the text never
        // grows beyond the two lines and one terminator.
        char text[2 * typer_line_bytes];
        typer_text(text);
        EXPECT_STREQ(text, c.text) << c.a << "|" << c.b;
    }
}

TEST_F(TyperTest, TheFontComesFromTheTyperFontKey)
{
    char font[80];
    typer_font(font);
    EXPECT_STREQ(font, "typer\\default.ttf");
    // The name from the configuration is lowercased and put under the typer folder, just as the
    // default is.
    config_add_line("typer_font=A.ttf");
    typer_font(font);
    EXPECT_STREQ(font, "typer\\a.ttf");
}

TEST_F(TyperTest, TwoLinesOfTextMakeAPictureOfTwoLineHeights)
{
    type("hello^", "world");
    sys_lock_guard hold(typer_picture_lock);
    ASSERT_NE(typer_picture.pixels, nullptr);
    EXPECT_EQ(typer_picture.type, 1);
    // One line break at size 32 and line factor 1.3: 1 + 41 + 2 * 32 rows.
    EXPECT_EQ(typer_picture.height, 106);
    EXPECT_EQ(typer_picture.width % 4, 0);
    // Ink on two bands of rows with a gap between: the glyphs of each line stand on their
    // baselines, rows 32 and 73.
    auto row_has_ink = [](int y) {
        // Any non-zero byte counts as ink, so faint glyph edges are included.
        for (int x = 0; x < typer_picture.width; ++x)
            if (typer_picture.pixels[y * typer_picture.width + x])
                return true;
        return false;
    };
    // Rows 25 and 66 are both 7 above their baselines, 41 rows apart. Row 36 lies under the first
    // baseline, where "hello" has no descenders, and 105 is the picture's last row.
    EXPECT_TRUE(row_has_ink(25));
    EXPECT_TRUE(row_has_ink(66));
    EXPECT_FALSE(row_has_ink(36));
    EXPECT_FALSE(row_has_ink(105));
}

TEST_F(TyperTest, TheSizeSetterStoresAndRebuilds)
{
    type("x", "");
    int32_t h32 = 0;
    {
        // Read in a block of its own, so the lock is released before the size setter rebuilds the
        // picture.
        sys_lock_guard hold(typer_picture_lock);
        h32 = typer_picture.height;
    }
    typer_gui_set_size(10);
    EXPECT_EQ(typer_gui_get_size(), 10);
    EXPECT_EQ(working().size, 10);
    sys_lock_guard hold(typer_picture_lock);
    EXPECT_EQ(h32, 65); // 1 + 2 * 32
    // The same sum at size 10 without a line break: 1 + 2 x 10.
    EXPECT_EQ(typer_picture.height, 21);
}

TEST_F(TyperTest, BeforeAnyEditARenderOnlyClears)
{
    // White beforehand, so black pixels can only come from the render's clearing.
    deck.fill(0xFFFFFFFFu);
    deck.render();
    for (int32_t y = 0; y < H; y += 7)
        for (int32_t x = 0; x < W; x += 5)
            ASSERT_EQ(deck.pixel(x, y), 0u) << x << "," << y;
}

TEST_F(TyperTest, TheDeckCentresOrTakesTheWorkingPosition)
{
    // Centred in 640 x 480, the left edge is (640 - 200) / 2 = 220 and the top (480 - 61) / 2 =
    // 209, rounded down.
    hold_picture(200, 61, 0x80);
    struct {
        uint8_t center;
        int32_t inst_x, inst_y;
        int32_t left, top; // where the picture lands
    } cases[] = {
        {1, 0, 0, 220, 209},
        {0, 0, 0, 30, 40},
        {0, 300, 300, 30, 40}, // the deck's own position is not used
    };
    working().pos_x = 30;
    working().pos_y = 40;
    for (const auto &c : cases) {
        instance().center = c.center;
        instance().pos_x = c.inst_x;
        instance().pos_y = c.inst_y;
        deck.fill(0xFFFFFFFFu);
        deck.render();
        // The first and last pixels of the picture must show its grey in all three colour
        // channels, while their neighbours just outside stay black. Together they fix both the
        // position and the size.
        EXPECT_EQ(deck.pixel(c.left, c.top), 0x00808080u) << int(c.center);
        EXPECT_EQ(deck.pixel(c.left + 199, c.top + 60), 0x00808080u) << int(c.center);
        EXPECT_EQ(deck.pixel(c.left - 1, c.top), 0u) << int(c.center);
        EXPECT_EQ(deck.pixel(c.left, c.top - 1), 0u) << int(c.center);
        EXPECT_EQ(deck.pixel(c.left + 200, c.top + 60), 0u) << int(c.center);
        EXPECT_EQ(deck.pixel(c.left + 199, c.top + 61), 0u) << int(c.center);
    }
}

TEST_F(TyperTest, APositionOutsideTheFrameIsClipped)
{
    hold_picture(200, 61, 0x40);
    // In turn: 10 x 5 pixels visible at the bottom right, 50 x 11 visible at the top left, wholly
    // off to the right, and wholly off above and to the left.
    const int32_t positions[][2] = {{W - 10, H - 5}, {-150, -50}, {5000, 10}, {-5000, -5000}};
    for (const auto &p : positions) {
        working().pos_x = p[0];
        working().pos_y = p[1];
        deck.render();
    }
    // The loop ended on a position that shows nothing, so the first one is drawn again. The
    // frame's last pixel is then the picture's pixel (9, 4).
    working().pos_x = W - 10;
    working().pos_y = H - 5;
    deck.render();
    EXPECT_EQ(deck.pixel(W - 1, H - 1), 0x00404040u);
    EXPECT_EQ(deck.frame()[W * H], 0u); // the spare row stays untouched
}

TEST_F(TyperTest, ATextThatFailsToRenderLeavesABlackFrame)
{
    // A good text first: without proof of ink, the black frame at the end would say nothing about
    // the old picture being dropped.
    type("hello", "");
    deck.render();
    bool ink = false;
    for (int32_t i = 0; i < W * H && !ink; ++i)
        ink = deck.frame()[i] != 0;
    ASSERT_TRUE(ink);

    config_add_line("typer_font=missing.ttf");
    log_capture log;
    type("hello", "again");
    EXPECT_TRUE(log.has("!! freetype: can't load typer\\missing.ttf font !!"));
    {
        sys_lock_guard hold(typer_picture_lock);
        // The failed render must not keep the previous picture, or the deck would go on showing
        // the old text.
        EXPECT_EQ(typer_picture.pixels, nullptr);
    }
    deck.fill(0xFFFFFFFFu);
    deck.render();
    for (int32_t i = 0; i < W * H; ++i)
        ASSERT_EQ(deck.frame()[i], 0u) << i;
}

TEST_F(TyperTest, OnePanelOnSharedDescriptorsWithThePadOverTheFrame)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    const panel *p = panels[0];
    EXPECT_STREQ(p->name, "TYPER");
    EXPECT_EQ(p->has_copies, 0);
    // Type, column and row of each item, in the order of the panel's linked list; after the sixth
    // the list must end.
    const int32_t types[][3] = {{item_custom, 0, 0},   {item_text_entry, 1, 1}, {item_text_entry, 1, 2},
                                {item_xy_pad, 1, 4},   {item_int_cb, 10, 4},    {item_toggle, 10, 5}};
    const panel_item *item = p->first_item;
    const void *descriptors[6];
    for (int k = 0; k < 6; ++k) {
        ASSERT_NE(item, nullptr) << k;
        EXPECT_EQ(item->type, types[k][0]) << k;
        EXPECT_EQ(item->column, types[k][1]) << k;
        EXPECT_EQ(item->row, types[k][2]) << k;
        descriptors[k] = item->descriptor;
        item = item->next;
    }
    EXPECT_EQ(item, nullptr);

    const auto *box = static_cast<const custom_item *>(descriptors[0]);
    EXPECT_EQ(box->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(box->draw_cells, panel_cb_blank_box);
    for (int k : {1, 2}) {
        const auto *e = static_cast<const text_entry_item *>(descriptors[k]);
        EXPECT_STREQ(e->label, "");
        // The entry edits the typer's own line buffer in place, so on_done needs no argument to
        // render the new text.
        EXPECT_EQ(e->text, typer_lines[k - 1]);
        EXPECT_EQ(e->field_width, 43);
        EXPECT_EQ(e->max_length, 43);
        EXPECT_EQ(e->on_done, typer_render_text);
    }
    const auto *pad = static_cast<const xy_pad_item *>(descriptors[3]);
    EXPECT_EQ(pad->width, 64);
    EXPECT_EQ(pad->height, 48);
    EXPECT_EQ(pad->x_min, 0);
    EXPECT_EQ(pad->x_max, W - 1);
    EXPECT_EQ(pad->y_min, 0);
    EXPECT_EQ(pad->y_max, H - 1);
    EXPECT_EQ(pad->x_default, 320);
    EXPECT_EQ(pad->y_default, 240);
    // The pad writes the working position, which is the one a deck that is not centred draws at.
    EXPECT_EQ(pad->x_value, &typer_working.pos_x);
    EXPECT_EQ(pad->y_value, &typer_working.pos_y);
    const auto *size = static_cast<const int_cb_item *>(descriptors[4]);
    EXPECT_STREQ(size->label, "~169~size");
    EXPECT_EQ(size->min, 8);
    EXPECT_EQ(size->max, 128);
    // Size goes through callbacks instead of a plain value pointer, since a change must also
    // rebuild the picture.
    EXPECT_EQ(size->get, typer_gui_get_size);
    EXPECT_EQ(size->set, typer_gui_set_size);
    const auto *center = static_cast<const toggle_item *>(descriptors[5]);
    EXPECT_EQ(center->value, &typer_working.center);
    EXPECT_STREQ(center->off_text, "center~166~~160~~161~");
    EXPECT_STREQ(center->on_text, "center~166~~162~~163~");

    // A later message 11 at another render size hands back the same panel, its pad resized.
    env.resize(320, 200);
    EXPECT_EQ(deck.build_panels()[0], p);
    // The pad pointer was taken before the resize, so the new limits show that the descriptor was
    // updated in place.
    EXPECT_EQ(pad->x_max, 319);
    EXPECT_EQ(pad->y_default, 100);
}

} // namespace
