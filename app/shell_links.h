// shell_links.h: what the shell calls in the subsystems it feeds and runs: the per-frame
// input handling, the displays, and the core thread's start-up, frame and shut-down steps.
//
// Each entry is the subsystem's operation, or null while that subsystem is not part of the
// build (the call is then skipped: there is nothing to feed). Tests put recorders here.
#pragma once

#include <cstdint>

struct shell_links_block {
    // Operator GUI: route gui_event; store the GUI mouse position.
    void (*gui_input)();
    void (*gui_mouse_set)(int32_t x, int32_t y);

    // Records: key records for the focus deck, mouse input to a deck's layer, record events,
    // the key triggers, a dropped preset file.
    void (*key_down_record)();
    void (*key_up_record)();
    void (*deck_mouse_input)(int32_t layer);
    void (*event_insert)(int32_t time_ms, const char *name, const char *value, uint8_t fired);
    void (*key_triggers_fire)();
    void (*preset_drop_file)(const char *path);

    // Mixer: the parameter edit of the fader on mouse layer 0..2.
    void (*fader_param_edit_by_layer)(int32_t layer);

    // The PC emulator source: whether it holds the keyboard; one key into its buffer.
    uint8_t (*msdos_holds_keyboard)();
    void (*msdos_key_push)(int character, int scan, int ctrl, int alt);

    // Grid controller: the LED refresh is due; send the LEDs.
    uint8_t (*launchpad_refresh_pending)();
    void (*launchpad_leds_update)();

    // Display list (node 0 primary, 1 secondary): release a node's device; create it on the
    // output window (0 on success); create its surfaces (0 on success); release all.
    void (*display_release)(int node);
    int (*display_create)(int node, int primary);
    int (*display_create_surfaces)(int node);
    void (*display_release_all)();

    // Esc while loading: takes the splash down before the process ends.
    void (*loading_abort_cleanup)();

    // The core thread's start-up, frame and shut-down steps in the engine and beside it.
    void (*engine_init)();
    void (*modules_load)();
    void (*engine_pfx_init)();
    void (*demo_part_create)();
    void (*timeline_start)();
    void (*engine_clock_tick)();
    void (*mixer_crossfade_swap)();
    void (*engine_frame)();
    void (*engine_stop)();
    void (*launchpad_leds_off)();
    void (*midi_in_close_all)();

    // Sound slots: set up; open a media file into a slot (0 when it opened); play a slot;
    // release every slot.
    void (*sound_slots_init)();
    int32_t (*sound_slot_open)(int32_t slot, const char *file);
    void (*sound_slot_play)(int32_t slot);
    void (*sound_slots_release_all)();
};
extern shell_links_block shell_links;

// Puts every entry back to the operation of the subsystem in this build (or null).
void shell_links_reset();
