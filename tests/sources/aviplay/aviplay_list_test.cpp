// The clip lists: words and options of a clip line, automatic banks and keys, wildcards,
// comments, the list hash, the two lists and the bounds of banks, words and names.
#include "tests/sources/aviplay/aviplay_support.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

class AviplayList : public AviplayTest {
protected:
    AviplayList()
    {
        for (const char *name : {"a.avi", "b.avi", "c.avi", "intro.avi", "noext", "pic.tga", "my.clips\\video"})
            tree.put(std::string("aviplay\\") + name, "x");
    }
    // Reads text as the main list into an empty table.
    void load(const std::string &text)
    {
        // With no aviplay_list line in the configuration the main list is list.txt, so a test that
        // sets that line must restore the configuration before it calls this again.
        tree.put("aviplay\\list.txt", text);
        aviplay_clip_lists_load();
    }
    const aviplay_clip &clip(int i) const { return aviplay_clips[i]; }
};

TEST_F(AviplayList, WordsAndOptionsOfOneLine)
{
    // Each case is a one-line list with a check on the record it makes. Options are matched
    // loosely: xname=intro still sets the name, two spaces before preload make it go unnoticed,
    // and of odd_field and even_field the later one wins. The checks capture nothing, so they
    // convert to plain function pointers.
    struct line_case {
        const char *line;
        void (*check)(const aviplay_clip &);
    } cases[] = {
        {"1 q Intro.AVI preload",
         [](const aviplay_clip &c) {
             EXPECT_EQ(c.bank, 1);
             EXPECT_EQ(c.key, 'Q');
             EXPECT_STREQ(c.path, "dat\\aviplay\\intro.avi");
             EXPECT_STREQ(c.name, "intro");
             EXPECT_STREQ(c.thumb_path, "dat\\aviplay\\intro.tga");
             EXPECT_EQ(c.preload, 1);
             EXPECT_EQ(c.loop, 1);
             // The value -1 marks a number that the line did not give; start_frame, end_time and
             // midi_controller begin that way.
             EXPECT_EQ(c.start_frame, -1);
             EXPECT_EQ(c.end_time, -1);
             EXPECT_EQ(c.midi_controller, -1);
         }},
        {"1 e a.avi  preload", [](const aviplay_clip &c) { EXPECT_EQ(c.preload, 0); }},
        {"1 r a.avi xname=intro", [](const aviplay_clip &c) { EXPECT_STREQ(c.name, "intro"); }},
        {"1 r a.avi midinight",
         [](const aviplay_clip &c) {
             // The word midinight begins with midi but sets no controller, and the name still
             // comes from the file.
             EXPECT_STREQ(c.name, "a");
             EXPECT_EQ(c.midi_controller, -1);
         }},
        {"1 t a.avi odd_field even_field", [](const aviplay_clip &c) { EXPECT_EQ(c.field_select, 1); }},
        {"1 t a.avi even_field odd_field", [](const aviplay_clip &c) { EXPECT_EQ(c.field_select, 0); }},
        {"1 y a.avi start_time=00:01:02.500 end_time=01:00:00.001",
         [](const aviplay_clip &c) {
             // Times become milliseconds: 00:01:02.500 is 62 * 1000 + 500 = 62500, and
             // 01:00:00.001 is 3600 * 1000 + 1.
             EXPECT_EQ(c.start_time, 62500);
             EXPECT_EQ(c.end_time, 3600001);
         }},
        {"1 y a.avi start_time=1:02 end_time=00:0a:00.000",
         [](const aviplay_clip &c) {
             // A time of the wrong shape (1:02) or with a letter among its digits (0a) is dropped
             // and the field keeps -1.
             EXPECT_EQ(c.start_time, -1);
             EXPECT_EQ(c.end_time, -1);
         }},
        {"1 u a.avi midi", [](const aviplay_clip &c) { EXPECT_EQ(c.midi_controller, -1); }},
        {"1 u a.avi midi=7", [](const aviplay_clip &c) { EXPECT_EQ(c.midi_controller, 7); }},
        {"1 u a.avi midi=200 midi=x1", [](const aviplay_clip &c) { EXPECT_EQ(c.midi_controller, -1); }},
        {"7 i a.avi noloop pingpong nostretch zoom_all deinterlace direct_stream group=g1 next=b prev=c "
         "start_frame=5 end_frame=9 sound=s.wav unknown",
         [](const aviplay_clip &c) {
             EXPECT_EQ(c.bank, 7);
             EXPECT_EQ(c.key, 'I');
             EXPECT_EQ(c.loop, 0);
             EXPECT_EQ(c.pingpong, 1);
             EXPECT_EQ(c.nostretch, 1);
             EXPECT_EQ(c.zoom_all, 1);
             EXPECT_EQ(c.deinterlace, 1);
             EXPECT_EQ(c.direct_stream, 1);
             EXPECT_STREQ(c.group, "g1");
             EXPECT_STREQ(c.next, "b");
             EXPECT_STREQ(c.prev, "c");
             EXPECT_EQ(c.start_frame, 5);
             EXPECT_EQ(c.end_frame, 9);
             EXPECT_EQ(c.has_sound, 1);
             EXPECT_STREQ(c.sound_path, "dat\\aviplay\\s.wav");
         }},
        {"1 o \"a.avi\" name=x=y", [](const aviplay_clip &c) {
             // The quotes are stripped from the path, and a second equals sign ends the value, so
             // name=x=y gives x.
             EXPECT_STREQ(c.path, "dat\\aviplay\\a.avi");
             EXPECT_STREQ(c.name, "x");
         }},
        {"3 z", [](const aviplay_clip &c) {
             // A line with a bank and a key but no file still makes a record, with an empty path.
             EXPECT_EQ(c.bank, 3);
             EXPECT_EQ(c.key, 'Z');
             EXPECT_STREQ(c.path, "");
         }},
    };
    for (const line_case &c : cases) {
        SCOPED_TRACE(c.line);
        load(c.line);
        // The count is 1 in each pass because a load starts the table over instead of adding to
        // the previous case.
        ASSERT_EQ(aviplay_clip_count, 1);
        c.check(clip(0));
    }
}

TEST_F(AviplayList, FullPathsAndMissingFiles)
{
    // Lists are read in lower case: the full path must be lower case on disk too.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aviplay-full-" + std::to_string(std::random_device{}()));
    // The random part of the folder name is decimal digits, so it survives the lower-casing of the
    // list and keeps runs apart.
    std::filesystem::create_directories(folder);
    const std::string full = (folder / "x.avi").string();
    ASSERT_TRUE(write_file_bytes(full, {1, 2, 3}));
    log_capture log;
    // The first clip is given by a full path on the real disk, which is stored as written, without
    // the dat\aviplay prefix that the other clips get.
    load("0 w " + full + "\n1 a nothere.avi\n1 b b.avi\n");
    ASSERT_EQ(aviplay_clip_count, 2);
    EXPECT_STREQ(clip(0).path, full.c_str());
    EXPECT_TRUE(log.has("AVIPLAY: aviplay\\nothere.avi does not exists!"));
    // The missing clip left the count alone: the next clip took its record.
    EXPECT_EQ(clip(1).key, 'B');
    EXPECT_EQ(aviplay_bank_count[1], 1);
    EXPECT_EQ(aviplay_bank_count[0], 1);
    std::filesystem::remove_all(folder);
}

TEST_F(AviplayList, AutomaticBanksAndKeys)
{
    // An underscore asks for an automatic bank or key. into_bank fixes the bank: 105 wraps to 5,
    // while -3 or no value gives 0. bank_free cancels it and sets where the search for a free key
    // begins: -5 starts at bank 0, 100 leaves no bank to search and so no clip, and 98 with Q
    // taken gives W in bank 98.
    struct auto_case {
        const char *list;
        int count;
        int bank;    // of the last clip
        char key;
    } cases[] = {
        {"_ _ a.avi\n_ _ b.avi", 2, 0, 'W'},
        {"into_bank=105\n_ _ a.avi", 1, 5, 'Q'},
        {"into_bank=-3\n_ _ a.avi", 1, 0, 'Q'},
        {"into_bank\n_ _ a.avi", 1, 0, 'Q'},
        {"into_bank=4\nbank_free\n_ _ a.avi", 1, 0, 'Q'},
        {"bank_free=100\n_ _ a.avi", 0, 0, 0},
        {"bank_free=-5\n_ _ a.avi", 1, 0, 'Q'},
        {"bank_free=98\n98 q a.avi\n_ _ b.avi", 2, 98, 'W'},
    };
    for (const auto_case &c : cases) {
        SCOPED_TRACE(c.list);
        // The start of the free search is a global, so it is put back by hand; otherwise the
        // bank_free=100 case could decide the ones after it.
        aviplay_free_bank_start = 0;
        load(c.list);
        ASSERT_EQ(aviplay_clip_count, c.count);
        // An empty table has no last clip, and clip(-1) would read in front of the array.
        if (c.count) {
            EXPECT_EQ(clip(c.count - 1).bank, c.bank);
            EXPECT_EQ(clip(c.count - 1).key, c.key);
        }
    }
}

TEST_F(AviplayList, FullBanks)
{
    // Every letter of bank 3 taken: a line sent into bank 3 takes M all the same.
    std::string list;
    // Adding 32 turns an ASCII capital into its small letter: 'Q' is 81 and 'q' is 113. The 26
    // lines take one letter each, so the automatic line becomes record 26.
    for (const char *k = aviplay_key_order; *k; ++k)
        list += std::string("3 ") + char(*k + 32) + " a.avi\n";
    load(list + "into_bank=3\n_ _ c.avi\n");
    ASSERT_EQ(aviplay_clip_count, 27);
    EXPECT_EQ(clip(26).bank, 3);
    // M is the last letter of aviplay_key_order, so a full bank ends up with two clips on that
    // key.
    EXPECT_EQ(clip(26).key, 'M');

    // The free search passes over a bank whose counter reached 26, free letters or not.
    list.clear();
    // All 26 clips sit on Q, which leaves 25 letters unused, yet the counter has reached its
    // limit. The next automatic clip therefore goes to Q of bank 1.
    for (int i = 0; i < 26; ++i)
        list += "0 q a.avi\n";
    load(list + "_ _ b.avi\n");
    ASSERT_EQ(aviplay_clip_count, 27);
    EXPECT_EQ(clip(26).bank, 1);
    EXPECT_EQ(clip(26).key, 'Q');
}

TEST_F(AviplayList, WildcardsInNameOrder)
{
    // The files are added out of order to show that the matches are sorted, and notes.txt must not
    // match.
    for (const char *name : {"c.avi", "a.avi", "b.avi", "notes.txt"})
        tree.put(std::string("aviplay\\clips\\") + name, "x");
    // With a fixed bank and key, each match gets the same bank, key and options, so three clips
    // share the key A.
    load("2 a clips\\*.avi noloop\n");
    ASSERT_EQ(aviplay_clip_count, 3);
    const char *paths[] = {"dat\\aviplay\\clips\\a.avi", "dat\\aviplay\\clips\\b.avi", "dat\\aviplay\\clips\\c.avi"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(clip(i).path, paths[i]);
        EXPECT_EQ(clip(i).bank, 2);
        EXPECT_EQ(clip(i).key, 'A');
        EXPECT_EQ(clip(i).loop, 0);
    }
    // With automatic words each match draws its own key, in name order: a gets Q, b gets W and c
    // gets E.
    load("_ _ clips\\*.avi\n");
    ASSERT_EQ(aviplay_clip_count, 3);
    EXPECT_EQ(clip(0).key, 'Q');
    EXPECT_STREQ(clip(0).name, "a");
    EXPECT_EQ(clip(1).key, 'W');
    EXPECT_EQ(clip(2).key, 'E');
    EXPECT_STREQ(clip(2).name, "c");

    log_capture log;
    // A pattern inside quotes is not expanded, and a pattern without matches makes no clip.
    // Neither case logs anything.
    load("2 a \"clips\\*.avi\"\n2 b none\\*.avi\n");
    EXPECT_EQ(aviplay_clip_count, 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AviplayList, CommentsAndTheListHash)
{
    // The hash is chained: the first argument is the value so far and 0 starts a new one. The
    // fixed results in this test pin the algorithm, so a change to it shows up here.
    EXPECT_EQ(aviplay_list_hash_update(0, "abc", 3), 0x03F51077u);

    load("");
    EXPECT_EQ(aviplay_list_hash, 0u);
    EXPECT_EQ(aviplay_clip_count, 0);

    // Comment lines are hashed; empty lines, case and surrounding blanks are not.
    load("# comment\n\n1 q a.avi\n");
    EXPECT_EQ(aviplay_list_hash, 0xA96DEA7Au);
    load("# COMMENT  \n   1 Q A.AVI\r\n\n\n");
    EXPECT_EQ(aviplay_list_hash, 0xA96DEA7Au);
    // Without its comment line the same clip gives another hash, which proves that comment lines
    // are counted.
    load("1 q a.avi");
    EXPECT_EQ(aviplay_list_hash, 0x03B258CBu);

    load("/* notes\n1 a a.avi\n1 b a.avi */\n*/ the end\n1 c a.avi\n; 1 d a.avi\n1 e a.avi /*\n1 f a.avi\n");
    ASSERT_EQ(aviplay_clip_count, 3);
    EXPECT_EQ(clip(0).key, 'C');
    EXPECT_EQ(clip(1).key, 'E');
    EXPECT_EQ(clip(2).key, 'F');
}

TEST_F(AviplayList, AFullTableStopsReadingAndHashing)
{
    // One clip for each of 26 letters in 100 banks makes 2600 lines, exactly the size of the
    // table.
    std::string list;
    for (int b = 0; b < 100; ++b)
        for (const char *k = aviplay_key_order; *k; ++k)
            list += std::to_string(b) + " " + char(*k + 32) + " a.avi\n";
    // The expected hash is built without the loader, line by line and without the newline. The
    // list ends in a newline, so the last line is included before find gives npos.
    const uint32_t hash_of_full = [&] {
        uint32_t h = 0;
        size_t start = 0;
        for (size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
            h = aviplay_list_hash_update(h, list.data() + start, end - start);
        return h;
    }();
    load(list + "# after the end\n1 q b.avi\n");
    EXPECT_EQ(aviplay_clip_count, aviplay_max_clips);
    EXPECT_EQ(aviplay_list_hash, hash_of_full);
    EXPECT_EQ(clip(aviplay_max_clips - 1).bank, 99);
    EXPECT_EQ(clip(aviplay_max_clips - 1).key, 'M');
    // A line parsed directly, outside a list load, must meet the same limit and not write past the
    // last record.
    aviplay_list_line_parse("1 q b.avi", nullptr);
    EXPECT_EQ(aviplay_clip_count, aviplay_max_clips);
}

TEST_F(AviplayList, TheTwoListsAndTheirMessages)
{
    tree.put("aviplay\\hd.txt", "1 q a.avi\ninto_bank=7\n");
    tree.put("aviplay\\main.txt", "_ _ b.avi\n");
    config_add_line("aviplay_hd_list=hd.txt");
    config_add_line("aviplay_list=main.txt");
    {
        log_capture log;
        aviplay_clip_lists_load();
        EXPECT_TRUE(log.has("AVIPLAY loading HD list aviplay\\hd.txt"));
        ASSERT_EQ(aviplay_clip_count, 2);
        EXPECT_EQ(clip(0).key, 'Q');
        // The HD list's control line carries over to the main list.
        EXPECT_EQ(clip(1).bank, 7);
        EXPECT_EQ(clip(1).key, 'Q');
        EXPECT_STREQ(aviplay_list_path, "aviplay\\main.txt");
        // One hash runs over both lists, the HD list first, and takes in the control line. The
        // numbers 9, 11 and 9 are the lengths of the three lines.
        EXPECT_EQ(aviplay_list_hash, aviplay_list_hash_update(aviplay_list_hash_update(
                                         aviplay_list_hash_update(0, "1 q a.avi", 9), "into_bank=7", 11),
                                         "_ _ b.avi", 9));
    }
    // Restoring the saved configuration drops the list lines of the block above, so each block
    // sees only its own.
    config_table = saved_config_;
    config_add_line("aviplay_hd_list=gone.txt");
    config_add_line("aviplay_list=<none>");
    {
        log_capture log;
        aviplay_clip_lists_load();
        EXPECT_TRUE(log.has("AVIPLAY_HD_LIST file aviplay\\gone.txt NOT found!"));
        EXPECT_EQ(aviplay_clip_count, 0);
        EXPECT_STREQ(aviplay_list_path, "aviplay\\gone.txt");
    }
    config_table = saved_config_;
    config_add_line("aviplay_list=nope.txt");
    {
        log_capture log;
        aviplay_clip_lists_load();
        EXPECT_TRUE(log.has("AVIPLAY_LIST file aviplay\\nope.txt NOT found!"));
    }
    config_table = saved_config_;
    load("1 w b.avi\n");
    EXPECT_EQ(aviplay_clip_count, 1);
    EXPECT_STREQ(aviplay_list_path, "aviplay\\list.txt");
}

TEST_F(AviplayList, BanksWordsAndNamesStayInBounds)
{
    const std::string long_word(300, 'x');
    const std::string long_name(60, 'n');
    log_capture log;
    // Three banks out of range are refused and logged. The lines for banks 99 and 98 are kept with
    // their texts cut, and the overlong file name and pattern at the end make no clip.
    load("150 a a.avi\n-1 b a.avi\n255 c a.avi\n99 d a.avi name=" + long_name + " group=" + long_name +
         " next=" + long_name + " prev=" + long_name + "\n98 d a.avi sound=" + long_word + "\n1 e " + long_word +
         ".avi\n2 f " + long_word + "*.avi\n");
    EXPECT_TRUE(log.has("AVIPLAY: bank 150 out of range (0..99)"));
    EXPECT_TRUE(log.has("AVIPLAY: bank -1 out of range (0..99)"));
    EXPECT_TRUE(log.has("AVIPLAY: bank 255 out of range (0..99)"));
    ASSERT_EQ(aviplay_clip_count, 2);
    EXPECT_EQ(clip(0).bank, 99);
    // Names keep 31 characters, and a sound path keeps 127 including its folder prefix.
    EXPECT_EQ(std::string(clip(0).name), long_name.substr(0, 31));
    EXPECT_EQ(std::string(clip(0).group), long_name.substr(0, 31));
    EXPECT_EQ(std::string(clip(0).prev), long_name.substr(0, 31));
    EXPECT_EQ(std::strlen(clip(1).sound_path), 127u);
    // A refused line must leave no trace in the counters either, because the automatic search
    // relies on them.
    for (int b = 0; b < 100; ++b)
        EXPECT_EQ(aviplay_bank_count[b], b == 99 || b == 98 ? 1 : 0) << b;

    // A line of more than 510 characters is read as two lines: the rest begins a clip of
    // bank 0 without a file.
    load("3 g a.avi " + std::string(600, 'y') + "\n");
    ASSERT_EQ(aviplay_clip_count, 2);
    EXPECT_EQ(clip(0).bank, 3);
    EXPECT_EQ(clip(1).bank, 0);
    EXPECT_STREQ(clip(1).path, "");
}

TEST_F(AviplayList, AThumbnailNeverTakesTheClipsPath)
{
    // A dot in a folder name is not an extension, so my.clips\video gets .tga added at the end.
    // Replacing the extension of pic.tga would give back the clip's own path, so there .tga is
    // appended instead.
    load("1 a noext\n1 b my.clips\\video\n1 c pic.tga\n1 d a.avi\n");
    ASSERT_EQ(aviplay_clip_count, 4);
    EXPECT_STREQ(clip(0).thumb_path, "dat\\aviplay\\noext.tga");
    EXPECT_STREQ(clip(1).thumb_path, "dat\\aviplay\\my.clips\\video.tga");
    EXPECT_STREQ(clip(2).thumb_path, "dat\\aviplay\\pic.tga.tga");
    EXPECT_STREQ(clip(3).thumb_path, "dat\\aviplay\\a.tga");
    // The default name drops four characters, extension or not.
    EXPECT_STREQ(clip(0).name, "n");
    EXPECT_STREQ(clip(1).name, "v");
}

} // namespace
