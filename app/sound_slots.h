// sound_slots.h: the music player slots.
//
// 68 numbered slots, each holding one opened music file that can be started, stopped and
// positioned. Slot 0 plays the file of the configuration key "music" (opened by the core
// thread at start, started when the frame loop begins, stopped by the event command
// "music_stop"); slot 7 plays the timeline's music ("timeline_music": opened by the
// timeline's initialisation, started, positioned and stopped by the timeline). The other
// slots are free.
//
// The table is set up by the first sound_slots_init or sound_slot_open. Every operation but
// sound_slot_open does nothing while the table is not set up, the slot holds no file or the
// index lies outside 0..67. Results of play, stop and positioning are not reported. No lock:
// the slots are used from the core thread (engine start, frame step and shut-down).
#pragma once

#include "platform/platform.h"

#include <cstdint>

constexpr int32_t sound_slot_count = 68;

struct sound_slot {
    int32_t loaded;   // 1 while the slot holds an opened file
    sys_music player; // the file's player, 0 when none
};

struct sound_slot_table {
    sound_slot slots[sound_slot_count];
    uint8_t initialised;
};
extern sound_slot_table sound_slots;

// Sets the table up (all slots empty) unless it is set up already.
void sound_slots_init();

// Replaces what the slot held (stopped and released first) with the file name (the engine's
// spelling: '\' separators allowed; read from disk relative to the current folder, never
// from the data pack), stopped at its start. 0 on success; 1 when the file cannot be played
// or the index lies outside 0..67, leaving the slot empty.
int32_t sound_slot_open(int32_t slot, const char *name);

// Starts playing from the slot's current position.
void sound_slot_play(int32_t slot);

// Stops playing; the position stays.
void sound_slot_stop(int32_t slot);

// Moves the slot's position to seconds from the start (before the start: the start; past the
// end: the end, silent).
void sound_slot_set_position(int32_t slot, double seconds);

// Stops and releases every loaded slot; the table stays set up.
void sound_slots_release_all();

// Gives the records the slot operations they call (records_links: "music_stop" stops slot 0;
// the timeline opens, starts, positions and stops slot 7).
void sound_slots_link();
