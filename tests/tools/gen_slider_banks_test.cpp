// The banks that gen_slider_banks writes for the slider source, loaded as the slider loads
// them.
#include "core/engine_settings.h"
#include "gfx/picture_load.h"
#include "sources/slider/slider.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(gen_slider_banks, three_banks_one_tall_picture_and_one_missing_entry)
{
    source_data_tree tree;
    const std::filesystem::path slider = tree.path() / "dat" / "slider";
    for (const char *folder : {"ramps", "waves", "tower"})
        std::filesystem::create_directories(slider / folder);
    // Each pair is a file below dat/slider and the kind that makes the tool write it. No pair
    // writes ramps/missing.tga, which the check of the log further down depends on.
    const std::pair<const char *, const char *> files[] = {
        {"list.txt", "list"},           {"ramps/list.txt", "ramps_list"}, {"ramps/a.tga", "ramps_a"},
        {"ramps/b.tga", "ramps_b"},     {"ramps/c.tga", "ramps_c"},       {"waves/list.txt", "waves_list"},
        {"waves/w1.tga", "waves_w1"},   {"waves/w2.tga", "waves_w2"},     {"waves/w3.tga", "waves_w3"},
        {"waves/w4.tga", "waves_w4"},   {"tower/list.txt", "tower_list"}, {"tower/tower.tga", "tower_tower"},
        {"tower/grey.tga", "tower_grey"},
    };
    for (const auto &[name, kind] : files)
        ASSERT_EQ(run_tool("gen_slider_banks", (slider / name).string() + " " + kind), 0) << kind;
    EXPECT_EQ(run_tool("gen_slider_banks", (slider / "x").string() + " nothing"), 2);

    // The flag is cleared just for the load and put back before the checks. The log capture has to
    // exist before slider_load, or the message about the missing file would be lost.
    const uint8_t gui = engine_settings.gui_shown;
    engine_settings.gui_shown = 0;
    log_capture log;
    slider_load();
    engine_settings.gui_shown = gui;

    // The counts match the pictures written for ramps (three), waves (four) and tower (two). The
    // entry for missing.tga is therefore logged but not counted, and the bank keeps its other
    // pictures. A change to a list in the generator has to be matched here.
    struct {
        int32_t bank, count, still, cross;
        uint8_t rand;
    } const banks[] = {{1, 3, 3000, 1000, 0}, {26, 4, 4000, 1000, 1}, {29, 2, 6000, 1500, 0}};
    for (const auto &b : banks) {
        EXPECT_EQ(slider_banks[b.bank].count, b.count) << b.bank;
        EXPECT_EQ(slider_banks[b.bank].still_ms, b.still) << b.bank;
        EXPECT_EQ(slider_banks[b.bank].cross_ms, b.cross) << b.bank;
        EXPECT_EQ(slider_banks[b.bank].rand, b.rand) << b.bank;
    }
    EXPECT_TRUE(log.has("!slider! file slider\\ramps\\missing.tga doesn't exist!"));
    // Fitted to a 1280-pixel frame width the tower is 2560 rows high: it scrolls.
    picture tower{};
    // Width 640 doubles to 1280, which takes the height from 1280 to 2560, so both numbers matter
    // to the scrolling.
    ASSERT_EQ(picture_read_header("slider\\tower\\tower.tga", &tower), 0);
    EXPECT_EQ(tower.width, 640);
    EXPECT_EQ(tower.height, 1280);
    picture grey{};
    ASSERT_EQ(picture_read_header("slider\\tower\\grey.tga", &grey), 0);
    EXPECT_EQ(grey.type, 1);
}

} // namespace
