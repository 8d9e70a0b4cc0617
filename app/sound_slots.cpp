// The music player slots over the platform's music players.
#include "app/sound_slots.h"

#include "records/records.h"

// Starts zeroed, so loaded_slot refuses every index until the table is set up.
sound_slot_table sound_slots = {};

namespace {

// The slot when the table is set up, the index valid and the slot loaded; else null.
sound_slot *loaded_slot(int32_t slot)
{
    // The range is tested before the index is used: with 68 slots, 67 is the last one accepted and
    // 68 gives null.
    if (!sound_slots.initialised || slot < 0 || slot >= sound_slot_count)
        return nullptr;
    sound_slot &s = sound_slots.slots[slot];
    return s.loaded ? &s : nullptr;
}

// Expects a loaded slot; callers test that first. Afterwards the slot looks like one never opened.
void release(sound_slot &s)
{
    sys_music_stop(s.player);
    s.loaded = 0;
    sys_music_close(s.player);
    s.player = 0;
}

} // namespace

void sound_slots_init()
{
    // A repeated call must not clear the table, since that would lose the open players without
    // closing them.
    if (sound_slots.initialised)
        return;
    sound_slots = {};
    sound_slots.initialised = 1;
}

int32_t sound_slot_open(int32_t slot, const char *name)
{
    sound_slots_init();
    if (slot < 0 || slot >= sound_slot_count || !name)
        return 1;
    sound_slot &s = sound_slots.slots[slot];
    if (s.loaded)
        release(s);
    // The old file is gone before the new one is opened, so after a failed open loaded stays 0 and
    // playing the slot does nothing.
    s = {};
    s.player = sys_music_open(sys_native_path(name));
    if (s.player == 0)
        return 1;
    s.loaded = 1;
    return 0;
}

void sound_slot_play(int32_t slot)
{
    if (sound_slot *s = loaded_slot(slot))
        sys_music_play(s->player);
}

void sound_slot_stop(int32_t slot)
{
    if (sound_slot *s = loaded_slot(slot))
        sys_music_stop(s->player);
}

void sound_slot_set_position(int32_t slot, double seconds)
{
    if (sound_slot *s = loaded_slot(slot))
        sys_music_set_position(s->player, seconds);
}

void sound_slots_release_all()
{
    if (!sound_slots.initialised)
        return;
    for (sound_slot &s : sound_slots.slots)
        if (s.loaded)
            release(s);
}

// Only stores pointers, so it may run before the table is set up, as it does in shell_main.
void sound_slots_link()
{
    records_links.sound_slot_open = sound_slot_open;
    records_links.sound_slot_play = sound_slot_play;
    records_links.sound_slot_stop = sound_slot_stop;
    records_links.sound_slot_set_position = sound_slot_set_position;
}
