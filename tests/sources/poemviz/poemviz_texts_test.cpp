// The poemviz list and texts: entries, options, keys, words and the walk that places them.
#include "tests/sources/poemviz/poemviz_fixture.h"

#include "platform/platform.h"

namespace {

// Runs list files through the poemviz source and checks the global table that results:
// poemviz_count entries, each with its options, its loaded flag and a linked list of words. A test
// puts its text files into the fixture's tree first, then loads a list that names them, because
// the load itself cuts the texts and places the words. Entries are compared by index, which
// follows the order of the list lines that are not comments. The last test seeds the generator
// before loading, since word positions are drawn during the load.
TEST_F(PoemvizTest, TextsAreCutIntoWordsAtSeparators)
{
    const std::string long_word(1500, 'x');
    // A stop, ! or ? marks the word it directly follows as a sentence end, so "so" before a line
    // break and "a" before ",,." both get 0. A tab is an ordinary character, and a word past 1024
    // characters loses its tail: of the 1500 x's, 476 vanish instead of becoming a second word.
    struct {
        const char *name;
        std::string text;
        std::vector<std::string> words;
        std::vector<int> ends; // sentence_end of each word
    } cases[] = {
        {"stop.txt", "ab cd.", {"ab", "cd"}, {0, 1}},
        {"comma.txt", "ab,cd", {"ab", "cd"}, {0, 0}},
        {"tab.txt", "ab\tcd", {"ab\tcd"}, {0}},
        {"marks.txt", "no! why? so\r\nend", {"no", "why", "so", "end"}, {1, 1, 0, 0}},
        {"runs.txt", "  a,,. b  ", {"a", "b"}, {0, 0}},
        {"long.txt", long_word + " y", {long_word.substr(0, 1024), "y"}, {0, 0}},
    };
    std::string list;
    for (const auto &c : cases) {
        tree.put(std::string("poemviz\\") + c.name, poemviz_utf16(c.text));
        list += std::string("a ") + c.name + " font=sans.ttf size=12\n";
    }
    load(list);
    ASSERT_EQ(poemviz_count, 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(poemviz_entries[k].loaded, 1) << cases[k].name;
        EXPECT_EQ(poemviz_words(k), cases[k].words) << cases[k].name;
        int i = 0;
        for (const poemviz_word *w = poemviz_entries[k].words; w; w = w->next, ++i) {
            EXPECT_EQ(w->sentence_end, cases[k].ends[i]) << cases[k].name << " word " << i;
            // The closing zero sits at index length / 2, so length counts two for each character.
            EXPECT_EQ(w->chars[w->length / 2], 0) << cases[k].name;
            EXPECT_EQ(w->glyphs.type, 1) << cases[k].name;
            EXPECT_GT(w->glyphs.width, 16) << cases[k].name; // the 8-pixel margins and ink
            for (float c : {w->x, w->y, w->z})
                EXPECT_TRUE(c >= -512 && c <= 512) << cases[k].name;
        }
    }
}

TEST_F(PoemvizTest, ShortAndUnicodeTexts)
{
    // These two bytes are the UTF-16 byte order mark alone: such a file counts as loaded but has a
    // null word list.
    tree.put("poemviz\\empty.txt", std::string("\xFF\xFE"));
    tree.put("poemviz\\tail.txt", poemviz_utf16("ab cd"));
    load("a empty.txt\n"
         "b tail.txt\n"
         "c tail.txt unicode\n");
    EXPECT_EQ(poemviz_entries[0].loaded, 1);
    EXPECT_EQ(poemviz_entries[0].words, nullptr);
    EXPECT_EQ(poemviz_words(1), (std::vector<std::string>{"ab", "cd"}));
    // Five characters at two bytes each and the two-byte mark make 12.
    EXPECT_EQ(poemviz_entries[1].size, 12);
    // The unicode option leaves the file's last two bytes out.
    EXPECT_EQ(poemviz_entries[2].size, 10);
    // The two bytes left out held the d, so the last word shrinks to c.
    EXPECT_EQ(poemviz_words(2), (std::vector<std::string>{"ab", "c"}));
    // Without a font the words still are words, with empty pictures.
    EXPECT_EQ(poemviz_entries[1].words->glyphs.pixels, nullptr);
}

TEST_F(PoemvizTest, ListLinesGiveKeysOptionsAndEntries)
{
    load("; a comment\n"
         "# another\n"
         "q one.txt name=TheName font=sans.ttf size=24pt spacing=1.5 shift=2\n"
         "7 one.txt\n"
         "k  one.txt name=lost\n"
         "m missing.txt name=gone size=9\n"
         "\n"
         "z one.txt name=twice\n"
         "y one.txt name=twice\n");
    // Nine lines less two comments leave 7; the repeated name "twice" does not merge its two
    // entries.
    ASSERT_EQ(poemviz_count, 7);
    const poemviz_entry &a = poemviz_entries[0];
    EXPECT_EQ(a.key, 'Q');
    EXPECT_STREQ(a.path, "poemviz\\one.txt");
    EXPECT_STREQ(a.name, "thename");
    EXPECT_STREQ(a.font, "fonts\\sans.ttf");
    EXPECT_EQ(a.point_size, 24);
    EXPECT_FLOAT_EQ(a.spacing, 1.5f);
    EXPECT_FLOAT_EQ(a.shift, 2.0f);
    EXPECT_EQ(a.loaded, 1);
    EXPECT_EQ(poemviz_words(0), std::vector<std::string>{"Hi"});
    EXPECT_EQ(poemviz_entries[1].key, '7');
    EXPECT_FLOAT_EQ(poemviz_entries[1].spacing, 1.1f);
    EXPECT_FLOAT_EQ(poemviz_entries[1].shift, 1.6f);
    // Two blanks end the line after the key.
    EXPECT_EQ(poemviz_entries[2].key, 'K');
    EXPECT_STREQ(poemviz_entries[2].path, "");
    EXPECT_STREQ(poemviz_entries[2].name, "");
    EXPECT_EQ(poemviz_entries[2].loaded, 0);
    // A missing text keeps what its line gave.
    EXPECT_EQ(poemviz_entries[3].loaded, 0);
    EXPECT_STREQ(poemviz_entries[3].name, "gone");
    EXPECT_EQ(poemviz_entries[3].point_size, 9);
    // An empty line takes an entry.
    EXPECT_EQ(poemviz_entries[4].key, 0);
    EXPECT_EQ(poemviz_entries[4].loaded, 0);
}

TEST_F(PoemvizTest, FieldsLongerThanTheirArraysAreCut)
{
    const std::string name(60, 'n'), text(200, 't'), font(200, 'f');
    load("a " + text + " name=" + name + " font=" + font + "\n");
    ASSERT_EQ(poemviz_count, 1);
    const poemviz_entry &e = poemviz_entries[0];
    EXPECT_EQ(std::string(e.name), name.substr(0, 31));
    // The folder prefix uses up part of the room: 8 of the 127 characters here, leaving 119 of the
    // t's, and 6 of the 126 for the font.
    EXPECT_EQ(std::string(e.path), ("poemviz\\" + text).substr(0, 127));
    EXPECT_EQ(std::string(e.font), ("fonts\\" + font).substr(0, 126));
    EXPECT_EQ(e.loaded, 0);
}

TEST_F(PoemvizTest, FileNamesLeavingTheDataFolderAreRefused)
{
    // The file exists where ../secret.txt would lead from the data folder, so loaded 0 comes from
    // the refusal and not from a missing text.
    tree.put("secret.txt", poemviz_utf16("no"));
    load("a ../secret.txt font=../fonts/sans.ttf\n"
         "b /etc/passwd\n");
    ASSERT_EQ(poemviz_count, 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(poemviz_entries[k].loaded, 0) << k;
        EXPECT_STREQ(poemviz_entries[k].path, "") << k;
    }
    EXPECT_STREQ(poemviz_entries[0].font, "");
}

TEST_F(PoemvizTest, TheTableStopsAt128Entries)
{
    std::string list = "; only comments count for nothing\n";
    for (int k = 0; k < 130; ++k)
        list += "a one.txt name=t" + std::to_string(k) + "\n";
    load(list);
    EXPECT_EQ(poemviz_count, 128);
    // The leading comment takes no entry, so t0 to t127 fill indexes 0 to 127 and the last two
    // lines are dropped.
    EXPECT_STREQ(poemviz_entries[127].name, "t127");
    deck.read_line("load,a one.txt name=more");
    EXPECT_EQ(poemviz_count, 128);
}

TEST_F(PoemvizTest, CommentsOnlyGiveNoEntriesAndABlackFrame)
{
    load("; nothing\n# here\n");
    EXPECT_EQ(poemviz_count, 0);
    // White beforehand, so that black pixels can only come from the render.
    deck.fill(0xFFFFFFFFu);
    deck.key_down('W');
    deck.render();
    for (int32_t y = 0; y < H; y += 7)
        for (int32_t x = 0; x < W; x += 7)
            ASSERT_EQ(deck.pixel(x, y), 0u);
}

TEST_F(PoemvizTest, TheFirstPositionsFollowTheWalk)
{
    tree.put("poemviz\\three.txt", poemviz_utf16("a b c"));
    tree.put("poemviz\\list.txt", std::string("a three.txt\n"));
    sys_srand(1);
    ASSERT_TRUE(deck.load("poemviz"));
    // The generator from seed 1 by hand: 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358,
    // 26962; each step is value % 128 - 64, added to the walker's last point.
    const float expect[3][3] = {{-23, -29, -2}, {-83, 4, 42}, {-61, -14, 60}};
    int i = 0;
    // x, y and z take one number each, in that order: the second word's x is 26500 % 128 - 64 =
    // -60 added to -23, which gives -83.
    for (const poemviz_word *w = poemviz_entries[0].words; w; w = w->next, ++i) {
        ASSERT_LT(i, 3);
        EXPECT_EQ(w->x, expect[i][0]) << i;
        EXPECT_EQ(w->y, expect[i][1]) << i;
        EXPECT_EQ(w->z, expect[i][2]) << i;
    }
    EXPECT_EQ(i, 3);
}

} // namespace
