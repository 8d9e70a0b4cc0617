// The info view's and the toolbar's pictures that gen_gui_icons writes: the sizes the
// windows rely on, the tab strip's two looks and separator, and the animated buttons' blank
// first and last columns.
#include "gfx/picture.h"
#include "gfx/tga.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_picture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct written : tool_picture {
    explicit written(const std::string &name) : tool_picture("gen_gui_icons", name) {}
};

TEST(gen_gui_icons, sizes)
{
    temp_folder folder;
    struct size_case {
        const char *name;
        int32_t width, height;
    };
    const size_case cases[] = {
        {"winfoview_sel", 152, 14}, {"ico_fps25_on", 16, 16},  {"ico_fps25_off", 16, 16}, {"ico_rec_on", 16, 16},
        {"ico_rec_off", 16, 16},    {"ico_snap", 17, 16},      {"ico_preset", 17, 16},    {"ico_off", 24, 17},
        {"ico_monoscope", 32, 24},  {"ico_setup", 17, 16},     {"ico_structure", 21, 16}, {"ico_kormel", 17, 17},
        {"ico_lock", 16, 16},       {"wmix_ccol", 40, 32},     {"wmix_keycl", 16, 32},
        {"pst", 376, 8},            {"pst_sel", 40, 40},       {"pst_noicon", 40, 40},
    };
    for (const size_case &c : cases) {
        written w(c.name);
        EXPECT_EQ(w.pic.width, c.width) << c.name;
        EXPECT_EQ(w.pic.height, c.height) << c.name;
    }
    EXPECT_NE(run_tool("gen_gui_icons", "out.tga ico_nothing"), 0);
}

TEST(gen_gui_icons, tab_strip_looks_and_separator)
{
    temp_folder folder;
    written t("winfoview_sel");
    // Tab 0's ground: the histogram page's colour selected, dark unselected.
    EXPECT_EQ(t.rgb(1, 0), 0xE2D008u);
    EXPECT_NE(t.rgb(1, 7), 0xE2D008u);
    EXPECT_EQ(t.rgb(150, 0), 0xB61769u); // tab 4 selected
    for (int32_t y : {0, 6, 7, 13})      // the separator's light middle column in both looks
        EXPECT_EQ(t.rgb(33, y), 0xD2D2DCu) << y;
}

TEST(gen_gui_icons, animated_buttons_leave_their_edges_black)
{
    temp_folder folder;
    for (const char *name : {"ico_snap", "ico_preset"}) {
        written w(name);
        for (int32_t y = 0; y < 16; ++y) {
            EXPECT_EQ(w.rgb(0, y), 0u) << name << " row " << y;
            EXPECT_EQ(w.rgb(16, y), 0u) << name << " row " << y;
        }
        EXPECT_NE(w.rgb(8, 14), 0u) << name; // the tray
    }
}

} // namespace

TEST(gen_gui_icons, colour_strips_run_up_the_hue_wheel)
{
    temp_folder folder;
    for (const char *name : {"wmix_ccol", "wmix_keycl"}) {
        written w(name);
        // The top row marks the value 255: the wheel's last row (255, 0, 4), across the strip.
        EXPECT_EQ(w.rgb(0, 0), 0xFF0004u) << name;
        EXPECT_EQ(w.rgb(w.pic.width - 1, 0), 0xFF0004u) << name;
        // The bottom row marks the values 0..7: red with green rising (the wheel's row 7).
        EXPECT_EQ(w.rgb(0, 31) & 0xFF00FFu, 0xFF0000u) << name;
        EXPECT_GT(w.rgb(0, 31) & 0x00FF00u, 0u) << name;
    }
}

TEST(gen_gui_icons, preset_mark_keeps_the_key_colour_inside_its_frame)
{
    temp_folder folder;
    written w("pst_sel");
    EXPECT_EQ(w.rgb(20, 20), 0x808080u); // left out by the keyed blit
    EXPECT_EQ(w.rgb(0, 0), 0xFFAA00u);
    EXPECT_EQ(w.rgb(39, 20), 0xFFAA00u);
}
