// picmaze: its answer, reset, picture list, keys, state lines and panels.
#include "tests/sources/picmaze/picmaze_fixture.h"

#include "gui/panel.h"
#include "platform/platform.h"
#include "sources/kit/shared_values.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Picmaze = PicmazeTest;

TEST_F(Picmaze, AnswersEveryMessageWithItsWorkingState)
{
    // For these codes the answer must carry no panel as well as the working state's address and
    // size. Building the panels is tested separately through build_panels.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &picmaze_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(picmaze_state))) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
    }
}

TEST_F(Picmaze, CollectsOtherOwners32BitPicturesOnce)
{
    // Entries keep the order of registration, so a comes before d. own.tga is passed over because
    // picmaze itself owns it, and the grey picture because it is not 32-bit. The 3 x 2 size of d
    // shows that a picture need not match the frame.
    picture *a = world.add("a.tga", "browser", 8, 8, 0xFF102030u);
    world.add("own.tga", "picmaze", 8, 8, 0xFF102030u);
    world.add("grey.tga", "browser", 8, 8, 0x40u, 1);
    picture *d = world.add("d.tga", "picblur", 3, 2, 0xFF102030u);
    deck.load("picmaze");
    deck.send(module_msg_all_loaded);
    ASSERT_EQ(source_picture_count(picmaze_pictures), 2);
    EXPECT_EQ(picmaze_pictures.entries[0], a);
    EXPECT_EQ(picmaze_pictures.entries[1], d);
    // A picture announced later is not taken.
    module_msg news{};
    // Owner and format would qualify this picture, so it is left out purely because it arrives
    // after the gathering. The picliner module differs here and appends such news.
    news.pic = world.add("late.tga", "browser", 8, 8, 0xFF102030u);
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(source_picture_count(picmaze_pictures), 2);
}

TEST_F(Picmaze, ResetWritesTheDefaultsAndRandomWalkersAndClearsTheWorkFrame)
{
    // Junk in the working state keeps a value left over from an earlier test from passing for a
    // default.
    std::memset(&picmaze_working, 0x5A, sizeof picmaze_working);
    // The fill runs one row past the H rows of the frame, so the checks at the end can show where
    // the clearing stops.
    std::fill(env.work_frame(1), env.work_frame(1) + W * (H + 1), 0x12345678u);
    // A fixed seed makes the random walkers predictable, which the exact values below rely on.
    sys_srand(1);
    deck.reset();
    const picmaze_state &d = inst();
    EXPECT_EQ(d.slides, 80);
    EXPECT_EQ(d.type, 0);
    // The sixteen numbered fields are copied into an array so they can be compared with a table;
    // index k stands for field v(k + 1), which is also what a failure prints.
    const int32_t v[16] = {d.v1, d.v2, d.v3, d.v4, d.v5, d.v6, d.v7, d.v8,
                           d.v9, d.v10, d.v11, d.v12, d.v13, d.v14, d.v15, d.v16};
    const int32_t expected_v[16] = {0, 0, 7, 66, 20, 10, 10000, 0, 0, 1, 0, 0, 70, 50000, 50000, 128};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(v[k], expected_v[k]) << "v" << k + 1;
    EXPECT_EQ(d.strip_jitter, 0);
    EXPECT_EQ(d.keep_bg, 1);
    EXPECT_EQ(d.overlay, 0);
    EXPECT_EQ(d.mid, 0);
    EXPECT_EQ(d.skew, 0);
    EXPECT_EQ(d.levels, 255);
    EXPECT_EQ(d.col_r, 255);
    EXPECT_EQ(d.col_g, 255);
    EXPECT_EQ(d.col_b, 255);
    EXPECT_EQ(d.pic1, 0);
    EXPECT_EQ(d.pic2, 0);
    EXPECT_EQ(d.cb_picture, nullptr);
    // The runtime's generator from seed 1 draws 41, 18467, 6334, 26500, then 19169, 15724,
    // 11478, 29358: x = r1 mod 64, y = r2 mod 48, dir = r3 mod 4, steps = r4 mod 66 + 7.
    const picmaze_walker w0 = d.walkers[0], w1 = d.walkers[1];
    // 18467 mod 48 is 35 for y, and 26500 mod 66 is 34, plus 7 gives 41 steps. A walker uses four
    // draws in this order, so an added, dropped or swapped draw in the reset changes these
    // numbers.
    EXPECT_EQ(w0.start_x, 41);
    EXPECT_EQ(w0.start_y, 35);
    EXPECT_EQ(w0.dir, 2);
    EXPECT_EQ(w0.steps, 41);
    // The second walker continues the same sequence: 19169 mod 64 is 33, 15724 mod 48 is 28, and
    // 29358 mod 66 is 54, plus 7 gives 61.
    EXPECT_EQ(w1.start_x, 33);
    EXPECT_EQ(w1.start_y, 28);
    EXPECT_EQ(w1.dir, 2);
    EXPECT_EQ(w1.steps, 61);
    // Reset chooses a start point, direction and length but leaves x and y at 0 and start_time at
    // -1. step_ms and width equal the defaults of v5 and v6.
    for (const picmaze_walker &w : d.walkers) {
        EXPECT_EQ(w.x, 0);
        EXPECT_EQ(w.y, 0);
        EXPECT_EQ(w.start_time, -1);
        EXPECT_EQ(w.step_ms, 20);
        EXPECT_EQ(w.width, 10);
        ASSERT_TRUE(w.start_x >= 0 && w.start_x < W && w.start_y >= 0 && w.start_y < H);
        // The remainder by 66 runs from 0 to 65, so with 7 added the length lies between 7 and 72.
        ASSERT_TRUE(w.steps >= 7 && w.steps <= 72);
    }
    EXPECT_EQ(env.work_frame(1)[0], 0u);
    EXPECT_EQ(env.work_frame(1)[W * H - 1], 0u);
    EXPECT_EQ(env.work_frame(1)[W * H], 0x12345678u); // the spare row is not the frame's
    // Another reset lays the walkers out anew.
    deck.reset();
    // The generator is not seeded again, so it carries on with later draws. Both coordinates are
    // packed into one number, which is unambiguous because y stays below 100.
    EXPECT_NE(inst().walkers[0].start_x * 100 + inst().walkers[0].start_y, 41 * 100 + 35);
}

TEST_F(Picmaze, PictureKeysStepAndWrapOnTheInstance)
{
    // Two pictures make the choices a ring from -4 to 1: negative values come before the list
    // positions 0 and 1. Stepping up from 1 gives -4, and stepping down from -4 gives 1.
    start();
    // W and Q step pic1 up and down, S and A do so for pic2. X and Z step pic1 and give pic2 the
    // same result: from (-1, 1) X gives (0, 0), whereas pic2 stepped by itself would have become
    // -4. Either Ctrl key blocks the step, and E is not bound.
    struct {
        uint8_t key, modifiers;
        int32_t pic1, pic2;     // before
        int32_t pic1_after, pic2_after;
    } cases[] = {
        {'W', 0, 0, 0, 1, 0},      {'W', 0, 1, 0, -4, 0},      {'Q', 0, -4, 0, 1, 0},
        {'Q', 0, 0, 1, -1, 1},     {'S', 0, 0, 1, 0, -4},      {'A', 0, 0, -4, 0, 1},
        {'X', 0, -1, 1, 0, 0},     {'Z', 0, -4, 0, 1, 1},      {'W', source_deck::lctrl, 0, 0, 0, 0},
        {'Q', source_deck::rctrl, 0, 0, 0, 0}, {'E', 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        inst().pic1 = c.pic1;
        inst().pic2 = c.pic2;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(inst().pic1, c.pic1_after) << c.key << " " << int(c.modifiers);
        EXPECT_EQ(inst().pic2, c.pic2_after) << c.key << " " << int(c.modifiers);
    }
    inst().pic1 = 0;
    deck.key_up('W');
    EXPECT_EQ(inst().pic1, 0); // releases do nothing
    // The keys above changed the deck's instance; the working state keeps its own choice.
    EXPECT_EQ(picmaze_working.pic1, 0);
}

TEST_F(Picmaze, KeysOnAnEmptyListClimbWithoutWrapping)
{
    deck.load("picmaze");
    deck.send(module_msg_all_loaded);
    deck.reset();
    // The wrap happens when the stepped value equals the count. With a count of 0 the first step
    // already goes from 0 to 1, past that point, so the value keeps climbing.
    for (int k = 0; k < 3; ++k)
        deck.key_down('W');
    EXPECT_EQ(inst().pic1, 3);
    // Position 3 has no picture behind it, so a placeholder word is written instead of a name.
    EXPECT_EQ(deck.write_state()[0], "pic1,unknown");
    inst().pic1 = -1;
    deck.key_down('W');
    EXPECT_EQ(inst().pic1, -4); // 0 equals the count
}

TEST_F(Picmaze, WritesItsStateLinesInOrder)
{
    start();
    // A negative choice has no picture name and is written as its number, while pic1 is written as
    // the name of entry 0 with its capital kept.
    inst().pic2 = -3;
    const std::vector<std::string> expected = {
        "pic1,pics\\A.tga", "pic2,-3",     "slides,80",  "v1,0",      "v2,0",      "v3,7",
        "v4,66",            "v5,20",       "v6,10",      "v7,10000",  "v8,0",      "v9,0",
        "v10,1",            "v11,0",       "v12,0",      "v13,70",    "v14,50000", "v15,50000",
        "v16,128",          "mid,0",       "skew,0",     "type,0",    "keep_bg,1", "levels,255",
        "overlay,0",        "col_r,255",   "col_g,255",  "col_b,255",
    };
    EXPECT_EQ(deck.write_state(), expected);
}

TEST_F(Picmaze, ReadsStateLinesClampedAndPicturesByName)
{
    start();
    // The byte flag marks fields that are one byte wide. Reading four bytes at their offset would
    // pull in the neighbouring fields.
    struct {
        const char *line;
        size_t offset;
        int32_t expected;
        bool byte;
    } cases[] = {
        {"slides,300", offsetof(picmaze_state, slides), 255, false},
        {"slides,-3", offsetof(picmaze_state, slides), 0, false},
        {"v3,-5", offsetof(picmaze_state, v3), 0, false},
        {"v7,250000", offsetof(picmaze_state, v7), 100000, false},
        {"v16,abc", offsetof(picmaze_state, v16), 0, false},
        {"type,5", offsetof(picmaze_state, type), 5, false},
        {"levels,999", offsetof(picmaze_state, levels), 255, false},
        {" MID , 7", offsetof(picmaze_state, mid), 1, true},
        {"keep_bg,0", offsetof(picmaze_state, keep_bg), 0, true},
        {"col_g,300", offsetof(picmaze_state, col_g), 255, true},
        {"pic1,7", offsetof(picmaze_state, pic1), 1, false},
        {"pic1,-9", offsetof(picmaze_state, pic1), -4, false},
        {"pic2,pics\\a.tga", offsetof(picmaze_state, pic2), 0, false}, // written "pics\A.tga"
        {"pic2,pics\\b.tga", offsetof(picmaze_state, pic2), 1, false},
    };
    // The lines are applied one after another to the same instance. slides and levels are held to
    // 0..255 and the v fields to 0..100000, while type 5 is kept as it is. MID shows that capitals
    // and blanks round a key are ignored and that 7 turns a switch to 1. For pictures, 7 is held
    // to the last position, 1, and -9 to -4; names match without regard to case.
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
    // strip_jitter has no key; unknown keys change nothing.
    const picmaze_state before = inst();
    // The struct is compared as a whole afterwards, so a change to an unrelated field would be
    // noticed too.
    deck.read_line("strip_jitter,40");
    deck.read_line("walkers,1");
    EXPECT_EQ(std::memcmp(&before, &inst(), sizeof before), 0);

    log_capture log;
    // pic1 still holds -4 from the pic1,-9 line above. A name that is not found is logged and
    // leaves -4 there; it is not read as the number 0, as picliner does.
    deck.read_line("pic1,nowhere.tga");
    EXPECT_EQ(inst().pic1, -4);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Picmaze: image nowhere.tga not found"}));
}

TEST_F(Picmaze, StateLinesCarryADeckToAnother)
{
    start();
    picmaze_state &a = inst();
    // The values are mostly chosen to differ from the defaults, so a line that failed to carry
    // over would leave the other deck's default showing.
    a.pic1 = 0; // "pics\A.tga": a name with a capital
    a.pic2 = -2;
    a.slides = 33;
    a.v1 = 200;
    a.v9 = 12;
    a.v13 = 99;
    a.mid = 1;
    a.type = 1;
    a.keep_bg = 0;
    a.levels = 201;
    a.overlay = 1;
    a.col_r = 1;
    a.col_g = 2;
    a.col_b = 3;
    const std::vector<std::string> lines = deck.write_state();

    // The second deck sits on row 2 and sends no gathering message of its own: the picture list is
    // shared, and start() has already filled it.
    source_deck other(env, picmaze_proc, 2);
    other.load("picmaze");
    other.reset();
    // Position 0 is also the default of pic1, so the choice is moved to 1 first. The 0 expected
    // below can then come from the name in the line.
    other.instance_as<picmaze_state>().pic1 = 1;
    other.read_lines(lines);
    const picmaze_state &b = other.instance_as<picmaze_state>();
    EXPECT_EQ(b.pic1, 0);
    EXPECT_EQ(b.pic2, -2);
    EXPECT_EQ(b.slides, 33);
    EXPECT_EQ(b.v1, 200);
    EXPECT_EQ(b.v9, 12);
    EXPECT_EQ(b.v13, 99);
    EXPECT_EQ(b.mid, 1);
    EXPECT_EQ(b.type, 1);
    EXPECT_EQ(b.keep_bg, 0);
    EXPECT_EQ(b.levels, 201);
    EXPECT_EQ(b.overlay, 1);
    EXPECT_EQ(b.col_r, 1);
    EXPECT_EQ(b.col_g, 2);
    EXPECT_EQ(b.col_b, 3);
}

TEST_F(Picmaze, BuildsTwoPICMAZEPanelsOnTheWorkingState)
{
    // The pictures have to be gathered before the panels are built, because the upper limit of the
    // two picture numbers is taken from the list's count.
    start();
    // Labels are not unique: rnd stands once on v4 and once on strip_jitter, so the field offset
    // is what tells such items apart. strip_jitter has a fader although it has no state line.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "sl##", offsetof(picmaze_state, slides), 3, 1, 255},
        {item_fader, 5, 0, "wid", offsetof(picmaze_state, v1), 3, 0, 256},
        {item_fader, 9, 0, "hei", offsetof(picmaze_state, v2), 3, 0, 256},
        {item_fader, 13, 0, "siz", offsetof(picmaze_state, v3), 3, 1, 128},
        {item_fader, 17, 0, "rnd", offsetof(picmaze_state, v4), 3, 1, 256},
        {item_fader, 21, 0, "spd", offsetof(picmaze_state, v5), 3, 1, 100},
        {item_fader, 25, 0, "LIN", offsetof(picmaze_state, v6), 3, 1, 800},
        {item_fader, 29, 0, "rnd", offsetof(picmaze_state, strip_jitter), 3, 0, 800},
        {item_fader, 33, 0, "frq", offsetof(picmaze_state, v7), 3, 1, 30000},
        {item_fader, 37, 0, "fr*", offsetof(picmaze_state, v8), 3, 0, 1000},
        {item_fader, 41, 0, "lw+", offsetof(picmaze_state, v9), 3, 1, 128},
        {item_fader, 1, 13, "asin", offsetof(picmaze_state, v10), 4, 1, 10000},
        {item_fader, 6, 13, "salf", offsetof(picmaze_state, v11), 4, 0, 256},
        {item_fader, 11, 13, "alfa", offsetof(picmaze_state, v12), 4, 0, 255},
        {item_fader, 16, 13, "odis", offsetof(picmaze_state, v13), 4, 1, 512},
        {item_fader, 21, 13, "wtim", offsetof(picmaze_state, v14), 4, 1, 50000},
        {item_fader, 26, 13, "htim", offsetof(picmaze_state, v15), 4, 1, 50000},
        {item_fader, 31, 13, "oalf", offsetof(picmaze_state, v16), 4, 0, 255},
        {item_fader, 36, 13, "lvl", offsetof(picmaze_state, levels), 4, 0, 255},
        {item_toggle, 1, 10, "keep bg", offsetof(picmaze_state, keep_bg)},
        {item_toggle, 1, 11, "overlay", offsetof(picmaze_state, overlay)},
        {item_toggle, 12, 10, "mid", offsetof(picmaze_state, mid)},
        {item_toggle, 12, 11, "skew", offsetof(picmaze_state, skew)},
        {item_label_list, 20, 10, "prev next"},
        {item_int, 30, 10, "", offsetof(picmaze_state, pic1), 0, -4, 1}, // the count, 2, less one
        {item_label_list, 20, 11, "prev next"},
        {item_int, 30, 11, "", offsetof(picmaze_state, pic2), 0, -4, 1},
        {item_label_list, 20, 12, "fx++ fx--"},
        {item_button, 43, 21, "col"},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    for (const panel *p : panels) {
        EXPECT_STREQ(p->name, "PICMAZE");
        EXPECT_EQ(p->x, 0);
        EXPECT_EQ(p->w, 0);
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &picmaze_working);
    }
    // The buttons' second text stands five cells to the right of the first.
    const auto *buttons = static_cast<const label_list_item *>(panel_item_at(panels[0], 24)->descriptor);
    EXPECT_EQ(buttons->rows[1].x, 5);
    EXPECT_EQ(buttons->on_click, picmaze_pic1_step);
    // Later messages hand back the same panels.
    EXPECT_EQ(deck.build_panels(), panels);
}

TEST_F(Picmaze, PanelButtonsStepTheWorkingState)
{
    start(); // two pictures
    // The button functions take just the button's index and act on the working state, so the cases
    // point straight at its fields.
    picmaze_state &s = picmaze_working;
    // For pictures button 0 steps down, and a result below 0 becomes the last position: 0 gives 1
    // and -3 gives 1. Button 1 steps up and matches a remainder by the count: -4 gives -3, whose
    // remainder by 2 is -1 in C++. For type, button 0 takes 7 to 6, while button 1 gives 8 mod 2 =
    // 0.
    struct {
        void (*action)(int32_t);
        int32_t *field;
        int32_t button, before, after;
    } cases[] = {
        {picmaze_pic1_step, &s.pic1, 0, 0, 1},  {picmaze_pic1_step, &s.pic1, 0, 1, 0},
        {picmaze_pic1_step, &s.pic1, 0, -3, 1}, {picmaze_pic1_step, &s.pic1, 1, 1, 0},
        {picmaze_pic1_step, &s.pic1, 1, -4, -1}, {picmaze_pic2_step, &s.pic2, 1, 0, 1},
        {picmaze_pic2_step, &s.pic2, 0, 0, 1},  {picmaze_type_step, &s.type, 0, 0, 1},
        {picmaze_type_step, &s.type, 0, 1, 0},  {picmaze_type_step, &s.type, 1, 0, 1},
        {picmaze_type_step, &s.type, 1, 1, 0},  {picmaze_type_step, &s.type, 0, 7, 6},
        {picmaze_type_step, &s.type, 1, 7, 0},
    };
    for (const auto &c : cases) {
        *c.field = c.before;
        c.action(c.button);
        EXPECT_EQ(*c.field, c.after) << c.before << " button " << c.button;
    }

    // "next" on an empty list leaves the choice; "prev" gives -1.
    picmaze_pictures.count = 0;
    // With a count of 0 there is no remainder to take, so next must leave the value alone. prev
    // ends on the count less one, which here is -1.
    s.pic1 = 0;
    picmaze_pic1_step(1);
    EXPECT_EQ(s.pic1, 0);
    picmaze_pic1_step(0);
    EXPECT_EQ(s.pic1, -1);

    // "col" takes shared colour 1, each component's low byte.
    const shared_colour saved = shared_colours[0];
    // The initialiser's order is blue, green, red. Blue 300 does not fit a byte and becomes 300 -
    // 256 = 44, whereas a colour's state line would hold it to 255. The shared colour is global,
    // so it is restored before the checks.
    shared_colours[0] = {300, 20, 10}; // blue, green, red
    picmaze_colour_take();
    shared_colours[0] = saved;
    EXPECT_EQ(s.col_r, 10);
    EXPECT_EQ(s.col_g, 20);
    EXPECT_EQ(s.col_b, 44);
}

} // namespace
