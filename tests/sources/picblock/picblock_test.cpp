// picblock: its answer, load, reset, photo list, state lines, panels and buttons.
#include "tests/sources/picblock/picblock_fixture.h"

#include "gfx/imgcache.h"
#include "gui/panel.h"
#include "sources/kit/shared_values.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

using Picblock = PicblockTest;

// Sends the codes straight to the deck, with no start() first, and expects the same answer to
// each: a pointer to the shared picblock_working, its size, no panel and no load error. Since the
// answer points at that one object, moving or resizing picblock_state shows up here first.
TEST_F(Picblock, AnswersEveryMessageWithItsWorkingState)
{
    // The codes run from 0 to 15 without 11, then jump to 0x1FF, well outside that run, which must
    // still get the normal answer.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &picblock_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(picblock_state))) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
    }
}

TEST_F(Picblock, LoadsTheMaskAndOneBlockBufferPerDeckRow)
{
    put_mask(320, 320);
    ASSERT_TRUE(deck.load("picblock"));
    EXPECT_EQ(picblock_mask.type, 1);
    EXPECT_EQ(picblock_mask.width, 320);
    // With a width of 320, index 1 * 320 + 2 is column 2 of row 1, so the check depends on the row
    // stride as well as on the pixel value.
    EXPECT_EQ(picblock_mask.pixels[1 * 320 + 2], 5); // (2 + 3) & 255
    // The block buffers are expected at 800 x 800 although the mask is 320 x 320: their size does
    // not follow the mask.
    for (const picture &b : picblock_blocks) {
        EXPECT_EQ(b.type, 2);
        EXPECT_EQ(b.width, 800);
        EXPECT_EQ(b.height, 800);
        EXPECT_NE(b.pixels, nullptr);
    }

    // Without the file the loader logs and the module goes on without a mask.
    source_data_tree empty;
    // The first load left a mask with pixels, so the null pointer expected below also proves that
    // a failed load drops the old mask instead of keeping it. The load itself still returns true.
    log_capture log;
    EXPECT_TRUE(deck.load("picblock"));
    EXPECT_EQ(picblock_mask.pixels, nullptr);
    EXPECT_TRUE(log.has("FILEREAD ERROR: picblock\\round.tga"));
}

TEST_F(Picblock, ResetWritesTheDefaultsAndClearsTheWorkFrame)
{
    start();
    // Filled with a non-zero pattern first, so that the many defaults of 0 cannot pass merely
    // because the working state was zero already.
    std::memset(&picblock_working, 0x5A, sizeof picblock_working);
    // One row more than the frame is filled. That extra row acts as a guard: after the reset,
    // pixel W * H - 1 must be 0 while pixel W * H still holds the pattern, so the clear ends
    // exactly at the frame's last pixel.
    std::fill(env.work_frame(1), env.work_frame(1) + W * (H + 1), 0x12345678u);
    deck.reset();
    const picblock_state &d = inst();
    EXPECT_EQ(d.photo, 0);
    EXPECT_EQ(d.period, -1);
    const int32_t v[12] = {d.v1, d.v2, d.v3, d.v4, d.v5, d.v6, d.v7, d.v8, d.v9, d.v10, d.v11, d.v12};
    const int32_t expected[12] = {20, 60, 20, 60, 160, 120, 0, 0, 1, 255, 200, 32};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(v[k], expected[k]) << "v" << k + 1;
    EXPECT_EQ(d.src_x, 0);
    EXPECT_EQ(d.src_y, 0);
    EXPECT_EQ(d.src_w, 0);
    EXPECT_EQ(d.src_h, 0);
    EXPECT_EQ(d.keep_bg, 1);
    for (uint8_t flag : {d.fade_pic, d.clear_bg, d.round, d.overlay, d.shad, d.shad_dir})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(d.block.pixels, nullptr);
    EXPECT_EQ(d.block.width, 0);
    EXPECT_EQ(d.overlay_amp, 0);
    EXPECT_EQ(d.col_r, 255);
    EXPECT_EQ(d.col_g, 255);
    EXPECT_EQ(d.col_b, 255);
    EXPECT_EQ(env.work_frame(1)[W * H - 1], 0u);
    EXPECT_EQ(env.work_frame(1)[W * H], 0x12345678u);
}

TEST_F(Picblock, CollectsPhotosAndTakesThoseAnnouncedLater)
{
    picture *a = world.add("a.tga", "browser", 8, 8, 0xFF000001u);
    world.add("own.tga", "picblock", 8, 8, 0xFF000002u);
    world.add("grey.tga", "browser", 8, 8, 0x10u, 1);
    start();
    // Three pictures exist but one is listed: own.tga is registered under picblock itself, and
    // grey.tga is added with a last argument of 1 instead of the default.
    ASSERT_EQ(source_picture_count(picblock_photos), 1);
    EXPECT_EQ(picblock_photos.entries[0], a);

    // Three announcements raise the count only from 1 to 2. The first is taken; the second has
    // kind 0 too but is refused for the picture itself; the third is an ordinary picture refused
    // for its kind 1.
    module_msg news{};
    news.pic_kind = 0;
    news.pic = world.add("own2.tga", "picblock", 8, 8, 0xFF000003u); // no owner test here
    deck.send(module_msg_picture_news, news);
    news.pic = world.add("grey2.tga", "browser", 8, 8, 0x10u, 1);
    deck.send(module_msg_picture_news, news);
    news.pic_kind = 1;
    news.pic = world.add("other.tga", "browser", 8, 8, 0xFF000004u);
    deck.send(module_msg_picture_news, news);
    ASSERT_EQ(source_picture_count(picblock_photos), 2);
    EXPECT_STREQ(imgcache_name_of(picblock_photos.entries[1]), "own2.tga");
}

TEST_F(Picblock, WritesItsStateLinesInOrder)
{
    world.add("pics\\Photo One.tga", "browser", 8, 8, 0xFF000001u);
    start();
    const std::vector<std::string> expected = {
        "photo,pics\\Photo One.tga", "v1,20", "v2,60", "v3,20", "v4,60", "v5,160", "v6,120", "v7,0",
        "v8,0", "v9,1", "v10,255", "v11,200", "v12,32", "overlay,0", "keep_bg,1", "clear_bg,0", "shad,0",
        "shad_dir,0", "round,0", "fade_pic,0", "col_r,255", "col_g,255", "col_b,255",
    };
    EXPECT_EQ(deck.write_state(), expected);
    // A photo index from 0 up is written as the picture's name, as in the list above, but a
    // negative one has no picture and is written as the number.
    inst().photo = -4;
    EXPECT_EQ(deck.write_state()[0], "photo,-4");
}

TEST_F(Picblock, ReadsThePhotoAsANumberOrAName)
{
    world.add("a.tga", "browser", 8, 8, 0xFF000001u);
    world.add("B.tga", "browser", 8, 8, 0xFF000001u);
    world.add("c.tga", "browser", 8, 8, 0xFF000001u);
    world.add("grey.tga", "browser", 8, 8, 0x10u, 1);
    start();
    // The list holds a, B and c, since grey.tga is not collected, so valid numbers run from -4 to
    // 2: 7 becomes 2 and -9 becomes -4. An empty value gives 0. Names match without regard to
    // case, and a name that is not in the list is logged and leaves the photo as it was.
    struct {
        const char *line;
        int32_t before, after;
        const char *logged;
    } cases[] = {
        {"photo,7", 0, 2, nullptr},
        {"photo,-9", 0, -4, nullptr},
        {"photo,", 2, 0, nullptr},
        {"photo,b.tga", 0, 1, nullptr},
        {"photo,grey.tga", 1, 1, "Picblock: image grey.tga not found"},
        {"photo,unknown", 1, 1, "Picblock: image unknown not found"},
    };
    for (const auto &c : cases) {
        log_capture log;
        inst().photo = c.before;
        deck.read_line(c.line);
        EXPECT_EQ(inst().photo, c.after) << c.line;
        if (c.logged)
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.logged}) << c.line;
        else
            EXPECT_TRUE(log.lines().empty()) << c.line;
    }
    // With the count forced to 0 the upper limit, count - 1, is -1, so the empty value that gave 0
    // above now ends at -1.
    picblock_photos.count = 0;
    deck.read_line("photo,");
    EXPECT_EQ(inst().photo, -1);
}

TEST_F(Picblock, AnEmptyListWritesUnknownAndCannotReadItBack)
{
    start();
    const std::vector<std::string> lines = deck.write_state();
    EXPECT_EQ(lines[0], "photo,unknown");
    log_capture log;
    // The placeholder is looked up like any other name, so reading back a line the module wrote
    // itself logs a miss.
    deck.read_line(lines[0]);
    EXPECT_TRUE(log.has("Picblock: image unknown not found"));
}

TEST_F(Picblock, StateLinesCarryADeckToAnother)
{
    world.add("x.tga", "browser", 8, 8, 0xFF000001u);
    world.add("Sky.tga", "browser", 8, 8, 0xFF000001u);
    start();
    picblock_state &a = inst();
    a.photo = 1;
    const int32_t v[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Copies twelve values in one go, which relies on v1 to v12 being adjacent int32_t fields in
    // that order; the memcmp below relies on it too. Each value differs from its reset default, so
    // a line that was lost or not read would show.
    std::memcpy(&a.v1, v, sizeof v);
    a.overlay = a.keep_bg = 0;
    a.clear_bg = a.shad = a.shad_dir = a.round = a.fade_pic = 1;
    a.col_r = 7;
    a.col_g = 8;
    a.col_b = 9;
    const std::vector<std::string> lines = deck.write_state();
    source_deck other(env, picblock_proc, 2);
    other.reset();
    other.read_lines(lines);
    // A reference, not a copy, so the clamping checks further down see what the second read_lines
    // call changes.
    const picblock_state &b = other.instance_as<picblock_state>();
    EXPECT_EQ(b.photo, 1);
    EXPECT_EQ(std::memcmp(&b.v1, v, sizeof v), 0);
    EXPECT_EQ(b.overlay, 0);
    EXPECT_EQ(b.keep_bg, 0);
    for (uint8_t flag : {b.clear_bg, b.shad, b.shad_dir, b.round, b.fade_pic})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(b.col_r, 7);
    EXPECT_EQ(b.col_g, 8);
    EXPECT_EQ(b.col_b, 9);
    // Numbers are clamped to their ranges.
    other.read_lines({"v9,-4", "v11,250000", "round,2", "col_g,999"});
    // These limits are wider than the panel's faders: a line may set v9 to 0 and v11 to 100000,
    // while the faders for the same fields run from 1 to 1000 and from 1 to 2000.
    EXPECT_EQ(b.v9, 0);
    EXPECT_EQ(b.v11, 100000);
    EXPECT_EQ(b.round, 1);
    EXPECT_EQ(b.col_g, 255);
}

TEST_F(Picblock, BuildsTwoPICBLOCKPanelsOnTheWorkingState)
{
    // Three photos give the photo number item in the table below its upper limit of 2, the last
    // index; its lower limit of -4 does not depend on the list.
    for (int k = 0; k < 3; ++k)
        world.add(("p" + std::to_string(k)).c_str(), "browser", 8, 8, 0xFF000001u);
    start();
    // Items are compared by position, so their order matters. Fields are given as offsets into
    // picblock_state and resolved against picblock_working, to which both panels must be bound.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "wid", offsetof(picblock_state, v1), 4, 1, 512},
        {item_fader, 6, 0, "hei", offsetof(picblock_state, v2), 4, 1, 512},
        {item_fader, 11, 0, "rndw", offsetof(picblock_state, v3), 4, 1, 512},
        {item_fader, 16, 0, "rndh", offsetof(picblock_state, v4), 4, 1, 512},
        {item_fader, 21, 0, "w+", offsetof(picblock_state, v5), 4, 1, 512},
        {item_fader, 26, 0, "h+", offsetof(picblock_state, v6), 4, 1, 512},
        {item_fader, 31, 0, "w+sn", offsetof(picblock_state, v7), 4, 0, 1000},
        {item_fader, 36, 0, "h+sn", offsetof(picblock_state, v8), 4, 0, 1000},
        {item_fader, 41, 0, "spd", offsetof(picblock_state, v9), 4, 1, 1000},
        {item_fader, 41, 10, "alfa", offsetof(picblock_state, v10), 4, 0, 255},
        {item_fader, 36, 10, "atim", offsetof(picblock_state, v11), 4, 1, 2000},
        {item_fader, 31, 10, "aamp", offsetof(picblock_state, v12), 4, 0, 255},
        {item_toggle, 1, 10, "keep bg", offsetof(picblock_state, keep_bg)},
        {item_toggle, 1, 12, "fade pic", offsetof(picblock_state, fade_pic)},
        {item_toggle, 1, 14, "shad", offsetof(picblock_state, shad)},
        {item_toggle, 1, 16, "shadir", offsetof(picblock_state, shad_dir)},
        {item_toggle, 1, 18, "clear bg", offsetof(picblock_state, clear_bg)},
        {item_toggle, 1, 20, "round", offsetof(picblock_state, round)},
        {item_toggle, 20, 20, "overlay", offsetof(picblock_state, overlay)},
        {item_label_list, 20, 10, "prev next"},
        {item_int, 20, 11, "", offsetof(picblock_state, photo), 0, -4, 2},
        {item_button, 43, 21, "col"},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    for (const panel *p : panels) {
        EXPECT_STREQ(p->name, "PICBLOCK");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &picblock_working);
    }
    // Indexes 20 and 22 are the places of the "prev next" list and the "col" button in the table
    // above. An item inserted before them shifts both, and the casts would then read a descriptor
    // of another type.
    const auto *buttons = static_cast<const label_list_item *>(panel_item_at(panels[0], 20)->descriptor);
    EXPECT_EQ(buttons->rows[1].x, 5);
    EXPECT_EQ(buttons->on_click, picblock_photo_step);
    EXPECT_EQ(static_cast<const button_item *>(panel_item_at(panels[0], 22)->descriptor)->on_click,
              picblock_colour_take);
}

TEST_F(Picblock, ButtonsStepThePhotoAndTakeTheColour)
{
    for (int k = 0; k < 3; ++k)
        world.add(("p" + std::to_string(k)).c_str(), "browser", 8, 8, 0xFF000001u);
    start();
    // The button handlers get no state pointer, so the test sets up and reads the shared working
    // state instead of the deck's instance.
    picblock_state &s = picblock_working;
    struct {
        // Button 0 steps back and button 1 forward. Back from 0 wraps to 2, and back from -3 lands
        // on 2 as well, since any result below 0 goes to the last photo. Forward wraps from 2 to 0
        // but otherwise just adds one, so -3 becomes -2.
        int32_t button, before, after;
    } cases[] = {{0, 0, 2}, {0, 2, 1}, {0, -3, 2}, {1, 2, 0}, {1, 0, 1}, {1, -3, -2}, {1, -1, 0}};
    for (const auto &c : cases) {
        s.photo = c.before;
        picblock_photo_step(c.button);
        EXPECT_EQ(s.photo, c.after) << c.button << " from " << c.before;
    }
    picblock_photos.count = 0;
    s.photo = -2;
    picblock_photo_step(1); // an empty list: nothing to step through
    EXPECT_EQ(s.photo, -2);

    // The shared colours are global, so the entry is saved and put back straight after the call to
    // keep later tests unaffected.
    const shared_colour saved = shared_colours[0];
    shared_colours[0] = {1, 2, 259};
    picblock_colour_take();
    shared_colours[0] = saved;
    // The three values arrive in reverse order, the last one in col_r, and are cut to their low
    // byte: 259 & 255 is 3.
    EXPECT_EQ(s.col_r, 3);
    EXPECT_EQ(s.col_g, 2);
    EXPECT_EQ(s.col_b, 1);
}

} // namespace
