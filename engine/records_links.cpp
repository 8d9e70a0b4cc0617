// What the engine lends the records and the mixer's controls: its clock, its frame requests,
// the GUI's icons, the timeline, the about screen and the combos.
#include "engine/engine.h"

#include "engine/clock.h"
#include "gui/gui.h"
#include "gui/windows/overlay_windows.h"
#include "gui/windows/presets_window.h"
#include "gui/windows/slot_windows.h"
#include "midi/midi.h"
#include "mixer/mixer.h"
#include "posteffects/combos.h"
#include "records/records.h"
#include "records/timeline.h"
#include "sources/module_procs.h"

namespace {

int32_t clock_now_ms()
{
    return engine_clock.now_ms;
}

void screenshot_request()
{
    snap_request = 1;
}

void state_snapshot_request()
{
    state_snap_request = 1;
}

// The presets window's update: a snapshot into the named preset file.
void state_snapshot_named(const char *path)
{
    state_snap_path = path;
    state_snap_request = 1;
}

void shot_key_clear()
{
    print_request = 0;
}

void gui_shot_flash()
{
    gui_snap_icon_flash = 1;
}

void gui_state_flash()
{
    gui_state_icon_flash = 1;
}

void source_snapshot_request()
{
    source_snap_request = 1;
}

void gui_redraw()
{
    gui_state.full_redraw_countdown = gui_state.redraw_count;
}

// Request slot 0 becomes the one to run, with the operation; its with-posteffects byte stays
// as the operator screens set it.
void deck_op_request(uint8_t kind, uint8_t source, uint8_t target)
{
    pending_deck_ops.slot = 0;
    deck_op_slot &op = pending_deck_ops.slots[0];
    op.operation = kind;
    op.src = source;
    op.dst = target;
}

// A deck operation of a slot view: the view's request slot takes it whole and becomes the
// one to run.
void slot_deck_op_request(int32_t view, uint8_t operation, uint8_t with_pfx, uint8_t rotate_four, uint8_t src,
                          uint8_t dst)
{
    if (view < 0 || view > 1)
        return;
    pending_deck_ops.slots[view] = {operation, with_pfx, rotate_four, src, dst};
    pending_deck_ops.slot = static_cast<uint8_t>(view);
}

} // namespace

void engine_records_links_install()
{
    records_links.clock_now_ms = clock_now_ms;
    records_links.clock_set = engine_clock_set;
    records_links.screenshot_request = screenshot_request;
    records_links.state_snap_request = state_snapshot_request;
    records_links.shot_key_clear = shot_key_clear;
    records_links.gui_shot_flash = gui_shot_flash;
    records_links.about_screen = kormel_proc;
    records_links.combos_command = combos_command;
    records_links.mixer_keyboard = mixer_keyboard;
    gui_links.fps_measured = &engine_clock.fps_measured;
    menu_links.auto_snap = &auto_snap;
    menu_links.auto_snap_period = &snap_period;
    records_links.preset_grid_refresh = preset_grid_refresh;
    midi_links.timeline_add_preset = timeline_add_preset;
    preset_snap_request = state_snapshot_named;
}

void engine_mixer_links_install()
{
    mixer_control_links &m = mixer_links;
    m.timeline_toggle = timeline_toggle;
    m.record_line_parse = record_line_parse;
    m.screenshot_request = screenshot_request;
    m.state_snap_request = state_snapshot_request;
    m.source_snap_request = source_snapshot_request;
    m.deck_op_request = deck_op_request;
    slot_links.deck_op_request = slot_deck_op_request;
    m.gui_snap_flash = gui_shot_flash;
    m.gui_state_flash = gui_state_flash;
    m.gui_redraw = gui_redraw;
}
