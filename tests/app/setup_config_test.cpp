// The launcher's settings model: the four tables against the configuration file they write,
// the check's report, the save with its backup and the function-key loader.
#include "tests/app/setup_fixture.h"

#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string source_file(const std::string &relative)
{
    std::ifstream in(std::string(WL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string text_of(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The golden file is kept with LF line ends; the writer ends its lines with CR LF.
std::string crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// What setup_config_write_section writes for the table.
std::string written(const setup_row *table)
{
    const int file = sys_file_create("section.ini");
    EXPECT_GE(file, 0);
    EXPECT_TRUE(setup_config_write_section(file, table));
    sys_file_close(file);
    return text_of(temp_folder::read("section.ini"));
}

bool has_line(const std::string &text, const std::string &line)
{
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

class SetupConfig : public SetupTest {
protected:
    temp_folder folder;
};

// The golden file was written from the tables as they are listed, with every value 0 and every
// text its default: comment lines, section blocks, ";" before disabled keys, values by type.
TEST_F(SetupConfig, FreshTablesSaveTheListedConfiguration)
{
    str_format(config_table.file_name, "%s", "wendarolith.ini");
    ASSERT_TRUE(setup_config_save());
    const std::string saved = text_of(temp_folder::read("wendarolith.ini"));
    const std::string expected = crlf(source_file("tests/app/golden/setup_fresh.ini"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(saved, expected);
}

TEST_F(SetupConfig, LayoutFlagsAreThoseListed)
{
    std::map<std::string, int> listed;
    std::istringstream lines(source_file("tests/app/golden/setup_flags.txt"));
    std::string table, key;
    int flags = 0;
    while (lines >> table >> key >> std::hex >> flags)
        listed[table + " " + key] = flags;
    ASSERT_EQ(listed.size(), 57u);
    const std::pair<const char *, setup_row *> tables[] = {
        {"engine", setup_rows_engine}, {"sources", setup_rows_sources},
        {"midi_mixer", setup_rows_midi_mixer}, {"midi", setup_rows_midi}};
    for (const auto &[name, rows] : tables)
        for (const setup_row *r = rows; r->key; ++r) {
            const auto found = listed.find(std::string(name) + " " + r->key);
            EXPECT_EQ(r->flags, found == listed.end() ? 0 : found->second) << name << " " << r->key;
        }
    // The rows that end the MIDI tables carry the monitor's section; the others are bare.
    for (const setup_row *end : {&setup_rows_midi_mixer[setup_rows_midi_mixer_count], &setup_rows_midi[setup_rows_midi_count]}) {
        EXPECT_EQ(end->key, nullptr);
        EXPECT_EQ(end->flags, 0x08);
        EXPECT_EQ(end->type, setup_end_marker);
        EXPECT_STREQ(end->section_title, "Midi Monitor");
    }
    EXPECT_EQ(setup_rows_engine[setup_rows_engine_count].key, nullptr);
    EXPECT_EQ(setup_rows_sources[setup_rows_sources_count].key, nullptr);
}

TEST_F(SetupConfig, ValuesAreWrittenByRowType)
{
    struct value_case {
        setup_row *table;
        const char *key;
        int32_t value;
        uint8_t enabled;
        const char *line;
    } cases[] = {
        {setup_rows_engine, "resolution", 3, 1, "resolution=1280x720"},
        {setup_rows_engine, "resolution", 4, 0, ";resolution=1920x1080"},
        {setup_rows_engine, "render_cores", 3, 1, "render_cores=4"},
        {setup_rows_engine, "display_primary", 1, 1, "display_primary=gui"},
        {setup_rows_engine, "display_secondary", 2, 1, "display_secondary=output"},
        {setup_rows_engine, "output_mode", 27, 1, "output_mode=2560x1600"},
        {setup_rows_engine, "output_mode", 15, 1, "output_mode=1366x768"},
        {setup_rows_engine, "gui_mode", 16, 1, "gui_mode=1920x1080"}, // the list's second 1920x1080
        {setup_rows_engine, "gui_mode", 20, 1, "gui_mode=1536x864"},
        {setup_rows_engine, "gui_windowed_type", 2, 1, "gui_windowed_type=wide"},
        {setup_rows_engine, "fps_max", 60, 1, "fps_max=60"},
        {setup_rows_engine, "output_shift_x", -3, 0, ";output_shift_x=-3"},
        {setup_rows_engine, "fastquit", 5, 1, "fastquit"},
        {setup_rows_midi_mixer, "midi_mixer_xfade", 21, 1, "midi_mixer_xfade=21"},
        {setup_rows_midi, "midi_snap_screen", 64, 0, ";midi_snap_screen=64"},
        {setup_rows_sources, "tool_browser", 3, 1, "tool_browser"},
    };
    for (const value_case &c : cases) {
        SCOPED_TRACE(c.line);
        setup_rows_reset();
        setup_row &r = row_of(c.table, c.key);
        r.value = c.value;
        r.enabled = c.enabled;
        EXPECT_TRUE(has_line(written(c.table), c.line));
    }
}

TEST_F(SetupConfig, SourceRowsBoundToAFunctionKeyAddItsLine)
{
    struct fkey_case {
        int32_t value;
        const char *second; // null: no second line
    } cases[] = {{13, "cf3=aviplay"}, {3, "f3=aviplay"}, {10, "f10=aviplay"}, {20, "cf10=aviplay"},
                 {0, nullptr},    {21, nullptr}};
    for (const fkey_case &c : cases) {
        SCOPED_TRACE(c.value);
        setup_rows_reset();
        row_of(setup_rows_sources, "source_aviplay").value = c.value;
        const std::string text = written(setup_rows_sources);
        const std::string first = ";source_aviplay\r\n";
        const size_t at = text.find(first);
        ASSERT_NE(at, std::string::npos);
        const std::string next = text.substr(at + first.size(), text.find("\r\n", at + first.size()) - at - first.size());
        EXPECT_EQ(next, c.second ? c.second : ";aviplay_list=list.txt");
    }
}

TEST_F(SetupConfig, TextRowsWriteTheirCurrentText)
{
    setup_row &replay = row_of(setup_rows_engine, "replay");
    EXPECT_TRUE(has_line(written(setup_rows_engine), ";replay=timeline.ctl"));
    // A loaded text counts only for a row that is on.
    replay.loaded_text = "other.ctl";
    EXPECT_TRUE(has_line(written(setup_rows_engine), ";replay=timeline.ctl"));
    replay.enabled = 1;
    EXPECT_TRUE(has_line(written(setup_rows_engine), "replay=other.ctl"));
    // Once built, the text entry's text is the row's text.
    setup_row_build(&replay, {0, {60, 60, 60}, {20, 20, 20}});
    std::strcpy(static_cast<text_entry_item *>(replay.value_item)->text, "edited.ctl");
    EXPECT_TRUE(has_line(written(setup_rows_engine), "replay=edited.ctl"));
}

TEST_F(SetupConfig, TwoSavesKeepOnlyTheNewestBackup)
{
    str_format(config_table.file_name, "%s", "wendarolith.ini");
    temp_folder::write("wendarolith.ini", std::string("old=1\r\n"));
    ASSERT_TRUE(setup_config_save());
    const std::string first = text_of(temp_folder::read("wendarolith.ini"));
    EXPECT_EQ(text_of(temp_folder::read("wendarolith.ini.bak")), "old=1\r\n");

    row_of(setup_rows_engine, "fastquit").enabled = 1;
    ASSERT_TRUE(setup_config_save());
    EXPECT_EQ(text_of(temp_folder::read("wendarolith.ini.bak")), first);
    EXPECT_TRUE(has_line(text_of(temp_folder::read("wendarolith.ini")), "fastquit"));
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"wendarolith.ini", "wendarolith.ini.bak"}));
}

// Without a name the save named no file: it would write a file named "" and a backup
// ".bak". It now takes the configuration file's name first.
TEST_F(SetupConfig, ASaveWithoutAFileNameWritesTheConfigurationFile)
{
    ASSERT_EQ(config_table.file_name[0], 0);
    temp_folder::write(".bak", std::string("someone's file"));
    EXPECT_TRUE(setup_config_save());
    EXPECT_STREQ(config_table.file_name, "wendarolith.ini");
    EXPECT_EQ(text_of(temp_folder::read("wendarolith.ini")), crlf(source_file("tests/app/golden/setup_fresh.ini")));
    EXPECT_EQ(text_of(temp_folder::read(".bak")), "someone's file");
}

// The save looked at no result: a file cut short by a full disk counted as saved.
TEST_F(SetupConfig, ASaveThatCannotWriteEverythingSaysSo)
{
    str_format(config_table.file_name, "%s", "wendarolith.ini");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 200; // the file may not grow past 200 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = setup_config_save();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.has("ERROR (setup_config_save) >> cannot write wendarolith.ini"));
    EXPECT_EQ(temp_folder::read("wendarolith.ini").size(), 200u);

    log.clear();
    str_format(config_table.file_name, "%s", "no_such_folder/wendarolith.ini");
    EXPECT_FALSE(setup_config_save());
    EXPECT_TRUE(log.has("ERROR (setup_config_save) >> cannot create no_such_folder/wendarolith.ini"));
}

TEST_F(SetupConfig, FindTakesEnabledRowsAndStopsAtADisabledEngineRow)
{
    EXPECT_EQ(setup_row_find("avi_dir"), &row_of(setup_rows_engine, "avi_dir"));
    EXPECT_EQ(setup_row_find("source_black"), &row_of(setup_rows_sources, "source_black"));
    EXPECT_EQ(setup_row_find("replay"), nullptr);       // off
    EXPECT_EQ(setup_row_find("source_aviplay"), nullptr); // off
    EXPECT_EQ(setup_row_find("nothing"), nullptr);
    // A disabled engine row ends the search even when the sources table holds the key.
    setup_row &copy = row_of(setup_rows_sources, "noise_list");
    copy.key = "fastquit";
    copy.enabled = 1;
    EXPECT_EQ(setup_row_find("fastquit"), nullptr);
    row_of(setup_rows_engine, "fastquit").enabled = 1;
    EXPECT_EQ(setup_row_find("fastquit"), &row_of(setup_rows_engine, "fastquit"));
}

// The report for the fresh tables in a folder that lacks everything: the three folders of the
// enabled rows are missing; replay, output_shader and gui_wallpaper are off.
TEST_F(SetupConfig, CheckReportsWhatIsMissing)
{
    str_format(config_table.file_name, "%s", "wendarolith.ini");
    engine_clock.now_ms = 777;
    setup_config_check();
    EXPECT_EQ(setup_state.error_count, 3);
    EXPECT_EQ(setup_state.report_lines, 1);
    EXPECT_EQ(setup_state.report_time, 777);
    EXPECT_STREQ(setup_state.report,
                 "*** CONFIG #F1#WENDAROLITH.INI#F7# ERROR REPORT ***\n \n"
                 "* INVALID OUTPUT DIRECTORY for saving AVI video files: avi\n"
                 "* INVALID OUTPUT DIRECTORY for saving TGA image snapshots: snap\n"
                 "* INVALID OUTPUT DIRECTORY for saving CRS files (wendarolith's presents): states\n"
                 "\n#FD#[! ^O3^O ERRORS FOUND !]\n");

    // All six tested and passing.
    for (const char *dir : {"avi", "snap", "states"})
        std::filesystem::create_directory(dir);
    temp_folder::write("dat/timeline.ctl", std::string("0 x 1\n"));
    temp_folder::write("dat/wendarolith/shader.tga", std::string("x"));
    temp_folder::write("dat/wendarolith/wallpaper.tga", std::string("x"));
    for (const char *key : {"replay", "output_shader", "gui_wallpaper"})
        row_of(setup_rows_engine, key).enabled = 1;
    setup_config_check();
    EXPECT_EQ(setup_state.error_count, 0);
    EXPECT_STREQ(setup_state.report, "*** CONFIG #F1#WENDAROLITH.INI#F7# ERROR REPORT ***\n \n\n#F3#NO ERRORS FOUND");
}

TEST_F(SetupConfig, CheckLinesOfOneErrorAndOfLongNames)
{
    for (const char *dir : {"avi", "snap", "states"})
        std::filesystem::create_directory(dir);
    setup_row &replay = row_of(setup_rows_engine, "replay");
    replay.enabled = 1;
    replay.loaded_text = "gone.ctl";
    setup_config_check();
    EXPECT_EQ(setup_state.error_count, 1);
    EXPECT_STREQ(setup_state.report, "*** CONFIG #F1##F7# ERROR REPORT ***\n \n"
                                     "* MISSING REPLAY FILE for CTL timeline script recordings: dat\\gone.ctl\n"
                                     "\n#FD#[! ^O1^O ERROR FOUND !]\n");

    // A message is cut to its first 109 characters before its line end.
    const std::string long_name(100, 'x');
    replay.loaded_text = long_name.c_str();
    setup_config_check();
    const std::string message = "MISSING REPLAY FILE for CTL timeline script recordings: dat\\" + long_name;
    const std::string report = setup_state.report;
    EXPECT_NE(report.find("* " + message.substr(0, 109) + "\n"), std::string::npos) << report;
}

TEST_F(SetupConfig, FunctionKeysBindSourceRows)
{
    config_add_line("f3=aviplay");
    config_add_line("cf2=picblur");
    config_add_line("f5=nothing");
    config_add_line("f7=black");
    config_add_line("f8=black"); // a later key that names the same row binds it again
    setup_fkey_bindings_load();
    EXPECT_EQ(row_of(setup_rows_sources, "source_aviplay").value, 3);
    EXPECT_EQ(row_of(setup_rows_sources, "source_picblur").value, 12);
    EXPECT_EQ(row_of(setup_rows_sources, "source_black").value, 8);
    EXPECT_EQ(row_of(setup_rows_sources, "source_ocean").value, 0);

    // The joined key holds at most 63 characters: "source_" and 56 more match, 57 do not.
    for (const int length : {56, 57}) {
        SCOPED_TRACE(length);
        setup_rows_reset();
        config_table = config_store{};
        const std::string name(static_cast<size_t>(length), 'a');
        const std::string key = "source_" + name;
        setup_row &r = row_of(setup_rows_sources, "source_kinect");
        r.key = key.c_str();
        config_add_line(("f1=" + name).c_str());
        setup_fkey_bindings_load();
        EXPECT_EQ(r.value, length == 56 ? 1 : 0);
        r.key = "source_kinect";
    }
}

} // namespace
