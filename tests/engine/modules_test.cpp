/*
 * Runs the registry's start-up, picture news and shutdown over the real table of rows, mostly with
 * fakes answering for the modules. A scenario adds its configuration lines, calls modules_load,
 * and then reads both the calls the fakes recorded and what was left in the rows. The lines have
 * to come before the load, because their keys choose the rows that take part. Registry, decks and
 * configuration are shared globals, so a scenario begins with a fresh fake_modules object or with
 * a reset.
 */
#include "core/decks.h"
#include "core/modules.h"
#include "engine/module_start.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_fakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fakes::call;

// The name alone can be ambiguous: painter is both a tool (row 8) and a source (row 9). Kind is
// tested as a bit mask, so a tool that has gained the tool-answer bit is still found. The result
// is -1 when no row fits.
int row_of(const char *name, uint8_t kind)
{
    for (int i = 0; i < module_count; ++i)
        if (std::strcmp(module_registry[i].name, name) == 0 && (module_registry[i].kind & kind))
            return i;
    return -1;
}

// Keeps the order in which with_code yields the calls, and repeats a row that got the message
// twice, so comparing the result checks order and count together.
std::vector<int> modules_sent(uint32_t code)
{
    std::vector<int> out;
    for (const call &c : fakes::with_code(code))
        out.push_back(c.module);
    return out;
}

TEST(ModuleRegistry, RowsInOrderWithTheirNamesAndKinds)
{
    modules_reset();
    struct row {
        int index;
        const char *name, *short_name;
        uint8_t kind, load_state;
    };
    // A sample of the table. Kind 1 is a source and 2 a tool; kormel is the one sampled row that
    // starts with a load_state other than 0.
    const row rows[] = {
        {0, "black", "black", 1, 0},         {1, "kormel", "kormel", 1, 4},
        {5, "mk-3d", "mk-3d", 1, 0},         {6, "colors", "colors", 2, 0},
        {7, "launchpad", "launchp", 2, 0},   {8, "painter", "painter", 2, 0},
        {9, "painter", "painter", 1, 0},     {12, "clipboard", "clipbrd", 2, 0},
        {24, "mk-schm", "mk-schm", 1, 0},    {30, "ms-dos", "ms-dos", 1, 0},
        {36, "400pins", "400pins", 1, 0},    {46, "btcriver", "btcriver", 1, 0},
        {50, "gridconnect", "gridcon", 1, 0}, {53, "nuv", "nuv", 1, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_STREQ(module_registry[r.index].name, r.name);
        EXPECT_STREQ(module_registry[r.index].short_name, r.short_name);
        EXPECT_EQ(module_registry[r.index].kind, r.kind);
        EXPECT_EQ(module_registry[r.index].load_state, r.load_state);
        EXPECT_NE(module_registry[r.index].proc, nullptr);
    }
    // The limit holds for the whole table, not just the sample: btcriver uses all eight
    // characters, while launchpad has to be shortened to launchp.
    for (int i = 0; i < module_count; ++i)
        EXPECT_LE(std::strlen(module_registry[i].short_name), 8u) << i;
    // The table has one more row after the counted ones, an end mark without proc or name, so
    // index module_count can be read.
    EXPECT_EQ(module_registry[module_count].proc, nullptr);
    EXPECT_STREQ(module_registry[module_count].name, "");
}

// A module that cannot work, answering every message with module_cannot_work.
void not_built_proc(uint32_t code, module_msg *msg)
{
    module_cannot_work(code, msg);
}

TEST(ModuleRegistry, ModulesNotInThisBuildAreSkippedWithTheirError)
{
    // With the real table, one row's module standing for one that is not built: enabled, it
    // answers load_error and start-up skips it.
    config_store saved = config_table;
    // Starting from an empty configuration leaves source_black as the one key in force; the saved
    // copy goes back at the end.
    config_table = config_store{};
    modules_reset();
    const int black = row_of("black", module_kind_source);
    ASSERT_GE(black, 0);
    module_registry[black].proc = not_built_proc;
    config_add_line("source_black");
    {
        log_capture cap;
        modules_load();
        EXPECT_TRUE(cap.has("SOURCE > black < loading"));
        EXPECT_TRUE(cap.has("source > black < skipping due to error"));
        // The about screen is built: it loads, with or without its files.
        EXPECT_FALSE(cap.has("source > kormel < skipping due to error"));
    }
    // This includes kormel, which starts at 4 after a reset and loads without an error, yet also
    // ends at 0.
    for (int i = 0; i < module_count; ++i)
        EXPECT_EQ(module_registry[i].load_state, 0) << i;
    EXPECT_EQ(tools_loaded, 0);
    // Loading leaves its results in the decks, the registry and the picture cache, so all three
    // are reset before the next test.
    decks_reset();
    modules_reset();
    imgcache_reset();
    config_table = saved;
}

TEST(ModuleRegistry, ConfigurationKeysChooseTheRowsThatLoad)
{
    struct scenario {
        const char *what;
        std::vector<const char *> lines;
        std::vector<int> loaded; // rows receiving message 0, in order
    };
    const int painter_tool = row_of("painter", module_kind_tool);
    const int painter_source = row_of("painter", module_kind_source);
    const int gifmaker = row_of("gifmaker", module_kind_tool);
    // Rows load in table order, not in the order of the lines: source_black, tool_gifmaker,
    // source_nuv gives 0, 1, gifmaker, 53. Row 1 is in each list because it needs no key and
    // sources_off does not stop it. Other rows need the prefix of their own kind followed by the
    // full name.
    const scenario cases[] = {
        {"nothing named: only the always-initialised row", {}, {1}},
        {"source and tool keys", {"source_black", "tool_gifmaker", "source_nuv"}, {0, 1, gifmaker, 53}},
        {"sources_off turns every key off", {"sources_off", "source_black", "tool_colors"}, {1}},
        {"a tool key does not load a source row", {"tool_black", "source_colors"}, {1}},
        {"a prefix of a name is not the name", {"source_mk", "source_mk-3"}, {1}},
        {"painter as a source only", {"source_painter"}, {1, painter_source}},
        {"painter as a tool only", {"tool_painter"}, {1, painter_tool}},
        {"the always-initialised row with its own key", {"source_kormel"}, {1}},
    };
    for (const scenario &s : cases) {
        SCOPED_TRACE(s.what);
        fake_modules fx;
        for (const char *line : s.lines)
            fake_modules::config(line);
        modules_load();
        EXPECT_EQ(modules_sent(module_msg_load), s.loaded);
        // The always-initialised row ends unloaded: no message 13.
        std::vector<int> expect_13;
        for (int m : s.loaded)
            if (m != 1)
                expect_13.push_back(m);
        EXPECT_EQ(modules_sent(module_msg_all_loaded), expect_13);
        EXPECT_EQ(module_registry[1].load_state, 0);
        // Each load message must carry the name of the row it goes to, so a name left over from
        // the row before would show here.
        for (const call &c : fakes::with_code(module_msg_load))
            EXPECT_EQ(c.name, module_registry[c.module].name);
    }
}

TEST(ModuleRegistry, LoadAnswersSizeDecksAndMarkTools)
{
    fake_modules fx;
    const int gifmaker = row_of("gifmaker", module_kind_tool);
    const int colors = row_of("colors", module_kind_tool);
    fake_modules::config("source_black");
    fake_modules::config("source_plasma");
    fake_modules::config("tool_gifmaker");
    fake_modules::config("tool_colors");
    fakes::modules[0].state_size = 40;
    fakes::modules[1].state_size = 100;  // the always-initialised row sizes the decks too
    fakes::modules[32].state_size = 300; // plasma fails, and still sizes them
    fakes::modules[32].load_error = true;
    fakes::modules[gifmaker].tool_flag = true;
    fakes::modules[colors].load_error = true;

    log_capture cap;
    modules_load();
    // The largest of 40, 100 and 300 wins. It becomes the size of each deck buffer, so the state
    // of whichever module asked for less fits as well.
    EXPECT_EQ(module_state_max, 300);
    EXPECT_EQ(module_registry[0].load_state, 1);
    EXPECT_EQ(module_registry[0].state_size, 40);
    // The row holds the very pointer the module answered with, not the address of a copy.
    EXPECT_EQ(module_registry[0].state, fakes::states[0].data());
    EXPECT_EQ(module_registry[32].load_state, 0);
    EXPECT_EQ(module_registry[32].state, nullptr);
    EXPECT_TRUE(cap.has("source > plasma < skipping due to error"));
    // The error line begins with "source" for tools too: colors is a tool row.
    EXPECT_TRUE(cap.has("source > colors < skipping due to error"));
    // The flag adds a second bit to the kind and leaves the tool bit in place. Since colors
    // failed, it keeps its plain kind and is not counted in tools_loaded.
    EXPECT_EQ(module_registry[gifmaker].kind, module_kind_tool | module_kind_tool_answer);
    EXPECT_EQ(module_registry[colors].kind, module_kind_tool);
    EXPECT_EQ(tools_loaded, 1);
    // The all-loaded message skips the two rows that failed as well as kormel, which did load.
    EXPECT_EQ(modules_sent(module_msg_all_loaded), (std::vector<int>{0, gifmaker}));

    // Seven instance buffers of module_state_max bytes, zeroed.
    for (int row = 0; row < deck_count; ++row) {
        // This has to be an ASSERT, because the loop below reads through the pointer.
        ASSERT_NE(decks[row].state, nullptr) << row;
        const auto *bytes = static_cast<const uint8_t *>(decks[row].state);
        for (int i = 0; i < module_state_max; ++i)
            ASSERT_EQ(bytes[i], 0) << row << " " << i;
    }
    // The registry got its noise picture.
    EXPECT_EQ(imgcache_count(), 1);
}

TEST(ModuleRegistry, EachToolAnswersItsOwnToolFlag)
{
    // The block serves all rows in turn: a tool that does not set the flag must not inherit
    // the answer of the tool loaded before it.
    fake_modules fx;
    const int gifmaker = row_of("gifmaker", module_kind_tool);
    const int browser = row_of("browser", module_kind_tool);
    // The tool with the flag must come first in the table; otherwise there would be no earlier
    // answer for browser to inherit and the test would prove nothing.
    ASSERT_LT(gifmaker, browser);
    fake_modules::config("tool_gifmaker");
    fake_modules::config("tool_browser");
    fakes::modules[gifmaker].tool_flag = true;
    fake_modules::load_quietly();
    EXPECT_EQ(module_registry[gifmaker].kind, module_kind_tool | module_kind_tool_answer);
    EXPECT_EQ(module_registry[browser].kind, module_kind_tool);
    // Both count as loaded tools, with or without the flag.
    EXPECT_EQ(tools_loaded, 2);
}

TEST(ModuleRegistry, OvercontrolKeyIsAlwaysSourceAndTheLaterRowWins)
{
    {
        fake_modules fx;
        fake_modules::config("tool_gifmaker");
        fake_modules::config("tool_gifmaker_overcontrol");
        modules_load();
        // The key is looked up with the source_ prefix even for a tool, so the tool_ form has no
        // effect and the value stays 0.
        EXPECT_EQ(overcontrol_module, 0);
    }
    {
        fake_modules fx;
        fake_modules::config("tool_gifmaker");
        fake_modules::config("source_gifmaker_overcontrol");
        modules_load();
        EXPECT_EQ(overcontrol_module, row_of("gifmaker", module_kind_tool));
    }
    {
        fake_modules fx;
        for (const char *line : {"source_black", "source_plasma", "source_black_overcontrol",
                                 "source_plasma_overcontrol"})
            fake_modules::config(line);
        modules_load();
        // Rows 0 and 32 both load and both ask for the role; the later one replaces the earlier.
        EXPECT_EQ(overcontrol_module, 32);
    }
    {
        fake_modules fx; // a failed module is never the overcontrol module
        fake_modules::config("source_plasma");
        fake_modules::config("source_plasma_overcontrol");
        fakes::modules[32].load_error = true;
        modules_load();
        EXPECT_EQ(overcontrol_module, 0);
    }
}

TEST(ModuleRegistry, HeavyModulesAreReportedAbove32Megabytes)
{
    // The limit behaves like one on whole megabytes: 34603007 bytes, one short of 33 MB, still
    // count as 32 and stay unreported, and one byte more is logged as 33 MB.
    const struct {
        int64_t grow;
        bool logged;
    } cases[] = {{32ll << 20, false}, {(33ll << 20) - 1, false}, {33ll << 20, true}};
    for (const auto &c : cases) {
        fake_modules fx;
        fake_modules::config("source_black");
        fake_modules::config("tool_colors");
        fakes::modules[0].grow_bytes = c.grow;
        fakes::modules[6].grow_bytes = c.grow;
        fakes::modules[1].grow_bytes = c.grow; // the always-initialised row is never reported
        log_capture cap;
        modules_load();
        EXPECT_EQ(cap.has("SOURCE > black < use 33 MB"), c.logged) << c.grow;
        EXPECT_EQ(cap.has("TOOL > colors < use 33 MB"), c.logged) << c.grow;
        EXPECT_FALSE(cap.contains("kormel < use"));
    }
}

TEST(ModuleRegistry, ShutdownAndPictureNewsReachLoadedRowsOnly)
{
    fake_modules fx;
    fake_modules::config("source_black");
    fake_modules::config("source_plasma");
    fake_modules::config("source_nuv");
    fakes::modules[32].load_error = true;
    fake_modules::load_quietly();

    picture pic{};
    modules_notify_picture(0, &pic);
    const auto news = fakes::with_code(module_msg_picture_news);
    // Two calls for three configured sources: plasma failed to load and gets no news. The ASSERT
    // guards the indexing that follows.
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].module, 0);
    EXPECT_EQ(news[0].name, "black");
    EXPECT_EQ(news[1].module, 53);

    // Drops the calls from loading and from the news, so the recorded sequence starts with the
    // shutdown.
    fakes::calls.clear();
    modules_shutdown();
    // Rows are shut down in table order and pfx comes after them. The failed plasma row gets no
    // shutdown message, as it was never loaded.
    EXPECT_EQ(fakes::sequence(), (std::vector<std::pair<int, uint32_t>>{
                                     {0, module_msg_shutdown}, {53, module_msg_shutdown}, {fakes::pfx, module_msg_shutdown}}));
    // The pointer and the size are cleared together with the load state, so a row does not go on
    // naming state its module has given up.
    for (int i : {0, 53}) {
        EXPECT_EQ(module_registry[i].load_state, 0);
        EXPECT_EQ(module_registry[i].state, nullptr);
        EXPECT_EQ(module_registry[i].state_size, 0);
    }
    // Nothing is loaded any more: picture news reaches nobody.
    fakes::calls.clear();
    modules_notify_picture(0, &pic);
    EXPECT_TRUE(fakes::calls.empty());
}

TEST(ModuleRegistry, PictureNewsCarriesKindAndPicture)
{
    fake_modules fx;
    fake_modules::config("source_black");
    fake_modules::load_quietly();
    // The lambda below captures nothing, so that it can serve as a plain function, and therefore
    // reports through statics. The start value 99 differs from the expected kind 0, so a message
    // that never arrives fails the test.
    static picture *seen = nullptr;
    static uint8_t seen_kind = 99;
    // The proc is replaced after loading: the fake has answered the load and the row counts as
    // loaded, and this function sees just the later messages.
    module_registry[0].proc = [](uint32_t code, module_msg *msg) {
        if (code == module_msg_picture_news) {
            seen = msg->pic;
            seen_kind = msg->pic_kind;
        }
    };
    picture pic{};
    modules_notify_picture(0, &pic);
    EXPECT_EQ(seen, &pic);
    EXPECT_EQ(seen_kind, 0);
}

} // namespace
