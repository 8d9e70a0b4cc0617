// The picture-choice kit: picture lists, the picture a choice stands for, the choice in
// state lines, key and button steps, and the guarded divisions.
#include "core/frames.h"
#include "gfx/imgcache.h"
#include "sources/kit/kit.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

class PictureChoice : public ::testing::Test {
protected:
    source_env env{16, 8};
    picture_world world;
    source_picture_list list{.cap = 1024};

    // Three 32-bit pictures of other owners, one 8-bit one and one of the module's own.
    picture *a = world.add("pics\\a.tga", "browser", 4, 4, 0xFF0000AAu);
    picture *own = world.add("pics\\own.tga", "picmaze", 4, 4, 0xFF0000BBu);
    picture *grey = world.add("pics\\grey.tga", "browser", 4, 4, 0x11u, 1);
    picture *b = world.add("pics\\Sky Blue.TGA", "picblur", 20, 10, 0xFF0000CCu);
    picture *c = world.add("pics\\c.tga", "noise", 16, 8, 0xFF0000DDu);

    // Message 5 of a module that writes the choice as "pic1".
    std::vector<std::string> written(int32_t choice)
    {
        static int32_t the_choice;
        static source_picture_list *the_list;
        the_choice = choice;
        the_list = &list;
        source_deck writer(env,
                           [](uint32_t code, module_msg *msg) {
                               if ((code & 0xFF) == module_msg_write_state)
                                   source_choice_write(msg, "pic1", the_choice, *the_list);
                           },
                           0);
        return writer.write_state();
    }
};

TEST_F(PictureChoice, CollectsOtherOwners32BitPicturesUpToTheCap)
{
    source_picture_list_collect(list, "picmaze");
    ASSERT_EQ(source_picture_count(list), 3);
    EXPECT_EQ(list.entries[0], a);
    EXPECT_EQ(list.entries[1], b);
    EXPECT_EQ(list.entries[2], c);

    // A module's own test and a cap of 1: only the first picture at least 16 wide.
    source_picture_list wide{.cap = 1};
    source_picture_list_collect(wide, "mtadist", [](const picture &p) { return p.width >= 16; });
    ASSERT_EQ(source_picture_count(wide), 1);
    EXPECT_EQ(wide.entries[0], b);

    // Message 14 appends 32-bit pictures with room left, whatever their owner.
    EXPECT_FALSE(source_picture_list_append(wide, c));
    source_picture_list two{.cap = 2};
    EXPECT_FALSE(source_picture_list_append(two, grey));
    EXPECT_FALSE(source_picture_list_append(two, nullptr));
    EXPECT_TRUE(source_picture_list_append(two, own));
    EXPECT_TRUE(source_picture_list_append(two, a));
    EXPECT_FALSE(source_picture_list_append(two, b));
    EXPECT_EQ(source_picture_count(two), 2);
    EXPECT_EQ(two.entries[1], a);
}

TEST_F(PictureChoice, SelectsListEntriesAndOtherDecksFrames)
{
    source_picture_list_collect(list, "picmaze");
    struct {
        uint32_t row;
        int32_t choice;
        bool selected;
        const uint8_t *pixels;
        int32_t width;
    } cases[] = {
        {0, 0, true, a->pixels, 4},
        {0, 1, true, b->pixels, 20},
        {0, 2, true, c->pixels, 16},
        {0, 3, false, nullptr, 0},   // at the count
        {0, 500, false, nullptr, 0}, // beyond it
        {0, -1, false, nullptr, 0},  // the row's own frame
        {0, -2, true, reinterpret_cast<uint8_t *>(world.deck_frame(1)), 16},
        {2, -1, true, reinterpret_cast<uint8_t *>(world.deck_frame(0)), 16},
        {3, -4, false, nullptr, 0},
        {3, -5, false, nullptr, 0},
    };
    for (const auto &c : cases) {
        picture out{};
        EXPECT_EQ(source_choice_select(c.row, c.choice, list, out), c.selected) << c.row << " " << c.choice;
        if (c.selected) {
            EXPECT_EQ(out.pixels, c.pixels) << c.choice;
            EXPECT_EQ(out.width, c.width) << c.choice;
            EXPECT_EQ(out.type, 2);
        }
    }
    // Only the deck frames taken are marked.
    EXPECT_EQ(world.uses(0, 1), 1);
    EXPECT_EQ(world.uses(2, 0), 1);
    EXPECT_EQ(world.uses(0, 0), 0);
    EXPECT_EQ(world.uses(3, 3), 0);

    // An empty list selects nothing for any choice of 0 or more; deck frames still work.
    source_picture_list empty{.cap = 8};
    picture out{};
    EXPECT_FALSE(source_choice_select(1, 0, empty, out));
    EXPECT_TRUE(source_choice_select(1, -3, empty, out));
    EXPECT_EQ(out.pixels, reinterpret_cast<uint8_t *>(world.deck_frame(2)));
}

TEST_F(PictureChoice, ClampsAndStepsWithTheirWraps)
{
    struct {
        int32_t choice, count;
        int32_t clamp, up, down, prev, next;
    } cases[] = {
        // choice, count: clamp, key up, key down, "prev", "next"
        {0, 3, 0, 1, -1, 2, 1},
        {2, 3, 2, -4, 1, 1, 0},
        {-4, 3, -4, -3, 2, 2, 0},
        {-3, 3, -3, -2, -4, 2, -2}, // next: -2 rem 3 keeps the dividend's sign
        {-1, 3, -1, 0, -2, 2, 0},
        {7, 3, 2, 8, 6, 6, 2},
        {-9, 3, -4, -8, 2, 2, -2},
        {0, 0, -1, 1, -1, -1, 0}, // empty list: up climbs, next stays
        {-1, 0, -1, -4, -2, -1, -1},
        {-4, 0, -4, -3, -1, -1, -4},
        {5, 0, -1, 6, 4, 4, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.choice) + " of " + std::to_string(c.count));
        EXPECT_EQ(source_choice_clamp(c.choice, c.count), c.clamp);
        EXPECT_EQ(source_choice_up(c.choice, c.count), c.up);
        EXPECT_EQ(source_choice_down(c.choice, c.count), c.down);
        EXPECT_EQ(source_choice_prev(c.choice, c.count), c.prev);
        EXPECT_EQ(source_choice_next(c.choice, c.count), c.next);
    }
}

TEST_F(PictureChoice, KeysCycleThroughEveryChoiceBothWays)
{
    std::vector<int32_t> up{-4}, down{-4};
    for (int i = 0; i < 6; ++i) {
        up.push_back(source_choice_up(up.back(), 2));
        down.push_back(source_choice_down(down.back(), 2));
    }
    EXPECT_EQ(up, (std::vector<int32_t>{-4, -3, -2, -1, 0, 1, -4}));
    EXPECT_EQ(down, (std::vector<int32_t>{-4, 1, 0, -1, -2, -3, -4}));
}

TEST_F(PictureChoice, PairKeysStepOneOrBothChoices)
{
    struct pair_case {
        int key;
        int32_t first, second; // after the key, from first 0 and second 2 of 3 pictures
        bool taken;
    };
    const pair_case cases[] = {
        {'Q', -1, 2, true}, {'W', 1, 2, true},  {'A', 0, 1, true},
        {'S', 0, -4, true}, {'Z', -1, -1, true}, {'X', 1, 1, true},
        {'E', 0, 2, false}, {'q', 0, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)));
        int32_t first = 0, second = 2;
        EXPECT_EQ(source_choice_pair_key(c.key, first, second, 3), c.taken);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(PictureChoice, WritesTheRegisteredNameOrTheNumber)
{
    source_picture_list_collect(list, "picmaze");
    EXPECT_EQ(written(1), (std::vector<std::string>{"pic1,pics\\Sky Blue.TGA"}));
    EXPECT_EQ(written(-3), (std::vector<std::string>{"pic1,-3"}));
    EXPECT_EQ(written(3), (std::vector<std::string>{"pic1,unknown"}));
    list.count = 0;
    EXPECT_EQ(written(0), (std::vector<std::string>{"pic1,unknown"}));
}

TEST_F(PictureChoice, ReadsNumbersClampedAndNamesOfListPictures)
{
    source_picture_list_collect(list, "picmaze");
    const char *missing = "Picmaze: image %s not found";
    struct {
        const char *value;
        int32_t before, after;
        bool set;
        const char *logged; // the line logged, or null
    } cases[] = {
        {"2", 0, 2, true, nullptr},
        {"7", 0, 2, true, nullptr},
        {"-9", 0, -4, true, nullptr},
        {"-2", 0, -2, true, nullptr},
        {"", 1, 0, true, nullptr},
        {"pics\\c.tga", 0, 2, true, nullptr},
        // The name as a state line brings it back, lower-cased: found all the same.
        {"pics\\sky blue.tga", 0, 1, true, nullptr},
        {"pics\\grey.tga", 1, 1, false, "Picmaze: image pics\\grey.tga not found"}, // 8-bit
        {"pics\\own.tga", 1, 1, false, "Picmaze: image pics\\own.tga not found"},   // own tag
        {"nothing.tga", -3, -3, false, "Picmaze: image nothing.tga not found"},
        {"unknown", 2, 2, false, "Picmaze: image unknown not found"},
        {"+1", 0, 0, false, "Picmaze: image +1 not found"}, // no integer text: a name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        log_capture log;
        int32_t choice = c.before;
        EXPECT_EQ(source_choice_read(c.value, list, choice, missing), c.set);
        EXPECT_EQ(choice, c.after);
        if (c.logged)
            EXPECT_EQ(log.lines(), (std::vector<std::string>{c.logged}));
        else
            EXPECT_TRUE(log.lines().empty());
    }

    // With an empty list every number from -4 up reads as -1.
    source_picture_list empty{.cap = 8};
    int32_t choice = 5;
    EXPECT_TRUE(source_choice_read("0", empty, choice, missing));
    EXPECT_EQ(choice, -1);
}

// The sources that choose from their own list only: a name first, then a list position.
TEST_F(PictureChoice, ListOnlyChoicesReadNamesThenPositions)
{
    source_picture_list_collect(list, "picmaze");
    const char *missing = "Rotozoom: image1 %s not found";
    struct {
        const char *value;
        int32_t before, after;
        bool set;
        const char *logged; // the line logged, or null
    } cases[] = {
        {"pics\\c.tga", 0, 2, true, nullptr},
        {"pics\\sky blue.tga", 0, 1, true, nullptr},
        {"pics\\own.tga", 1, 1, false, nullptr},  // registered outside the list: silent
        {"pics\\grey.tga", 2, 2, false, nullptr}, // the same
        {"2", 0, 2, true, "Rotozoom: image1 2 not found"},
        {"3", 1, 1, false, "Rotozoom: image1 3 not found"},
        {"-1", 1, 1, false, "Rotozoom: image1 -1 not found"},
        {"abc", 1, 0, true, "Rotozoom: image1 abc not found"}, // no digits read as 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        log_capture log;
        int32_t choice = c.before;
        EXPECT_EQ(source_list_choice_read(c.value, list, choice, missing), c.set);
        EXPECT_EQ(choice, c.after);
        if (c.logged)
            EXPECT_EQ(log.lines(), (std::vector<std::string>{c.logged}));
        else
            EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(PictureChoice, FindsNamesExactlyFirstThenWithoutCase)
{
    picture *upper = world.add("Twin.tga", "browser", 2, 2, 0xFF000001u);
    picture *lower = world.add("twin.tga", "browser", 2, 2, 0xFF000002u);
    EXPECT_EQ(source_picture_find("twin.tga"), lower);
    EXPECT_EQ(source_picture_find("Twin.tga"), upper);
    EXPECT_EQ(source_picture_find("TWIN.TGA"), upper); // the first that matches
    EXPECT_EQ(source_picture_find("pics\\sky blue.tga"), b);
    EXPECT_EQ(source_picture_find("pics\\sky blue"), nullptr);
    EXPECT_EQ(source_picture_find(nullptr), nullptr);
}

TEST(SourceNumbers, DivisorsOfZeroCountAsOne)
{
    struct {
        int32_t a, b, quotient, remainder;
    } cases[] = {
        {7, 2, 3, 1},   {-7, 2, -3, -1}, {7, -2, -3, 1}, {7, 0, 7, 0},
        {-7, 0, -7, 0}, {0, 0, 0, 0},    {INT_MIN, -1, INT_MIN, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(source_div(c.a, c.b), c.quotient) << c.a << "/" << c.b;
        EXPECT_EQ(source_rem(c.a, c.b), c.remainder) << c.a << "%" << c.b;
    }
}

} // namespace
