/*
 * Checks loading event scripts from files and saving the list back. Scripts go into the data
 * folder of a temporary directory, records_load turns them into events, and the tests compare the
 * list; for records_save they compare the bytes on disk. The hooks records_file_write and
 * records_alloc are swapped to watch the writes or to make a write or an allocation fail, and must
 * be put back afterwards because they are global. One test also plays a loaded script to see its
 * repeat blocks expand.
 */
#include "tests/records/records_fixture.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

using strings = std::vector<std::string>;

class RecordFiles : public records_test {
protected:
    temp_folder folder;
    // With no pack open, records_load finds its files in the data folder, where the tests write
    // them.
    void SetUp() override
    {
        records_test::SetUp();
        close_pack();
    }

    // Loads a script written to the data folder; the list afterwards.
    static strings load(const std::string &text)
    {
        temp_folder::write("dat/t.crs", text);
        EXPECT_EQ(records_load("t.crs"), 1);
        return list_events();
    }
    // Reads the raw bytes, so the line ends and the missing line end after EOF can be compared
    // exactly.
    static std::string saved(const std::string &name)
    {
        const std::vector<uint8_t> bytes = temp_folder::read("dat/" + name);
        return std::string(bytes.begin(), bytes.end());
    }
};

// Names and values are lowercased on loading. A clock time sets the running time and a relative
// line adds to it, so +500 after 00:00:01.000 gives 1500. The file reader differs from
// record_line_parse: it keeps the blanks around a name after a clock comma, and "+-500" adds
// nothing here, where the parser subtracts.
TEST_F(RecordFiles, LineKinds)
{
    const struct {
        const char *what;
        std::string text;
        strings expected;
    } cases[] = {
        {"clock and relative lines", "00:00:01.000,log,Hello\r\n+500,log,b,c\r\n",
         {"1000 log hello 0", "1500 log b,c 0"}},
        {"an untimed line takes the running time", "+250,a\nb,x\n", {"250 a - 0", "250 b x 0"}},
        {"an untimed first line is at 0", "log,x\n", {"0 log x 0"}},
        {"a clock text alone is an untimed name", "00:00:01.000\n", {"0 00:00:01.000 - 0"}},
        {"times going backwards keep the file's order", "00:00:05.000,a\n00:00:01.000,b\n",
         {"5000 a - 0", "1000 b - 0"}},
        {"comments and empty lines", "# c\n; c\n\n   \n  #x\nlog\n", {"0 log - 0"}},
        {"blanks around the name stay after a clock comma", "00:00:01.000, Log ,x\n", {"1000  log  x 0"}},
        {"'+-500' reads no digits after its '+'", "+1000,a\n+-500,b\n", {"1000 a - 0", "1000 b - 0"}},
        {"a relative line without a comma is skipped", "+500\nlog\n", {"0 log - 0"}},
        {"carriage returns are dropped anywhere", "lo\rg,a\rb\r\n", {"0 log ab 0"}},
        {"byte 15 ends a line", std::string("a\x0f") + "b\n", {"0 a - 0", "0 b - 0"}},
        {"byte 15 at a line's start ends the data", std::string("a\n\x0f") + "b\n", {"0 a - 0"}},
        {"EOF is an event like any other", "a\r\nEOF\r\nb", {"0 a - 0", "0 eof - 0", "0 b - 0"}},
        {"empty file", "", {}},
        {"comments only", "# nothing\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(c.text), c.expected);
    }
}

// The first piece is "log," with 123 of the 196 x's. The other 73 are read as a line of their own,
// and without a comma they become the name of a second event.
TEST_F(RecordFiles, LongLineIsReadIn127CharacterPieces)
{
    const std::string line = "log," + std::string(196, 'x');
    const strings events = load(line + "\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "0 log " + std::string(123, 'x') + " 0");
    EXPECT_EQ(events[1], "0 " + std::string(73, 'x') + " - 0");
}

// A constant is available to the lines after its definition: 1000 + 40 gives 1040, and $SPEED adds
// another 40, since case does not matter. The $define events are in the list already marked as
// fired.
TEST_F(RecordFiles, DefineLinesDefineWhileReading)
{
    EXPECT_EQ(load("$define,speed,40\n+1000,a\n+$speed,log,x\n+$SPEED,log,y\n00:00:02.000,$define,Late, 7\n"),
              strings({"0 $define speed,40 1", "1000 a - 0", "1040 log x 0", "1080 log y 0", "2000 $define late, 7 1"}));
    EXPECT_EQ(number_or_define("$speed"), 40);
    EXPECT_EQ(number_or_define("$late"), 7);
    // The constants outlive the list.
    load("log\n");
    EXPECT_EQ(number_or_define("$speed"), 40);
}

// The search for the place of 3000 starts at the end and stops at 1000, the first event that is
// not later. It never gets to 5000, so an unsorted list stays unsorted.
TEST_F(RecordFiles, LoadingAppendsWithoutSortingAndInsertionSearchesFromTheEnd)
{
    load("00:00:05.000,a\n00:00:01.000,b\n");
    event_insert(3000, "c", nullptr, 0);
    EXPECT_EQ(list_events(), strings({"5000 a - 0", "1000 b - 0", "3000 c - 0"}));
}

TEST_F(RecordFiles, LoadReplacesTheList)
{
    event_insert(7, "old", nullptr, 1);
    EXPECT_EQ(load("new\n"), strings({"0 new - 0"}));
}

// The old list is gone even though the load fails and returns 0.
TEST_F(RecordFiles, MissingFileLeavesAnEmptyList)
{
    event_insert(7, "old", nullptr, 1);
    log_capture cap;
    EXPECT_EQ(records_load("none.crs"), 0);
    EXPECT_TRUE(list_events().empty());
    EXPECT_TRUE(cap.has("Datapack file not found: none.crs"));
}

// packed.crs exists in both places and the pack's copy wins. saved.crs is missing from the pack,
// so it comes from disk although a pack is open.
TEST_F(RecordFiles, PackEntryComesFirstAndTheDataFolderServesTheRest)
{
    temp_folder::write("dat/packed.crs", std::string("from_disk\n"));
    temp_folder::write("dat/saved.crs", std::string("saved_on_disk\n"));
    open_separate_pack({{"packed.crs", bytes_of("from_pack\n")}});
    EXPECT_EQ(records_load("packed.crs"), 1);
    EXPECT_EQ(list_events(), strings({"0 from_pack - 0"}));
    EXPECT_EQ(records_load("saved.crs"), 1);
    EXPECT_EQ(list_events(), strings({"0 saved_on_disk - 0"}));
    close_pack();
}

TEST_F(RecordFiles, SaveWritesExactBytes)
{
    records_save("empty.crs");
    // An empty list still gets its end marker, with no line end behind it.
    EXPECT_EQ(saved("empty.crs"), "EOF");

    event_insert(1000, "log", "Hello, World", 1);
    event_insert(3723004, "nop", nullptr, 0);
    // Inserted last but written first, because insertion orders by time. An empty value keeps its
    // comma, while a null value, as for "nop", has none. The time -1 comes out as .-01, since the
    // sign takes one of the three places.
    event_insert(-1, "early", "", 0);
    records_save("rec.crs");
    EXPECT_EQ(saved("rec.crs"), "00:00:00.-01,early,\r\n"
                                "00:00:01.000,log,Hello, World\r\n"
                                "01:02:03.004,nop\r\n"
                                "EOF");
    struct stat st {};
    ASSERT_EQ(stat("dat/rec.crs", &st), 0);
    // The file can be read and written by its owner and by nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Fired marks are not written, so "log" comes back unfired; $define has its mark because loading
// sets it. The relative and untimed lines were saved with their absolute time, 1250, and the
// closing EOF returns as an event at that running time.
TEST_F(RecordFiles, SavedFileLoadsBackUnfired)
{
    load("$define,step,250\n00:00:01.000,log,A\n+$step,mixer,blur,5\nsource,down,plasma\n");
    events_mark_fired(100000);
    records_save("round.crs");
    ASSERT_EQ(records_load("round.crs"), 1);
    EXPECT_EQ(list_events(), strings({"0 $define step,250 1", "1000 log a 0", "1250 mixer blur,5 0",
                                      "1250 source down,plasma 0", "1250 eof - 0"}));
}

// Existing files are never overwritten: the number goes in front of the extension and counts up
// past 001, which is taken, to 002.
TEST_F(RecordFiles, ExistingFileGetsTheNextNumberedName)
{
    temp_folder::write("dat/take.crs", std::string("keep me"));
    temp_folder::write("dat/take001.crs", std::string("and me"));
    event_insert(0, "a", nullptr, 0);
    records_save("take.crs");
    EXPECT_EQ(saved("take.crs"), "keep me");
    EXPECT_EQ(saved("take001.crs"), "and me");
    EXPECT_EQ(saved("take002.crs"), "00:00:00.000,a\r\nEOF");
}

// A plain file stands where the path needs a folder, so the file cannot be created. The message
// shows the name as the caller passed it.
TEST_F(RecordFiles, UncreatableFileIsLogged)
{
    temp_folder::write("dat/blocked", std::string("a file where a folder should be"));
    log_capture cap;
    records_save("blocked\\rec.crs");
    EXPECT_TRUE(cap.has("error saving records to blocked\\rec.crs"));
}

// What records_save wrote, call by call; the bytes also go to the file.
std::vector<std::string> writes;
int64_t refuse_write = 0; // the write (from 1) that comes back short; 0: none
// Stands in for sys_file_write. The block is noted first, so writes.size() is the number of the
// current call and a refused block is counted too. A refused block does not reach the file.
int64_t recording_write(int handle, const void *data, int64_t size)
{
    writes.emplace_back(static_cast<const char *>(data), static_cast<size_t>(size));
    if (static_cast<int64_t>(writes.size()) == refuse_write)
        return size / 2;
    return sys_file_write(handle, data, size);
}

// Routes the saves through recording_write and restores the real function afterwards, so that
// later tests do not write through the hook.
class RecordSave : public RecordFiles {
protected:
    void SetUp() override
    {
        RecordFiles::SetUp();
        writes.clear();
        refuse_write = 0;
        records_file_write = recording_write;
    }
    void TearDown() override
    {
        records_file_write = sys_file_write;
        RecordFiles::TearDown();
    }
};

// A long list goes out in blocks of many lines, not in writes per line, with the same bytes
// as line by line: the clock text, name and value of each event, CR LF, then "EOF". One
// value is longer than any block.
TEST_F(RecordSave, LongListIsWrittenInBlocksOfLines)
{
    std::string expected;
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        // The largest time is 2999 * 700001 = 2,099,302,999, close to the 32-bit limit of
        // 2,147,483,647; a count much above 3000 would overflow.
        const int32_t t = i * 700001; // up to 583 hours
        const std::string value = i == 1500 ? std::string(40000, 'v') : "fader,xfade," + std::to_string(i);
        // Every seventh event has no value, so its line must have no comma after the name. 1500 is
        // not a multiple of seven, so the long value is really used.
        event_insert(t, "mixer", i % 7 == 0 ? nullptr : value.c_str(), 0);
        char clock[32];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d.%03d", t / 3600000, t / 60000 % 60, t / 1000 % 60,
                      t % 1000);
        expected += std::string(clock) + ",mixer" + (i % 7 == 0 ? "" : "," + value) + "\r\n";
    }
    expected += "EOF";
    records_save("long.crs");
    EXPECT_EQ(saved("long.crs"), expected);

    std::string joined;
    for (const std::string &w : writes)
        joined += w;
    EXPECT_EQ(joined, expected);
    // At most 59 writes for 3000 events. The loop below leaves out the last write, which holds
    // whatever remains and may be small.
    EXPECT_LT(writes.size(), static_cast<size_t>(count) / 50);
    for (size_t i = 0; i + 1 < writes.size(); ++i)
        EXPECT_GE(writes[i].size(), 4096u) << "write " << i;
}

// A short write ends the save: nothing more is written, the file is closed with mode 0600
// and the failure is logged.
TEST_F(RecordSave, ShortWriteStopsTheSaveAndIsLogged)
{
    // Each line takes 30 bytes, 150,000 in all, so that there is a second write to refuse. Just
    // two noted writes mean that neither another block nor the EOF marker followed.
    for (int i = 0; i < 5000; ++i)
        event_insert(i, "key_down", "down,a", 1);
    refuse_write = 2;
    log_capture cap;
    records_save("short.crs");
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_TRUE(cap.has("error saving records to short.crs"));
    struct stat st {};
    ASSERT_EQ(stat("dat/short.crs", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Four lines of overlapping repeat blocks. Loading gives the four events; playing at 0 fires
// them, and each block adds 20,480 events: values -10239 to 10239 at k * 65536 / 20480 ms
// for k = 1 to 20479 (truncated: 3, 6, 9, 12, 16, ...) and 10240 at 65536. An added event goes
// after the events of its time that came before, so the blocks' events of one k stand in
// the order of the lines.
TEST_F(RecordFiles, OverlappingRepeatBlocksPlayIntoTimeOrder)
{
    const std::string line = "x,{for,-10240,10240,1,65536}\n";
    EXPECT_EQ(load(line + line + line + line),
              strings(4, "0 x {for,-10240,10240,1,65536} 0"));
    // Each block's own event fires with its first value, -10240, and stays in the list. The added
    // events start at 3 ms and are not due at 0, so they remain unfired.
    records_play(0, nullptr, [](record_event *) {});

    strings expected;
    for (int32_t k = 0; k <= 20480; ++k) {
        const int32_t time = k == 20480 ? 65536 : static_cast<int32_t>(int64_t(k) * 65536 / 20480);
        const std::string value = std::to_string(k - 10240);
        // The four events of one k share a time and a value, and the marks differ just between k =
        // 0 and the rest.
        for (int block = 0; block < 4; ++block)
            expected.push_back(std::to_string(time) + " x " + value + (k == 0 ? " 1" : " 0"));
    }
    const strings events = list_events();
    // Four blocks of 20,481 events each, the original one included.
    EXPECT_EQ(events.size(), 81924u);
    EXPECT_EQ(events, expected);
}

int allocations = 0;
// Just the fourth call fails and later ones would succeed. That "c" is missing from the list
// therefore shows that loading stops at the failure instead of skipping a line.
void *fail_on_fourth(size_t size)
{
    return ++allocations == 4 ? nullptr : std::malloc(size);
}

TEST_F(RecordFiles, ShortageWhileLoadingKeepsWhatWasReadAndStopsRecording)
{
    temp_folder::write("dat/t.crs", std::string("a,1\nb,2\nc,3\n"));
    allocations = 0;
    records_alloc = fail_on_fourth; // the second line's name
    log_capture cap;
    // The result is 0 although the first event stays in the list, so a failed load does not imply
    // an empty list.
    EXPECT_EQ(records_load("t.crs"), 0);
    records_alloc = std::malloc;
    EXPECT_EQ(list_events(), strings({"0 a 1 0"}));
    EXPECT_TRUE(cap.has("Record ALLOC ERROR - stopping event recording"));
    EXPECT_EQ(event_list.recording_on, 0);
}

} // namespace
