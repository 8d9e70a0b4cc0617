// The program's icon on its main window, on a virtual X display of the test's own where a
// helper connection reads the icon as a window manager does.
#include "app/shell.h"
#include "app/window_icon.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "gui/gui.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tga_fixture.h"
#include "tests/support/x11_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// A 2 x 2 icon, stored bottom-up with 8 alpha bits; picture pixel (x, y), row 0 at the top,
// as 0xAARRGGBB.
const uint32_t icon_pixels[4] = {0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC};

std::vector<uint8_t> icon_file()
{
    std::vector<uint8_t> body;
    for (int row : {1, 0})
        for (int x = 0; x < 2; ++x) {
            const uint32_t p = icon_pixels[row * 2 + x];
            for (int b = 0; b < 4; ++b)
                body.push_back(static_cast<uint8_t>(p >> (8 * b)));
        }
    return tga_file(2, 32, 2, 2, body, 0, 8);
}

const std::vector<uint32_t> expected_icon = {2, 2, icon_pixels[0], icon_pixels[1], icon_pixels[2], icon_pixels[3]};

class WindowIcon : public x11_test {
protected:
    void SetUp() override
    {
        x11_test::SetUp();
        if (!set_up())
            return;
        shell_state_reset();
        temp_folder::write("dat/wendarolith/icon.tga", icon_file());
    }
    void TearDown() override
    {
        windowed_gui_release();
        shell_state_reset();
        engine_settings = {};
        gui_state = {};
        x11_test::TearDown();
    }
    temp_folder folder;
};

TEST_F(WindowIcon, IsThePacksPicture)
{
    const sys_window w = sys_window_create("with icon", 0, 0, 16, 16, 0);
    window_icon_give(w);
    sys_main_thread_serve();
    EXPECT_EQ(x.icon_of("with icon"), expected_icon);

    std::filesystem::remove("dat/wendarolith/icon.tga");
    const sys_window bare = sys_window_create("without icon", 0, 0, 16, 16, 0);
    window_icon_give(bare);
    sys_main_thread_serve();
    EXPECT_TRUE(x.icon_of("without icon").empty());
}

TEST_F(WindowIcon, TheWindowedGuisMainWindowCarriesIt)
{
    render_size_scope size(64, 32);
    engine_settings.gui_windowed = 1;
    windowed_gui_create();
    sys_main_thread_serve();
    ASSERT_EQ(gui_window_surface.active, 1);
    EXPECT_EQ(x.icon_of(shell_title), expected_icon);
}

} // namespace
