// The launcher preset banks and the dropped preset.
#include "records/records.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// A 2 x 1 24-bit thumbnail: one blue and one red pixel (bytes B, G, R, bottom-up).
std::vector<uint8_t> small_thumb()
{
    return tga_file(2, 24, 2, 1, {255, 0, 0, 0, 0, 255});
}

class LauncherPresets : public testing::Test {
protected:
    temp_folder folder;
    // The banks are global, so they are emptied on both sides of a test and the slot numbers start
    // at 0.
    void SetUp() override { launcher_presets_clear(); }
    void TearDown() override
    {
        launcher_presets_clear();
        // Declared ahead of the drop to catch its output: a missing .crs file logs a read error
        // and the drop line.
        log_capture quiet;
        preset_drop_file("forget.crs"); // releases the dropped text
    }

    // A state file and, with thumb, its thumbnail below the data folder.
    static void write_state(const std::string &name, const std::string &text, bool thumb = true)
    {
        // The thumbnail is looked up beside the state file under the same stem, so "state/a"
        // yields a.crs and a.tga in one folder.
        temp_folder::write("dat/" + name + ".crs", text);
        if (thumb)
            temp_folder::write("dat/" + name + ".tga", small_thumb());
    }
    // Turns null into text, because building a std::string from a null pointer is undefined.
    static std::string current() { return launcher_current_preset() ? launcher_current_preset() : "<null>"; }
};

TEST_F(LauncherPresets, AddingFillsSlotsInOrderWithTextAndThumbnail)
{
    write_state("state/a", "source,down,plasma\r\n");
    write_state("state/b", "fader,cross\r\n", false);
    // The backslash path opens the file written with a forward slash, but the slot keeps the name
    // exactly as it was given. Later lookups must use that same spelling.
    EXPECT_EQ(launcher_preset_add("state\\a.crs", 0), 0);
    EXPECT_EQ(launcher_preset_add("state\\b.crs", 0), 0);

    EXPECT_EQ(launcher_preset_used(0, 0), 1);
    EXPECT_STREQ(launcher_preset_name(0, 0), "state\\a.crs");
    EXPECT_STREQ(launcher_banks[0].slots[0].data, "source,down,plasma\r\n");
    const picture *thumb = launcher_preset_thumb(0, 0);
    ASSERT_NE(thumb->pixels, nullptr);
    EXPECT_EQ(thumb->width, 2);
    EXPECT_EQ(thumb->height, 1);
    // The 24-bit pixel gains a full alpha byte on loading: the file's bytes 255, 0, 0 become
    // 0xFF0000FF.
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(thumb->pixels)[0], 0xFF0000FFu); // blue
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(thumb->pixels)[1], 0xFFFF0000u); // red

    // Without a thumbnail the slot's record is all zero.
    EXPECT_STREQ(launcher_preset_name(0, 1), "state\\b.crs");
    EXPECT_EQ(launcher_preset_thumb(0, 1)->pixels, nullptr);
    EXPECT_EQ(launcher_preset_thumb(0, 1)->width, 0);

    // A free slot: no name, but a thumbnail record.
    EXPECT_EQ(launcher_preset_used(0, 2), 0);
    EXPECT_EQ(launcher_preset_name(0, 2), nullptr);
    EXPECT_EQ(launcher_preset_name_raw(0, 2), nullptr);
    ASSERT_NE(launcher_preset_thumb(0, 2), nullptr);
    EXPECT_EQ(launcher_preset_thumb(0, 2)->pixels, nullptr);

    // Starts from values that no slot has, so the checks below prove that find filled in both
    // outputs.
    int32_t bank = -1, slot = -1;
    EXPECT_EQ(launcher_preset_find("state\\b.crs", &bank, &slot), 0);
    EXPECT_EQ(bank, 0);
    EXPECT_EQ(slot, 1);
    // Names are compared with case, so a capital B is a different preset. The result is 0 when
    // found and 1 when not.
    EXPECT_EQ(launcher_preset_find("state\\B.crs", &bank, &slot), 1);
}

TEST_F(LauncherPresets, AFileThatCannotBeReadIsNotStored)
{
    log_capture cap;
    // The text is loaded before a slot is taken, or at least no slot stays used after a failure:
    // the result is 1 and slot 0 remains free.
    EXPECT_EQ(launcher_preset_add("state\\missing.crs", 0), 1);
    EXPECT_TRUE(cap.has("launcher add preset: error loading state\\missing.crs"));
    EXPECT_EQ(launcher_preset_used(0, 0), 0);
    EXPECT_EQ(launcher_preset_add(nullptr, 0), 1);
}

TEST_F(LauncherPresets, PickingMakesAPresetCurrent)
{
    write_state("p1", "one");
    write_state("p2", "two");
    launcher_preset_add("p1.crs", 0);
    launcher_preset_add("p2.crs", 0);
    // Adding alone selects nothing; a preset becomes current only once it is picked.
    EXPECT_EQ(current(), "<null>");
    launcher_preset_pick(0, 1);
    EXPECT_EQ(current(), "two");
    launcher_preset_pick(0, 5); // a free slot changes nothing
    launcher_preset_pick(9, 0); // nor does a bank that is not there
    EXPECT_EQ(current(), "two");
    launcher_preset_pick_by_name("p1.crs");
    EXPECT_EQ(current(), "one");
    // An unknown name is ignored in the same way as a free slot, and the earlier choice stands.
    launcher_preset_pick_by_name("p3.crs");
    EXPECT_EQ(current(), "one");
    // Clearing the banks must also forget the current preset, whose text belonged to one of the
    // emptied slots.
    launcher_presets_clear();
    EXPECT_EQ(current(), "<null>");
}

TEST_F(LauncherPresets, AnUpdateReplacesTextAndThumbnailInPlace)
{
    // Stored without a thumbnail at first, so the later check on pixels can only pass if the
    // update loaded the new one.
    write_state("u", "old text", false);
    write_state("v", "other");
    launcher_preset_add("u.crs", 0);
    launcher_preset_add("v.crs", 0);
    launcher_preset_set_flag(0, 0, 1);
    launcher_preset_pick(0, 0);
    // Keeps the addresses, not the contents. An update has to leave both where they are, since
    // callers may still hold these pointers.
    const char *name = launcher_preset_name(0, 0);
    const picture *thumb = launcher_preset_thumb(0, 0);

    write_state("u", "new text");
    // The second argument 1 asks for an update of the slot holding this name, while 0 would store
    // another copy in the next free slot. The slot's flag and its place as current preset survive
    // the update.
    EXPECT_EQ(launcher_preset_add("u.crs", 1), 0);
    EXPECT_EQ(launcher_preset_name(0, 0), name);
    EXPECT_EQ(launcher_preset_thumb(0, 0), thumb);
    EXPECT_EQ(launcher_preset_flag(0, 0), 1);
    EXPECT_STREQ(launcher_banks[0].slots[0].data, "new text");
    EXPECT_NE(thumb->pixels, nullptr);
    EXPECT_EQ(current(), "new text"); // the current preset is the updated one
    EXPECT_STREQ(launcher_preset_name(0, 1), "v.crs");
    EXPECT_EQ(launcher_preset_used(0, 2), 0);

    // An update of a name no slot holds stores nothing.
    write_state("w", "w");
    EXPECT_EQ(launcher_preset_add("w.crs", 1), 1);
    EXPECT_EQ(launcher_preset_used(0, 2), 0);
}

TEST_F(LauncherPresets, FlagsAreTheOperatorsMarks)
{
    EXPECT_EQ(launcher_preset_flag(3, 7), 0);
    // Flags belong to the slot position, so they can be set and read back even though no preset is
    // stored there.
    launcher_preset_set_flag(3, 7, 1);
    EXPECT_EQ(launcher_preset_flag(3, 7), 1);
    launcher_preset_set_flag(3, 7, 0);
    EXPECT_EQ(launcher_preset_flag(3, 7), 0);
    // Bank 8 is one past the last. The setter ignores it and the getter answers 0, without
    // reaching beyond the table.
    launcher_preset_set_flag(8, 0, 1); // outside the banks: nothing
    EXPECT_EQ(launcher_preset_flag(8, 0), 0);
}

TEST_F(LauncherPresets, The513thPresetIsNotStored)
{
    write_state("s", "x", false);
    // 8 banks of 64 slots make 512, so the last preset lands in bank 7, slot 63. Adding does not
    // look for duplicates: the same name takes a new slot each time.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(launcher_preset_add("s.crs", 0), 0) << i;
    EXPECT_EQ(launcher_preset_used(7, 63), 1);
    log_capture cap;
    // Full banks are reported only through the result 1. No message is logged, unlike for a file
    // that cannot be read.
    EXPECT_EQ(launcher_preset_add("s.crs", 0), 1);
    EXPECT_TRUE(cap.lines().empty());
    // Equal names: find and pick act on the first.
    int32_t bank = -1, slot = -1;
    EXPECT_EQ(launcher_preset_find("s.crs", &bank, &slot), 0);
    EXPECT_EQ(bank, 0);
    EXPECT_EQ(slot, 0);
}

TEST_F(LauncherPresets, ADroppedScriptBecomesTheCurrentPreset)
{
    temp_folder::write("drops/one.CRS", "source,up,plasma");
    temp_folder::write("drops/two.crs", "fader,add");
    temp_folder::write("drops/three.crs.bak", "ignored");
    const std::string base = folder.path().string() + "/drops/";
    struct drop_case {
        const char *file;
        const char *current;
        strings log;
    };
    // The order matters, as each case starts from the current preset the one before it left. Only
    // the last extension counts, in either letter case, so "one.CRS" is taken while
    // "three.crs.bak" and "readme" are ignored without a log line. "gone.crs" passes the name test
    // but cannot be read, and it still replaces the earlier text, leaving no current preset.
    const drop_case cases[] = {
        {"one.CRS", "source,up,plasma", {"PRESET DROP " + base + "one.CRS"}},
        {"three.crs.bak", "source,up,plasma", {}},
        {"readme", "source,up,plasma", {}},
        {"two.crs", "fader,add", {"PRESET DROP " + base + "two.crs"}},
        {"gone.crs", "<null>", {"FILEREAD ERROR: " + base + "gone.crs", "PRESET DROP " + base + "gone.crs"}},
    };
    for (const drop_case &c : cases) {
        SCOPED_TRACE(c.file);
        log_capture cap;
        preset_drop_file((base + c.file).c_str());
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(cap.lines(), c.log);
    }
}

} // namespace
