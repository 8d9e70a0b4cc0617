// The timeline editor's model: the time axis view, the markers, the transport, the
// selection and the editing of the selected entry.
#include "records/timeline.h"

#include "records/executor.h"
#include "records/records_internal.h"

#include <algorithm>
#include <cstdlib>

// Keeps the state and arithmetic behind the timeline editor: pixel and time conversion, markers,
// transport buttons and changes to list entries. The conversions all derive from the zoom and
// scroll values in timeline_view, so a marker or thumbnail position holds only until either
// changes. Selecting an entry copies its times into timeline_selection, and the apply functions
// write those copies back to the entry. Item edits go through selected_entry, which checks the
// index against the current list on every call. timeline_editor_init has to run before use,
// because a zeroed selection would name entry 0.
timeline_view_block timeline_view = {};
timeline_selection_block timeline_selection = {};

namespace {

constexpr int32_t axis_cells = 194;
constexpr int64_t ms_per_cell_minute = 480000; // 8 pixels a cell x 60000 ms

void redraw()
{
    timeline_view.axis_redraw = 1;
}

// The selected entry, or null when the selection names no entry of the list.
timeline_entry *selected_entry()
{
    const int32_t i = timeline_selection.selected;
    return i >= 0 && i < timeline_list.count ? &timeline_list.entries[i] : nullptr;
}

// Without a selected entry the copies keep their previous values.
void load_edit_copies()
{
    if (const timeline_entry *e = selected_entry()) {
        timeline_selection.sel_time = e->time;
        timeline_selection.sel_xfade_time = e->xfade_time;
    }
}

int32_t marker_x(int32_t value)
{
    return timeline_time_x(value);
}

} // namespace

void timeline_editor_init()
{
    timeline_selection.selected = -1;
    timeline_view.scale = 16;
    timeline_view.duration = 300000;
    timeline_state.loop_end = 60000;
}

int32_t timeline_ppm()
{
    // timeline_span and timeline_drag_time divide by this result, hence the floor of 1. The
    // division truncates: scale 16 gives 262144 / 1000 = 262.
    const int32_t ppm = static_cast<int32_t>(static_cast<int64_t>(timeline_view.scale) * 16384 / 1000);
    return ppm == 0 ? 1 : ppm;
}

int32_t timeline_span()
{
    // At scale 16 this is 93120000 / 262 = 355419 ms across the axis; at scale 1000 it is 93120000
    // / 16384 = 5683 ms.
    return static_cast<int32_t>(axis_cells * ms_per_cell_minute / timeline_ppm());
}

int32_t timeline_view_start()
{
    // The product is formed in 64 bits because position 2048 with a duration of 1048576 ms or more
    // would overflow 32 bits.
    return static_cast<int32_t>(static_cast<int64_t>(timeline_view.position) * timeline_view.duration / 2048);
}

int32_t timeline_time_x(int32_t time_ms)
{
    const int64_t start = timeline_view_start();
    const int64_t span = timeline_span();
    // The right edge is exclusive, so a visible time maps to pixels 0 to 1551 and -1 stays free to
    // mean outside the view.
    if (time_ms < start || time_ms >= start + span)
        return -1;
    return static_cast<int32_t>((time_ms - start) * timeline_axis_width / span);
}

int32_t timeline_x_time(int32_t x)
{
    // Truncation here and in timeline_time_x makes a round trip inexact: at scale 16 and position
    // 0, 60000 ms lies at pixel 262, which converts back to 59999 ms.
    return time_add(timeline_view_start(), static_cast<int64_t>(x) * timeline_span() / timeline_axis_width);
}

int32_t timeline_cursor_x()
{
    return marker_x(timeline_view.cursor);
}

int32_t timeline_loop_start_x()
{
    return marker_x(timeline_state.loop_start);
}

int32_t timeline_loop_end_x()
{
    return marker_x(timeline_state.loop_end);
}

void timeline_cursor_set_x(int32_t x)
{
    timeline_view.cursor = timeline_x_time(x);
    redraw();
}

void timeline_loop_start_set_x(int32_t x)
{
    timeline_state.loop_start = timeline_x_time(x);
    redraw();
}

void timeline_loop_end_set_x(int32_t x)
{
    timeline_state.loop_end = timeline_x_time(x);
    redraw();
}

bool timeline_cursor_gate(int32_t mx, int32_t my)
{
    return mx >= 4 && mx <= timeline_axis_width - 4 && my >= -4 && my <= 7;
}

bool timeline_cursor_hit(int32_t x, int32_t mx, int32_t my)
{
    return mx >= x - 4 && mx <= x + 4 && my >= -7 && my <= 60;
}

bool timeline_loop_hit(int32_t x, int32_t mx, int32_t my)
{
    // Rows 57 to 60 also satisfy timeline_cursor_hit, so where the markers overlap the caller's
    // order of testing decides which one is grabbed.
    return mx >= x - 4 && mx <= x + 4 && my >= 57 && my <= 68;
}

void timeline_button_press(int32_t button)
{
    timeline_state_block &s = timeline_state;
    switch (button) {
    case 0:
        timeline_start();
        break;
    case 1:
        timeline_stop();
        break;
    case 2:
        s.loop_start = timeline_view.cursor;
        break;
    case 3:
        s.loop_end = timeline_view.cursor;
        break;
    default:
        break;
    }
    // With the loop end at 60000, setting the start at a cursor of 90000 moves the end to 90000
    // too. The pixel setters do not apply this rule; the next button press does.
    s.loop_end = std::max(s.loop_start, s.loop_end);
}

uint8_t timeline_button_lit(int32_t button)
{
    return button == 0 && timeline_state.running ? 1 : 0;
}

uint8_t timeline_music_get()
{
    return timeline_state.music_on;
}

void timeline_music_set(uint8_t on)
{
    timeline_state_block &s = timeline_state;
    if (!s.music_loaded)
        return;
    s.music_on = on;
    if (!on && records_links.sound_slot_stop)
        records_links.sound_slot_stop(timeline_music_slot);
}

void timeline_cursor_follow()
{
    // Once the timeline is no longer running, the cursor is left where it was instead of following
    // the clock.
    if (timeline_state.running)
        timeline_view.cursor = records_now_ms();
}

int32_t timeline_bar_count()
{
    return timeline_list.count;
}

timeline_bar_item timeline_bar_get(int32_t index)
{
    if (index < 0 || index >= timeline_list.count)
        return {index, 0, nullptr};
    const timeline_entry &e = timeline_list.entries[index];
    const picture *thumb = e.thumb && e.thumb->pixels ? e.thumb : nullptr;
    return {index, e.time, thumb};
}

void timeline_bar_move(int32_t index, int32_t time_ms)
{
    // The edit copy is not touched here; for the selected entry timeline_bar_mark picks up the new
    // time.
    if (index >= 0 && index < timeline_list.count)
        timeline_list.entries[index].time = time_ms;
}

int32_t timeline_drag_time(int32_t start_ms, int32_t dx)
{
    // At scale 16, a drag of 10 pixels adds 600000 / 262 = 2290 ms. Only the left edge limits the
    // result.
    const int32_t moved = time_add(start_ms, static_cast<int64_t>(dx) * 60000 / timeline_ppm());
    return std::max(moved, timeline_view_start());
}

bool timeline_bar_mark(int32_t index)
{
    if (index != timeline_selection.selected || !selected_entry())
        return false;
    timeline_selection.sel_time = selected_entry()->time;
    return true;
}

void timeline_bar_select(int32_t index)
{
    // Pressing the entry already selected returns early, so a transition time not yet applied is
    // kept.
    if (index < 0 || index >= timeline_list.count || index == timeline_selection.selected)
        return;
    timeline_selection.selected = index;
    load_edit_copies();
}

void timeline_select_step(int32_t label)
{
    const int32_t count = timeline_list.count;
    if (count <= 0)
        return;
    int32_t &selected = timeline_selection.selected;
    // With five entries, next goes from 4 to 0 and previous from 0 to 4. With no selection, next
    // picks 0 and previous 4. An index past the end, say 7, also lands in the list: next gives 8 %
    // 5 = 3, previous 4.
    if (label == 1)
        selected = selected < 0 ? 0 : (selected + 1) % count;
    else
        selected = selected - 1 < 0 || selected - 1 >= count ? count - 1 : selected - 1;
    load_edit_copies();
    redraw();
}

void timeline_sel_time_apply()
{
    if (timeline_entry *e = selected_entry()) {
        e->time = timeline_selection.sel_time;
        redraw();
    }
}

void timeline_sel_xfade_time_apply()
{
    if (timeline_entry *e = selected_entry())
        e->xfade_time = timeline_selection.sel_xfade_time;
}

uint8_t timeline_sel_xfade_get()
{
    const timeline_entry *e = selected_entry();
    return e ? e->xfade : 0;
}

void timeline_sel_xfade_set(uint8_t on)
{
    if (timeline_entry *e = selected_entry())
        e->xfade = on;
}

int32_t timeline_sel_kind_get()
{
    const timeline_entry *e = selected_entry();
    return e ? e->xfade_type : -1;
}

// Only the seven kinds: another number would leave the saved line without its kind.
void timeline_sel_kind_set(int32_t kind)
{
    timeline_entry *e = selected_entry();
    if (e && kind >= 0 && kind <= timeline_kind_last)
        e->xfade_type = static_cast<uint8_t>(kind);
}

uint8_t timeline_sel_active_get()
{
    const timeline_entry *e = selected_entry();
    return e ? e->active : 0;
}

void timeline_sel_active_set(uint8_t on)
{
    if (timeline_entry *e = selected_entry())
        e->active = on;
}

int timeline_sel_preset_set(int32_t bank, int32_t slot)
{
    timeline_entry *e = selected_entry();
    const char *name = launcher_preset_name_raw(bank, slot);
    // The copy is made before the old name is freed, so a failure leaves the entry unchanged.
    char *copy = e && name ? records_copy_text(name) : nullptr;
    if (!copy)
        return 0;
    std::free(e->name);
    e->name = copy;
    e->bank = bank;
    e->slot = slot;
    e->thumb = launcher_preset_thumb(bank, slot);
    redraw();
    return 1;
}

void timeline_entry_delete()
{
    timeline_entry *e = selected_entry();
    if (!e)
        return;
    timeline_list_block &tl = timeline_list;
    std::free(e->name);
    const int32_t i = timeline_selection.selected;
    std::copy(tl.entries + i + 1, tl.entries + tl.count, tl.entries + i);
    // The shift copies name pointers, leaving the old last slot sharing its name with the entry
    // before it, or holding the freed name if the last entry was deleted. Clearing that slot keeps
    // one owner per name. Deleting entry 2 of five moves 3 and 4 down and clears slot 4.
    tl.entries[--tl.count] = timeline_entry{};
    timeline_selection.selected = -1;
    redraw();
}
