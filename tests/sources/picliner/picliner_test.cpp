// picliner: its answer, photo list, keys, state lines and panels.
#include "tests/sources/picliner/picliner_fixture.h"

#include "core/config.h"
#include "gfx/imgcache.h"
#include "gui/panel.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Picliner = PiclinerTest;

// A 2 x 1 32-bit TGA (top-left origin).
const std::vector<uint8_t> small_tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28,
                                        1, 2, 3, 255, 4, 5, 6, 255};

// The loop runs over the message codes one by one and compares the answer's state pointer and
// size, so the reply may not depend on what was sent. The failing code is printed with the
// expectation.
TEST_F(Picliner, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 11u, 13u, 14u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &picliner_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(picliner_state))) << code;
    }
}

TEST_F(Picliner, ResetSetsTheDefaultsAndClearsTheRowsWorkFrame)
{
    // The working state is filled with a junk byte first. A default that leaned on what the state
    // held before would then show up in the instance's comparison below.
    std::memset(&picliner_working, 0x5A, sizeof picliner_working);
    // A non-zero fill makes the clearing of row 1's work frame visible, as a frame that was
    // already zero would pass without being touched.
    std::fill(env.work_frame(1), env.work_frame(1) + W * H, 0x12345678u);
    deck.reset();
    // Fields not assigned below are expected to be 0. The comparison covers the whole struct byte
    // by byte, so a new field with a non-zero default has to be added to this list.
    picliner_state want{};
    want.v1 = 16;
    want.v2 = 1000;
    want.v3 = 1;
    want.v4 = 200;
    want.v8 = 1;
    want.v9_s = 1;
    want.v10 = 255;
    want.v11 = 1000;
    want.v12 = 128;
    want.keep_bg = 1;
    want.hor = 1;
    EXPECT_EQ(std::memcmp(&inst(), &want, sizeof want), 0);
    const uint32_t *work = env.work_frame(1);
    EXPECT_TRUE(std::all_of(work, work + W * H, [](uint32_t p) { return p == 0; }));
}

TEST_F(Picliner, ListSkipsCommentsLoadsPhotosAndRegistersThemByPath)
{
    source_data_tree tree;
    tree.put("picliner\\a.tga", small_tga);
    // The list mixes both comment marks, CR LF and LF endings, a blank line and a padded name in
    // capitals. Two lines name photos: A.TGA, which has to end up as picliner\a.tga, and
    // missing.tga, which has no file.
    tree.put("picliner\\list.txt", "# photos\r\n; more\n\n  A.TGA  \nmissing.tga\n");
    world.add("other.tga", "browser", 4, 4, 0xFF000000u);
    world.add("grey_other.tga", "browser", 4, 4, 0x10u, 1);
    log_capture log;
    // A listed photo that cannot be loaded is logged and takes no place in the list, and the load
    // still succeeds.
    ASSERT_TRUE(deck.load("picliner"));
    EXPECT_TRUE(log.has("picliner error load picliner\\missing.tga"));
    ASSERT_EQ(source_picture_count(picliner_photos), 1);
    EXPECT_EQ(imgcache_name_of(picliner_photos.entries[0]), std::string("picliner\\a.tga"));
    EXPECT_EQ(imgcache_find("picliner\\a.tga"), picliner_photos.entries[0]);
    // Pictures of other owners join the module's own photo at this message, not at load. Of the
    // two registered above, the 32-bit one is taken and the grey one is not, which makes 1 + 1 =
    // 2.
    deck.send(module_msg_all_loaded);
    ASSERT_EQ(source_picture_count(picliner_photos), 2);
    // Width 4 tells this entry from the module's own a.tga, which is 2 wide.
    EXPECT_EQ(picliner_photos.entries[1]->width, 4);

    module_msg m{};
    m.pic = world.add("late.tga", "browser", 3, 3, 0xFF000000u);
    // A picture announced after the gathering is still appended, so the list can grow while decks
    // are running.
    deck.send(module_msg_picture_news, m);
    EXPECT_EQ(source_picture_count(picliner_photos), 3);
}

TEST_F(Picliner, ListNamedByTheConfigurationAndAMissingList)
{
    source_data_tree tree;
    tree.put("picliner\\a.tga", small_tga);
    // The same photo is named twice and takes two entries, so repeated lines are not merged.
    tree.put("picliner\\mine.txt", "a.tga\na.tga\n");
    // The configuration table is global. It is put back right after the load, so that the second
    // load below, and later tests, do not see the key.
    const config_store saved = config_table;
    // The capital in the configured name does not matter: the file is found as mine.txt.
    config_add_line("picliner_list=Mine.txt");
    deck.load("picliner");
    config_table = saved;
    EXPECT_EQ(source_picture_count(picliner_photos), 2);

    // The list is emptied by hand so that the final count of 0 shows what the second load added.
    // With the key gone the module asks for list.txt, which the tree does not hold, and the
    // failure is logged.
    picliner_photos.count = 0;
    log_capture log;
    deck.load("picliner");
    EXPECT_TRUE(log.has("picliner error access picliner\\list.txt"));
    EXPECT_EQ(source_picture_count(picliner_photos), 0);
}

TEST_F(Picliner, KeysAndButtonsWrapWithinTheList)
{
    // The list is still empty here, so both keys and both buttons are tried with a count of 0
    // before pictures are added.
    start();
    deck.key_down('W');
    deck.key_down('Q');
    picliner_photo_step(0);
    picliner_photo_step(1);
    EXPECT_EQ(inst().photo, 0); // an empty list: nothing moves, nothing divides
    EXPECT_EQ(picliner_working.photo, 0);
    for (int i = 0; i < 3; ++i)
        world.add(("p" + std::to_string(i)).c_str(), "browser", 4, 4, 0xFF000000u);
    deck.send(module_msg_all_loaded);
    // With three pictures the positions are 0 to 2. Q steps back, so 0 wraps to 2; W steps
    // forward, so 2 wraps to 0.
    struct {
        uint8_t key;
        int32_t from, want;
    } cases[] = {{'Q', 0, 2}, {'W', 2, 0}, {'W', 0, 1}, {'Q', 2, 1}};
    for (const auto &c : cases) {
        inst().photo = c.from;
        deck.key_down(c.key);
        EXPECT_EQ(inst().photo, c.want) << c.key << " " << c.from;
        // Keys change the deck's instance while the panel's buttons change the working state, so
        // the start position is set and checked separately in both. Button 1 moves as W does and
        // button 0 as Q does.
        picliner_working.photo = c.from;
        picliner_photo_step(c.key == 'W' ? 1 : 0);
        EXPECT_EQ(picliner_working.photo, c.want) << c.key << " " << c.from;
    }
    // The last case left the instance at 1. With Ctrl held W is ignored; otherwise this would
    // become 2.
    deck.key_down('W', source_deck::lctrl);
    EXPECT_EQ(inst().photo, 1);
}

TEST_F(Picliner, StateLinesClampAndKeepTheSwitchesLowBytes)
{
    world.add("one.tga", "browser", 4, 4, 0xFF000000u);
    world.add("two.tga", "browser", 4, 4, 0xFF000000u);
    world.add("three.tga", "browser", 4, 4, 0xFF000000u);
    world.add("four.tga", "browser", 4, 4, 0xFF000000u);
    start();
    world.add("late.tga", "browser", 4, 4, 0xFF000000u); // registered, not in the list
    log_capture log;
    // Numbers are held to 0..100000 and text reads as 0. Four switches keep the value's low byte:
    // 256 gives 0, 257 gives 1 and 300 gives 300 - 256 = 44. keep_bg differs, as 9 becomes 1.
    deck.read_lines({"v1,200000", "v2,-5", "v9_a,77", "v13,abc", "hor,256", "ver,2", "dirh,257", "dirv,300",
                     "keep_bg,9", "photo,three.tga", "photo,late.tga", "v14,3"});
    const picliner_state &s = inst();
    EXPECT_EQ(s.v1, 100000);
    EXPECT_EQ(s.v2, 0);
    EXPECT_EQ(s.v9_a, 77);
    EXPECT_EQ(s.v13, 0);
    EXPECT_EQ(s.hor, 0);
    EXPECT_EQ(s.ver, 2);
    EXPECT_EQ(s.dirh, 1);
    EXPECT_EQ(s.dirv, 44);
    EXPECT_EQ(s.keep_bg, 1);
    // three.tga is at position 2. The line for late.tga, which is registered but not listed,
    // leaves that choice alone and logs nothing.
    EXPECT_EQ(s.photo, 2);
    EXPECT_TRUE(log.lines().empty());

    // A name no picture has is logged, then taken as a list position when it is one.
    struct {
        const char *value;
        int32_t want;
    } cases[] = {{"3", 3}, {"4", 1}, {"-1", 1}, {"+2", 2}, {"x", 0}};
    // Four pictures give positions 0 to 3. Starting from 1 separates a refused value, which leaves
    // 1, from x, which reads as 0 and so picks the first picture.
    for (const auto &c : cases) {
        inst().photo = 1;
        log.clear();
        deck.read_line(std::string("photo,") + c.value);
        EXPECT_EQ(inst().photo, c.want) << c.value;
        EXPECT_TRUE(log.has(std::string("Picliner: image ") + c.value + " not found")) << c.value;
    }
}

TEST_F(Picliner, WritesTwentyTwoLinesThatReadBack)
{
    world.add("one.tga", "browser", 4, 4, 0xFF000000u);
    world.add("two.tga", "browser", 4, 4, 0xFF000000u);
    start();
    // These four fields are moved off their defaults, so that reading the lines back has something
    // to restore after the reset.
    inst().photo = 1;
    inst().v7 = 33;
    inst().v9_m = 12;
    inst().dirv = 1;
    const std::vector<std::string> lines = deck.write_state();
    // The photo is written by name rather than by position, so the line still finds it when the
    // list's order differs.
    EXPECT_EQ(lines, (std::vector<std::string>{"v1,16", "v2,1000", "v3,1", "v4,200", "v5,0", "v6,0", "v7,33",
                                               "v8,1", "v9,0", "v9_m,12", "v9_s,1", "v9_a,0", "v10,255",
                                               "v11,1000", "v12,128", "v13,0", "photo,two.tga", "hor,1", "ver,0",
                                               "dirh,0", "dirv,1", "keep_bg,1"}));
    const picliner_state before = inst();
    deck.reset();
    deck.read_lines(lines);
    // Comparing the whole struct also covers a field that has no line of its own: it must come
    // back to its earlier value through the reset.
    EXPECT_EQ(std::memcmp(&before, &inst(), sizeof before), 0);
}

TEST_F(Picliner, PanelsHoldTheTwentyThreeItems)
{
    start();
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
// Panel items are tied to state fields, so the table identifies them by their offset in the
// struct. The macro is dropped right after the table.
#define F(field) offsetof(picliner_state, field)
    // The last two numbers of a fader are its range, which can be narrower than what a state line
    // accepts: cnt ends at 64, while a v1 line may go up to 100000.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "cnt", F(v1), 3, 1, 64},
        {item_fader, 5, 0, "spd", F(v2), 3, 1, 10000},
        {item_fader, 9, 0, "sin", F(v3), 3, 1, 20000},
        {item_fader, 13, 0, "sam", F(v4), 3, 0, 640},
        {item_fader, 17, 0, "sml", F(v5), 3, 0, 2000},
        {item_fader, 21, 0, "x+", F(v6), 3, 1, 4000},
        {item_fader, 25, 0, "x+*", F(v7), 3, 1, 20000},
        {item_fader, 29, 0, "tps", F(v8), 3, 1, 20000},
        {item_fader, 33, 0, "pos", F(v9), 3, 0, 512},
        {item_fader, 37, 0, "m", F(v9_m), 2, 0, 2000},
        {item_fader, 40, 0, "s", F(v9_s), 2, 1, 20000},
        {item_fader, 43, 0, "a", F(v9_a), 2, 0, 2000},
        {item_fader, 21, 12, "al", F(v10), 2, 0, 255},
        {item_fader, 24, 12, "at", F(v11), 2, 1, 20000},
        {item_fader, 27, 12, "aa", F(v12), 2, 0, 255},
        {item_fader, 30, 12, "mm", F(v13), 2, 0, 10000},
        {item_toggle, 1, 10, "keep bg", F(keep_bg)},
        {item_toggle, 1, 12, "hor", F(hor)},
        {item_toggle, 1, 14, "ver", F(ver)},
        {item_toggle, 1, 16, "dirH", F(dirh)},
        {item_toggle, 1, 18, "dirV", F(dirv)},
        {item_label_list, 20, 10, "prev next"},
    };
#undef F
    // The two panels are separate objects, yet both must show the same items bound to the one
    // working state.
    for (panel *p : panels) {
        EXPECT_STREQ(p->name, "BLACK");
        expect_panel_items(p, rows, &picliner_working);
    }
}

} // namespace
