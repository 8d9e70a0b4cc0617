/*
 * Checks how configuration lines become rows in the global config_table and how those rows are
 * looked up, clamped, dumped and filled from built-in sets. The table is shared state, so the
 * fixture empties it around each test, and loops that load several cases empty it again per case.
 * Text goes in through config_add_line, the built-in loader or the defaults. Results are read
 * through the lookup functions, or through lines(), which flattens the rows in order for
 * comparison with an expected list.
 */
#include "core/config.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test starts from an empty table, as the process does.
class Config : public testing::Test {
protected:
    void SetUp() override { config_table = config_store{}; }
    void TearDown() override { config_table = config_store{}; }

    // A row with an empty value is shown as its bare key, so "mmx" and "mmx=" look the same here.
    // Row order is kept, so comparisons cover order as well as content.
    static std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (int i = 0; i < config_table.count; ++i) {
            const config_row &r = config_table.rows[i];
            out.push_back(r.value[0] ? std::string(r.key) + "=" + r.value : r.key);
        }
        return out;
    }
};

} // namespace

TEST_F(Config, AddLineTable)
{
    struct row {
        const char *line;
        bool added;
        const char *key;
        const char *value;
    };
    // The comment check sees the first character before trimming: "# note" is dropped, but " #
    // note" becomes a key. The first '=' splits, so "a=b=c" gives key a and value b=c. Outer
    // blanks are trimmed, tabs are kept, and both halves are lowered.
    const row rows[] = {
        {"# note", false, "", ""},
        {"; note", false, "", ""},
        {"", false, "", ""},
        {" # note", true, "# note", ""},
        {" Res_X = 1280 ", true, "res_x", "1280"},
        {"a=b=c", true, "a", "b=c"},
        {"=5", true, "", "5"},
        {"FastQuit", true, "fastquit", ""},
        {"\tkey\t=\tV\t", true, "\tkey\t", "\tv\t"},
        {"Picblur_Dir=Parolux2017Spot", true, "picblur_dir", "parolux2017spot"},
        {"empty=", true, "empty", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.line);
        // The checks below expect a count of 1 and read rows[0], so rows from earlier cases must
        // be gone.
        config_table = config_store{};
        config_add_line(r.line);
        ASSERT_EQ(config_table.count, r.added ? 1 : 0);
        if (r.added) {
            EXPECT_STREQ(config_table.rows[0].key, r.key);
            EXPECT_STREQ(config_table.rows[0].value, r.value);
        }
    }
}

TEST_F(Config, LookupsFindTheFirstRow)
{
    for (const char *line : {"fps_max=60", "fps_max=30", "fastquit", "=5", "name=wendarolith",
                             "n=12abc", "w=abc", "neg=-1", "big=500", "zeros=0042", "minus=-5",
                             "dot=1.5", "blank="})
        config_add_line(line);

    EXPECT_EQ(config_get_int("fps_max"), 60);
    EXPECT_STREQ(config_get("fps_max"), "60");
    EXPECT_EQ(config_has("fastquit"), 1);
    EXPECT_EQ(config_has_value("fastquit"), 0);
    EXPECT_STREQ(config_get("fastquit"), "");
    // Keys are lowered when added, but a lookup does not lower its argument, so callers have to
    // ask in lower case.
    EXPECT_EQ(config_has("FastQuit"), 0);
    EXPECT_EQ(config_has(""), 1);
    EXPECT_EQ(config_get_int(""), 5);
    EXPECT_EQ(config_has_value("name"), 1);
    EXPECT_EQ(config_equals("name", "wendarolith"), 1);
    EXPECT_EQ(config_equals("name", "Wendarolith"), 0);
    // config_get returns an empty text for a missing key, yet the key does not equal the empty
    // text. config_has tells the two cases apart.
    EXPECT_EQ(config_equals("missing", ""), 0);
    EXPECT_STREQ(config_get("missing"), "");

    EXPECT_EQ(config_get_int("n"), 12);
    EXPECT_EQ(config_get_int("w"), 0);
    EXPECT_EQ(config_get_int("neg"), -1);
    EXPECT_EQ(config_get_int("missing"), -1);
    // A missing key gives -1 even outside the range, while the stored -1 of "neg" is raised to 1.
    // With a range starting at 1, a result of -1 therefore means that the key is absent.
    EXPECT_EQ(config_get_int_clamped("missing", 1, 100), -1);
    EXPECT_EQ(config_get_int_clamped("big", 1, 100), 100);
    EXPECT_EQ(config_get_int_clamped("neg", 1, 100), 1);

    // Only digits count, so a sign or a point fails. An empty value has no wrong character and
    // passes; a missing key does not.
    EXPECT_EQ(config_is_number("blank"), 1);
    EXPECT_EQ(config_is_number("zeros"), 1);
    EXPECT_EQ(config_is_number("minus"), 0);
    EXPECT_EQ(config_is_number("dot"), 0);
    EXPECT_EQ(config_is_number("missing"), 0);
}

TEST_F(Config, FullTableRefusesFurtherRows)
{
    log_capture capture;
    // The temporary string dies at the end of the statement, so a row has to hold its own copy of
    // the text.
    for (int i = 0; i < config_max_rows; ++i)
        config_add_line(("key_" + std::to_string(i) + "=" + std::to_string(i)).c_str());
    ASSERT_EQ(config_table.count, config_max_rows);
    config_add_line("one_too_many=1");
    EXPECT_EQ(config_table.count, config_max_rows);
    EXPECT_EQ(config_has("one_too_many"), 0);
    EXPECT_EQ(config_get_int("key_259"), 259);
    EXPECT_TRUE(capture.has("WARNING (config_add_line) >> table full, line dropped: one_too_many=1"));
}

TEST_F(Config, LongKeysAndValuesAreCut)
{
    std::string key(100, 'K');
    std::string value(100, 'V');
    // Blanks go before the cut, otherwise they would use up some of the 63 characters kept from
    // each 100. Lookups then need the cut key.
    config_add_line(("   " + key + "  =   " + value + "   ").c_str());
    ASSERT_EQ(config_table.count, 1);
    EXPECT_EQ(std::string(config_table.rows[0].key), std::string(63, 'k'));
    EXPECT_EQ(std::string(config_table.rows[0].value), std::string(63, 'v'));
    EXPECT_EQ(config_has(std::string(63, 'k').c_str()), 1);
}

TEST_F(Config, DumpLogsEveryRow)
{
    config_add_line("res_x=1280");
    config_add_line("mmx");
    // Capturing starts after the rows are added, so the exact comparison concerns the dump alone.
    // A row without a value still gets the separating blank.
    log_capture capture;
    config_dump();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"INI: res_x 1280", "INI: mmx "}));
}

TEST_F(Config, BuiltinLinesForEachDisplayChoice)
{
    struct row {
        bool windowed;
        bool second_display;
        std::vector<std::string> display_lines;
    };
    // A window takes precedence: with windowed set, second_display changes nothing. Without it,
    // second_display picks the secondary or the primary output.
    const row rows[] = {
        {true, true, {"display_primary=output", "gui_windowed"}},
        {true, false, {"display_primary=output", "gui_windowed"}},
        {false, true, {"display_secondary=output"}},
        {false, false, {"display_primary=output"}},
    };
    const std::vector<std::string> demo = {
        "fastquit", "no_shutdown_logo", "master_with_fx", "mmx", "replay=timeline_nuv.ctl",
        "res_x=1280", "res_y=720", "render_mth=4", "fps_max=60", "source_mk-3d", "source_nuv",
        "source_izocube", "source_noise", "source_render", "source_picplasma", "source_picwave",
        "source_picmaze", "source_picblock", "source_mk", "source_picblur", "source_mtadist",
        "source_mk-schm", "source_genetron", "picblur_dir=parolux2017spot", "sound_device=0",
        "timeline_music=quillevante.mp3"};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.windowed << r.second_display);
        config_table = config_store{};
        EXPECT_EQ(config_load_builtin("wendarolith.ini", r.windowed, r.second_display), 0);
        std::vector<std::string> expected = demo;
        expected.insert(expected.end(), r.display_lines.begin(), r.display_lines.end());
        EXPECT_EQ(lines(), expected);
        // The name passed to the loader is not recorded for a built-in set.
        EXPECT_EQ(config_table.file_name[0], '\0');
    }
    // The table still holds the last case of the loop, which these checks read.
    EXPECT_EQ(config_has("source_mk-3d"), 1);
    EXPECT_EQ(config_has_value("source_mk-3d"), 0);
    EXPECT_EQ(config_get_int_clamped("fps_max", 1, 99), 60);
}

TEST_F(Config, DefaultLines)
{
    config_add_defaults();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "log", "master_with_fx", "fps_nolimit", "mmx", "interactive",
                           "resolution=800x600", "render_cores=4", "display_primary=gui",
                           "display_secondary=output", "source_painter", "source_copper",
                           "source_render", "tool_painter", "replay=welcome.crs"}));
}
