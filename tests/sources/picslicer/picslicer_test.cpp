// picslicer: its answer, defaults, photo list, keys, state lines and panel.
#include "tests/sources/picslicer/picslicer_fixture.h"

#include "gui/panel.h"
#include "sources/kit/shared_values.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Picslicer = PicslicerTest;

// Registers the photos that the key and state line tests rely on: after start() they sit at index
// 0, 1 and 2 in this order, so 2 is the last index to wrap from or clamp to.
void three_photos(picture_world &world)
{
    // The capital B is deliberate: one test expects the name written back as "B.tga", another
    // finds the same photo through "b.tga".
    for (const char *name : {"a.tga", "B.tga", "c.tga"})
        world.add(name, "browser", 4, 4, 0xFF000000u);
}

// The answer must hold the address of the module's one global picslicer_working, so a pointer to a
// copy would fail even with equal contents. The size is checked beside it, and 0x1FF stands well
// outside the run of small codes.
TEST_F(Picslicer, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &picslicer_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(picslicer_state))) << code;
    }
}

// Of the three pictures registered before start(), one is expected in the list: own.tga carries
// the module's own name as owner, and grey.tga is of type 1. Announced pictures then go through
// the same list.
TEST_F(Picslicer, CollectsPhotosAtLoadAndTakesAnnouncedOnes)
{
    picture *a = world.add("a.tga", "browser", 8, 8, 0xFF102030u);
    world.add("own.tga", "picslicer", 8, 8, 0xFF102030u);
    world.add("grey.tga", "browser", 8, 8, 0x40u, 1);
    start();
    ASSERT_EQ(source_picture_count(picslicer_photos), 1);
    EXPECT_EQ(picslicer_photos.entries[0], a);
    // Each count is the running total, so the order of the rows matters. From 1 photo, kind 0 with
    // type 2 makes 2; kind 1 leaves 2; type 1 leaves 2; kind 0 with type 2 again makes 3.
    struct {
        uint8_t kind, type;
        int32_t count;
    } news[] = {{0, 2, 2}, {1, 2, 2}, {0, 1, 2}, {0, 2, 3}};
    for (const auto &n : news) {
        module_msg m{};
        m.pic_kind = n.kind;
        // A new picture without a name is made for every row, so acceptance here cannot depend on
        // a name or on a picture already being listed.
        m.pic = world.add(nullptr, "browser", 8, 8, 0xFF102030u, n.type);
        deck.send(module_msg_picture_news, m);
        EXPECT_EQ(source_picture_count(picslicer_photos), n.count) << int(n.kind) << " " << int(n.type);
    }
    // Entry 0 is still a.tga, so entry 1 is the first announced picture that was accepted.
    EXPECT_EQ(picslicer_photos.entries[1]->type, 2);
}

TEST_F(Picslicer, ResetSetsTheDefaults)
{
    start();
    const picslicer_state &d = inst();
    // Values are matched with the expected ones by position, and a failure prints that position. A
    // field added or moved here needs the same change in the expected list.
    const int32_t words[] = {d.photo_alfa, d.photo, d.levels, d.v1, d.v2, d.v3, d.v4, d.v5, d.v6, d.v7, d.v8,
                             d.v9, d.skip, d.skip_add, d.pos_x, d.pos_y, d.pos2_x, d.pos2_y, d.level_x,
                             d.level_y, d.level2_x, d.level2_y, d.overlay_alfa};
    const int32_t expected[] = {255, 0, 255, 16, 1000, 0, 200, 10000, 1, 6000, 2,
                                16, 0, 0, 0, 0, 5, 5, 128, 128, 128, 128, 255};
    // Stops the build when one list has grown without the other, which would otherwise shift the
    // pairs or read past the end.
    static_assert(std::size(words) == std::size(expected));
    for (size_t k = 0; k < std::size(words); ++k)
        EXPECT_EQ(words[k], expected[k]) << k;
    // The one-byte fields have a list of their own. The loop runs to the length of this list, so
    // expected_bytes must be at least as long.
    const uint8_t bytes[] = {d.dir_h, d.dir_v, d.overlay, d.col_r, d.col_g, d.col_b, d.keep_bg, d.shade};
    const uint8_t expected_bytes[] = {0, 1, 0, 255, 255, 255, 0, 0};
    for (size_t k = 0; k < std::size(bytes); ++k)
        EXPECT_EQ(bytes[k], expected_bytes[k]) << k;
}

TEST_F(Picslicer, KeysStepThePhotoAndWrap)
{
    three_photos(world);
    start();
    // With three photos W steps up and Q down: W takes 2 to 0 and 0 to 1, Q takes 0 to 2 and 2 to
    // 1. W with left ctrl held, and the unrelated key A, must leave the index alone.
    struct {
        uint8_t key, modifiers;
        int32_t before, after;
    } cases[] = {{'W', 0, 2, 0}, {'W', 0, 0, 1}, {'Q', 0, 0, 2}, {'Q', 0, 2, 1}, {'W', source_deck::lctrl, 0, 0},
                 {'A', 0, 1, 1}};
    for (const auto &c : cases) {
        // Set afresh for every case, so one failing step does not upset the next.
        inst().photo = c.before;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(inst().photo, c.after) << c.key << " from " << c.before;
    }
    // The panel's "<<" and ">>" on the working state.
    picslicer_working.photo = 2;
    // Argument 1 steps forward and 0 steps back. Unlike the keys, which are checked on the deck's
    // instance, this call changes picslicer_working: 2 wraps to 0, then 0 wraps back to 2.
    picslicer_photo_step(1);
    EXPECT_EQ(picslicer_working.photo, 0);
    picslicer_photo_step(0);
    EXPECT_EQ(picslicer_working.photo, 2);
}

// With no photos there is no last index to wrap to, so a forward step must stay at 0 by both
// routes.
TEST_F(Picslicer, OnAnEmptyListWAndNextLeaveThePhoto)
{
    start();
    deck.key_down('W');
    EXPECT_EQ(inst().photo, 0);
    picslicer_working.photo = 0;
    picslicer_photo_step(1);
    EXPECT_EQ(picslicer_working.photo, 0);
    EXPECT_EQ(deck.write_state()[9], "photo,unknown");
}

TEST_F(Picslicer, WritesItsLinesInOrder)
{
    three_photos(world);
    start();
    // An index other than the default 0 shows that the line follows the field; it is written as
    // the photo's name, not as the number 1.
    inst().photo = 1;
    // The whole list is compared, so a missing, extra or moved line fails too. The order is that
    // of the output, not of the defaults test.
    const std::vector<std::string> expected = {
        "v1,16",          "v2,1000",     "v3,0",          "v4,200",    "v5,10000",    "v6,1",
        "v7,6000",        "v8,2",        "v9,16",         "photo,B.tga", "photo_alfa,255", "dir_h,0",
        "dir_v,1",        "skip,0",      "skip_add,0",    "levels,255", "keep_bg,0",   "shade,0",
        "overlay,0",      "overlay_alfa,255", "pos_x,0",  "pos_y,0",   "level_x,128", "level_y,128",
        "pos2_x,5",       "pos2_y,5",    "level2_x,128",  "level2_y,128", "col_r,255", "col_g,255",
        "col_b,255",
    };
    EXPECT_EQ(deck.write_state(), expected);
}

TEST_F(Picslicer, ReadsItsLinesClampedAndPhotosByName)
{
    three_photos(world);
    start();
    // Out-of-range values meet different rules. Most are clamped, as levels 999 to 255 or shade 3
    // to 1, but dir_h and dir_v keep the low byte (256 gives 0, 257 gives 1) and photo_alfa keeps
    // 300 as it is. A photo number is clamped to the list, so 7 gives 2. The state is not reset
    // between rows.
    struct {
        const char *line;
        size_t offset;
        int32_t expected;
        bool byte;
    } cases[] = {
        {"photo,7", offsetof(picslicer_state, photo), 2, false},
        {"photo,-3", offsetof(picslicer_state, photo), 0, false},
        {"photo,b.tga", offsetof(picslicer_state, photo), 1, false}, // registered as "B.tga"
        {"photo,", offsetof(picslicer_state, photo), 0, false},
        {"dir_h,256", offsetof(picslicer_state, dir_h), 0, true},
        {"dir_v,257", offsetof(picslicer_state, dir_v), 1, true},
        {"photo_alfa,300", offsetof(picslicer_state, photo_alfa), 300, false},
        {"levels,999", offsetof(picslicer_state, levels), 255, false},
        {"pos_x,-30000", offsetof(picslicer_state, pos_x), -20000, false},
        {"level2_y,20001", offsetof(picslicer_state, level2_y), 20000, false},
        {"overlay_alfa,300", offsetof(picslicer_state, overlay_alfa), 255, false},
        {"skip,-4", offsetof(picslicer_state, skip), 0, false},
        {"v9,250000", offsetof(picslicer_state, v9), 100000, false},
        {"shade,3", offsetof(picslicer_state, shade), 1, true},
        {"col_b,-1", offsetof(picslicer_state, col_b), 0, true},
    };
    for (const auto &c : cases) {
        deck.read_line(c.line);
        const auto *base = reinterpret_cast<const uint8_t *>(&inst());
        int32_t value = 0;
        // Reading four bytes at a one-byte field would mix in its neighbours, so the row's byte
        // flag must match the field's real width.
        if (c.byte)
            value = base[c.offset];
        else
            std::memcpy(&value, base + c.offset, 4);
        EXPECT_EQ(value, c.expected) << c.line;
    }

    // "dir": 0 turns vertical strips on, anything else horizontal ones; the other stays.
    struct {
        uint8_t h, v;
        const char *line;
        uint8_t h_after, v_after;
    } dirs[] = {{0, 0, "dir,0", 0, 1}, {1, 0, "dir,0", 1, 1}, {0, 0, "dir,1", 1, 0}, {0, 1, "dir,5", 1, 1}};
    for (const auto &d : dirs) {
        // Both flags are set before each line, because "dir" turns one on without clearing the
        // other: from h 1, v 0, "dir,0" ends with both at 1.
        inst().dir_h = d.h;
        inst().dir_v = d.v;
        deck.read_line(d.line);
        EXPECT_EQ(inst().dir_h, d.h_after) << d.line;
        EXPECT_EQ(inst().dir_v, d.v_after) << d.line;
    }

    // Starting from 2 makes a fall back to index 0 visible. An unknown name must leave the choice
    // alone and log exactly one line.
    inst().photo = 2;
    // Has to exist before the line is read, or the message would not be captured.
    log_capture log;
    deck.read_line("photo,nowhere.tga");
    EXPECT_EQ(inst().photo, 2);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Picslicer: image nowhere.tga not found"}));
}

TEST_F(Picslicer, BuildsOneBLACKPanelOnTheWorkingState)
{
    start();
    // Rows are in panel order, and their offsets count from picslicer_working, passed below. Fader
    // ranges can be narrower than what a state line accepts: pos_x runs from -128 to 128 here,
    // while a line may set it as low as -20000.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "size", offsetof(picslicer_state, v1), 4, 1, 320},
        {item_fader, 6, 0, "sizs", offsetof(picslicer_state, v2), 4, 1, 10000},
        {item_fader, 11, 0, "siza", offsetof(picslicer_state, v3), 4, 1, 320},
        {item_fader, 16, 0, "sizm", offsetof(picslicer_state, v4), 4, 0, 4000},
        {item_fader, 21, 0, "sin1", offsetof(picslicer_state, v5), 4, 1, 20000},
        {item_fader, 26, 0, "mul1", offsetof(picslicer_state, v6), 4, 1, 4000},
        {item_fader, 31, 0, "sin2", offsetof(picslicer_state, v7), 4, 1, 20000},
        {item_fader, 36, 0, "mul2", offsetof(picslicer_state, v8), 4, 1, 4000},
        {item_fader, 41, 0, "shds", offsetof(picslicer_state, v9), 4, 1, 128},
        {item_label_list, 1, 10, "<< >>"},
        {item_toggle, 6, 10, "sh", offsetof(picslicer_state, shade)},
        {item_toggle, 12, 10, "H", offsetof(picslicer_state, dir_h)},
        {item_toggle, 16, 10, "V", offsetof(picslicer_state, dir_v)},
        {item_fader, 34, 10, "sk", offsetof(picslicer_state, skip), 4, 0, 8, 1, 1},
        {item_fader, 41, 10, "sa", offsetof(picslicer_state, skip_add), 4, 0, 8, 1, 1},
        {item_fader, 23, 10, "pal", offsetof(picslicer_state, photo_alfa), 8, 0, 255, 1, 1},
        {item_fader, 1, 12, "p x", offsetof(picslicer_state, pos_x), 4, -128, 128},
        {item_fader, 6, 12, "p y", offsetof(picslicer_state, pos_y), 4, -128, 128},
        {item_fader, 11, 12, "l x", offsetof(picslicer_state, level_x), 4, -1024, 1024},
        {item_fader, 16, 12, "l y", offsetof(picslicer_state, level_y), 4, -1024, 1024},
        {item_fader, 21, 12, "p2x", offsetof(picslicer_state, pos2_x), 4, -128, 128},
        {item_fader, 26, 12, "p2y", offsetof(picslicer_state, pos2_y), 4, -128, 128},
        {item_fader, 31, 12, "l2x", offsetof(picslicer_state, level2_x), 4, -1024, 1024},
        {item_fader, 36, 12, "l2y", offsetof(picslicer_state, level2_y), 4, -1024, 1024},
        {item_fader, 41, 12, "alfa", offsetof(picslicer_state, overlay_alfa), 4, 0, 255},
        {item_toggle, 1, 21, "kb", offsetof(picslicer_state, keep_bg)},
        {item_toggle, 7, 21, "3dplane", offsetof(picslicer_state, overlay)},
        {item_fader, 23, 21, "lvl", offsetof(picslicer_state, levels), 8, 0, 255, 1, 1},
        {item_button, 43, 21, "col"},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    EXPECT_EQ(panels[0]->has_copies, 0);
    expect_panel_items(panels[0], rows, &picslicer_working);
    // Item 10 is the "<< >>" row of the table above, counted from 0; inserting a row before it
    // means changing this index.
    const auto *buttons = static_cast<const label_list_item *>(panel_item_at(panels[0], 10)->descriptor);
    EXPECT_EQ(buttons->rows[1].x, 2);
    // Asking again must give the same panel object, not a second one.
    EXPECT_EQ(deck.build_panels()[0], panels[0]);

    // The shared colours are global, so entry 0 is put back right after the take, before any
    // check. Its first value is blue, so {30, 20, 10} must arrive as col_r 10, col_g 20 and col_b
    // 30.
    const shared_colour saved = shared_colours[0];
    shared_colours[0] = {30, 20, 10}; // blue, green, red
    picslicer_colour_take();
    shared_colours[0] = saved;
    EXPECT_EQ(picslicer_working.col_r, 10);
    EXPECT_EQ(picslicer_working.col_g, 20);
    EXPECT_EQ(picslicer_working.col_b, 30);
}

} // namespace
