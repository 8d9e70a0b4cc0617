// The banner list: its lines, options, limits and errors.
#include "tests/sources/banner/banner_fixture.h"

#include "tests/support/log_capture.h"

#include <cstring>

namespace {

// Checks how list lines become entries in the global banner_entries table, either through a whole
// list file written by load() or one line at a time through banner_load_text. The tests read the
// table and banner_count back to see which fields were parsed, which text bytes were kept and
// which lines were turned away. Since the table is shared by every call, the loops that feed
// single lines release the entries first, so that each case finds its banner at index 0. Refused
// lines and missing texts must also leave a message in the log.
TEST_F(BannerTest, AListLineGivesKeyPathNameFontSizeSpacingAndShift)
{
    struct {
        const char *line;
        char key;
        const char *path, *name, *font;
        int32_t size;
        float spacing, shift;
        uint8_t unicode;
    } cases[] = {
        {"1 hello.txt name=hi font=arial.ttf size=40 spacing=1.2", '1', "banner\\hello.txt", "hi", "banner\\arial.ttf",
         40, 1.2f, 1.6f, 0},
        {"1 hello.txt name=hi font=arial.ttf  size=40 spacing=1.2", '1', "banner\\hello.txt", "hi", "banner\\arial.ttf",
         0, 1.1f, 1.6f, 0}, // two blanks end the options
        {"7 Hello.TXT NAME=Big shift=2.5 unicode", '7', "banner\\hello.txt", "big", "", 0, 1.1f, 2.5f, 1},
        {"x hello.txt name=size=3 colour=red size=9", 'x', "banner\\hello.txt", "size", "", 9, 1.1f, 1.6f, 0},
        {"9 hello.txt", '9', "banner\\hello.txt", "", "", 0, 1.1f, 1.6f, 0},
    };
    // A list holding only a comment loads without adding an entry, so each entry seen below comes
    // from banner_load_text alone.
    load(";empty\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        banner_release_entries();
        ASSERT_TRUE(banner_load_text(c.line));
        ASSERT_EQ(banner_count, 1);
        const banner_entry &e = banner_entries[0];
        EXPECT_EQ(e.loaded, 1);
        EXPECT_EQ(e.key, c.key);
        EXPECT_STREQ(e.path, c.path);
        EXPECT_STREQ(e.name, c.name);
        EXPECT_STREQ(e.font, c.font);
        EXPECT_EQ(e.size, c.size);
        EXPECT_FLOAT_EQ(e.spacing, c.spacing);
        EXPECT_FLOAT_EQ(e.shift, c.shift);
        EXPECT_EQ(e.unicode, c.unicode);
    }
}

// Only the entry with the unicode option loses its mark: wide.txt has 6 bytes, and 6 - 2 for FF FE
// leaves 4. A file of one byte cannot hold the mark and gives an empty text, not a negative size.
TEST_F(BannerTest, TheTextIsTheWholeFileOrTheWideCharactersBehindTheMark)
{
    tree.put("banner\\wide.txt", std::vector<uint8_t>{0xFF, 0xFE, 'H', 0, 'i', 0});
    tree.put("banner\\short.txt", std::vector<uint8_t>{0xFF});
    load("1 hello.txt font=sans.ttf size=20\n"
         "2 wide.txt font=sans.ttf size=20 unicode\n"
         "3 short.txt font=sans.ttf unicode\n");
    ASSERT_EQ(banner_count, 3);
    EXPECT_EQ(banner_entries[0].text_size, 21);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(banner_entries[0].text), 21), text21);
    EXPECT_EQ(banner_entries[1].text_size, 4);
    EXPECT_EQ(banner_entries[1].text[0], 'H');
    EXPECT_EQ(banner_entries[2].text_size, 0);
    // Set whole at load: the same picture as the TrueType layer gives.
    picture_holder whole{expected_picture(text21, 21)};
    EXPECT_EQ(banner_entries[0].image.width, whole.pic.width);
    EXPECT_EQ(banner_entries[0].image.height, whole.pic.height);
    // The picture has one byte per pixel, so width x height is its whole size in bytes.
    EXPECT_EQ(std::memcmp(banner_entries[0].image.pixels, whole.pic.pixels,
                          static_cast<size_t>(whole.pic.width) * whole.pic.height),
              0);
}

// Of the 130 lines n0 to n129 the first 128 are kept and the last two dropped, so the highest
// index 127 holds n127. A full table also turns away the "load" state line and a direct call,
// which returns false.
TEST_F(BannerTest, CommentsAddNothingAndTheTableHolds128)
{
    std::string list = ";comment\n#another\n";
    for (int k = 0; k < 130; ++k)
        list += "1 hello.txt name=n" + std::to_string(k) + "\n";
    load(list);
    EXPECT_EQ(banner_count, 128);
    EXPECT_STREQ(banner_entries[0].name, "n0");
    EXPECT_STREQ(banner_entries[127].name, "n127");
    deck.read_line("load,2 hello.txt name=late");
    EXPECT_EQ(banner_count, 128);
    EXPECT_FALSE(banner_load_text("2 hello.txt"));
}

TEST_F(BannerTest, AMissingTextIsLoggedAndItsPlaceReused)
{
    log_capture log;
    load("1 nothere.txt name=gone\n\n2 hello.txt name=here\n");
    EXPECT_TRUE(log.has("> banner < error loading text file: banner\\nothere.txt"));
    EXPECT_TRUE(log.has("> banner < error loading text file: ")); // the empty line
    // The failed lines leave no gap: the third line of the list lands at index 0 with its own key
    // '2'.
    ASSERT_EQ(banner_count, 1);
    EXPECT_STREQ(banner_entries[0].name, "here");
    EXPECT_EQ(banner_entries[0].key, '2');
}

TEST_F(BannerTest, AMissingFontAddsTheBannerWithoutAPicture)
{
    load("1 hello.txt name=a font=none.ttf\n");
    ASSERT_EQ(banner_count, 1);
    EXPECT_EQ(banner_entries[0].image.pixels, nullptr);
    // Chosen by index, so the test depends on no name lookup; the null picture must then be
    // skipped by the render.
    instance().banner = 0;
    deck.read_line("show");
    // Starting from white shows that the render itself blackens the frame even when it has no
    // picture to draw.
    deck.fill(0xFFFFFFFFu);
    deck.render();
    for (int32_t i = 0; i < W * H; ++i)
        ASSERT_EQ(deck.frame()[i], 0u) << i;
}

TEST_F(BannerTest, WithoutAListTheModuleReportsALoadError)
{
    log_capture log;
    // The deck is loaded directly because the fixture's load() would write the list first and
    // assert success.
    EXPECT_FALSE(deck.load("banner"));
    EXPECT_TRUE(log.has("Banner: error load dat\\banner\\list.txt"));
    EXPECT_EQ(banner_count, 0);
}

// Each limit is tried on both sides. A name of 32 characters is refused and one of 31 accepted; a
// path of 7 + 121 = 128 is refused and 7 + 120 = 127 accepted; a font of 7 + 124 = 131 is refused
// and 7 + 123 = 130 accepted. The accepted font has no file, which costs the entry only its
// picture.
TEST_F(BannerTest, FieldsTooLongForTheirPlaceOrLeavingTheFolderAreRefused)
{
    const std::string long_name(32, 'n');
    const std::string long_file(121, 'f'); // "banner\" + 121 = 128 characters
    const std::string long_font(124, 'g'); // "banner\" + 124 = 131 characters
    const std::string fits_file(120, 'f');
    tree.put("banner\\" + fits_file, std::string("ok"));
    struct {
        std::string line;
        bool added;
    } cases[] = {
        {"1 hello.txt name=" + long_name, false},
        {"1 hello.txt name=" + long_name.substr(1), true},
        {"1 " + long_file, false},
        {"1 " + fits_file, true},
        {"1 hello.txt font=" + long_font, false},
        {"1 hello.txt font=" + long_font.substr(1), true},
        {"1 ..\\hello.txt", false},
        {"1 sub\\..\\..\\x.txt", false},
        {"1 hello.txt font=..\\..\\x.ttf", false},
        {"1 c:\\hello.txt", false},
        {"1 hello.txt name=" + std::string(1000, 'z'), false},
    };
    load(";\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        banner_release_entries();
        log_capture log;
        EXPECT_EQ(banner_load_text(c.line.c_str()), c.added);
        EXPECT_EQ(banner_count, c.added ? 1 : 0);
        if (!c.added) {
            EXPECT_FALSE(log.lines().empty());
        }
    }
    // A list line of 1022 characters and more is cut, never written past a field.
    std::string list = "1 hello.txt name=" + std::string(2000, 'q') + "\n2 hello.txt name=ok\n";
    load(list);
    // What the cut first line leaves in the table is left open; what counts is that the line after
    // it is still read correctly and comes last.
    ASSERT_GE(banner_count, 1);
    EXPECT_STREQ(banner_entries[banner_count - 1].name, "ok");
}

} // namespace
