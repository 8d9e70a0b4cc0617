// The slider's panels: their items, the keyboard cells, the bank values in 40-ms units, the
// bank name, clicks on cells and the preview of the deck.
#include "core/decks.h"
#include "core/frames.h"
#include "engine/module_start.h"
#include "gui/gui.h"
#include "tests/sources/slider/slider_support.h"
#include "tests/support/panel_expect.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Runs the slider's panel code against a small tree of banks and checks both what the panels
// describe and what their callbacks do. The GUI callbacks act on the global working state, while a
// deck plays from its own instance, so tests that cross between the two call load_working before
// the callback and store_working after it. Other tests set the working bank directly and need no
// playing deck. The preview fixture goes further and puts the test's deck into the engine's global
// deck and module tables, which it must restore afterwards.
class SliderPanel : public SliderDeck {
protected:
    // The files must exist before start, which reads the list, and the panels are built last so
    // that they see the loaded banks. "beach" gets two pictures and the long name one, in colour
    // 5. "nothing" is listed without a folder, which gives a bank that has a key but no pictures.
    void SetUp() override
    {
        SliderDeck::SetUp();
        put_bank("beach", 2);
        put_bank("a_folder_name_of_forty_characters_long_", 1, 5);
        tree.put("slider\\list.txt", "1 beach 4000 1000\n"
                                     "q a_folder_name_of_forty_characters_long_ 1000 0 rand\n"
                                     "m nothing 100 100\n");
        start();
        panels = deck.build_panels();
    }
    // A reference to the one global working state, so a change made through it is what the
    // callbacks see.
    slider_state &working() { return slider_working; }
    std::array<panel *, 2> panels{};
};

// The order of the table is also the item index used below: entry 6 is the cross knob, entry 15
// the cell grid.
TEST_F(SliderPanel, TwoPanelsOfSixteenItems)
{
    const panel_expect items[] = {
        {item_custom, 0, 0},  {item_mode_callback, 0, 0}, {item_custom, 1, 0},    {item_picture, 1, 0},
        {item_text, 12, 0},   {item_text_source, 12, 1},  {item_knob_cb, 23, 3},  {item_int_cb, 23, 6},
        {item_knob_cb, 12, 3}, {item_int_cb, 12, 6},      {item_cycle, 39, 3},    {item_choice_cb, 39, 4},
        {item_toggle, 37, 5}, {item_toggle, 38, 6},       {item_custom, 1, 8},    {item_cell_grid, 1, 8},
    };
    for (panel *p : panels) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, "SLIDER");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, items, nullptr);
    }
    // The lambda below dereferences what it finds without a check, so the last index is proved to
    // exist first.
    ASSERT_NE(panel_item_at(panels[0], 15), nullptr);
    auto at = [&](int index) { return panel_item_at(panels[0], index)->descriptor; };
    EXPECT_STREQ(static_cast<const text_item *>(at(4))->text, "bank:");
    const auto *cross_knob = static_cast<const knob_cb_item *>(at(6));
    const auto *cross = static_cast<const int_cb_item *>(at(7));
    const auto *still_knob = static_cast<const knob_cb_item *>(at(8));
    const auto *still = static_cast<const int_cb_item *>(at(9));
    // The limits are in 40-ms units, so 500 stands for 20000 ms. The cross time may go down to 0,
    // but the still time starts at one unit.
    EXPECT_EQ(std::make_pair(cross_knob->min, cross_knob->max), std::make_pair(0, 500));
    EXPECT_EQ(std::make_pair(cross->min, cross->max), std::make_pair(0, 500));
    EXPECT_EQ(std::make_pair(still_knob->min, still_knob->max), std::make_pair(1, 500));
    EXPECT_EQ(std::make_pair(still->min, still->max), std::make_pair(1, 500));
    EXPECT_STREQ(cross->label, "~169~~170~CROSS");
    EXPECT_STREQ(still->label, "~169~~170~STILL");
    EXPECT_EQ(cross_knob->get, slider_cross_get);
    EXPECT_EQ(still->set, slider_still_set);
    const auto *order = static_cast<const cycle_item *>(at(10));
    // Stops the test before the rows are indexed if the count is wrong; the same holds for the
    // transitions below.
    ASSERT_EQ(order->count, 2);
    EXPECT_STREQ(order->rows[0].text, "rand~166~#05#~160~~161~");
    EXPECT_STREQ(order->rows[1].text, "rand~166~#01#~162~~163~");
    const auto *transition = static_cast<const choice_cb_item *>(at(11));
    ASSERT_EQ(transition->count, 3);
    EXPECT_STREQ(transition->rows[0].text, "crs");
    EXPECT_STREQ(transition->rows[1].text, "ads");
    EXPECT_STREQ(transition->rows[2].text, "lum");
    const auto *scroll = static_cast<const toggle_item *>(at(12));
    const auto *pause = static_cast<const toggle_item *>(at(13));
    // The toggles hold the address of the working state's field itself, so a click changes it
    // without a setter.
    EXPECT_EQ(scroll->value, &working().scroll);
    EXPECT_STREQ(scroll->off_text, "scroll~166~#05#~160~~161~");
    EXPECT_STREQ(scroll->on_text, "scroll~166~#01#~162~~163~");
    EXPECT_EQ(pause->value, &working().paused);
    EXPECT_STREQ(pause->off_text, "pause~166~#05#~160~~161~");
    const auto *grid = static_cast<const cell_grid_item *>(at(15));
    EXPECT_EQ(std::make_pair(grid->columns, grid->rows), std::make_pair(10, 4));
    EXPECT_EQ(std::make_pair(grid->pitch_x, grid->pitch_y), std::make_pair(36, 27));
    EXPECT_EQ(grid->click, slider_cell_click);

    // Later messages hand back the same panels.
    EXPECT_EQ(deck.build_panels(), panels);
}

// Banks 0 to 9 are the digits and 10 to 35 the letters, so 'Q' is bank 10 + 16 = 26. Cells count
// along rows of ten, so column 6 of row 3 is cell 36.
TEST_F(SliderPanel, KeyCellsFollowTheKeyboardPicture)
{
    int32_t filled = 0;
    // A cell without a bank holds -1, so each bank found adds one.
    for (int32_t cell = 0; cell < 40; ++cell)
        filled += slider_key_cells[cell] >= 0;
    EXPECT_EQ(filled, 3);
    EXPECT_EQ(slider_key_cells[0], 1);   // '1' at column 0 of row 0
    EXPECT_EQ(slider_key_cells[10], 26); // 'Q' at column 0 of row 1
    EXPECT_EQ(slider_key_cells[36], 22); // 'M', a bank without pictures, at column 6 of row 3
    for (int32_t filler : {29, 37, 38, 39})
        EXPECT_EQ(slider_key_labels[filler], '?');
    // Every bank in its key's cell, and never one in a filler cell.
    for (int32_t bank = 0; bank < 36; ++bank)
        slider_banks[bank].key = static_cast<char>(bank < 10 ? '0' + bank : 'A' + bank - 10);
    // The keys were changed behind the panel's back, so the panels are built again before the
    // cells are compared.
    deck.build_panels();
    for (int32_t cell = 0; cell < 40; ++cell) {
        const char label = slider_key_labels[cell];
        EXPECT_EQ(slider_key_cells[cell], label == '?' ? -1 : slider_bank_of_key(label)) << cell;
    }
}

TEST_F(SliderPanel, BankTimesIn40MsUnitsNeverBothZero)
{
    // Bank 1 has 4000 ms still and 1000 ms cross, which read as 4000 / 40 = 100 and 1000 / 40 = 25
    // units.
    working().bank = 1;
    EXPECT_EQ(slider_still_get(), 100);
    EXPECT_EQ(slider_cross_get(), 25);
    slider_cross_set(0);
    EXPECT_EQ(slider_banks[1].cross_ms, 0);
    slider_still_set(10); // the cross time is 0: one unit
    EXPECT_EQ(slider_banks[1].still_ms, 40);
    // The still time is now 40 ms, so the cross time takes the value as given: 7 x 40 = 280 ms.
    slider_cross_set(7);
    EXPECT_EQ(slider_banks[1].cross_ms, 280);
    slider_still_set(10);
    EXPECT_EQ(slider_banks[1].still_ms, 400);
    // Written straight into the bank to get a still time of 0. The cross time then becomes one
    // unit, 40 ms, instead of 3 x 40 = 120.
    slider_banks[1].still_ms = 0;
    slider_cross_set(3);
    EXPECT_EQ(slider_banks[1].cross_ms, 40);
    slider_rand_set(1);
    EXPECT_EQ(slider_rand_get(), 1);
    EXPECT_EQ(slider_banks[1].rand, 1);
    slider_transition_set(2);
    EXPECT_EQ(slider_transition_get(), 2);
    EXPECT_EQ(slider_banks[1].transition, 2);

    // With no bank selected the setters must not index the bank table and the getters return 0.
    // Bank 1, the last one edited, is compared as a whole to show that nothing reached it.
    working().bank = -1;
    const slider_bank before = slider_banks[1];
    for (auto set : {slider_still_set, slider_cross_set, slider_rand_set, slider_transition_set})
        set(1);
    for (auto get : {slider_still_get, slider_cross_get, slider_rand_get, slider_transition_get})
        EXPECT_EQ(get(), 0);
    EXPECT_EQ(std::memcmp(&before, &slider_banks[1], sizeof before), 0);
}

TEST_F(SliderPanel, BankNameIs33Characters)
{
    // Shorter names are padded with spaces and longer ones cut, so the text keeps its width:
    // "BEACH" is 5 + 28 characters. The codes around "none" count as typed, 14 + 19. Letters come
    // out in upper case.
    struct {
        int32_t bank;
        std::string text;
    } const cases[] = {
        {-1, "~174~none~175~" + std::string(19, ' ')},
        {1, "BEACH" + std::string(28, ' ')},
        {26, "A_FOLDER_NAME_OF_FORTY_CHARACTERS"},
    };
    for (const auto &c : cases) {
        working().bank = c.bank;
        EXPECT_EQ(slider_bank_name(0, nullptr), c.text) << c.bank;
    }
}

TEST_F(SliderPanel, AClickStartsTheCellsBankAgain)
{
    // 4500 ms lies 500 ms into the first cross time, and the space key pauses the deck, so the
    // click has a time, a pause and loaded pictures to reset.
    deck.read_line("bank,1");
    deck.read_line("time,4500");
    deck.time_step(0);
    deck.key_down(' ');
    deck.load_working(); // the GUI's pass: the deck's state into the working state
    slider_cell_click(0, 1, 0);
    deck.store_working();
    EXPECT_EQ(inst().bank, 1);
    EXPECT_EQ(inst().time, 0);
    EXPECT_EQ(inst().paused, 0);
    EXPECT_EQ(inst().current_index, -1); // both read afresh at the next step
    EXPECT_EQ(inst().current.pixels, nullptr);

    // A time other than 0 shows that a refused click leaves the show alone, since a restart would
    // set it to 0.
    deck.read_line("time,300");
    for (int32_t cell : {36, 29, 5}) { // no pictures, a filler, no bank
        deck.load_working();
        slider_cell_click(cell, 1, 0);
        deck.store_working();
        EXPECT_EQ(inst().bank, 1) << cell;
        EXPECT_EQ(inst().time, 300) << cell;
    }
}

TEST_F(SliderPanel, TheSelectedCellFollowsTheBank)
{
    // The clock is set by hand, so the selection time can be checked exactly. Bank 26 is 'Q', cell
    // 10.
    env.set_clock(1000);
    working().bank = 26;
    slider_panel_update(1);
    EXPECT_EQ(slider_sides[1].selected, 10);
    EXPECT_EQ(slider_sides[1].selection_time, 1000);
    env.set_clock(2500);
    slider_panel_update(1);
    EXPECT_EQ(slider_sides[1].selection_time, 1000); // unchanged while the cell stays
    // A new cell takes the clock of the update that noticed it, here 2500.
    working().bank = 1;
    slider_panel_update(1);
    EXPECT_EQ(slider_sides[1].selected, 0);
    EXPECT_EQ(slider_sides[1].selection_time, 2500);
    working().bank = -1;
    slider_panel_update(1);
    EXPECT_EQ(slider_sides[1].selected, -1);
}

// The panel renders its deck for the preview into a frame of its own: the engine's work
// frame and the row's channel work frame, where the posteffects keep their pictures, stay
// as they were, pointers and pixels.
class SliderPreview : public SliderPanel {
protected:
    // The base SetUp comes first, because the deck's state must exist before decks[0] can point at
    // it. Each global is saved before it is overwritten.
    void SetUp() override
    {
        SliderPanel::SetUp();
        saved_deck = decks[0];
        saved_entry = module_registry[0];
        saved_rows[0] = gui_source_panel_rows[0];
        saved_rows[1] = gui_source_panel_rows[1];
        saved_work = work_frame;
        module_registry[0] = {slider_proc, "slider", "slider", module_kind_source, 1, {}, &slider_working,
                              static_cast<int32_t>(sizeof(slider_state))};
        // Row 0 now runs module 0, the slider entry above, on the test deck's own bytes, so the
        // panel update works on the same state the test drives.
        decks[0].module = 0;
        decks[0].state = deck.instance().data();
        engine_settings.gui_shown = 1;
        // Side 0 shows row 0 and side 1 shows none, which makes deck1's render below one that no
        // side wants.
        gui_source_panel_rows[0] = 0;
        gui_source_panel_rows[1] = -1;
        // The two work frames get different fill values, so a stray write into either shows up as
        // a changed pixel.
        own_work.assign(8 * 7, 0xABCDEF01);
        work_frame = own_work.data();
        std::fill(env.work_frame(0), env.work_frame(0) + 8 * 7, 0x0F0F0F0Fu);
        thumb_sample_grid_build();
    }
    // The globals point into this fixture's deck and own_work, so they are put back before those
    // go away.
    void TearDown() override
    {
        decks[0] = saved_deck;
        module_registry[0] = saved_entry;
        gui_source_panel_rows[0] = saved_rows[0];
        gui_source_panel_rows[1] = saved_rows[1];
        work_frame = saved_work;
        SliderPanel::TearDown();
    }
    ::deck saved_deck{};
    module_entry saved_entry{};
    int32_t saved_rows[2]{};
    uint32_t *saved_work = nullptr;
    std::vector<uint32_t> own_work;
};

TEST_F(SliderPreview, RendersIntoAFrameOfItsOwn)
{
    deck.read_line("bank,1");
    deck.time_step(0);
    deck.load_working();
    // No deck render is waiting, so the update has to render the preview itself.
    slider_preview_ready[0] = 0;
    uint32_t *channel = env.work_frame(0);
    slider_panel_update(0);

    EXPECT_EQ(work_frame, own_work.data());
    EXPECT_TRUE(std::all_of(own_work.begin(), own_work.end(), [](uint32_t v) { return v == 0xABCDEF01u; }));
    EXPECT_EQ(channel_work_frames[0], channel);
    EXPECT_TRUE(std::all_of(channel, channel + 8 * 7, [](uint32_t v) { return v == 0x0F0F0F0Fu; }));
    const auto *preview = reinterpret_cast<const uint32_t *>(slider_previews[0].pixels);
    // The first and last pixels of the 80 x 60 preview show that the render reached both ends of
    // it.
    EXPECT_EQ(preview[0], slider_colour(0));
    EXPECT_EQ(preview[80 * 60 - 1], slider_colour(0));
    EXPECT_EQ(slider_preview_ready[0].load(), 0); // taken
    EXPECT_EQ(slider_sides[0].selected, 0);
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(slider_sides[0].thumbnail.pixels)[36 * 27 - 1], slider_colour(0));

    // A deck render of a row that a side shows fills the preview too.
    deck.read_line("time,5000");
    // 5000 ms is the end of the first slot of 4000 + 1000 ms, so the second picture is shown and
    // its colour tells this render from the earlier one.
    deck.time_step(0);
    deck.render();
    EXPECT_EQ(slider_preview_ready[0].load(), 1);
    EXPECT_EQ(preview[100], slider_colour(1));
    // Another row is no side's.
    deck1.reset();
    deck1.read_line("bank,1");
    deck1.time_step(0);
    slider_preview_ready[1] = 0;
    deck1.render();
    EXPECT_EQ(slider_preview_ready[1].load(), 0);
}

} // namespace
