/*
 * Drives the list reader and writer through packs, the dat folder and plain memory. A confman
 * describes a list, and a confman_field table ties token positions to typed variables, so reading
 * a record writes straight into rec, shader_key and similar variables, where the tests look
 * afterwards. Fields that a line does not reach keep their old contents, which is why sentinel
 * values are put in first. A list is opened, read record by record, then closed; saving uses a
 * bind function to load each record into the variables that the field table points to.
 */
#include "core/config.h"
#include "core/confman.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The timeline list's record and field table.
struct timeline_record {
    char preset[128];
    int32_t time;
    uint8_t xfade;
    int32_t xfade_time;
    char xfade_type[16];
    uint8_t active;
};

timeline_record rec;

// Tokens are matched to these entries by position. A minimum and maximum of 0 mean no limit, as
// time keeps 5000 with them. The last number is the room of a text field, terminator included.
const confman_field timeline_fields[] = {
    {confman_text, "preset", rec.preset, 0, 0, 128},
    {confman_number, "time", &rec.time, 0, 0, 0},
    {confman_small_number, "xfade", &rec.xfade, 0, 0, 0},
    {confman_number, "xfade_time", &rec.xfade_time, 0, 0, 0},
    {confman_text, "xfade_type", rec.xfade_type, 0, 0, 16},
    {confman_small_number, "active", &rec.active, 0, 0, 0},
    {confman_end, nullptr, nullptr, 0, 0, 0},
};

// The sentinels do not occur as field values in the test lines, so a field that still shows "-",
// -9 or 99 was not written.
void reset_record()
{
    std::memset(&rec, 0, sizeof rec);
    std::strcpy(rec.preset, "-");
    std::strcpy(rec.xfade_type, "-");
    rec.time = rec.xfade_time = -9;
    rec.xfade = rec.active = 99;
}

// std::to_string takes the uint8_t fields as integers, so a 1 prints as a digit and not as a
// control character.
std::string show(const timeline_record &r)
{
    return std::string(r.preset) + "|" + std::to_string(r.time) + "|" + std::to_string(r.xfade) + "|" +
           std::to_string(r.xfade_time) + "|" + r.xfade_type + "|" + std::to_string(r.active);
}

char shader_key;
char shader_file[260];
const confman_field shader_fields[] = {
    {confman_letter, "key", &shader_key, 0, 0, 0},
    {confman_quoted_text, "file1", shader_file, 0, 0, 260},
    {confman_end, nullptr, nullptr, 0, 0, 0},
};

} // namespace

TEST(Confman, RecordLinesFillTheirTypedFields)
{
    // A field that fails stops the line there, and the fields before it keep their new values. In
    // "intro 007 0 -5" time becomes 7, xfade 0 and xfade_time -5; then the line runs out, which
    // leaves "-" and 99.
    struct row {
        const char *line;
        const char *after; // the record afterwards, from the reset values "-|-9|99|-9|-|99"
    } rows[] = {
        {"intro 5000 1 2000 cross 1", "intro|5000|1|2000|cross|1"},
        {"Intro 5000 1 2000 CROSS 1 extra words", "intro|5000|1|2000|cross|1"},
        {"intro  5000", "intro|-9|99|-9|-|99"},          // two blanks: an empty field ends it
        {"intro abc 1", "intro|-9|99|-9|-|99"},          // a type-2 token that is no number
        {"intro 007 0 -5", "intro|7|0|-5|-|99"},
        {"intro 0 256 3", "intro|0|99|-9|-|99"},         // type 1: low 8 bits 0, not '0...'
        {"intro 0 257 3", "intro|0|1|3|-|99"},           // 257 keeps its low 8 bits
        {"x 1 1 1 fifteen_chars_x 1", "x|1|1|1|fifteen_chars_x|1"},
        {"x 1 1 1 sixteen_chars_xy 1", "x|1|1|1|-|99"}, // no room for 16 characters
        {" leading blank", "-|-9|99|-9|-|99"},
        {"", "-|-9|99|-9|-|99"},
    };
    for (const row &r : rows) {
        reset_record();
        // The result is 1 even when the first field already fails: stopping early is not reported
        // to the caller.
        EXPECT_EQ(confman_parse_line(r.line, timeline_fields), 1);
        EXPECT_EQ(show(rec), r.after) << "line '" << r.line << "'";
    }

    // Letters, quoted texts and clamped numbers.
    shader_key = '?';
    shader_file[0] = 0;
    // The quotes let a blank stay inside the text. The letter arrives in upper case, the text in
    // lower case.
    confman_parse_line("b \"Glow Pass.glsl\"", shader_fields);
    EXPECT_EQ(shader_key, 'B');
    EXPECT_STREQ(shader_file, "glow pass.glsl");
    confman_parse_line("xy other.glsl", shader_fields);
    EXPECT_EQ(shader_key, 'B'); // two letters fail and end the record
    EXPECT_STREQ(shader_file, "glow pass.glsl");

    uint8_t small = 0;
    int32_t number = 0;
    // The skip entry has no target, so its token must be passed over without a write.
    const confman_field clamped[] = {
        {confman_small_number, "s", &small, 10, 20, 0},
        {confman_number, "n", &number, -100, 100, 0},
        {confman_skip, "skip", nullptr, 0, 0, 0},
        {confman_end, nullptr, nullptr, 0, 0, 0},
    };
    confman_parse_line("300 -5000 anything", clamped); // 300 & 255 = 44, held at 20
    EXPECT_EQ(small, 20);
    EXPECT_EQ(number, -100);
    // Now the opposite bounds: 3 is raised to 10 and 5000 is held at 100. The line may end before
    // the skip entry.
    confman_parse_line("3 5000", clamped);
    EXPECT_EQ(small, 10);
    EXPECT_EQ(number, 100);
}

TEST(Confman, ListsReadFromThePackUntilTheirEnd)
{
    temp_folder dir;
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += std::string(1, char('a' + i % 26)) + " file" + std::to_string(i) + ".glsl\n";
    // Entry names are the list's folder and file joined together; the folder here brings its own
    // backslash.
    ASSERT_EQ(open_separate_pack({
                  {"wendarolith\\shaders\\list.txt", bytes_of(thirty)},
                  {"timeline.ctd", bytes_of("one 1 1 1 cross 1\r\n\r\n two\r\ntwo 2 0 0 adds 0\r\n# comment\r\nthree 3\r\n")},
              }),
              0);

    // The 26 is the record limit. Reading stops with four of the thirty lines left, and the last
    // record taken is i = 25, which gives Z and file25.glsl.
    confman shaders{"SHADERS", "wendarolith\\shaders\\", "list.txt", nullptr, 26, 0, nullptr, 0, {}};
    ASSERT_EQ(confman_open(&shaders), 1);
    int records = 0;
    while (confman_read_record(&shaders, shader_fields))
        ++records;
    EXPECT_EQ(records, 26);
    EXPECT_EQ(shader_key, 'Z');
    EXPECT_STREQ(shader_file, "file25.glsl");
    confman_close(&shaders);

    confman timeline{"TIMELINE", "", "timeline.ctd", nullptr, 1024, 0, nullptr, 0, {}};
    ASSERT_EQ(confman_open(&timeline), 1);
    std::vector<std::string> seen;
    reset_record();
    while (confman_read_record(&timeline, timeline_fields)) {
        seen.push_back(show(rec));
        // Without a fresh reset, the empty line would show the values of the record before it.
        reset_record();
    }
    // The empty line and the blank-led line are records that set nothing; '#' ends the list.
    EXPECT_EQ(seen, (std::vector<std::string>{"one|1|1|1|cross|1", "-|-9|99|-9|-|99", "-|-9|99|-9|-|99",
                                              "two|2|0|0|adds|0"}));
    EXPECT_EQ(timeline.records_read, 4);
    confman_close(&timeline);
    close_pack();
}

TEST(Confman, OpenFallsBackFromTheKeysFileToTheDefault)
{
    temp_folder dir;
    ASSERT_EQ(open_separate_pack({{"lists\\default.txt", bytes_of("d 1\n")}, {"lists\\chosen.txt", bytes_of("c 1\n")}}), 0);
    // These rows are not removed at the end of the test, so the keys have distinctive names that
    // other lookups are unlikely to share.
    config_add_line("confman_test_good=chosen.txt");
    config_add_line("confman_test_bad=missing.txt");

    // The member lines holds messages that must appear in the log. A key naming an absent file
    // logs one and falls back to the default; an unset key goes to the default directly; if the
    // default is absent too, opening gives 0.
    struct row {
        const char *key;
        const char *file;
        int result;
        std::vector<std::string> lines;
    } rows[] = {
        {"confman_test_good", "default.txt", 1, {}},
        {"confman_test_bad", "default.txt", 1,
         {"LIST: can't open config: lists\\missing.txt defined by 'confman_test_bad'"}},
        {"confman_test_unset", "default.txt", 1, {}},
        {"confman_test_bad", "gone.txt", 0,
         {"LIST: can't open config: lists\\missing.txt defined by 'confman_test_bad'",
          "LIST: can't open default config: lists\\gone.txt"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + r.file);
        log_capture cap;
        confman list{"LIST", "lists\\", r.file, r.key, 10, 0, nullptr, 0, {}};
        EXPECT_EQ(confman_open(&list), r.result);
        for (const auto &line : r.lines)
            EXPECT_TRUE(cap.has(line)) << line;
        // A list that failed to open is neither read nor closed. The letter shows which file was
        // opened: C comes from chosen.txt, D from default.txt.
        if (r.result) {
            shader_key = 0;
            EXPECT_EQ(confman_read_record(&list, shader_fields), 1);
            EXPECT_EQ(shader_key, std::string(r.key) == "confman_test_good" ? 'C' : 'D');
            confman_close(&list);
        }
    }
    close_pack();
}

namespace {
timeline_record saved[2] = {
    {"intro", 5000, 1, 2000, "cross", 1},
    {"outro", 90000, 0, 0, "adds", 0},
};
timeline_record *bound;
confman_field bound_fields[7];

// confman_save calls this with the index of the record to write. The record is copied into a
// static, so the addresses put in bound_fields outlive the call and are the same for each index.
void bind_saved(int i)
{
    const timeline_record &r = saved[i];
    static timeline_record copy;
    copy = r;
    bound = &copy;
    bound_fields[0] = {confman_text, "preset", copy.preset, 0, 0, 128};
    bound_fields[1] = {confman_number, "time", &copy.time, 0, 0, 0};
    bound_fields[2] = {confman_small_number, "xfade", &copy.xfade, 0, 0, 0};
    bound_fields[3] = {confman_number, "xfade_time", &copy.xfade_time, 0, 0, 0};
    bound_fields[4] = {confman_text, "xfade_type", copy.xfade_type, 0, 0, 16};
    bound_fields[5] = {confman_small_number, "active", &copy.active, 0, 0, 0};
    bound_fields[6] = {confman_end, nullptr, nullptr, 0, 0, 0};
}
}

TEST(Confman, ASavedTimelineListLoadsAgain)
{
    temp_folder dir;
    // The pack holds other files but no timeline list.
    ASSERT_EQ(open_separate_pack({{"other.txt", bytes_of("x")}}), 0);
    temp_folder::write("dat/timeline.ctd", std::string(500, 'z')); // an older, longer file
    confman timeline{"TIMELINE", "", "timeline.ctd", nullptr, 1024, 0, nullptr, 0, {}};
    // Fills bound_fields before the table is handed to the save.
    bind_saved(0);
    EXPECT_EQ(confman_save(&timeline, bound_fields, 2, bind_saved), 1);

    std::vector<uint8_t> written = temp_folder::read("dat/timeline.ctd");
    // Comparing the whole file proves that the older contents were cut off: the two lines take 27
    // + 24 = 51 bytes, and none of the 500 z may follow them.
    EXPECT_EQ(std::string(written.begin(), written.end()), "intro 5000 1 2000 cross 1\r\noutro 90000 0 0 adds 0\r\n");

    // The open pack has no such entry, so this reads the file just written to the dat folder.
    ASSERT_EQ(confman_open(&timeline), 1);
    reset_record();
    ASSERT_EQ(confman_read_record(&timeline, timeline_fields), 1);
    EXPECT_EQ(show(rec), "intro|5000|1|2000|cross|1");
    ASSERT_EQ(confman_read_record(&timeline, timeline_fields), 1);
    EXPECT_EQ(show(rec), "outro|90000|0|0|adds|0");
    // Two records are far below the limit of 1024, so here it is the end of the file that ends the
    // list.
    EXPECT_EQ(confman_read_record(&timeline, timeline_fields), 0);
    confman_close(&timeline);

    // A list in a folder gets the separator between folder and file.
    confman nested{"NESTED", "lists", "saved.txt", nullptr, 4, 0, nullptr, 0, {}};
    confman_save(&nested, bound_fields, 1, bind_saved);
    EXPECT_FALSE(temp_folder::read("dat/lists/saved.txt").empty());
    close_pack();
}

namespace {
char offset_files[2][260];
confman_field offset_fields[] = {
    {confman_quoted_text, "file1", offset_files[0], 0, 0, 260},
    {confman_quoted_text, "file2", offset_files[1], 0, 0, 260},
    {confman_end, nullptr, nullptr, 0, 0, 0},
};
// There is nothing to load: offset_fields points at fixed buffers that the test fills itself
// before saving.
void bind_offsets(int) {}
} // namespace

TEST(Confman, QuotedTextsAreSavedSoThatTheyReadBack)
{
    temp_folder dir;
    ASSERT_EQ(open_separate_pack({{"other.txt", bytes_of("x")}}), 0);
    confman offsets{"POSTEFFECTS-OFFSET", "", "offsets.txt", nullptr, 32, 0, nullptr, 0, {}};
    struct save_case {
        const char *file1, *file2;
        const char *line;              // as written
        const char *read1, *read2;     // as read back
    } cases[] = {
        {"a.tga", "my font.ttf", "a.tga \"my font.ttf\"\r\n", "a.tga", "my font.ttf"},
        // The first field is read without quotes: its text up to the first blank is what
        // can come back, and the second field keeps its place.
        {"glow pass.tga", "b.tga", "glow b.tga\r\n", "glow", "b.tga"},
    };
    for (const save_case &c : cases) {
        SCOPED_TRACE(c.file1);
        std::strcpy(offset_files[0], c.file1);
        std::strcpy(offset_files[1], c.file2);
        confman_save(&offsets, offset_fields, 1, bind_offsets);
        std::vector<uint8_t> written = temp_folder::read("dat/offsets.txt");
        EXPECT_EQ(std::string(written.begin(), written.end()), c.line);
        // Overwritten so that the checks below cannot pass on text left over from the save.
        std::strcpy(offset_files[0], "-");
        std::strcpy(offset_files[1], "-");
        ASSERT_EQ(confman_open(&offsets), 1);
        EXPECT_EQ(confman_read_record(&offsets, offset_fields), 1);
        confman_close(&offsets);
        EXPECT_STREQ(offset_files[0], c.read1);
        EXPECT_STREQ(offset_files[1], c.read2);
    }
    close_pack();
}

TEST(Confman, SaveReportsAFileItCannotCreate)
{
    temp_folder dir;
    temp_folder::write("dat", "a file where the data folder should be");
    confman timeline{"TIMELINE", "", "timeline.ctd", nullptr, 1024, 0, nullptr, 0, {}};
    log_capture cap;
    bind_saved(0);
    // Failure shows in two ways, the result 0 and a log line carrying the list's name and file.
    EXPECT_EQ(confman_save(&timeline, bound_fields, 1, bind_saved), 0);
    EXPECT_TRUE(cap.has("confman: error saving config TIMELINE to file timeline.ctd"));
}

TEST(LineReader, SplitsLinesWithoutGivingByte15AMeaning)
{
    // The literal is split after \x0f because a hex escape takes all hex digits that follow it,
    // and the letters e and f would be swallowed.
    std::string text = "ab\r\ncd\x0f" "ef\n\n" + std::string(10, 'x');
    // The buffer goes to the reader by address and the test does not free it. After closing, the
    // reader's own pointer has to be null.
    auto *buffer = static_cast<uint8_t *>(std::malloc(text.size()));
    std::memcpy(buffer, text.data(), text.size());
    line_reader reader;
    line_reader_open_memory(&reader, &buffer, static_cast<int32_t>(text.size()));
    // Room for seven characters and the terminator. The ten x therefore come out as 7 and then 3:
    // the rest of an overlong line is returned by the next read, not dropped.
    char line[8];
    std::vector<std::string> got;
    while (line_reader_read(&reader, line, sizeof line))
        got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd\x0f" "ef", "", "xxxxxxx", "xxx"}));
    line_reader_close(&reader);
    EXPECT_EQ(reader.buffer, nullptr);
}
