// genetron: its answer, picture list, reset, drift, keys, state lines and panels.
#include "tests/sources/genetron/genetron_fixture.h"

#include "gui/panel.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Genetron = GenetronTest;

// The answer must point at genetron_working itself, not at a copy, and give the size of the whole
// struct. The test body sends no load or reset first, so the answer may not depend on either. Code
// 11 is not among those sent, so nothing is held here about its answer.
TEST_F(Genetron, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &genetron_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(genetron_state))) << code;
    }
}

// Each rejected picture differs from the accepted ones in one property: its owner is genetron, its
// type is 1, it is one pixel too wide or one row too low. What remains must keep the order in
// which the pictures were added, since pic1 and pic2 are indices into this list.
TEST_F(Genetron, CollectsOtherOwnersFrameSized32BitPicturesOnce)
{
    picture *a = world.add("a.tga", "browser", W, H, 0xFF102030u);
    world.add("own.tga", "genetron", W, H, 0xFF102030u);
    world.add("grey.tga", "browser", W, H, 0x40u, 1);
    world.add("wide.tga", "browser", W + 1, H, 0xFF102030u);
    world.add("low.tga", "browser", W, H - 1, 0xFF102030u);
    picture *d = world.add("d.tga", "picblur", W, H, 0xFF102030u);
    deck.load("genetron");
    deck.send(module_msg_all_loaded);
    ASSERT_EQ(source_picture_count(genetron_pictures), 2);
    EXPECT_EQ(genetron_pictures.entries[0], a);
    EXPECT_EQ(genetron_pictures.entries[1], d);
    // The late picture would pass every test above, so a count still at 2 shows that news of a
    // picture does not extend a list already filled by module_msg_all_loaded.
    module_msg news{};
    news.pic = world.add("late.tga", "browser", W, H, 0xFF102030u);
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(source_picture_count(genetron_pictures), 2);
}

TEST_F(Genetron, ResetZeroesTheStateSetsTheDefaultsAndDrawsThePoints)
{
    // With the working state full of 0x5A, a field that reset took over from it instead of setting
    // would read 0x5A5A5A5A and fail against its default below.
    std::memset(&genetron_working, 0x5A, sizeof genetron_working);
    // The points come from the generator that sys_srand seeds, so the exact coordinates below hold
    // only if reset draws nothing else before them.
    sys_srand(1);
    deck.reset();
    const genetron_state &d = inst();
    struct {
        const char *name;
        int32_t value, expected;
    } fields[] = {
        {"pic1", d.pic1, 0},           {"pic2", d.pic2, 0},           {"rot_time1", d.rot_time1, 10000},
        {"rot_time2", d.rot_time2, 10000}, {"rot_time3", d.rot_time3, 10000}, {"rot_ang1", d.rot_ang1, 0},
        {"rot_ang2", d.rot_ang2, 0},   {"rot_ang3", d.rot_ang3, 0},   {"rot_zrnd", d.rot_zrnd, 256},
        {"rot_zpos", d.rot_zpos, 128}, {"len_x", d.len_x, 12},        {"len_y", d.len_y, 6},
        {"size_x", d.size_x, 32},      {"size_y", d.size_y, 32},      {"cross_x", d.cross_x, 0},
        {"cross_y", d.cross_y, 0},     {"row_len", d.row_len, 32},    {"row_wid", d.row_wid, 32},
        {"cross2_x", d.cross2_x, 0},   {"cross2_y", d.cross2_y, 0},   {"cross3_x", d.cross3_x, 512},
        {"cross3_y", d.cross3_y, 0},   {"pos_xspeed", d.pos_xspeed, 8}, {"pos_yspeed", d.pos_yspeed, 8},
        {"scale", d.scale, 256},       {"type", d.type, 0},           {"alfa", d.alfa, 128},
        {"clear_bg", d.clear_bg, 1},   {"keep_bg", d.keep_bg, 1},     {"col_b", d.col_b, 0},
        {"col_g", d.col_g, 0},         {"col_r", d.col_r, 0},
    };
    for (const auto &f : fields)
        EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(d.pos_x, 0.0f);
    EXPECT_EQ(d.pos_y, 0.0f);
    // The generator from seed 1 draws 41, 18467, 6334, 26500: x mod 64, then y mod 48.
    EXPECT_EQ(d.points[0].x, 41.0f);
    // Each point takes two draws, x before y: 18467 = 384 * 48 + 35 gives this y, then 6334 = 98 *
    // 64 + 62 and 26500 = 552 * 48 + 4 give the second point. Swapping the two draws would change
    // every coordinate.
    EXPECT_EQ(d.points[0].y, 35.0f);
    EXPECT_EQ(d.points[1].x, 62.0f);
    EXPECT_EQ(d.points[1].y, 4.0f);
    // All points must lie inside the frame. Only x is also checked for being a whole number.
    for (const genetron_point &p : d.points)
        ASSERT_TRUE(p.x >= 0 && p.x < W && p.y >= 0 && p.y < H && p.x == std::floor(p.x));
    // No new seed is set, so the generator goes on from where the first reset left it and the
    // first point must differ. As y stays below 100, x * 100 + y is a different number for each
    // point, and one comparison covers both coordinates.
    deck.reset();
    EXPECT_NE(inst().points[0].x * 100 + inst().points[0].y, 41.0f * 100 + 35.0f);
}

// The step is cross * ms / 1024 pixels: 1024 over 5 ms moves 10 to 15, and -512 over 2 ms moves it
// to 9. A position beyond the last pixel loses one whole axis length, even when it is still below
// that length: 47.75 is past 47, so y becomes -0.25. A position may therefore rest slightly below
// 0 after a step.
TEST_F(Genetron, DriftMovesByTheElapsedTimeAndWraps)
{
    deck.load("genetron");
    deck.reset();
    struct {
        float pos;
        int32_t cross;
        uint8_t ms;
        float x, y; // the expected pos_x (axis of 64) and pos_y (axis of 48)
    } cases[] = {
        {10, 1024, 5, 15, 15},
        {10, -512, 2, 9, 9},
        {1, -1024, 3, 62, 46},     // below 0: in from the far side
        {63, 512, 2, 0, 16},       // beyond the last pixel: 64 - 64 and 64 - 48
        {47.5f, 256, 1, 47.75f, -0.25f}, // beyond 47 on the y axis: 47.75 - 48
        {20, 0, 255, 20, 20},
    };
    // Both axes get the same start and speed, so where x and y differ only the axis length can be
    // the cause: from 1, a step of -3 gives -2, which becomes 62 on the axis of 64 and 46 on the
    // axis of 48.
    for (const auto &c : cases) {
        genetron_state &s = inst();
        s.pos_x = s.pos_y = c.pos;
        s.cross_x = s.cross_y = c.cross;
        deck.time_step(c.ms);
        EXPECT_FLOAT_EQ(inst().pos_x, c.x) << c.pos << " " << c.cross << " " << int(c.ms);
        EXPECT_FLOAT_EQ(inst().pos_y, c.y) << c.pos << " " << c.cross << " " << int(c.ms);
    }
}

TEST_F(Genetron, KeysSetTheTypeAndStepThePictures)
{
    start(0xFF000000u, 0xFF000000u); // two pictures
    // With two pictures a choice runs from -4 to 1 and wraps at both ends: W takes pic1 from 1 to
    // -4, Q takes it back, and S and A do the same for pic2. X and Z step pic1 and give pic2 the
    // same value: X turns -1 and 1 into 0 and 0, where a step of its own would have taken pic2 to
    // -4. Key 4 leaves the type alone, and with either control key held nothing changes.
    struct {
        uint8_t key, modifiers;
        int32_t pic1, pic2, type;
        int32_t pic1_after, pic2_after, type_after;
    } cases[] = {
        {'2', 0, 0, 0, 0, 0, 0, 1},    {'3', 0, 0, 0, 0, 0, 0, 2},     {'1', 0, 0, 0, 2, 0, 0, 0},
        {'4', 0, 0, 0, 1, 0, 0, 1},    {'W', 0, 1, 0, 0, -4, 0, 0},    {'Q', 0, -4, 0, 0, 1, 0, 0},
        {'S', 0, 0, 1, 0, 0, -4, 0},   {'A', 0, 0, -4, 0, 0, 1, 0},    {'X', 0, -1, 1, 0, 0, 0, 0},
        {'Z', 0, -4, 0, 0, 1, 1, 0},   {'W', source_deck::lctrl, 0, 0, 0, 0, 0, 0},
        {'2', source_deck::rctrl, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        inst().pic1 = c.pic1;
        inst().pic2 = c.pic2;
        inst().type = c.type;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(inst().pic1, c.pic1_after) << c.key;
        EXPECT_EQ(inst().pic2, c.pic2_after) << c.key;
        EXPECT_EQ(inst().type, c.type_after) << c.key;
    }
}

TEST_F(Genetron, WritesItsStateLinesInOrder)
{
    start(0xFF000000u, 0xFF000000u);
    // Positions are written as whole numbers cut towards zero: 63.7 gives 63, and -0.5 gives 0
    // where rounding down would give -1.
    inst().pos_x = 63.7f;
    inst().pos_y = -0.5f;
    const std::vector<std::string> expected = {
        "pic1,pics\\First.tga", "pic2,second.tga", "keep_bg,1",     "clear_bg,1",     "size_x,32",
        "size_y,32",            "len_x,12",        "len_y,6",       "type,0",         "alfa,128",
        "cross_x,0",            "cross_y,0",       "row_len,32",    "row_wid,32",     "cross2_x,0",
        "cross2_y,0",           "cross3_x,512",    "cross3_y,0",    "pos_xspeed,8",   "pos_yspeed,8",
        "scale,256",            "pos_x,63",        "pos_y,0",       "rot_time1,10000", "rot_time2,10000",
        "rot_time3,10000",      "rot_ang1,0",      "rot_ang2,0",    "rot_ang3,0",     "rot_zrnd,256",
        "rot_zpos,128",         "col_r,0",         "col_g,0",       "col_b,0",
    };
    EXPECT_EQ(deck.write_state(), expected);
    // A choice below 0 has no picture name and is written as its number. An index past the end of
    // the list, 7 with two pictures, must not be looked up and is written as unknown.
    inst().pic1 = -3;
    inst().pic2 = 7;
    const std::vector<std::string> lines = deck.write_state();
    EXPECT_EQ(lines[0], "pic1,-3");
    EXPECT_EQ(lines[1], "pic2,unknown");
}

TEST_F(Genetron, ReadsStateLinesClampedAndPicturesByName)
{
    // These two are registered by name but do not qualify for the list: one is 8-bit, the other
    // not frame-sized. The lookups at the end of the test need them to tell being registered from
    // being in the list.
    world.add("grey.tga", "browser", W, H, 0x40u, 1);
    world.add("small.tga", "browser", 8, 8, 0xFF000000u);
    start(0xFF000000u, 0xFF000000u);
    // Each case names its field by offset, so one loop can check them all. The byte flag marks
    // keep_bg and clear_bg, which are one byte wide: reading four bytes there would take in their
    // neighbours.
    struct {
        const char *line;
        size_t offset;
        int32_t expected;
        bool byte;
    } cases[] = {
        {"len_x,100", offsetof(genetron_state, len_x), 64, false},
        {"len_x,0", offsetof(genetron_state, len_x), 1, false},
        {"len_y,33", offsetof(genetron_state, len_y), 32, false},
        {"size_x,9999", offsetof(genetron_state, size_x), 512, false},
        {"type,3", offsetof(genetron_state, type), 2, false},
        {"alfa,-1", offsetof(genetron_state, alfa), 0, false},
        {"cross_x,-600", offsetof(genetron_state, cross_x), -512, false},
        {"row_len,0", offsetof(genetron_state, row_len), 1, false},
        {"row_wid,65", offsetof(genetron_state, row_wid), 64, false},
        {"cross3_y,513", offsetof(genetron_state, cross3_y), 512, false},
        {"pos_yspeed,-513", offsetof(genetron_state, pos_yspeed), -512, false},
        {"scale,2000", offsetof(genetron_state, scale), 1024, false},
        {"rot_time2,10", offsetof(genetron_state, rot_time2), 250, false},
        {"rot_ang3,-300", offsetof(genetron_state, rot_ang3), -256, false},
        {"rot_zrnd,0", offsetof(genetron_state, rot_zrnd), 1, false},
        {"rot_zpos,300", offsetof(genetron_state, rot_zpos), 256, false},
        {" COL_G , 300", offsetof(genetron_state, col_g), 255, false},
        {"keep_bg,5", offsetof(genetron_state, keep_bg), 1, true},
        {"clear_bg,0", offsetof(genetron_state, clear_bg), 0, true},
        {"pic1,-9", offsetof(genetron_state, pic1), -4, false},
        {"pic1,7", offsetof(genetron_state, pic1), 1, false},
        {"pic2,", offsetof(genetron_state, pic2), 0, false},
        {"pic2,pics\\first.tga", offsetof(genetron_state, pic2), 0, false}, // written with a capital
        {"pic1,second.tga", offsetof(genetron_state, pic1), 1, false},
    };
    // The cases run in order on one state, and the checks after the loop rely on what the last
    // ones leave: pic1 at 1 and pic2 at 0. Picture numbers are held between -4 and the last index,
    // so -9 gives -4 and 7 gives 1. Keys match whatever their case and surrounding spaces, and
    // picture names whatever their case.
    for (const auto &c : cases) {
        deck.read_line(c.line);
        const auto *base = reinterpret_cast<const uint8_t *>(&inst());
        int32_t value = 0;
        if (c.byte)
            value = base[c.offset];
        else
            std::memcpy(&value, base + c.offset, 4);
        EXPECT_EQ(value, c.expected) << c.line;
    }
    // Positions are held to the frame and kept as floats.
    deck.read_lines({"pos_x,1000", "pos_y,-4"});
    EXPECT_EQ(inst().pos_x, 63.0f);
    EXPECT_EQ(inst().pos_y, 0.0f);

    // Unknown keys, the points and over-long lines change nothing.
    const genetron_state before = inst();
    // The key col is the beginning of col_b, col_g and col_r, so it would change a colour if keys
    // were matched by prefix. The long lines put 4000 characters once in the key and once in the
    // value.
    deck.read_lines({"points,1", "col,5", std::string(4000, 'k') + ",1", "points," + std::string(4000, '9')});
    // Comparing the whole struct takes in the points and every field that the table above does not
    // name.
    EXPECT_EQ(std::memcmp(&before, &inst(), sizeof before), 0);

    // Names of pictures not in the list: 8-bit, not frame-sized, not registered.
    log_capture log;
    // A name that is not found leaves the choice as it was, here the 1 and 0 from the last table
    // cases, and logs one line. The log gives the same message whether the picture is unregistered
    // or merely not in the list.
    deck.read_lines({"pic1,grey.tga", "pic2,small.tga", "pic1,nowhere.tga"});
    EXPECT_EQ(inst().pic1, 1);
    EXPECT_EQ(inst().pic2, 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"genetron: image grey.tga not found",
                                                     "genetron: image small.tga not found",
                                                     "genetron: image nowhere.tga not found"}));
}

// The highest choice is the count less one, which for an empty list is -1. No index into the list
// is valid then, so the choice must not end at 0 as it does with two pictures.
TEST_F(Genetron, AnEmptyPicture1LineOnAnEmptyListGivesMinusOne)
{
    deck.load("genetron");
    deck.send(module_msg_all_loaded);
    deck.reset();
    deck.read_line("pic1,");
    EXPECT_EQ(inst().pic1, -1);
}

TEST_F(Genetron, StateLinesCarryADeckToAnother)
{
    start(0xFF000000u, 0xFF000000u);
    genetron_state &a = inst();
    a.pic1 = 1;
    a.pic2 = -2;
    a.pos_x = 12.9f;
    a.len_x = 7;
    a.cross2_y = -40;
    a.rot_ang2 = 99;
    a.col_b = 3;
    a.clear_bg = 0;
    // The lines are taken before the second deck loads and resets, so they hold the first deck's
    // values. The fraction of pos_x is lost here: 12.9 is written as 12.
    const std::vector<std::string> lines = deck.write_state();
    source_deck other(env, genetron_proc, 2);
    other.load("genetron");
    other.reset();
    // pic1 travels as a picture name and pic2 as the number -2. The test sends the second deck no
    // module_msg_all_loaded, so the name is found through genetron_pictures, the list the first
    // deck filled.
    other.read_lines(lines);
    const genetron_state &b = other.instance_as<genetron_state>();
    EXPECT_EQ(b.pic1, 1);
    EXPECT_EQ(b.pic2, -2);
    EXPECT_EQ(b.pos_x, 12.0f);
    EXPECT_EQ(b.len_x, 7);
    EXPECT_EQ(b.cross2_y, -40);
    EXPECT_EQ(b.rot_ang2, 99);
    EXPECT_EQ(b.col_b, 3);
    EXPECT_EQ(b.clear_bg, 0);
}

TEST_F(Genetron, BuildsTwoGenetronPanelsOnTheWorkingState)
{
    start(0xFF000000u, 0xFF000000u); // two pictures
    // The order of the rows matters: the checks below pick items by their index here, counted from
    // 0. The picture numbers end at 1 because two pictures are loaded.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_int, 1, 0, "-type", offsetof(genetron_state, type), 0, 0, 2},
        {item_int, 1, 2, "-len x", offsetof(genetron_state, len_x), 0, 1, 64},
        {item_int, 1, 3, "-len y", offsetof(genetron_state, len_y), 0, 1, 32},
        {item_xy_pad, 1, 5},
        {item_fader, 11, 1, "sx", offsetof(genetron_state, size_x), 2, 1, 512},
        {item_fader, 14, 1, "sy", offsetof(genetron_state, size_y), 2, 1, 512},
        {item_fader, 18, 1, "rl", offsetof(genetron_state, row_len), 2, 1, 256},
        {item_fader, 21, 1, "rw", offsetof(genetron_state, row_wid), 2, 1, 64},
        {item_xy_pad, 25, 1},
        {item_xy_pad, 35, 1},
        {item_xy_pad, 35, 10},
        {item_xy_pad, 10, 12},
        {item_xy_pad, 15, 12},
        {item_xy_pad, 10, 17},
        {item_xy_pad, 15, 17},
        {item_fader, 1, 13, "al", offsetof(genetron_state, alfa), 2, 0, 255},
        {item_fader, 4, 13, "sc", offsetof(genetron_state, scale), 2, 0, 1024},
        {item_toggle, 1, 11, "clear", offsetof(genetron_state, clear_bg)},
        {item_toggle, 1, 10, "keep bg", offsetof(genetron_state, keep_bg)},
        {item_label_list, 20, 12, "prev next"},
        {item_int, 30, 12, "", offsetof(genetron_state, pic1), 0, -4, 1},
        {item_label_list, 20, 13, "prev next"},
        {item_int, 30, 13, "", offsetof(genetron_state, pic2), 0, -4, 1},
        {item_colour_picker, 30, 15},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    // There are two panel objects, one for each deck, yet the items of both must point into the
    // same genetron_working, which the loop below checks.
    EXPECT_NE(panels[0], panels[1]);
    const auto *base = reinterpret_cast<const uint8_t *>(&genetron_working);
    for (const panel *p : panels) {
        EXPECT_STREQ(p->name, "genetron");
        EXPECT_EQ(p->w, 0);
        expect_panel_items(p, rows, &genetron_working);
    }

    // The pads: size, fields, ranges, defaults of the second button, centre lines.
    struct {
        // The rows above give only the place of a pad, so its fields and ranges are checked here.
        // Index 4 is the first pad, and 9 to 15 are the others.
        int index, size;
        size_t x_field, y_field;
        int32_t x_min, x_max, y_min, y_max, x_default, y_default;
        bool cross;
    } pads[] = {
        {4, 33, offsetof(genetron_state, pos_xspeed), offsetof(genetron_state, pos_yspeed), -32, 32, -32, 32, 0, 0, false},
        {9, 65, offsetof(genetron_state, cross_x), offsetof(genetron_state, cross_y), -512, 512, -512, 512, 0, 0, true},
        {10, 65, offsetof(genetron_state, cross2_x), offsetof(genetron_state, cross2_y), -512, 512, -512, 512, 0, 0, true},
        {11, 65, offsetof(genetron_state, cross3_x), offsetof(genetron_state, cross3_y), -512, 512, -512, 512, 0, 512, true},
        {12, 33, offsetof(genetron_state, rot_ang1), offsetof(genetron_state, rot_ang2), -256, 256, -256, 256, 0, 0, false},
        {13, 33, offsetof(genetron_state, rot_ang3), offsetof(genetron_state, rot_zrnd), -256, 256, 1, 512, 0, 256, false},
        {14, 33, offsetof(genetron_state, rot_time1), offsetof(genetron_state, rot_time2), 250, 40000, 250, 40000, 10000, 10000, false},
        {15, 33, offsetof(genetron_state, rot_time3), offsetof(genetron_state, rot_zpos), 250, 40000, 0, 256, 10000, 128, false},
    };
    for (const auto &e : pads) {
        // The cast is unchecked and holds only while the index names an xy pad. An item added to
        // or taken from the panel shifts the indices in this table as well as those of the buttons
        // and the colour picker below.
        const auto *d = static_cast<const xy_pad_item *>(panel_item_at(panels[1], e.index)->descriptor);
        SCOPED_TRACE(e.index);
        EXPECT_EQ(d->width, e.size);
        EXPECT_EQ(d->height, e.size);
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(d->x_value), base + e.x_field);
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(d->y_value), base + e.y_field);
        EXPECT_EQ(d->x_min, e.x_min);
        EXPECT_EQ(d->x_max, e.x_max);
        EXPECT_EQ(d->y_min, e.y_min);
        EXPECT_EQ(d->y_max, e.y_max);
        // A pad's defaults are its own and need not equal what reset sets: the speed pad goes to
        // 0, 0, while reset gives 8, 8.
        EXPECT_EQ(d->x_default, e.x_default);
        EXPECT_EQ(d->y_default, e.y_default);
        EXPECT_EQ(d->custom_draw != nullptr, e.cross);
    }
    const auto *colour = static_cast<const colour_picker_item *>(panel_item_at(panels[0], 24)->descriptor);
    EXPECT_EQ(colour->red, &genetron_working.col_r);
    EXPECT_EQ(colour->green, &genetron_working.col_g);
    EXPECT_EQ(colour->blue, &genetron_working.col_b);
    const auto *buttons = static_cast<const label_list_item *>(panel_item_at(panels[0], 22)->descriptor);
    EXPECT_EQ(buttons->on_click, genetron_pic2_step);
    // In "prev next" the second word begins at character 5, which is where the second button must
    // start.
    EXPECT_EQ(buttons->rows[1].x, 5);
    // Building again must return the same two panels, not new ones.
    EXPECT_EQ(deck.build_panels(), panels);
}

TEST_F(Genetron, PadCrossPaintsTheCentreLinesGrey)
{
    // One byte for each pixel, in rows of 65 without padding. The odd side gives a true centre: 32
    // pixels lie on either side of row and column 32.
    std::vector<uint8_t> pixels(65 * 65, 0);
    xy_pad_item pad{};
    pad.picture.type = 1;
    pad.picture.width = pad.picture.height = 65;
    pad.picture.pixels = pixels.data();
    genetron_pad_cross_draw(&pad);
    for (int32_t y = 0; y < 65; ++y)
        for (int32_t x = 0; x < 65; ++x)
            ASSERT_EQ(pixels[y * 65 + x], (x == 32 || y == 32) ? 128 : 0) << x << "," << y;
    // A null pad, and a pad whose picture has no pixels, must be left alone; the test passes here
    // if both calls return.
    genetron_pad_cross_draw(nullptr);
    xy_pad_item empty{};
    genetron_pad_cross_draw(&empty);
}

TEST_F(Genetron, PictureButtonsStepTheWorkingState)
{
    start(0xFF000000u, 0xFF000000u);
    world.add("third.tga", "browser", W, H, 0xFF000000u);
    // The third picture was added after the list was filled. Emptying the list and sending the
    // message again collects all three, so the last index becomes 2.
    genetron_pictures.count = 0;
    deck.send(module_msg_all_loaded); // three pictures
    genetron_state &s = genetron_working;
    // Button 0 steps back, and whatever falls below 0 goes to the last picture: 0, -1 and -4 all
    // give 2. Button 1 steps on as C++'s (before + 1) % 3 does, which keeps the sign: 2 gives 0,
    // -3 gives -2, and -4 gives 0 because -3 % 3 is 0. The keys differ, as they wrap through -4.
    struct {
        void (*action)(int32_t);
        int32_t *field;
        int32_t button, before, after;
    } cases[] = {
        {genetron_pic1_step, &s.pic1, 0, 1, 0},  {genetron_pic1_step, &s.pic1, 0, 0, 2},
        {genetron_pic1_step, &s.pic1, 0, -4, 2}, {genetron_pic1_step, &s.pic1, 1, 2, 0},
        {genetron_pic1_step, &s.pic1, 1, -4, 0}, {genetron_pic1_step, &s.pic1, 1, -3, -2}, {genetron_pic2_step, &s.pic2, 1, 0, 1},
        {genetron_pic2_step, &s.pic2, 0, -1, 2},
    };
    for (const auto &c : cases) {
        *c.field = c.before;
        c.action(c.button);
        EXPECT_EQ(*c.field, c.after) << c.before << " button " << c.button;
    }
    // A remainder by a count of 0 is undefined in C++, so the step has to return before it
    // divides.
    genetron_pictures.count = 0;
    s.pic2 = 0;
    genetron_pic2_step(1); // "next" on an empty list leaves the choice
    EXPECT_EQ(s.pic2, 0);
}

} // namespace
