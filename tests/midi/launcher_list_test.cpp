// The grid controller's start-up from the launcher list and the state folder.
#include "tests/midi/midi_fixture.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using strings = std::vector<std::string>;

// Runs launchpad_init on a launcher list and entry files written to disk, then looks at which
// targets were filled. Tests build the list with write_list and the files with write_file or
// add_entries, all before launchpad_init, which reads them. Targets are numbered page * 64 + row *
// 8 + column: sources start at 0, with their second half at 64, and records take pages 4 to 6,
// from 256 on.
class LauncherList : public midi_fixture {
protected:
    temp_folder folder;

    // The list, and a file of that name in each folder for every entry line.
    static void write_list(const std::vector<std::string> &lines)
    {
        // Lines end in CR LF, so the reader has to strip both for names and sections to match.
        std::string text;
        for (const std::string &line : lines)
            text += line + "\r\n";
        temp_folder::write("dat/wendarolith/launcher/list.txt", text);
    }
    static void write_file(const std::string &folder_name, const std::string &name)
    {
        // The file's content is its own name, so the text found in a target tells which file was
        // loaded there.
        temp_folder::write("dat/wendarolith/launcher/" + folder_name + "/" + name, name);
    }
    static std::string at(int t)
    {
        const uint8_t *d = launchpad_state.target_data[t];
        // The loaded data is read as a C string, which relies on the loader ending it with a zero
        // byte. "-" stands for an empty target.
        return d ? reinterpret_cast<const char *>(d) : "-";
    }
    // The targets that hold a file, as "index:text".
    static strings filled()
    {
        strings out;
        for (int t = 0; t < launchpad_target_count; ++t)
            if (launchpad_state.target_data[t])
                out.push_back(std::to_string(t) + ":" + at(t));
        return out;
    }
    // Entry lines for the files prefix<from>.txt .. prefix<to>.txt, each written into the
    // folder.
    static void add_entries(std::vector<std::string> &lines, const std::string &folder_name, const char *prefix,
                            int from, int to)
    {
        // Both ends count: 1 to 66 makes 66 files and 66 lines. The lines are only collected here;
        // the caller still has to pass them to write_list.
        for (int i = from; i <= to; ++i) {
            const std::string name = std::string(prefix) + std::to_string(i) + ".txt";
            write_file(folder_name, name);
            lines.push_back("_ " + name);
        }
    }
};

// Ten entries run past the eight columns of row 0, so s8 and s9 go to row 1 as targets 8 and 9.
// Sources leave record_count at 0.
TEST_F(LauncherList, SourcesFillTargetsInRowOrder)
{
    std::vector<std::string> lines = {"# sources", "$scene,sources"};
    add_entries(lines, "sources", "s", 0, 9);
    write_list(lines);
    launchpad_init();
    strings expected;
    for (int i = 0; i <= 9; ++i)
        expected.push_back(std::to_string(i) + ":s" + std::to_string(i) + ".txt");
    EXPECT_EQ(filled(), expected);
    EXPECT_EQ(launchpad_state.record_count, 0);
}

// Source rows run from 0 to 15 over both halves: row 9 is target 9 * 8 = 72 and row 15 is 120.
// Record rows wrap within the page, so row 9 gives 256 + 1 * 8 = 264. The $load line, the comment
// and the unknown line leave the cursor alone, which is why q.crs follows directly at 265.
TEST_F(LauncherList, LineJumpsAndRowsOutsideTheGrid)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        write_file("sources", name);
    for (const char *name : {"r.crs", "q.crs"})
        write_file("records", name);
    write_list({"$scene,sources", "$line,9", "_ a.txt", "$line,16", "_ b.txt", "$line,-1", "_ c.txt",
                "$line,15", "_ d.txt", "$scene,records", "$line,9", "_ r.crs", "$load,x", "; comment",
                "other line", "_ q.crs"});
    log_capture log;
    launchpad_init();
    // Row 9 of the sources is row 1 of the second half; row 15 row 7; on a record page row 9
    // is row 1.
    EXPECT_EQ(filled(), (strings{"72:a.txt", "120:d.txt", "264:r.crs", "265:q.crs"}));
    // Entries on rows 16 and -1 are passed over without a message, unlike a file that fails to
    // load.
    EXPECT_FALSE(log.contains("b.txt"));
    EXPECT_FALSE(log.contains("c.txt"));
    // Names are kept with backslashes and without the leading dat folder.
    EXPECT_STREQ(launchpad_state.target_name[264], "wendarolith\\launcher\\records\\r.crs");
    EXPECT_EQ(launchpad_state.record_count, 2);
}

// After a.txt at 0, the missing file leaves the cursor at 1, where c.txt then lands. Opening the
// section a second time puts the cursor back at 0, so the last line meets the target a.txt already
// holds and only logs.
TEST_F(LauncherList, FailedOrTakenEntriesDoNotMoveTheCursor)
{
    write_file("sources", "a.txt");
    write_file("sources", "c.txt");
    write_list({"$scene,sources", "_ a.txt", "_ missing.txt", "_ c.txt", "$scene,sources", "_ a.txt"});
    log_capture log;
    launchpad_init();
    EXPECT_EQ(filled(), (strings{"0:a.txt", "1:c.txt"}));
    EXPECT_TRUE(log.has("launcher source: error loading target wendarolith\\launcher\\sources\\missing.txt"));
    EXPECT_TRUE(log.has("launcher source: assigning wendarolith\\launcher\\sources\\a.txt on already taken target"));
}

// Page 4 covers targets 256 to 319. Target 320, the first of page 5, stays empty and r65 lands on
// 321; the count of 66 spans both pages.
TEST_F(LauncherList, RecordsMoveOnToTheNextPageAfterSixtyFour)
{
    std::vector<std::string> lines = {"$scene,records"};
    add_entries(lines, "records", "r", 1, 66);
    write_list(lines);
    launchpad_init();
    // The first entry goes to row 0, column 0 of page 4, the 64th fills the page, the 65th
    // goes to row 0, column 1 of page 5.
    EXPECT_EQ(at(4 * 64), "r1.txt");
    EXPECT_EQ(at(4 * 64 + 63), "r64.txt");
    EXPECT_EQ(at(5 * 64), "-");
    EXPECT_EQ(at(5 * 64 + 1), "r65.txt");
    EXPECT_EQ(at(5 * 64 + 2), "r66.txt");
    EXPECT_EQ(launchpad_state.record_count, 66);
}

// The records3 section starts on page 6, targets 384 to 447, and has no page to move on to. r65
// and r66 are therefore dropped instead of spilling into 448, and are not counted.
TEST_F(LauncherList, LastRecordPageSkipsWhatDoesNotFit)
{
    std::vector<std::string> lines = {"$scene,records3"};
    add_entries(lines, "records", "r", 1, 66);
    // A "records" section after a full page 6 still counts 64: it skips its entries.
    write_file("records", "late.txt");
    lines.push_back("$scene,records");
    lines.push_back("_ late.txt");
    write_list(lines);
    launchpad_init();
    EXPECT_EQ(at(6 * 64), "r1.txt");
    EXPECT_EQ(at(6 * 64 + 63), "r64.txt");
    EXPECT_EQ(at(7 * 64), "-");
    EXPECT_EQ(at(4 * 64), "-");
    EXPECT_EQ(launchpad_state.record_count, 64);
}

// The column keeps counting past 7 after a jump to the last row. Row 7 starts at 256 + 56 = 312,
// so r1 to r8 take 312 to 319, r9 at column 8 gives 320, and r10 lands on 257. All ten count as
// records.
TEST_F(LauncherList, EntriesPastTheEndOfARowTakeTheNextTarget)
{
    std::vector<std::string> lines = {"$scene,records", "$line,7"};
    add_entries(lines, "records", "r", 1, 10);
    write_list(lines);
    launchpad_init();
    // Row 7 of page 4 takes eight; the ninth, at column 8, lands on the first target of page
    // 5; the tenth goes on at row 8, read as row 0, column 1 of page 4.
    EXPECT_EQ(at(4 * 64 + 7 * 8), "r1.txt");
    EXPECT_EQ(at(4 * 64 + 7 * 8 + 7), "r8.txt");
    EXPECT_EQ(at(5 * 64), "r9.txt");
    EXPECT_EQ(at(4 * 64 + 1), "r10.txt");
    EXPECT_EQ(launchpad_state.record_count, 10);
}

// The file on disk has a lower-case name while the list spells section and entry in capitals, so
// on a case-sensitive file system the load works only if the line is lowered first.
TEST_F(LauncherList, LinesAreReadLowerCase)
{
    write_file("sources", "plasma.txt");
    write_list({"$SCENE,Sources", "_ PLASMA.TXT"});
    launchpad_init();
    EXPECT_EQ(filled(), strings{"0:plasma.txt"});
}

// The sample files are not written, so both fail to load and log by name. Entries under the mixer
// and unknown sections fill no target either.
TEST_F(LauncherList, SamplesAndMixerSections)
{
    write_list({"$scene,samples", "_ kick.wav", "_ snare.wav", "$scene,mixer", "_ x.txt", "$scene,nothing",
                "_ y.txt"});
    log_capture log;
    launchpad_init();
    EXPECT_TRUE(log.has("launcher samples: error initializing sample kick.wav"));
    EXPECT_TRUE(log.has("launcher samples: error initializing sample snare.wav"));
    EXPECT_TRUE(filled().empty());
}

TEST_F(LauncherList, StartUpResetsAndSendsTheLights)
{
    // Leftovers in three different arrays show that start-up clears old state; a cursor column of
    // 0xFF means no cursor.
    launchpad_state.bank[3] = 5;
    launchpad_state.cursor_col[0] = 2;
    launchpad_state.target_enabled[300] = 1;
    // A section without entries gets start-up past the list check while leaving each target empty.
    write_list({"$scene,sources"});
    log_capture log;
    launchpad_init();
    EXPECT_TRUE(log.has("> midi < launch pad init"));
    EXPECT_EQ(launchpad_state.bank[3], 0);
    EXPECT_EQ(launchpad_state.cursor_col[0], 0xFF);
    EXPECT_EQ(launchpad_state.target_enabled[300], 0);
    // 64 dark pads, 8 top and 8 side buttons, then the grid of page 0.
    ASSERT_EQ(midi_test::lights.size(), 64u + 16u + 64u);
    EXPECT_EQ(midi_test::lights[0], midi_test::note(0, 0x0C));
    EXPECT_EQ(midi_test::lights[64], midi_test::cc(104, 0x1F));
    EXPECT_EQ(midi_test::lights[72], midi_test::note(8, 0x0F)); // side button 0 in on[0][0]
}

// Without a list, the pads and buttons are still reset, giving 80 messages, but the closing 64 of
// the page 0 grid are not sent.
TEST_F(LauncherList, MissingListStopsAfterTheReset)
{
    log_capture log;
    launchpad_init();
    EXPECT_TRUE(log.has("launcher list access error"));
    EXPECT_EQ(midi_test::lights.size(), 64u + 16u);
}

TEST_F(LauncherList, StateFilesBecomeRecordTargets)
{
    // The folder and the switch must be set before launchpad_init, which does the scan. State
    // files come after the list's records: r.crs takes 256 and the two states 257 and 258.
    // notes.txt is passed over, and all three records count.
    std::strcpy(engine_settings.state_dir, "state");
    config("launchpad_load_states");
    write_file("records", "r.crs");
    write_list({"$scene,records", "_ r.crs"});
    temp_folder::write("dat/state/velm-1.crs", "one");
    temp_folder::write("dat/state/velm-2.crs", "two");
    temp_folder::write("dat/state/notes.txt", "not a state");
    launchpad_init();
    EXPECT_EQ(filled(), (strings{"256:r.crs", "257:one", "258:two"}));
    EXPECT_STREQ(launchpad_state.target_name[257], "state\\velm-1.crs");
    EXPECT_EQ(launchpad_state.record_count, 3);
}

// Each placeholder in the text is replaced by the deck's name: s1 for deck 0, s3 for deck 2, mst
// for deck 3, and nothing for a number such as 9.
TEST_F(LauncherList, SourceTextExpandsForADeck)
{
    const struct {
        const char *text;
        int32_t deck;
        // Size includes the ending zero: with 9, only eight characters of the expanded text fit,
        // leaving "source,s".
        size_t size;
        const char *out;
    } cases[] = {
        {"source,%source%", 0, 64, "source,s1"},
        {"a %source% b %source%", 3, 64, "a mst b mst"},
        {"no placeholder", 1, 64, "no placeholder"},
        {"%source%", 2, 64, "s3"},
        {"%source%x", 9, 64, "x"},
        {"source,%source%", 1, 9, "source,s"}, // cut to the buffer
    };
    for (const auto &c : cases) {
        char out[64];
        launcher_source_expand(out, c.size, c.text, c.deck);
        EXPECT_STREQ(out, c.out) << c.text;
    }
}

} // namespace
