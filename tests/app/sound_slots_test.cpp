// The music player slots: the table, opening, releasing and the operations on empty slots.
#include "app/sound_slots.h"

#include "records/records.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Gives each test an empty slot table and a temporary folder with two playable files and a broken
// one. The tests open slots by number, keep the player handle and ask the player itself for its
// position, so they see what happened to the sound and not just to the table. The folder is a
// member, so it outlives TearDown, where the players are released.
class SoundSlots : public testing::Test {
protected:
    temp_folder folder;
    void SetUp() override
    {
        // The last argument 0 keeps a driver already chosen in the environment. Otherwise SDL's
        // dummy driver lets the tests run without sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        sound_slots = {};
        // This file lasts two seconds, the end that the position test expects to reach.
        temp_folder::write("music/tone.wav", wav_constant(8000, 1, 2.0, 1000));
        temp_folder::write("other.wav", wav_constant(8000, 2, 1.0, 1000));
        temp_folder::write("noise.wav", std::string("RIFF, but nothing after it"));
    }
    void TearDown() override
    {
        // Releasing comes before clearing, since the handles needed for it are in the table.
        sound_slots_release_all();
        sound_slots = {};
    }
};

TEST_F(SoundSlots, OperationsBeforeSetUpOrOnEmptySlotsDoNothing)
{
    // 0 and 67 are the first and last slots, -1 and 68 their nearest neighbours outside the table
    // and 1000 a number far beyond it.
    for (int32_t slot : {0, 7, 67, -1, 68, 1000}) {
        sound_slot_play(slot);
        sound_slot_stop(slot);
        sound_slot_set_position(slot, 12.0);
    }
    sound_slots_release_all();
    // None of these calls sets the table up on the way.
    EXPECT_EQ(sound_slots.initialised, 0);

    sound_slots_init();
    EXPECT_EQ(sound_slots.initialised, 1);
    for (int32_t slot : {0, 7, 67, -1, 68}) {
        sound_slot_play(slot);
        sound_slot_stop(slot);
        sound_slot_set_position(slot, 12.0);
    }
    sound_slots_release_all();
    for (const sound_slot &s : sound_slots.slots) {
        EXPECT_EQ(s.loaded, 0);
        EXPECT_EQ(s.player, 0u);
    }
}

TEST_F(SoundSlots, OpenGivesZeroAndLoadsOrOneAndLeavesTheSlotEmpty)
{
    struct open_case {
        int32_t slot;
        const char *name;
        int32_t result;
    };
    const open_case cases[] = {
        {0, "music\\tone.wav", 0}, // the engine's separators
        {7, "music/tone.wav", 0},
        {67, "other.wav", 0},
        {1, "missing.wav", 1},
        {2, "noise.wav", 1},
        {3, "music", 1}, // a folder
        {-1, "other.wav", 1},
        {68, "other.wav", 1},
    };
    for (const open_case &c : cases) {
        EXPECT_EQ(sound_slot_open(c.slot, c.name), c.result) << c.slot << " " << c.name;
        // The cases -1 and 68 test the result alone; reading the table with them would run past
        // its ends.
        if (c.slot >= 0 && c.slot < sound_slot_count) {
            EXPECT_EQ(sound_slots.slots[c.slot].loaded, c.result == 0 ? 1 : 0) << c.name;
            EXPECT_EQ(sound_slots.slots[c.slot].player != 0, c.result == 0) << c.name;
        }
    }
    // The first open set the table up.
    EXPECT_EQ(sound_slots.initialised, 1);
}

TEST_F(SoundSlots, ReopeningReleasesTheFirstFile)
{
    ASSERT_EQ(sound_slot_open(0, "music\\tone.wav"), 0);
    // The old handle is kept because the slot forgets it on reopening. A position of -1.0 is how a
    // released player answers.
    const sys_music first = sound_slots.slots[0].player;
    sound_slot_play(0);

    ASSERT_EQ(sound_slot_open(0, "other.wav"), 0);
    EXPECT_EQ(sys_music_position(first), -1.0); // released
    const sys_music second = sound_slots.slots[0].player;
    EXPECT_NE(second, first);
    EXPECT_EQ(sys_music_position(second), 0.0);

    // A failing open leaves the slot empty: the earlier music is gone too.
    EXPECT_EQ(sound_slot_open(0, "missing.wav"), 1);
    EXPECT_EQ(sys_music_position(second), -1.0);
    EXPECT_EQ(sound_slots.slots[0].loaded, 0);
    EXPECT_EQ(sound_slots.slots[0].player, 0u);
}

TEST_F(SoundSlots, SetUpAfterAnOpenKeepsTheSlots)
{
    // The timeline opens slot 7 during engine start, before the core thread sets up sound.
    ASSERT_EQ(sound_slot_open(7, "music/tone.wav"), 0);
    const sys_music player = sound_slots.slots[7].player;
    // Setting up a second time must not clear the table, or the open player would be lost.
    sound_slots_init();
    EXPECT_EQ(sound_slots.slots[7].loaded, 1);
    EXPECT_EQ(sound_slots.slots[7].player, player);
}

TEST_F(SoundSlots, PositionPlayAndStopReachThePlayer)
{
    ASSERT_EQ(sound_slot_open(7, "music/tone.wav"), 0);
    const sys_music player = sound_slots.slots[7].player;
    sound_slot_set_position(7, 1.5);
    EXPECT_DOUBLE_EQ(sys_music_position(player), 1.5);
    sound_slot_set_position(7, 1000.0); // past the end: harmless, at the end
    EXPECT_DOUBLE_EQ(sys_music_position(player), 2.0);
    // Back to the start, so that the loop below can recognise playing by a position other than 0.
    sound_slot_set_position(7, 0.0);

    sound_slot_play(7);
    // Playing proceeds in the background, so the test polls for up to 500 * 10 ms = 5 s instead of
    // trusting one fixed wait.
    for (int i = 0; i < 500 && sys_music_position(player) == 0.0; ++i)
        sys_sleep_ms(10);
    sound_slot_stop(7);
    const double held = sys_music_position(player);
    // Without this check a player that never started would pass the comparison below, as its
    // position would not move either.
    EXPECT_GT(held, 0.0);
    sys_sleep_ms(100);
    EXPECT_EQ(sys_music_position(player), held);
}

TEST_F(SoundSlots, ReleaseAllEmptiesEveryLoadedSlot)
{
    ASSERT_EQ(sound_slot_open(0, "other.wav"), 0);
    ASSERT_EQ(sound_slot_open(7, "music/tone.wav"), 0);
    const sys_music zero = sound_slots.slots[0].player, seven = sound_slots.slots[7].player;
    sound_slot_play(0);
    sound_slot_play(7);
    // Both slots are playing at this point, so releasing has to cope with running players. The
    // table itself stays set up.
    sound_slots_release_all();
    EXPECT_EQ(sound_slots.slots[0].loaded, 0);
    EXPECT_EQ(sound_slots.slots[7].loaded, 0);
    EXPECT_EQ(sys_music_position(zero), -1.0);
    EXPECT_EQ(sys_music_position(seven), -1.0);
    EXPECT_EQ(sound_slots.initialised, 1);
    // The slots open again afterwards.
    EXPECT_EQ(sound_slot_open(0, "other.wav"), 0);
}

TEST_F(SoundSlots, TheRecordsStopSlotsThroughTheirLinks)
{
    const records_links_block saved = records_links;
    // Clearing one link first proves that sound_slots_link fills it, whatever an earlier test left
    // there.
    records_links.sound_slot_stop = nullptr;
    sound_slots_link();
    ASSERT_EQ(records_links.sound_slot_stop, &sound_slot_stop);
    EXPECT_EQ(records_links.sound_slot_open, &sound_slot_open);
    EXPECT_EQ(records_links.sound_slot_play, &sound_slot_play);
    EXPECT_EQ(records_links.sound_slot_set_position, &sound_slot_set_position);

    ASSERT_EQ(sound_slot_open(0, "music/tone.wav"), 0);
    const sys_music player = sound_slots.slots[0].player;
    sound_slot_play(0);
    for (int i = 0; i < 500 && sys_music_position(player) == 0.0; ++i)
        sys_sleep_ms(10);
    // The stop goes through the link, as the records call it. The wait above makes sure that there
    // is a moving position to halt.
    records_links.sound_slot_stop(0);
    const double held = sys_music_position(player);
    sys_sleep_ms(100);
    EXPECT_EQ(sys_music_position(player), held);
    // The links are global, so the earlier ones are put back for the tests that follow.
    records_links = saved;
}

} // namespace
