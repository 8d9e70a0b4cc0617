// The ms-dos source: the text screen in the frame, its messages and keyboard, and the
// project's own BIOS image running in it.
#include "pc_fixture.h"

#include "core/modules.h"
#include "gui/panel.h"
#include "platform/platform.h"
#include "sources/module_procs.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/source_harness.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace msdos_test;

namespace {

constexpr uint32_t cursor_grey = 0xC0C0C0;

void set_cell(int row, int column, uint8_t c, uint8_t attr)
{
    byte_at(msdos_screen_at + 2 * (row * 80 + column)) = c;
    byte_at(msdos_screen_at + 2 * (row * 80 + column) + 1) = attr;
}

class screen : public pc_fixture {
protected:
    // A frame of w x h pixels (exactly: a write past it is caught by the sanitizer).
    std::vector<uint32_t> draw(int w, int h)
    {
        render_size_scope size(w, h);
        std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0x12345678);
        msdos_screen_draw(frame.data());
        return frame;
    }
};

TEST_F(screen, AttributeChoosesTextAndBackgroundColoursAndBit7IsIgnored)
{
    set_cell(0, 0, 0xDB, 0x1F); // full block: every font pixel set
    set_cell(0, 1, 0x20, 0x1F); // space: no font pixel
    set_cell(0, 2, 0xDB, 0x9F);
    set_cell(0, 3, 0x20, 0x9F);
    set_cell(1, 0, 0xDB, 0x6E); // yellow on brown
    set_cell(1, 1, 0x20, 0x6E);
    msdos_pc.cursor_column = 200; // off the screen: not drawn
    std::vector<uint32_t> f = draw(1280, 720);
    auto at = [&](int x, int y) { return f[static_cast<size_t>(y) * 1280 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0 * 16 + 7, 13), 0xFFFFFFu);
    EXPECT_EQ(at(1 * 16 + 7, 13), 0x0000AAu);
    EXPECT_EQ(at(2 * 16 + 7, 13), 0xFFFFFFu);
    EXPECT_EQ(at(3 * 16 + 7, 13), 0x0000AAu);
    EXPECT_EQ(at(0 * 16 + 15, 27), 0xFFFFFFu); // the glyph doubled: 16 x 28
    EXPECT_EQ(at(7, 28 + 13), 0xFFFF55u);
    EXPECT_EQ(at(16 + 7, 28 + 13), 0xAA5500u);
    EXPECT_EQ(at(1279, 719), 0x345678u); // below the last row (y 700 on): no cell, frame kept
}

TEST_F(screen, CursorBarAtColumn79Spans1266To1278)
{
    msdos_pc.cursor_column = 79;
    msdos_pc.cursor_row = 0;
    std::vector<uint32_t> f = draw(1280, 720);
    auto at = [&](int x, int y) { return f[static_cast<size_t>(y) * 1280 + x] & 0xFFFFFF; };
    for (int y : {26, 27, 28}) {
        EXPECT_EQ(at(1265, y), 0x000000u) << y;
        EXPECT_EQ(at(1266, y), cursor_grey) << y;
        EXPECT_EQ(at(1278, y), cursor_grey) << y;
        EXPECT_EQ(at(1279, y), 0x000000u) << y;
    }
    EXPECT_EQ(at(1270, 25), 0x000000u);
    EXPECT_EQ(at(1270, 29), 0x000000u);
}

// Where the screen does not reach, a wider and taller frame keeps what it held; a cursor
// outside 80 x 25 draws nothing there.
TEST_F(screen, CursorOutsideTheScreenIsNotDrawn)
{
    for (auto [column, row] : {std::pair{85, 0}, std::pair{5, 30}, std::pair{255, 255}}) {
        msdos_pc.cursor_column = static_cast<uint8_t>(column);
        msdos_pc.cursor_row = static_cast<uint8_t>(row);
        std::vector<uint32_t> f = draw(1400, 900);
        for (uint32_t pixel : f)
            ASSERT_NE(pixel & 0xFFFFFF, cursor_grey);
    }
}

// Frames smaller than the screen get what fits and nothing past their end.
TEST_F(screen, SmallFrameGetsTheCellsThatFit)
{
    set_cell(0, 0, 0x20, 0x40); // red
    set_cell(7, 19, 0x20, 0x20); // green: x 304..320, y 196..224
    msdos_pc.cursor_column = 19;
    msdos_pc.cursor_row = 7;
    std::vector<uint32_t> f = draw(320, 200);
    EXPECT_EQ(f[0] & 0xFFFFFF, 0xAA0000u);
    EXPECT_EQ(f[199 * 320 + 319] & 0xFFFFFF, 0x00AA00u);
    EXPECT_EQ(f[199 * 320 + 310] & 0xFFFFFF, 0x00AA00u); // the cursor bar (y 222..224) is below
}

class source : public pc_fixture {
protected:
    source_env env{1280, 720};
    source_deck deck{env, msdos_proc, 0};

    void TearDown() override
    {
        deck.send(module_msg_close);
        sys_fix_local_time(nullptr);
    }
};

TEST_F(source, EveryMessageAnswersWithTheOneStateByte)
{
    for (uint32_t code : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 0x1207u}) {
        module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &msdos_working) << code;
        EXPECT_EQ(answer.state_size, 1) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
        if (code != module_msg_build_panels) {
            EXPECT_EQ(answer.panels[0], nullptr) << code;
        }
        EXPECT_EQ(answer.panels[1], nullptr) << code;
    }
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(source, PanelHoldsTheResetButton)
{
    std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "MS-DOS");
    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_button);
    EXPECT_EQ(item->column, 0);
    EXPECT_EQ(item->row, 0);
    EXPECT_EQ(item->next, nullptr);
    const auto *button = static_cast<const button_item *>(item->descriptor);
    EXPECT_STREQ(button->text, "reset");

    // A click resets the machine.
    temp_folder folder;
    log_capture log;
    msdos_pc.ip = 0x1234;
    button->on_click();
    EXPECT_EQ(msdos_pc.ip, 0x100);
    EXPECT_TRUE(log.has("DL: 0 - hd.img"));
    EXPECT_EQ(deck.build_panels()[0], panels[0]);
}

TEST_F(source, KeyboardBelongsToTheEmulatorFromResetToClose)
{
    EXPECT_EQ(msdos_holds_keyboard(), 0);
    deck.reset();
    EXPECT_EQ(msdos_holds_keyboard(), 1);
    deck.time_step(20);
    deck.key_down('A');
    EXPECT_EQ(msdos_holds_keyboard(), 1);
    deck.send(module_msg_close);
    EXPECT_EQ(msdos_holds_keyboard(), 0);
}

TEST_F(source, RenderRunsASliceAndShowsMemoryWhereTheScreenEnds)
{
    env.resize(1300, 720);
    load({0x40, 0xEB, 0xFD}); // INC AX; JMP back
    msdos_pc.counter = 0;
    // The frame is 1300 wide: pixel 1290 of row 0 shows memory bytes 5160..5163.
    byte_at(5120) = 0x99;
    byte_at(5160) = 0x11;
    byte_at(5161) = 0x22;
    byte_at(5162) = 0x33;
    byte_at(5163) = 0x44;
    deck.fill(0xFFFFFFFF);
    deck.render();
    EXPECT_EQ(reg(msdos_ax), 32768);
    EXPECT_EQ(deck.pixel(1290, 0), 0x44332211u);
    EXPECT_EQ(deck.pixel(1280, 0), 0u); // the last cell's background reaches one pixel further
    EXPECT_EQ(deck.pixel(0, 710), 0u);  // below the screen, past the memory: cleared
}

// A frame narrower than the screen and taller: the cells cover rows 0..700, and below them
// the memory shows from the pixel it reaches there (four bytes a pixel from the frame's
// start), then black; one pixel wider than the screen's backgrounds, a column of every row
// is the memory's or black.
TEST_F(source, BelowTheScreenTheMemoryShowsAtItsOwnPixel)
{
    env.resize(320, 1000);
    load({0x40, 0xEB, 0xFD}); // INC AX; JMP back
    const uint32_t at = 4 * (720 * 320 + 5); // pixel (5, 720)
    byte_at(at) = 0x11;
    byte_at(at + 1) = 0x22;
    byte_at(at + 2) = 0x33;
    byte_at(at + 3) = 0x44;
    deck.fill(0xFFFFFFFF);
    deck.render();
    EXPECT_EQ(deck.pixel(5, 720), 0x44332211u);
    EXPECT_EQ(deck.pixel(5, 700), 0u); // the last row's backgrounds reach y 700
    EXPECT_EQ(deck.pixel(5, 900), 0u); // past the memory: cleared

    env.resize(1282, 720);
    deck.fill(0xFFFFFFFF);
    deck.render();
    EXPECT_EQ(deck.pixel(1280, 300), 0u); // the last column's background
    EXPECT_EQ(deck.pixel(1281, 300), 0u); // past the memory, not under the screen: cleared
}

// The frame holds far less than the memory: the copy stops at its end (the sanitizer
// reports any write past it).
TEST_F(source, RenderIntoASmallFrameCopiesOnlyWhatFits)
{
    env.resize(64, 48);
    std::vector<uint32_t> frame(64 * 48);
    deck.hold_frame(frame.data());
    deck.render();
    EXPECT_EQ(frame[0], 0u); // black background of cell 0
}

// The project's BIOS image, as the build writes it beside the programs.
std::filesystem::path built_bios()
{
    return std::filesystem::path(sys_executable_path()).parent_path() / "bios";
}

std::string screen_row(int row)
{
    std::string text;
    for (int j = 0; j < 80; ++j)
        text.push_back(static_cast<char>(byte_at(msdos_screen_at + 2 * (row * 80 + j))));
    return text;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == 0))
        s.pop_back();
    return s;
}

TEST_F(source, ProjectBiosPrintsItsBannerEchoesKeysAndShowsTheClock)
{
    ASSERT_TRUE(std::filesystem::exists(built_bios())) << built_bios();
    temp_folder folder;
    std::filesystem::copy_file(built_bios(), "bios");
    std::ofstream("hd.img", std::ios::binary).close();
    std::filesystem::resize_file("hd.img", 1474560);
    sys_local_time t{2026, 3, 7, 9, 5, 2};
    sys_fix_local_time(&t);

    auto render = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            deck.render();
    };
    {
        log_capture log;
        ASSERT_TRUE(deck.load("ms-dos"));
        EXPECT_TRUE(log.has("DL: 0 - hd.img"));
    }
    deck.reset();
    render(3);
    EXPECT_EQ(trimmed(screen_row(0)), " Wendarolith PC" + std::string(56, ' ') + "09:05:02");
    EXPECT_EQ(trimmed(screen_row(2)), " BIOS of the Quillevante demo. Hard disk: 2880 sectors.");
    EXPECT_EQ(trimmed(screen_row(3)), " Type away: the keys echo below.");
    EXPECT_EQ(trimmed(screen_row(5)), ">");
    EXPECT_EQ(byte_at(msdos_screen_at + 1), 0x1F); // the title bar: white on blue
    EXPECT_EQ(deck.pixel(40 * 16 + 8, 14), 0x0000AAu);

    for (int key : std::initializer_list<int>{'h', 'i', 'x', 8, 13, 'o', 'k'}) {
        msdos_key_push(key, 0, 0, 0);
        render(1);
    }
    msdos_key_push(0, 0x48, 0, 0); // arrow up: no character, nothing shown
    render(1);
    EXPECT_EQ(trimmed(screen_row(5)), "> hi");
    EXPECT_EQ(trimmed(screen_row(6)), "> ok");
    EXPECT_EQ(msdos_pc.cursor_column, 4);
    EXPECT_EQ(msdos_pc.cursor_row, 6);
    // The cursor bar under column 4 of row 6: x 66..78, y 194..196.
    EXPECT_EQ(deck.pixel(70, 195), cursor_grey);
}

TEST_F(source, WithoutBiosTheScreenStaysBlank)
{
    temp_folder folder;
    EXPECT_TRUE(deck.load("ms-dos"));
    uint16_t counter = msdos_pc.counter;
    deck.fill(0x12345678);
    deck.render();
    EXPECT_EQ(msdos_pc.counter, counter);
    EXPECT_EQ(deck.pixel(100, 100), 0u);
}

} // namespace
