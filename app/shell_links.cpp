/*
 * Fills the table of function pointers through which the shell reaches the input, display, engine,
 * sound and MIDI operations. Many entries point straight at a subsystem's function; small adapters
 * here bring the others to the entry's signature by fixing arguments or turning a node number into
 * its display device. A static object fills the table during static initialisation, and a later
 * reset restores entries that were replaced. The same reset hands the GUI its frame-rate average
 * through a separate table.
 */
#include "app/shell_links.h"

#include "app/core_thread.h"
#include "app/display.h"
#include "app/shell.h"
#include "app/sound_slots.h"
#include "app/splash.h"

#include "demo/part/demo_part.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/module_start.h"
#include "gui/gui.h"
#include "midi/launchpad.h"
#include "midi/midi.h"
#include "mixer/mixer.h"
#include "records/records.h"
#include "records/timeline.h"
#include "sources/msdos/msdos.h"

shell_links_block shell_links;

namespace {
// Binds both arguments of triggers_fire, so that the call fits the table's parameterless entry.
void key_triggers_fire()
{
    triggers_fire(3, trigger_check);
}

// The display list's nodes (0 primary, 1 secondary) on the output window.
void node_release(int node)
{
    // A node the list does not have is passed over silently here, while the two create adapters
    // answer display_fail for it.
    if (display_device *d = display_list_get(&displays, node))
        display_release(d);
}

// Reads the output window at the time of the call, so the window must exist by then, not when the
// table is filled.
int node_create(int node, int primary)
{
    display_device *d = display_list_get(&displays, node);
    return d ? display_create(d, shell_state.output_window, primary) : display_fail;
}

int node_create_surfaces(int node)
{
    display_device *d = display_list_get(&displays, node);
    return d ? display_create_surfaces(d) : display_fail;
}

void release_all()
{
    display_list_release_all(&displays);
}

// A part that cannot be made has said so; the program goes on without it.
void create_demo_part()
{
    demo_part_create();
}

// The mean of the measured frame rates of every frame so far (the ABOUT window's).
float fps_average()
{
    // The test keeps the first call, before any frame was counted, from dividing by zero. A sum of
    // 180 over 3 frames gives 60.
    return core_loop.frame_count > 0 ? core_loop.fps_sum / static_cast<float>(core_loop.frame_count) : 0.0f;
}

struct start_links {
    start_links() { shell_links_reset(); }
} at_start;
} // namespace

void shell_links_reset()
{
    // Clearing first leaves null in any entry that gets no assignment below, which callers take as
    // a call to skip.
    shell_links = {};
    shell_links.gui_input = gui_input;
    shell_links.gui_mouse_set = gui_mouse_set;
    shell_links.key_down_record = key_down_record;
    shell_links.key_up_record = key_up_record;
    shell_links.deck_mouse_input = deck_mouse_input;
    shell_links.event_insert = event_insert;
    shell_links.key_triggers_fire = key_triggers_fire;
    shell_links.preset_drop_file = preset_drop_file;
    shell_links.fader_param_edit_by_layer = fader_param_edit_by_layer;
    shell_links.msdos_holds_keyboard = msdos_holds_keyboard;
    shell_links.msdos_key_push = msdos_key_push;
    shell_links.display_release = node_release;
    shell_links.display_create = node_create;
    shell_links.display_create_surfaces = node_create_surfaces;
    shell_links.display_release_all = release_all;
    shell_links.loading_abort_cleanup = splash_abort_cleanup;
    shell_links.engine_init = engine_init;
    shell_links.modules_load = modules_load;
    shell_links.engine_pfx_init = engine_pfx_init;
    shell_links.demo_part_create = create_demo_part;
    shell_links.engine_clock_tick = engine_clock_tick;
    shell_links.engine_frame = engine_frame;
    shell_links.engine_stop = engine_stop;
    shell_links.mixer_crossfade_swap = mixer_crossfade_swap;
    shell_links.timeline_start = timeline_start;
    shell_links.sound_slots_init = sound_slots_init;
    shell_links.sound_slot_open = sound_slot_open;
    shell_links.sound_slot_play = sound_slot_play;
    shell_links.sound_slots_release_all = sound_slots_release_all;
    shell_links.launchpad_refresh_pending = launchpad_refresh_pending;
    shell_links.launchpad_leds_update = launchpad_leds_update;
    shell_links.launchpad_leds_off = launchpad_leds_off;
    shell_links.midi_in_close_all = midi_in_close_all;
    // This entry lies outside shell_links, so the clearing above does not touch it.
    gui_links.fps_average = fps_average;
}
