// The clipboard tool: the copy of the mix, the paste of chosen parts in any deck order, the
// messages around a paste, the store's buffers and the panels.
#include "core/decks.h"
#include "core/memory.h"
#include "core/mixer_state.h"
#include "core/modules.h"
#include "engine/module_start.h"
#include "sources/clipboard/clipboard.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_fakes.h"
#include "tests/support/panel_expect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using seq = std::vector<std::pair<int, uint32_t>>;

int paste_requests = 0;

// Fake modules black (0), starfield (2), rotozoom (3) and colors (6) with 32-byte states in
// the registry; the decks and their posteffects channels (24-byte fake states) ready; the
// clipboard loaded and reset, its paste request counted.
class Clipboard : public testing::Test {
protected:
    fake_modules fx;
    source_engine_links saved_links = source_links;
    mixer_state_block saved_mixer = mixer_state;

    void SetUp() override
    {
        for (const char *line : {"source_black", "source_starfield", "source_rotozoom", "tool_colors"})
            fake_modules::config(line);
        for (int m : {0, 2, 3, 6})
            fakes::modules[m].state_size = 32;
        modules_load();
        engine_pfx_init();
        source_links.paste_request = [] { ++paste_requests; };
        paste_requests = 0;
        send(module_msg_load);
        send(module_msg_reset);
        fakes::calls.clear();
    }
    void TearDown() override
    {
        send(module_msg_load); // releases the store's buffers
        source_links = saved_links;
        mixer_state = saved_mixer;
    }

    static module_msg send(uint32_t code)
    {
        module_msg msg{};
        clipboard_proc(code, &msg);
        return msg;
    }
    // Module m in deck row with every byte of its instance set to fill.
    static void put(uint32_t row, int32_t m, uint8_t fill)
    {
        decks[row].module = m;
        std::memset(decks[row].state, fill, 32);
    }
    static uint8_t *instance(uint32_t row) { return static_cast<uint8_t *>(decks[row].state); }
    static uint8_t *channel(uint32_t c) { return static_cast<uint8_t *>(deck_pfx_channels.channels[c]); }
    // The four decks (modules 0, 2, 3, 6, instances 0x10..0x13) and channels (0xC0..0xC3).
    static void fill_mix()
    {
        const int32_t modules[4] = {0, 2, 3, 6};
        for (uint32_t i = 0; i < 4; ++i) {
            put(i, modules[i], static_cast<uint8_t>(0x10 + i));
            std::memset(channel(i), 0xC0 + static_cast<int>(i), 24);
        }
    }
    static void expect_filled(const uint8_t *bytes, int n, uint8_t value, const char *what)
    {
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(bytes[k], value) << what << " byte " << k;
    }
    static void paste()
    {
        clipboard_gui_button(1);
        ASSERT_EQ(paste_requests, 1);
        paste_requests = 0;
        clipboard_paste_apply();
    }
};

TEST_F(Clipboard, AnswersEveryMessageWithItsStateAndResetsToTheIdentityWithSwitchesOff)
{
    std::memset(&clipboard_working, 0x77, sizeof clipboard_working);
    send(module_msg_reset);
    const uint8_t defaults[18] = {0, 0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&clipboard_working, defaults, 18), 0);
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 0x301u}) {
        const module_msg answer = send(code);
        EXPECT_EQ(answer.state, &clipboard_working) << code;
        EXPECT_EQ(answer.state_size, 18) << code;
        EXPECT_EQ(answer.load_error | answer.tool_flag | answer.wants_steps | answer.close_request | answer.changed, 0)
            << code;
    }
}

TEST_F(Clipboard, APasteBeforeAnyCopyChangesNothingAndIsNotRequested)
{
    fill_mix();
    clipboard_working.paste_mixer = 1;
    for (int i = 0; i < 4; ++i)
        clipboard_working.paste_src[i] = clipboard_working.paste_pfx[i] = 1;
    clipboard_gui_button(1);
    EXPECT_EQ(paste_requests, 0);
    mixer_state.brightness = 99;
    clipboard_paste_apply(); // as if the flag were set anyway
    EXPECT_TRUE(fakes::calls.empty());
    EXPECT_EQ(mixer_state.brightness, 99);
    EXPECT_EQ(decks[2].module, 3);
    expect_filled(instance(2), 32, 0x12, "deck 2");
    expect_filled(channel(1), 24, 0xC1, "channel 1");
    // Buttons other than copy and paste do nothing.
    clipboard_gui_button(2);
    clipboard_gui_button(-1);
    EXPECT_EQ(clipboard_stored.copied, 0);
}

TEST_F(Clipboard, APasteWithTheResetSwitchesChangesNothing)
{
    fill_mix();
    mixer_state.brightness = 10;
    clipboard_gui_button(0);
    mixer_state.brightness = 20;
    put(1, 3, 0x55);
    std::memset(channel(3), 0x66, 24);
    paste();
    EXPECT_TRUE(fakes::calls.empty());
    EXPECT_EQ(mixer_state.brightness, 20);
    EXPECT_EQ(decks[1].module, 3);
    expect_filled(instance(1), 32, 0x55, "deck 1");
    expect_filled(channel(3), 24, 0x66, "channel 3");
}

TEST_F(Clipboard, TheMixerAloneComesBackByteForByteWithoutMessages)
{
    fill_mix();
    std::memset(&mixer_state, 0x3C, sizeof mixer_state);
    const mixer_state_block copied = mixer_state;
    clipboard_gui_button(0);
    mixer_state = {};
    mixer_state.master_levels = 7;
    put(0, 2, 0x99);
    clipboard_working.paste_mixer = 1;
    paste();
    EXPECT_EQ(std::memcmp(&mixer_state, &copied, sizeof mixer_state), 0);
    EXPECT_TRUE(fakes::calls.empty());
    EXPECT_EQ(decks[0].module, 2); // the decks stay as they are
    expect_filled(instance(0), 32, 0x99, "deck 0");
}

TEST_F(Clipboard, OneCopiedDeckGoesIntoTwoDecksEachTellingTheModuleItReplaces)
{
    fill_mix();
    clipboard_gui_button(0);
    // The mix changes after the copy; the store keeps the copy.
    put(0, 2, 0xAA);
    put(1, 3, 0xBB);
    put(2, 6, 0xCC);
    clipboard_working.paste_src[1] = clipboard_working.paste_src[2] = 1;
    clipboard_working.src_choice[1] = clipboard_working.src_choice[2] = 0;
    paste();
    // Deck 1 first: its module lets go (7), then the pasted one takes its own (16); then deck 2.
    EXPECT_EQ(fakes::sequence(), (seq{{3, module_msg_close}, {0, module_msg_pasted}, {6, module_msg_close},
                                      {0, module_msg_pasted}}));
    EXPECT_EQ(fakes::calls[1].row, 1);
    EXPECT_EQ(fakes::calls[1].instance, decks[1].state);
    EXPECT_EQ(fakes::calls[3].row, 2);
    for (uint32_t row : {1u, 2u}) {
        EXPECT_EQ(decks[row].module, 0) << row;
        expect_filled(instance(row), 32, 0x10, "pasted deck");
    }
    // Deck 0 and every channel are left alone; the deck keeps its name and speed.
    EXPECT_EQ(decks[0].module, 2);
    expect_filled(instance(0), 32, 0xAA, "deck 0");
    EXPECT_STREQ(decks[1].name, "up");
    EXPECT_EQ(decks[1].speed, 100);
    expect_filled(channel(1), 24, 0xC1, "channel 1");

    // The store is unchanged: the same paste gives the same decks again.
    put(1, 3, 0xBB);
    fakes::calls.clear();
    paste();
    EXPECT_EQ(decks[1].module, 0);
    expect_filled(instance(1), 32, 0x10, "deck 1 again");
    EXPECT_EQ(fakes::with_code(module_msg_pasted).size(), 2u);
}

TEST_F(Clipboard, DecksExchangeThroughTheStoreAndAnEmptyCopiedDeckEmptiesItsTarget)
{
    fill_mix();
    decks[2].module = -1; // empty at the copy
    clipboard_gui_button(0);
    for (int i = 0; i < 4; ++i)
        clipboard_working.paste_src[i] = 1;
    const uint8_t order[4] = {1, 0, 3, 2}; // 0 <-> 1, and 3 into 2, the empty 2 into 3
    std::memcpy(clipboard_working.src_choice, order, 4);
    paste();
    const int32_t modules[4] = {2, 0, 6, -1};
    const uint8_t fills[3] = {0x11, 0x10, 0x13};
    for (uint32_t row = 0; row < 4; ++row)
        EXPECT_EQ(decks[row].module, modules[row]) << row;
    for (uint32_t row = 0; row < 3; ++row)
        expect_filled(instance(row), 32, fills[row], "exchanged deck");
    // Deck 2 was empty, so nothing is told there before its paste; deck 3's module is told
    // it goes, and the emptied deck gets no message 16.
    EXPECT_EQ(fakes::sequence(), (seq{{0, module_msg_close}, {2, module_msg_pasted}, {2, module_msg_close},
                                      {0, module_msg_pasted}, {6, module_msg_pasted}, {6, module_msg_close}}));
}

TEST_F(Clipboard, AChannelTakesTheCopiedStateOfAnyChannel)
{
    fill_mix();
    clipboard_gui_button(0);
    std::memset(channel(0), 0, 24);
    std::memset(channel(3), 0x01, 24);
    clipboard_working.paste_pfx[0] = 1;
    clipboard_working.pfx_choice[0] = 3;
    paste();
    expect_filled(channel(0), 24, 0xC3, "channel 0");
    expect_filled(channel(3), 24, 0x01, "channel 3");
    ASSERT_EQ(fakes::sequence(), (seq{{fakes::pfx, module_msg_pasted}}));
    EXPECT_EQ(fakes::calls[0].row, 0);
    EXPECT_EQ(fakes::calls[0].instance, deck_pfx_channels.channels[0]);
}

TEST_F(Clipboard, TheBuffersAreAllocatedOnceAndReleasedWhenTheToolLoadsAgain)
{
    fill_mix();
    const int64_t before = mem_usage.load();
    clipboard_gui_button(0);
    const int64_t store = 4 * 24 + 4 * int64_t(module_state_max) + int64_t(sizeof(mixer_state_block));
    EXPECT_EQ(mem_usage.load() - before, store);
    put(0, 3, 0x44);
    clipboard_gui_button(0); // a later copy replaces the store in the same buffers
    EXPECT_EQ(mem_usage.load() - before, store);
    clipboard_working.paste_src[1] = 1;
    clipboard_working.src_choice[1] = 0;
    paste();
    EXPECT_EQ(decks[1].module, 3);
    expect_filled(instance(1), 32, 0x44, "deck 1");
    send(module_msg_load);
    EXPECT_EQ(mem_usage.load(), before);
    EXPECT_EQ(clipboard_stored.copied, 0);
    clipboard_gui_button(1);
    EXPECT_EQ(paste_requests, 0);
}

TEST_F(Clipboard, ACopyThatCannotAllocateLeavesTheClipboardEmpty)
{
    fill_mix();
    const int32_t saved_max = module_state_max;
    const int64_t before = mem_usage.load();
    module_state_max = -1; // no heap meets the instance buffers' size
    {
        log_capture cap;
        clipboard_gui_button(0);
        EXPECT_TRUE(cap.has("ALLOC_MEM ERROR [size:-1]"));
    }
    module_state_max = saved_max;
    EXPECT_EQ(clipboard_stored.copied, 0);
    EXPECT_EQ(mem_usage.load(), before); // what was had is given back
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(clipboard_stored.pfx[i], nullptr);
        EXPECT_EQ(clipboard_stored.instance[i], nullptr);
    }
    EXPECT_EQ(clipboard_stored.mixer, nullptr);
    clipboard_gui_button(1);
    EXPECT_EQ(paste_requests, 0);
    // The next copy tries again.
    clipboard_gui_button(0);
    EXPECT_EQ(clipboard_stored.copied, 1);
    io_error_flag.store(0);
}

TEST_F(Clipboard, TwoIdenticalPanelsOfTwentyItems)
{
    module_msg msg{};
    clipboard_proc(module_msg_build_panels, &msg);
    ASSERT_NE(msg.panels[0], nullptr);
    ASSERT_NE(msg.panels[1], nullptr);
    EXPECT_NE(msg.panels[0], msg.panels[1]);
    const auto at = [](size_t field) { return field; };
    std::vector<panel_expect> rows = {
        {item_custom, 0, 0},
        {item_label_list, 1, 1, "#09#~133~copy~134~ #09#~133~paste~134~"},
        {item_toggle, 11, 3, "mixer", at(offsetof(clipboard_state, paste_mixer))},
        {item_text, 1, 3, "paste src"},
    };
    const char *src[4] = {"src1", "src2", "src3", "src4"};
    const char *pfx[4] = {"pfx1", "pfx2", "pfx3", "pfx4"};
    const int32_t first_row[4] = {5, 8, 11, 14};
    for (int i = 0; i < 4; ++i) {
        const int32_t r = first_row[i];
        rows.push_back({item_choice, 1, r, "#00#src1 #00#src2 #00#src3 #00#src4",
                        offsetof(clipboard_state, src_choice) + size_t(i)});
        rows.push_back({item_toggle, 13, r, src[i], offsetof(clipboard_state, paste_src) + size_t(i)});
        rows.push_back({item_choice, 1, r + 1, "#00#pfx1 #00#pfx2 #00#pfx3 #00#pfx4",
                        offsetof(clipboard_state, pfx_choice) + size_t(i)});
        rows.push_back({item_toggle, 13, r + 1, pfx[i], offsetof(clipboard_state, paste_pfx) + size_t(i)});
    }
    for (panel *p : msg.panels) {
        EXPECT_STREQ(p->name, "CLIPBOARD");
        expect_panel_items(p, rows, &clipboard_working);
    }
    // The panel's buttons call the tool.
    const auto *buttons = static_cast<const label_list_item *>(panel_item_at(msg.panels[0], 1)->descriptor);
    EXPECT_EQ(buttons->on_click, clipboard_gui_button);
    // Later messages hand back the same panels.
    module_msg again{};
    clipboard_proc(module_msg_build_panels, &again);
    EXPECT_EQ(again.panels[0], msg.panels[0]);
    EXPECT_EQ(again.panels[1], msg.panels[1]);
}

} // namespace
