// Combo slots, putting a combo on a channel, the "combo" command and the automatic change.
#include "posteffects/combos.h"

#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/frames.h"
#include "core/modules.h"
#include "platform/platform.h"
#include "posteffects/module_data.h"
#include "posteffects/module_internal.h"

#include <cstdlib>
#include <cstring>

// Holds the stored states and puts them on channels, by direct choice, by a script line or on a
// timer. Script lines enter through combos_command, which either sets the channel's autochange and
// fade options or picks a slot; combo_autochange_frame reads those options as ticks come in and
// picks slots itself. Both routes end in combo_apply, which copies the slot's state or, when the
// channel fades, records the start of a fade in its pfx_channels record. Slots must be filled
// before a choice has an effect, since combo_held refuses empty ones.
combo_slot combo_slots[pfx_combo_slot_count + 1] = {};
int32_t combo_count = 0;

void (*pfx_gui_combo_label_make)(int slot) = nullptr;
void (*pfx_gui_limits_update)() = nullptr;
void (*pfx_gui_panel_redraw)() = nullptr;

namespace {

// Slots a script names by number: 0..49, the first page (random draws fall on 0, 9, ... 441).
constexpr int script_slot_last = 49;
constexpr int random_draws = 100;

bool is_channel(int channel) { return channel >= 0 && channel < pfx_channel_count; }

void release_picture(picture &pic)
{
    picture_free(&pic);
    pic = picture{};
}

// p wrapped into 0..size-1 however far it lies outside.
int32_t wrap(int64_t p, int32_t size)
{
    if (size <= 0)
        return static_cast<int32_t>(p);
    // The remainder keeps the sign of p, so a negative one is lifted by size: with size 640, -10
    // becomes 630 and 650 becomes 10.
    p %= size;
    return static_cast<int32_t>(p < 0 ? p + size : p);
}

// Where SHIFT leaves the target's scroll after a fade of the channel's fade time.
int32_t end_position(int32_t pos, int32_t shift, int32_t delay, int32_t fade_time, int32_t size)
{
    // Multiplied in 64 bits before the division by 256. With shift 2, delay 128 and fade_time 5
    // this is 2 * 128 * 50 / 256 = 50, so a scroll at 600 in a width of 640 ends at 10.
    const int64_t moved = static_cast<int64_t>(shift) * (256 - delay) * (static_cast<int64_t>(fade_time) * 10) / 256;
    return wrap(pos + moved, size);
}

// Fills the channel's fade record and leaves its state alone. The caller must have checked the
// slot with combo_held, because its state is dereferenced here without a test.
void fade_start(int channel, pfx_state *state, int slot)
{
    pfx_channel &record = pfx_channels[channel];
    const pfx_state &target = *combo_slots[slot].state;
    // A full copy, so the fade keeps its starting point while the channel's state changes.
    record.fade_from = *state;
    record.fade_target = slot;
    record.fade_active = 1;
    record.fade_ticks = 0;
    record.fade_pos = 0;
    pfx_working_state.combo_fade_level = 0;
    record.fade_end_pos_x =
        end_position(target.pos_x, target.shift_x, target.shift_delay, record.fade_time, render_size.width);
    record.fade_end_pos_y =
        end_position(target.pos_y, target.shift_y, target.shift_delay, record.fade_time, render_size.height);
}

// The number of selected slots that hold a combo; an emptied slot keeps its selection byte
// but never takes part.
int selected_count(const pfx_channel &record)
{
    int count = 0;
    for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
        count += record.autochange_select[slot] && combo_held(slot);
    return count;
}

// The k-th (from 0) selected slot holding a combo, or -1.
int selected_slot(const pfx_channel &record, int k)
{
    // k-- runs only for a slot that passes both tests, so k counts matches and not slots: with 3,
    // 7 and 20 selected and held, k = 1 gives 7.
    for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
        if (record.autochange_select[slot] && combo_held(slot) && k-- == 0)
            return slot;
    return -1;
}

int script_slot(const char *value) { return str_to_int_clamped(value, 0, script_slot_last); }

// Up to 100 draws of 9 x (r mod 50) for a slot holding a combo (and selected on the
// channel when selected_only); -1 when none was found.
int random_slot(const pfx_channel &record, bool selected_only)
{
    // Draws can repeat or miss, so the limit is what ends the search when no reachable slot
    // qualifies.
    for (int draw = 0; draw < random_draws; ++draw) {
        const int slot = 9 * (sys_rand() % 50);
        if (combo_held(slot) && (!selected_only || record.autochange_select[slot]))
            return slot;
    }
    return -1;
}

void command_select(pfx_channel &record, const char *which, const char *value)
{
    const uint8_t on = str_to_bool(value) ? 1 : 0;
    if (std::strcmp(which, "all") == 0) {
        // Ends at 449, so the default slot is not touched by "all".
        for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
            if (combo_slots[slot].used)
                record.autochange_select[slot] = on;
        return;
    }
    const int slot = script_slot(which);
    if (combo_slots[slot].used)
        record.autochange_select[slot] = on;
}

void command_apply(int channel, const char *which)
{
    const pfx_channel &record = pfx_channels[channel];
    int slot = -1;
    // An empty word must stop here, before the last branch would read it as a slot number.
    if (which[0] == '\0')
        return;
    if (std::strcmp(which, "rnd") == 0)
        slot = random_slot(record, false);
    else if (std::strcmp(which, "rnd_sel") == 0)
        slot = random_slot(record, true);
    else if (std::strcmp(which, "def") == 0)
        slot = combo_default_slot;
    else
        slot = script_slot(which);
    // A random search without a result leaves -1, and the channel keeps its state.
    if (slot >= 0)
        combo_select(channel, slot);
}

void command_mode(pfx_channel &record, const char *word)
{
    // The index in this array is the stored mode that combo_autochange_frame switches on, so the
    // order must match its cases. An unknown word keeps the old mode.
    const char *const modes[] = {"upward", "downward", "pingpong", "rand"};
    for (int mode = 0; mode < 4; ++mode)
        if (std::strcmp(word, modes[mode]) == 0)
            record.autochange_mode = mode;
}

} // namespace

bool combo_held(int slot)
{
    return slot >= 0 && slot <= combo_default_slot && combo_slots[slot].used && combo_slots[slot].state;
}

void combo_slot_release(int slot)
{
    if (slot < 0 || slot > combo_default_slot)
        return;
    combo_slot &s = combo_slots[slot];
    // The slot owns its state, which must come from malloc or its relatives; a null pointer is
    // fine for free.
    std::free(s.state);
    release_picture(s.label);
    release_picture(s.icon);
    // Clears the pointers as well, so releasing the slot again frees nothing twice.
    s = combo_slot{};
}

void combo_slots_clear()
{
    for (int slot = 0; slot <= combo_default_slot; ++slot)
        combo_slot_release(slot);
    combo_count = 0;
}

void combo_apply(int channel, pfx_state *state, int slot)
{
    if (!is_channel(channel) || !state || !combo_held(slot))
        return;
    if (pfx_channels[channel].autochange_fade) {
        fade_start(channel, state, slot);
    } else {
        *state = *combo_slots[slot].state;
        // Must follow the copy, because the tables derive from the values just replaced.
        pfx_state_invalidate_tables(state);
    }
    pfx_working_state = *state;
}

void combo_select(int channel, int slot)
{
    combo_apply(channel, pfx_channel_state(channel), slot);
}

void combos_command(module_msg *msg)
{
    const int channel = msg->row;
    if (!is_channel(channel) || !msg->line)
        return;
    char sub[64], first[64], second[64];
    field_first(msg->line, sub);
    field_second(msg->line, first);
    field_third(msg->line, second);
    pfx_channel &record = pfx_channels[channel];

    if (std::strcmp(sub, "select") == 0)
        command_select(record, first, second);
    else if (std::strcmp(sub, "apply") == 0)
        command_apply(channel, first);
    else if (std::strcmp(sub, "autochange") == 0)
        record.autochange_on = str_to_bool(first) ? 1 : 0;
    else if (std::strcmp(sub, "autochange_time") == 0)
        record.autochange_time = str_to_int_clamped(first, 1, 255);
    else if (std::strcmp(sub, "autochange_mode") == 0)
        command_mode(record, first);
    else if (std::strcmp(sub, "autochange_fade") == 0)
        record.autochange_fade = str_to_bool(first) ? 1 : 0;
    else if (std::strcmp(sub, "autochange_fade_delux") == 0)
        record.fade_delux = str_to_bool(first) ? 1 : 0;
}

void combo_autochange_frame(int channel, pfx_state *state, int ticks)
{
    if (!is_channel(channel))
        return;
    pfx_channel &record = pfx_channels[channel];
    if (!record.autochange_on)
        return;
    // Counted before the selection is looked at, so time also passes while nothing is selected.
    record.autochange_ticks += ticks;
    const int w = selected_count(record);
    if (w == 0)
        return;

    // The GUI holds the time at 1 or more; a stray 0 must not divide by zero.
    const int32_t time = record.autochange_time > 0 ? record.autochange_time : 1;
    const int32_t stay = 50 * time;
    // With time 2 and 3 slots a step lasts 100 ticks and a cycle 300; pingpong has (300 - 50) * 2
    // = 500 ticks, which is five steps.
    const int32_t cycle = record.autochange_mode == 2 ? (100 * w - 50) * time : stay * w;
    if (record.autochange_ticks >= cycle)
        record.autochange_ticks = 0;
    const int32_t step = record.autochange_ticks / stay;
    // Within a step nothing more happens, so a combo is applied, and a random one drawn, once per
    // step and not on each frame. With a single slot the step stays 0.
    if (step == record.autochange_last)
        return;
    record.autochange_last = step;

    int k = step;
    switch (record.autochange_mode) {
    case 1: k = w - 1 - step; break;
    // With 3 slots, steps 0 to 4 give k = 0, 1, 2, 2, 1.
    case 2: k = step < w ? step : 2 * w - 1 - step; break;
    case 3: k = sys_rand() % w; break;
    default: break;
    }
    const int slot = selected_slot(record, k);
    if (slot >= 0)
        combo_apply(channel, state, slot);
}

void pfx_picture_list_refresh()
{
    // The list comes first, since the hook fits the limits to what was just built.
    pfx_picture_list_fill();
    if (engine_settings.gui_shown && pfx_gui_limits_update)
        pfx_gui_limits_update();
}
