// The grid controller's lights, cursor, record targets and random pick.
#include "tests/midi/midi_fixture.h"

#include "core/engine_settings.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using midi_test::cc;
using midi_test::lights;
using midi_test::note;

// Checks the light messages and the shared launchpad_state that the grid controller's functions
// leave behind. A test fills launchpad_state by hand, calls one function and compares the lights
// list, which gathers what was sent in order. A message packs the status in its low byte, then the
// note or controller number, then the velocity. A pad's note is row * 16 + column, while its
// target is page * 64 + row * 8 + column, with 64 more for the second half of page 0.
class Launchpad : public midi_fixture {
protected:
    // Returns a malloc copy with its ending zero, so a target set by hand holds a heap block and
    // not a string literal.
    static uint8_t *text(const char *content)
    {
        const size_t n = std::strlen(content) + 1;
        auto *data = static_cast<uint8_t *>(std::malloc(n));
        std::memcpy(data, content, n);
        return data;
    }

    // The velocity each pad note got in the lights sent, by note number.
    static std::map<int, int> pad_lights()
    {
        std::map<int, int> out;
        // Keeps note messages (0x90) whose low four bits are below 8. Column 8 is a side button
        // and is left out, as are the top buttons, which use control changes. If a note was sent
        // twice, the later velocity wins.
        for (uint32_t m : lights)
            if ((m & 0xFF) == 0x90 && ((m >> 8 & 0xFF) & 15) < 8)
                out[m >> 8 & 0xFF] = m >> 16 & 0xFF;
        return out;
    }
};

TEST_F(Launchpad, LightUpdateSendsButtonsThenGrid)
{
    launchpad_state_block &s = launchpad_state;
    s.page = 0;
    // Bit 0 of the bank picks the half and the bits above it the deck: 2 is half 0, deck 1. Target
    // 64 belongs to the other half and must not light a pad.
    s.bank[0] = 2; // first half, deck 1
    s.target_data[0] = text("a");
    s.target_data[9] = text("b");
    s.target_data[64] = text("second half");
    // Row 1, column 1 is target 9, which is also loaded, so the test shows that the cursor colour
    // wins over the loaded colour.
    s.cursor_col[1] = 1; // slot 1 (bank >> 1) of page 0
    s.cursor_row[1] = 1;
    // The update answers this request and clears it, so launchpad_refresh_pending gives 0 at the
    // end.
    s.leds_pending = 1;
    launchpad_leds_update();

    std::vector<uint32_t> expected;
    // Top buttons: page 0 lit in 0x13 | 0x0C.
    expected.push_back(cc(104, 0x1F));
    for (int k = 1; k < 8; ++k)
        expected.push_back(cc(104 + k, 0x0C));
    // Side buttons: row 2 in on[0][2] = 0x30.
    for (int r = 0; r < 8; ++r)
        expected.push_back(note(r * 16 + 8, r == 2 ? 0x3C : 0x0C));
    // Pads: target 0 dim[0][2] = 0x10, target 9 (row 1, column 1) the cursor in on[0][2].
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int t = r * 8 + c;
            // Each velocity is the colour combined with 0x0C: 0x10 gives 0x1C, 0x30 gives 0x3C,
            // and a dark pad is 0x0C alone.
            expected.push_back(note(r * 16 + c, t == 0 ? 0x1C : t == 9 ? 0x3C : 0x0C));
        }
    EXPECT_EQ(lights, expected);
    EXPECT_EQ(launchpad_refresh_pending(), 0);
}

// Draws the whole grid for one page and bank at a time. All cases share the targets set at the
// top, so only page, bank and cursor decide the result.
TEST_F(Launchpad, GridRulesPerPage)
{
    launchpad_state_block &s = launchpad_state;
    const midi_test::used_combos combos({0, 1, 2});
    s.target_data[4 * 64 + 0] = text("r0");
    s.target_data[4 * 64 + 1] = text("r1");
    s.target_enabled[4 * 64 + 1] = 1;
    s.target_data[5 * 64 + 2] = text("r2");
    s.target_data[5 * 64 + 3] = text("r3");
    s.target_enabled[5 * 64 + 3] = 1;
    // Target 72 is row 1, column 0 of the second half. It shows as note 16, and only while an odd
    // bank is selected on page 0.
    s.target_data[64 + 8] = text("second half row 1");

    const struct {
        const char *what;
        uint8_t page, bank;
        // The row counts through both halves, so 9 is row 1 of the second half.
        uint8_t cursor_col, cursor_row; // of the page's cursor slot
        std::map<int, int> lit;         // pads not dark: note -> velocity
    } cases[] = {
        // Entries 0..3 exist with 3 combos (entry 3 is the last used slot); the cursor on 2.
        {"combos", 1, 0, 2, 0, {{0, 0x0D}, {1, 0x0D}, {2, 0x0F}, {3, 0x0D}}},
        // The cursor of slot 0 sits in the first half: the second half shows none.
        {"sources, other half", 0, 1, 0, 0, {{16, 0x0D}}},
        {"sources, cursor in this half", 0, 1, 0, 9, {{16, 0x0F}}},
        // Page 4 shows its cursor in on[4][0], page 5 none.
        {"records", 4, 0, 1, 0, {{0, 0x1D}, {1, 0x1F}}},
        {"records2", 5, 0, 2, 0, {{2, 0x1D}, {3, 0x1D}}},
        // Above bank 0 the enable view: on[p][1] for enabled targets, dim[p][0] otherwise.
        {"records, enable view", 4, 4, 1, 0, {{0, 0x1D}, {1, 0x3D}}},
        {"records2, enable view", 5, 7, 2, 0, {{2, 0x1D}, {3, 0x3D}}},
        {"toggles", 3, 0, 0, 0, {}},
    };
    for (const auto &c : cases) {
        lights.clear();
        s.page = c.page;
        s.bank[c.page] = c.bank;
        // Page 4 has one cursor for all its banks; on the other pages two neighbouring banks, the
        // halves of one deck, share a slot. With eight slots per page, page 1 bank 1 uses index 8.
        const int slot = c.page == 4 ? 0 : c.bank >> 1;
        s.cursor_col[c.page * 8 + slot] = c.cursor_col;
        s.cursor_row[c.page * 8 + slot] = c.cursor_row;
        launchpad_grid_update();
        // All 64 pads are sent even when dark, so pads lit for the page before are overwritten.
        ASSERT_EQ(lights.size(), 64u) << c.what;
        std::map<int, int> lit;
        for (const auto &[n, v] : pad_lights())
            if (v != 0x0C)
                lit[n] = v;
        EXPECT_EQ(lit, c.lit) << c.what;
    }
    // These pages send no grid at all, whereas the toggles page above sends 64 dark pads.
    for (uint8_t page : {2, 7}) {
        lights.clear();
        s.page = page;
        launchpad_grid_update();
        EXPECT_TRUE(lights.empty()) << int{page};
    }
}

// A move sends two messages at most, the old pad's normal colour and then the new pad's cursor
// colour, instead of the whole grid.
TEST_F(Launchpad, CursorMoveRestoresTheOldPadAndLightsTheNewOne)
{
    launchpad_state_block &s = launchpad_state;
    const midi_test::used_combos combos({0, 1, 2});

    const struct {
        const char *what;
        uint8_t page, bank;
        // 0xFF means there was no cursor, so no old pad is restored. The same holds when the old
        // row lies in the half not shown.
        uint8_t old_col, old_row;
        // The pad as pressed, with a row from 0 to 7. The stored row adds 8 in the second half:
        // row 3 with bank 1 is kept as 11.
        int col, row;
        std::vector<uint32_t> sent;
        uint8_t new_col, new_row;
    } cases[] = {
        // The old pad gets the colour the grid gives it: entry 3 is lit with 3 combos.
        {"combos", 1, 0, 3, 0, 1, 0, {note(3, 0x0D), note(1, 0x0F)}, 1, 0},
        {"combos, second half", 1, 1, 3, 8, 0, 0, {note(3, 0x0C), note(0, 0x0F)}, 0, 8},
        {"no old cursor", 1, 0, 0xFF, 0xFF, 2, 0, {note(2, 0x0F)}, 2, 0},
        {"old cursor in the other half", 0, 1, 5, 2, 4, 3, {note(3 * 16 + 4, 0x0F)}, 4, 11},
        {"records, bank 0", 4, 0, 1, 0, 2, 0, {note(1, 0x1D), note(2, 0x1F)}, 2, 0},
        // Above bank 0 the cursor stays; the pad shows its enable state.
        {"records, bank 2", 4, 2, 1, 0, 2, 0, {note(1, 0x1D), note(2, 0x1D)}, 1, 0},
        {"records, enabled pad", 4, 2, 1, 0, 3, 0, {note(1, 0x1D), note(3, 0x3D)}, 1, 0},
    };
    // The one enabled target. With a bank above 0, its pad shows 0x3D while the others stay at
    // 0x1D.
    s.target_data[4 * 64 + 3] = text("r");
    s.target_enabled[4 * 64 + 3] = 1;
    for (const auto &c : cases) {
        lights.clear();
        s.page = c.page;
        s.bank[c.page] = c.bank;
        const int i = c.page * 8 + (c.page == 4 ? 0 : c.bank >> 1);
        // Set again for each case, since the previous move may have changed the same slot.
        s.cursor_col[i] = c.old_col;
        s.cursor_row[i] = c.old_row;
        launchpad_cursor_move(c.col, c.row);
        EXPECT_EQ(lights, c.sent) << c.what;
        EXPECT_EQ(s.cursor_col[i], c.new_col) << c.what;
        EXPECT_EQ(s.cursor_row[i], c.new_row) << c.what;
    }
}

// Without a grid controller nothing is sent; once launchpad_device is set, 80 messages go out.
TEST_F(Launchpad, AllLightsOffOnlyWithAGridController)
{
    launchpad_leds_off();
    EXPECT_TRUE(lights.empty());

    launchpad_device = 3;
    launchpad_leds_off();
    // An ASSERT, because the loops below index the list and must not run on a shorter one.
    ASSERT_EQ(lights.size(), 80u);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c <= 8; ++c)
            EXPECT_EQ(lights[static_cast<size_t>(r * 9 + c)], note(r * 16 + c, 0));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(lights[static_cast<size_t>(72 + k)], cc(104 + k, 0));
}

// Adds a temporary folder for state files and shows page 4, the first record page. Files are added
// or reloaded by name, and a test then checks the target's data, name, enable flag and the record
// count together, because these must change in step.
class RecordTargets : public Launchpad {
protected:
    temp_folder folder;
    void SetUp() override
    {
        Launchpad::SetUp();
        launchpad_state.page = 4;
    }
    static std::string target_text(int t)
    {
        const uint8_t *d = launchpad_state.target_data[t];
        return d ? reinterpret_cast<const char *>(d) : "<none>";
    }
};

TEST_F(RecordTargets, AddedFilesFillPagesFourToSixInOrder)
{
    temp_folder::write("dat/state/a.crs", "text a");
    // With the first target taken, the file has to go to the next free one, 257. Names are passed
    // with backslashes and without the dat folder.
    launchpad_state.target_data[4 * 64 + 0] = text("taken");
    launchpad_record_add("state\\a.crs");
    EXPECT_EQ(target_text(4 * 64 + 1), "text a");
    EXPECT_STREQ(launchpad_state.target_name[4 * 64 + 1], "state\\a.crs");
    EXPECT_EQ(launchpad_state.target_enabled[4 * 64 + 1], 0); // starts out of the random pick
    EXPECT_EQ(launchpad_state.record_count, 1);
    EXPECT_EQ(lights.size(), 64u); // the grid of page 4
    EXPECT_EQ(pad_lights()[1], 0x1D);

    // With pages 4 and 5 full the next goes to page 6.
    for (int t = 4 * 64; t < 6 * 64; ++t)
        if (!launchpad_state.target_data[t])
            launchpad_state.target_data[t] = text("full");
    // Targets 256 to 383 are now taken, so the first free one is 384.
    launchpad_record_add("state\\a.crs");
    EXPECT_EQ(target_text(6 * 64), "text a");

    // All full: only the grid is sent.
    for (int t = 6 * 64; t < 7 * 64; ++t)
        if (!launchpad_state.target_data[t])
            launchpad_state.target_data[t] = text("full");
    lights.clear();
    launchpad_record_add("state\\a.crs");
    EXPECT_EQ(lights.size(), 64u);
    // Only the two files that loaded are counted; neither the targets filled by hand nor the add
    // that found no room raise it.
    EXPECT_EQ(launchpad_state.record_count, 2);
}

// A failed load leaves the target free for the next file, does not count, and sends no grid since
// nothing changed.
TEST_F(RecordTargets, UnreadableFileLeavesTheTargetEmpty)
{
    log_capture log;
    launchpad_record_add("state\\missing.crs");
    EXPECT_TRUE(log.has("launcher records: error loading target state\\missing.crs"));
    EXPECT_EQ(launchpad_state.target_data[4 * 64], nullptr);
    EXPECT_EQ(launchpad_state.record_count, 0);
    EXPECT_TRUE(lights.empty());
}

TEST_F(RecordTargets, ReloadReadsTheFirstTargetOfThatNameAgain)
{
    temp_folder::write("dat/state/a.crs", "old");
    launchpad_record_add("state\\a.crs");
    // The same name now sits in targets 256 and 257. The reload stops at the first match, so the
    // second keeps the old text.
    launchpad_record_add("state\\a.crs");
    launchpad_state.target_enabled[4 * 64] = 1;
    temp_folder::write("dat/state/a.crs", "new");
    lights.clear();
    launchpad_record_reload("state\\a.crs");
    EXPECT_EQ(target_text(4 * 64), "new");
    EXPECT_EQ(target_text(4 * 64 + 1), "old");
    // A reload replaces only the data: the target stays in the random pick and is not counted
    // again.
    EXPECT_EQ(launchpad_state.target_enabled[4 * 64], 1);
    EXPECT_EQ(launchpad_state.record_count, 2);
    EXPECT_EQ(lights.size(), 64u);

    // A name no target holds: only the grid.
    lights.clear();
    launchpad_record_reload("state\\b.crs");
    EXPECT_EQ(lights.size(), 64u);
}

// The old data is released even though no new data could be read, so the data, name and enable
// flag must all go and the count drop from 1 to 0.
TEST_F(RecordTargets, FailedReloadFreesTheTarget)
{
    temp_folder::write("dat/state/a.crs", "old");
    launchpad_record_add("state\\a.crs");
    launchpad_state.target_enabled[4 * 64] = 1;
    // Points at the very block the failed reload frees. It has to be null afterwards, or the next
    // use would read freed memory.
    launchpad_state.next_record = launchpad_state.target_data[4 * 64];
    std::filesystem::remove("dat/state/a.crs");
    lights.clear();
    {
        log_capture log;
        launchpad_record_reload("state\\a.crs");
        EXPECT_TRUE(log.has("launcher records: error loading target state\\a.crs"));
    }
    EXPECT_TRUE(lights.empty());
    EXPECT_EQ(launchpad_state.target_data[4 * 64], nullptr);
    EXPECT_EQ(launchpad_state.target_name[4 * 64], nullptr);
    EXPECT_EQ(launchpad_state.target_enabled[4 * 64], 0);
    EXPECT_EQ(launchpad_state.next_record, nullptr);
    EXPECT_EQ(launchpad_state.record_count, 0);
    // The random pick passes it by, and the next file takes its place.
    launchpad_pick_random_sample();
    EXPECT_EQ(launchpad_state.next_record, nullptr);
    temp_folder::write("dat/state/b.crs", "b");
    launchpad_record_add("state\\b.crs");
    EXPECT_EQ(target_text(4 * 64), "b");
}

// Adds one condition at a time: no records, then four loaded but none enabled, then three enabled.
// Target 259 stays disabled and must not be picked.
TEST_F(RecordTargets, RandomPickAmongEnabledLoadedTargets)
{
    launchpad_state_block &s = launchpad_state;
    launchpad_pick_random_sample();
    EXPECT_EQ(s.next_record, nullptr); // no record

    for (int t : {4 * 64 + 3, 4 * 64 + 9, 5 * 64, 6 * 64 + 63})
        s.target_data[t] = text("r");
    // Set by hand because writing target_data directly does not count the records.
    s.record_count = 4;
    launchpad_pick_random_sample();
    EXPECT_EQ(s.next_record, nullptr); // none enabled

    for (int t : {4 * 64 + 9, 5 * 64, 6 * 64 + 63})
        s.target_enabled[t] = 1;
    // The generator from seed 1 draws 41, 18467, 6334: 41 % 3 = 2, 18467 % 3 = 2, 6334 % 3 = 1.
    const int expected[] = {6 * 64 + 63, 6 * 64 + 63, 5 * 64};
    // Seeded right before the loop so that the three picks take the first three draws.
    sys_srand(1);
    for (int t : expected) {
        launchpad_pick_random_sample();
        // Compares pointers, as all four targets hold the same text and their content could not
        // tell them apart.
        EXPECT_EQ(s.next_record, s.target_data[t]);
    }
}

} // namespace
