// The values behind aviplay's panel controls: the markers on the range bar, the scratch pad,
// the bank choices, the ten transport buttons and the time display, with one-frame ranges
// and rates below one.
#include "tests/sources/aviplay/aviplay_support.h"

#include "tests/support/panel_expect.h"
#include "tests/support/tga_fixture.h"

#include <array>
#include <tuple>
#include <vector>

#include <string>

namespace {

class AviplayPanel : public AviplayTest {
protected:
    AviplayPanel()
    {
        tree.put("aviplay\\hundred.avi", plain_clip(100, 8, 6, 24, 25, 1));
        tree.put("aviplay\\slow.avi", plain_clip(4, 8, 6, 24, 1, 2)); // half a frame a second
        std::fill(&aviplay_panel_flash[0][0], &aviplay_panel_flash[0][0] + 8, 0);
    }
    ~AviplayPanel() override { release(a); }
    void start(const std::string &list = "1 q hundred.avi\n1 w hundred.avi deinterlace\n1 e slow.avi\n"
                                         "1 r hundred.avi group=g\n1 t hundred.avi group=g\n")
    {
        tree.put("aviplay\\list.txt", list);
        ASSERT_TRUE(a.load("aviplay"));
        a.reset();
        env.set_clock(1000);
    }
    aviplay_state &sa() { return a.instance_as<aviplay_state>(); }
    source_deck a{env, aviplay_proc, 0};
};

// Marker pixels and drags over a 100-frame range: 159 * f / 99 and back (99 * x / 159).
TEST_F(AviplayPanel, MarkersPlaceAndMoveTheRange)
{
    start();
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::in_point), -1); // no clip
    const int32_t before = sa().frame_start;
    aviplay_marker_set(sa(), aviplay_marker::in_point, 50);
    EXPECT_EQ(sa().frame_start, before);

    aviplay_clip_open(sa(), 0);
    ASSERT_EQ(sa().range_count, 100);
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::in_point), 0);
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::out_point), 159);
    sa().frame = 40;
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::position), 64); // 159 * 40 / 99

    aviplay_marker_set(sa(), aviplay_marker::in_point, 100); // frame 62, past the frame 40
    EXPECT_EQ(sa().frame_start, 40);
    aviplay_marker_set(sa(), aviplay_marker::in_point, 16); // 99 * 16 / 159 = 9
    EXPECT_EQ(sa().frame_start, 9);
    aviplay_marker_set(sa(), aviplay_marker::out_point, 10); // below the frame: held at 40
    EXPECT_EQ(sa().frame_end, 40);
    aviplay_marker_set(sa(), aviplay_marker::out_point, 120); // 74
    EXPECT_EQ(sa().frame_end, 74);
    aviplay_marker_set(sa(), aviplay_marker::in_point, 159); // held at 40, below 74
    EXPECT_EQ(sa().frame_start, 40);
    int32_t s = 0, e = 0;
    aviplay_range_bar_parts(sa(), s, e);
    EXPECT_EQ(s, 64);
    EXPECT_EQ(e, 118); // 159 * 74 / 99

    // The position: inside the range it moves the frame and the anchor, outside nothing.
    aviplay_marker_set(sa(), aviplay_marker::position, 100); // 62
    EXPECT_EQ(sa().frame, 62);
    EXPECT_EQ(sa().anchor_frame, 62);
    EXPECT_EQ(sa().anchor_time, 1000);
    aviplay_marker_set(sa(), aviplay_marker::position, 10); // 6: outside 40..74
    EXPECT_EQ(sa().frame, 62);
    sa().wheel_scrub = 1;
    aviplay_marker_set(sa(), aviplay_marker::position, 10);
    EXPECT_EQ(sa().wheel_steps, 6 - 62);
    EXPECT_EQ(sa().frame, 62);

    // A deinterlaced clip: positions in fields, halved on the bar, doubled back.
    aviplay_clip_open(sa(), 1);
    sa().wheel_scrub = 0;
    sa().frame = 80; // frame 40
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::position), 64);
    aviplay_marker_set(sa(), aviplay_marker::position, 100);
    EXPECT_EQ(sa().frame, 124);
    aviplay_marker_set(sa(), aviplay_marker::in_point, 159); // held at the frame 62
    EXPECT_EQ(sa().frame_start, 62);
}

// A range of one frame and a rate below one never divide by zero: the marks sit at the
// bar's start, drags pick frame 0, the time shows dashes.
TEST_F(AviplayPanel, OneFrameRangesAndSlowRatesDivideByNothing)
{
    start();
    aviplay_clip_open(sa(), 0);
    for (int32_t n : {1, 0, -5}) {
        sa().range_count = n;
        sa().frame_start = 0;
        sa().frame_end = 0;
        sa().frame = 0;
        for (aviplay_marker m : {aviplay_marker::in_point, aviplay_marker::out_point, aviplay_marker::position}) {
            EXPECT_EQ(aviplay_marker_get(sa(), m), 0) << n;
            aviplay_marker_set(sa(), m, 80);
        }
        EXPECT_EQ(sa().frame, 0);
        int32_t s = -1, e = -1;
        aviplay_range_bar_parts(sa(), s, e);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, 0);
    }
    char text[32];
    aviplay_clip_open(sa(), 2);
    ASSERT_LT(aviplay_clips[2].rate, 1.0);
    sa().frame = 3;
    EXPECT_FALSE(aviplay_time_text(sa(), text, sizeof text));
    EXPECT_STREQ(text, "-- : -- : -- . ---");
}

// The time display: frame 1500 at 25 a second is one minute; 97 at 25 is 3.880 s; no clip
// shows dashes; an hour and more.
TEST_F(AviplayPanel, TheTimeDisplay)
{
    start();
    char text[32];
    EXPECT_FALSE(aviplay_time_text(sa(), text, sizeof text));
    EXPECT_STREQ(text, "-- : -- : -- . ---");
    aviplay_clip_open(sa(), 0);
    const struct {
        int32_t frame;
        const char *shown;
    } cases[] = {{1500, "00 : 01 : 00 . 000"}, {97, "00 : 00 : 03 . 880"}, {91537, "01 : 01 : 01 . 480"}};
    for (const auto &c : cases) {
        sa().frame = c.frame;
        EXPECT_TRUE(aviplay_time_text(sa(), text, sizeof text));
        EXPECT_STREQ(text, c.shown);
    }
}

// The pad's point from the rewinds and the offset and back: the dead zones, the ends, the
// centre.
TEST_F(AviplayPanel, TheScratchPad)
{
    start();
    const struct {
        int32_t x, y;
        int32_t backward, forward, offset;
    } cases[] = {{60, 48, 0, 0, 0}, {67, 80, 0, 0, 0}, {0, 0, 120, 0, -48}, {127, 127, 0, 120, 47},
                 {59, 47, 2, 0, -1}, {68, 81, 0, 2, 1},  {64, 64, 0, 0, 0}};
    for (const auto &c : cases) {
        aviplay_pad_set(sa(), c.x, c.y);
        EXPECT_EQ(sa().rewind_backward, c.backward) << c.x;
        EXPECT_EQ(sa().rewind_forward, c.forward) << c.x;
        EXPECT_EQ(sa().frame_offset, c.offset) << c.y;
    }
    const struct {
        int32_t backward, forward, offset;
        int32_t x, y;
    } back[] = {{0, 0, 0, 64, 64}, {120, 0, -48, 4, 0}, {0, 120, 47, 124, 127}, {500, 0, 0, 0, 64},
                {0, 250, -100, 127, 0}, {3, 0, 1, 63, 81}};
    for (const auto &c : back) {
        sa().rewind_backward = c.backward;
        sa().rewind_forward = c.forward;
        sa().frame_offset = c.offset;
        int32_t x = -1, y = -1;
        aviplay_pad_get(sa(), x, y);
        EXPECT_EQ(x, c.x) << c.backward << " " << c.forward;
        EXPECT_EQ(y, c.y) << c.offset;
    }
}

// Bank 7, decade "30+" gives 37, digit 2 gives 32; the step wraps both ways.
TEST_F(AviplayPanel, BankChoices)
{
    start();
    sa().bank = 7;
    aviplay_bank_decade_set(sa(), 3);
    EXPECT_EQ(sa().bank, 37);
    EXPECT_EQ(aviplay_bank_decade_get(sa()), 3);
    EXPECT_TRUE(aviplay_bank_digit_on(sa(), 7));
    EXPECT_FALSE(aviplay_bank_digit_on(sa(), 3));
    aviplay_bank_digit_click(sa(), 2);
    EXPECT_EQ(sa().bank, 32);
    sa().bank = 99;
    aviplay_bank_step(sa(), 2);
    EXPECT_EQ(sa().bank, 0);
    aviplay_bank_step(sa(), 0);
    EXPECT_EQ(sa().bank, 99);
    aviplay_bank_step(sa(), 1);
    EXPECT_EQ(sa().bank, 0);
}

// Each button's lit state and its click, with and without a clip.
TEST_F(AviplayPanel, TheTransportButtons)
{
    start();
    auto lit = [&](int b) { return aviplay_transport_on(sa(), 0, b); };
    EXPECT_TRUE(lit(7)); // no clip: stop lit
    EXPECT_FALSE(lit(3));
    aviplay_transport_click(sa(), 0, 3); // nothing without a clip
    aviplay_transport_click(sa(), 0, 0); // the rewinds work on the slot all the same
    EXPECT_EQ(sa().rewind_backward, 500);
    EXPECT_TRUE(lit(0));
    aviplay_transport_click(sa(), 0, 1);
    EXPECT_EQ(sa().rewind_forward, 250);
    EXPECT_EQ(sa().rewind_backward, 0);
    aviplay_transport_click(sa(), 0, 1);
    EXPECT_EQ(sa().rewind_forward, 0);
    EXPECT_FALSE(lit(1));

    aviplay_clip_open(sa(), 0);
    EXPECT_FALSE(lit(7));
    EXPECT_TRUE(lit(3));
    sa().frame = 30;
    env.set_clock(2000);
    aviplay_transport_click(sa(), 0, 2);
    EXPECT_EQ(sa().backward, 1);
    EXPECT_EQ(sa().anchor_frame, 30);
    EXPECT_EQ(sa().anchor_time, 2000);
    EXPECT_TRUE(lit(2));
    EXPECT_FALSE(lit(3));

    aviplay_transport_click(sa(), 0, 5); // steps only while scrubbing
    EXPECT_FALSE(lit(5));
    aviplay_transport_click(sa(), 0, 4);
    EXPECT_EQ(sa().wheel_scrub, 1);
    EXPECT_EQ(sa().scrub_base, 30);
    EXPECT_TRUE(lit(4));
    EXPECT_FALSE(lit(2)); // play lights go out while scrubbing
    aviplay_transport_click(sa(), 0, 6);
    EXPECT_EQ(sa().wheel_steps, 1);
    aviplay_transport_click(sa(), 0, 5);
    EXPECT_EQ(sa().wheel_steps, -1);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(lit(5)) << k; // four tests lit, then dark
    EXPECT_FALSE(lit(5));
    EXPECT_FALSE(aviplay_transport_on(sa(), 1, 6)); // the other panel's flashes are its own

    // In and out points at the shown frame, two frames apart at least.
    sa().frame = 30;
    aviplay_transport_click(sa(), 0, 8);
    EXPECT_EQ(sa().frame_start, 30);
    EXPECT_TRUE(lit(8));
    sa().frame = 31;
    aviplay_transport_click(sa(), 0, 9); // 31 - 30 is not more than 1
    EXPECT_EQ(sa().frame_end, 99);
    sa().frame = 50;
    aviplay_transport_click(sa(), 0, 9);
    EXPECT_EQ(sa().frame_end, 50);

    // Stop empties the slot, or picks a group clip while a group cycles.
    aviplay_transport_click(sa(), 0, 7);
    EXPECT_EQ(sa().clip, -1);
    EXPECT_EQ(sa().wheel_scrub, 0);
    EXPECT_EQ(aviplay_clips[0].use_count, 0);
    aviplay_clip_open(sa(), 3);
    a.key_down('G', source_deck::lctrl);
    ASSERT_NE(sa().group_countdown, 0);
    aviplay_transport_click(sa(), 0, 7);
    EXPECT_TRUE(sa().clip == 3 || sa().clip == 4);
}

} // namespace

namespace {

std::vector<uint8_t> flat_tga(int w, int h, uint32_t colour)
{
    std::vector<uint8_t> body;
    for (int i = 0; i < w * h; ++i) {
        body.push_back(uint8_t(colour));
        body.push_back(uint8_t(colour >> 8));
        body.push_back(uint8_t(colour >> 16));
    }
    return tga_file(2, 24, uint16_t(w), uint16_t(h), body);
}

// The clip list of bank 1 with one clip a letter (keys of the grid), a later clip on 'q',
// and a clip in bank 2.
std::string letters_list()
{
    std::string list;
    for (char c = 'a'; c <= 'z'; ++c)
        list += std::string("1 ") + c + " hundred.avi\n";
    return list + "1 q hundred.avi\n2 q hundred.avi\n";
}

class AviplayPanels : public AviplayPanel {
protected:
    void build()
    {
        tree.put("wendarolith\\gui\\aviplay\\corrupt.tga", flat_tga(36, 27, 0x803010));
        panels = a.build_panels();
    }
    std::array<panel *, 2> panels{};
};

TEST_F(AviplayPanels, TwoPanelsOfTheItemTable)
{
    start();
    build();
    const panel_expect items[] = {
        {item_mode_callback, 0, 0}, {item_custom, 0, 0},          {item_picture, 1, 0},
        {item_text_source, 11, 6},  {item_text, 33, 0},           {item_fader, 33, 1},
        {item_picture_buttons, 14, 3}, {item_custom, 12, 0},      {item_position_handle, 12, 0},
        {item_position_handle, 12, 0}, {item_position_handle, 12, 0}, {item_toggle, 25, 8},
        {item_text, 37, 0},         {item_fader, 37, 1},          {item_toggle, 32, 8},
        {item_text, 39, 0},         {item_xy_pad_cb, 39, 1},      {item_picture, 1, 8},
        {item_cycle, 12, 8},        {item_cycle, 21, 8},          {item_custom, 1, 12},
        {item_cell_grid, 1, 12},    {item_picture_buttons, 9, 10}, {item_choice_cb, 1, 10},
        {item_choice_cb, 24, 10},
    };
    for (panel *p : panels) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, "AVIPLAY");
        expect_panel_items(p, items, nullptr);
    }
    ASSERT_NE(panel_item_at(panels[0], 23), nullptr);
    auto at = [&](int index) { return panel_item_at(panels[0], index); };
    const auto *fps = static_cast<const fader_item *>(at(5)->descriptor);
    EXPECT_EQ(fps->value, &aviplay_working.fps_scale);
    EXPECT_EQ(std::make_tuple(fps->width, fps->height, fps->min, fps->max), std::make_tuple(3, 6, -128, 128));
    const auto *fade = static_cast<const fader_item *>(at(13)->descriptor);
    EXPECT_EQ(fade->value, &aviplay_working.fade_ms);
    EXPECT_EQ(std::make_tuple(fade->width, fade->height, fade->min, fade->max), std::make_tuple(1, 6, 0, 5000));
    const auto *transport = static_cast<const picture_buttons_item *>(at(6)->descriptor);
    EXPECT_EQ(transport->count, 10);
    EXPECT_EQ(transport->y, 6);
    EXPECT_EQ(picture_buttons_rows(const_cast<picture_buttons_item *>(transport))[9].src_x, 117);
    const auto *marker = static_cast<const position_handle_item *>(at(8)->descriptor);
    EXPECT_EQ(marker->width, 160);
    const auto *rnd = static_cast<const toggle_item *>(at(11)->descriptor);
    EXPECT_EQ(rnd->value, &aviplay_working.rand_frame);
    EXPECT_STREQ(rnd->on_text, "#03#rnd~166~#01#~162~~163~");
    const auto *pad = static_cast<const xy_pad_cb_item *>(at(16)->descriptor);
    EXPECT_EQ(std::make_tuple(pad->width, pad->height, pad->x_max, pad->y_max, pad->x_default, pad->y_default),
              std::make_tuple(53, 53, 127, 127, 64, 64));
    const auto *play = static_cast<const cycle_item *>(at(18)->descriptor);
    EXPECT_STREQ(play->rows[1].text, "#00#PONG#03#~166~loop");
    const auto *grid = static_cast<const cell_grid_item *>(at(21)->descriptor);
    EXPECT_EQ(std::make_tuple(grid->columns, grid->rows, grid->pitch_x, grid->pitch_y), std::make_tuple(10, 3, 36, 27));
    const auto *decade = static_cast<const choice_cb_item *>(at(23)->descriptor);
    ASSERT_EQ(decade->count, 10);
    EXPECT_STREQ(decade->rows[3].text, "#01#30+");
    // Each panel's time display draws into its own picture.
    const auto *time0 = static_cast<const picture_item *>(at(17)->descriptor_copy);
    const panel_item *time1 = panel_item_at(panels[1], 17);
    ASSERT_NE(time0, nullptr);
    ASSERT_NE(time1, nullptr);
    EXPECT_EQ(static_cast<const picture_item *>(time1->descriptor_copy)->picture, &aviplay_panel_sides[1].time_picture);
    EXPECT_EQ(time0->picture, &aviplay_panel_sides[0].time_picture);
    EXPECT_EQ(a.build_panels(), panels); // later messages hand back the same panels
}

// 26 clips fill the letter cells, the four '?' cells stay empty, a later clip on a key wins;
// the open clip is selected, a bank change builds the grid anew.
TEST_F(AviplayPanels, TheGridOfTheBank)
{
    start(letters_list());
    build();
    aviplay_working = sa();
    aviplay_working.bank = 1;
    aviplay_panel_sides[0].grid_bank = -1;
    aviplay_grid_refresh(0);
    const aviplay_panel_side &side = aviplay_panel_sides[0];
    for (const aviplay_key_cell &k : aviplay_key_cells) {
        const int32_t cell = k.row * 10 + k.column;
        const int32_t want = k.key == 'Q' ? 26 : k.key - 'A';
        EXPECT_EQ(side.grid[cell], want) << k.key;
    }
    for (int32_t cell : {19, 27, 28, 29})
        EXPECT_EQ(side.grid[cell], -1) << cell;
    EXPECT_EQ(side.selected, -1);

    env.set_clock(4321);
    aviplay_clip_open(aviplay_working, 6); // 'g': row 1, column 4
    aviplay_grid_refresh(0);
    EXPECT_EQ(side.selected, 14);
    EXPECT_EQ(side.selected_since, 4321);
    aviplay_working.bank = 2;
    aviplay_grid_refresh(0);
    EXPECT_EQ(side.grid[0], 27);
    EXPECT_EQ(side.grid[14], -1);
    EXPECT_EQ(side.selected, -1);
    aviplay_clip_release(aviplay_working);
}

// A broken clip shows the corrupt picture through pixels of its own: the panel's picture
// loaded anew (or let go) leaves the clip's thumbnail whole.
TEST_F(AviplayPanels, EachBrokenClipOwnsItsCorruptPicture)
{
    tree.put("aviplay\\bad.avi", std::string("not an avi file"));
    start("1 q bad.avi\n1 w bad.avi\n");
    aviplay_clip_open(sa(), 0);
    aviplay_clip_open(sa(), 1);
    ASSERT_TRUE(aviplay_clips[0].unplayable && aviplay_clips[1].unplayable);
    picture_free(&aviplay_panel_art.corrupt);
    aviplay_panel_art.corrupt = {};
    build();
    ASSERT_NE(aviplay_panel_art.corrupt.pixels, nullptr);
    for (int i = 0; i < 2; ++i) {
        const picture &t = aviplay_clips[i].thumb;
        ASSERT_NE(t.pixels, nullptr);
        EXPECT_NE(t.pixels, aviplay_panel_art.corrupt.pixels);
        EXPECT_EQ(t.width, 36);
    }
    EXPECT_NE(aviplay_clips[0].thumb.pixels, aviplay_clips[1].thumb.pixels);
    // The panel's picture let go and loaded anew: the clips keep theirs.
    picture_free(&aviplay_panel_art.corrupt);
    aviplay_panel_art.corrupt = {};
    tree.put("wendarolith\\gui\\aviplay\\corrupt.tga", flat_tga(36, 27, 0x102030));
    a.build_panels();
    const uint32_t *px = reinterpret_cast<const uint32_t *>(aviplay_clips[0].thumb.pixels);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x803010u);
    EXPECT_EQ(px[36 * 27 - 1] & 0xFFFFFF, 0x803010u);
}

} // namespace
