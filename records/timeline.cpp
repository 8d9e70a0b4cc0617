// The timeline list, its file, and starting and stopping the timeline with its music.
#include "records/timeline.h"

#include "core/config.h"
#include "core/confman.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "faders/scene_fx.h"
#include "records/executor.h"
#include "records/records_internal.h"

#include <cstdlib>
#include <cstring>

// Entries 0 to count - 1 are in use, in the order they were read or appended, not by time; each
// owns its name.
timeline_list_block timeline_list = {};
timeline_state_block timeline_state = {};

namespace {

constexpr const char *list_file = "timeline.ctd";

// The fields of one record as the list file holds them.
struct record_fields {
    char preset[128];
    int32_t time;
    uint8_t xfade;
    int32_t xfade_time;
    char kind[16];
    uint8_t active;
};

// Loading and saving share this layout, so both agree on field order and names. The sizes 128 and
// 16 must match record_fields, and 16 also saved_kind; the entry without a name ends the array.
void bind_fields(confman_field (&fields)[7], char *preset, int32_t *time, uint8_t *xfade, int32_t *xfade_time,
                 char *kind, uint8_t *active)
{
    fields[0] = {confman_text, "preset", preset, 0, 0, 128};
    fields[1] = {confman_number, "time", time, 0, 0, 0};
    fields[2] = {confman_small_number, "xfade", xfade, 0, 0, 0};
    fields[3] = {confman_number, "xfade_time", xfade_time, 0, 0, 0};
    fields[4] = {confman_quoted_text, "xfade_type", kind, 0, 0, 16};
    fields[5] = {confman_small_number, "active", active, 0, 0, 0};
    fields[6] = {confman_end, nullptr, nullptr, 0, 0, 0};
}

confman list_descriptor()
{
    confman list{};
    list.title = "TIMELINE";
    list.folder = "";
    list.default_file = list_file;
    list.config_key = nullptr;
    list.max_records = timeline_capacity;
    return list;
}

// Opens the list: the data folder's file, which the editor saves, before the data pack's.
bool open_list(confman *list)
{
    if (file_exists_disk(list_file, 1)) {
        uint8_t *data = nullptr;
        const std::string path = std::string("dat\\") + list_file;
        const int32_t size = file_load(path.c_str(), &data, 1);
        // Size 0 counts as loaded: an empty saved file gives an empty list and the pack's file is
        // not opened. Only a failed load falls through to confman_open.
        if (size >= 0) {
            list->records_read = 0;
            list->file_buffer = data;
            list->size = size;
            line_reader_open_memory(&list->reader, &data, size);
            return true;
        }
    }
    return confman_open(list) != 0;
}

// Frees the name copies and blanks each slot, so no freed pointer stays behind when the count
// returns to 0.
void entries_release()
{
    timeline_list_block &list = timeline_list;
    for (int32_t i = 0; i < list.count; ++i) {
        std::free(list.entries[i].name);
        list.entries[i] = timeline_entry{};
    }
    list.count = 0;
}

// Without a configured file, or when the open fails, both music flags keep their values, which are
// 0 after timeline_init; starting and stopping then leave the sound slot alone.
void open_music()
{
    if (!config_has("timeline_music"))
        return;
    const char *file = config_get("timeline_music");
    if (records_links.sound_slot_open && records_links.sound_slot_open(timeline_music_slot, file) == 0) {
        timeline_state.music_loaded = 1;
        timeline_state.music_on = 1;
    } else {
        log_format("> timeline < error init sound file: %s", file);
    }
}

void read_list()
{
    confman list = list_descriptor();
    if (!open_list(&list)) {
        confman_close(&list);
        return;
    }
    // One set of fields for every line: what a line leaves out keeps the previous values.
    record_fields r{};
    uint8_t kind = 0;
    confman_field fields[7];
    bind_fields(fields, r.preset, &r.time, &r.xfade, &r.xfade_time, r.kind, &r.active);
    timeline_list_block &tl = timeline_list;
    // The capacity test comes first, so a full list reads no further record.
    while (tl.count < timeline_capacity && confman_read_record(&list, fields)) {
        option_list_index(&kind, r.kind, timeline_kind_list);
        // The next record overwrites r.preset, so the entry needs its own copy. It is taken before
        // the count grows: a shortage ends the reading and keeps the entries already complete.
        char *name = records_copy_text(r.preset);
        if (!name)
            break;
        timeline_entry &e = tl.entries[tl.count++];
        e = timeline_entry{};
        e.time = r.time;
        e.xfade = r.xfade;
        e.active = r.active;
        e.xfade_time = r.xfade_time;
        e.xfade_type = kind;
        e.thumb = launcher_preset_thumb(0, 0);
        e.name = name;
    }
    confman_close(&list);
}

void music_run_from(int32_t start_ms)
{
    const timeline_state_block &s = timeline_state;
    if (!s.music_loaded || !s.music_on)
        return;
    if (records_links.sound_slot_play)
        records_links.sound_slot_play(timeline_music_slot);
    // The position is passed in whole seconds: 12500 ms becomes 12.0.
    if (records_links.sound_slot_set_position)
        records_links.sound_slot_set_position(timeline_music_slot, static_cast<double>(start_ms / 1000));
}

// Turns one entry into an "insert" event and, with a crossfade, an "fx_scene_fade" event. The
// fired flag is handed to both, so they start out in the same state.
void insert_entry(const timeline_entry &e, uint8_t fired)
{
    event_insert(e.time, "insert", e.name, fired);
    if (!e.xfade)
        return;
    char kind[32];
    field_nth(timeline_kind_list, kind, e.xfade_type, '|', 1);
    char value[64];
    str_format(value, "%d,%s,10", e.xfade_time, kind);
    // A motion fade starts half its length early: an entry at 10000 with a fade of 3000 gets its
    // fade event at 8500. Other kinds start at the entry's own time.
    const int32_t lead = e.xfade_type == timeline_kind_motion ? e.xfade_time >> 1 : 0;
    event_insert(time_add(e.time, -static_cast<int64_t>(lead)), "fx_scene_fade", value, fired);
}

// The caller must have checked that the list has room, as the slot is taken without a test. A null
// name or a failed copy adds nothing.
void append_entry(int32_t bank, int32_t slot, const char *name)
{
    timeline_list_block &tl = timeline_list;
    char *copy = name ? records_copy_text(name) : nullptr;
    if (!copy)
        return;
    timeline_entry &e = tl.entries[tl.count++];
    e = timeline_entry{};
    e.time = timeline_view.cursor;
    e.active = 1;
    e.bank = bank;
    e.slot = slot;
    e.thumb = launcher_preset_thumb(bank, slot);
    e.name = copy;
    timeline_view.axis_redraw = 1;
}

// The fields that saving points at each entry in turn, with the kind's name.
confman_field save_fields[7];
// Kept outside bind_saved_entry because save_fields still points here after that function returns.
char saved_kind[16];

void bind_saved_entry(int i)
{
    timeline_entry &e = timeline_list.entries[i];
    field_nth(timeline_kind_list, saved_kind, e.xfade_type, '|', 1);
    bind_fields(save_fields, e.name, &e.time, &e.xfade, &e.xfade_time, saved_kind, &e.active);
}

} // namespace

// The state is zeroed before open_music, which sets the music flags in it, and the old entries are
// released before read_list, which appends at the current count.
void timeline_init()
{
    timeline_state = {};
    timeline_selection = {};
    open_music();
    entries_release();
    read_list();
}

void timeline_start()
{
    fx_scene_fade_state.active = 0;
    const int32_t configured = config_has("timeline_time") ? config_get_int("timeline_time") : 0;
    timeline_state_block &s = timeline_state;
    for (int32_t i = 0; i < timeline_list.count; ++i) {
        const timeline_entry &e = timeline_list.entries[i];
        // In a loop, entries before its start go in as already fired: with loop_start 5000, one at
        // 4999 is marked and one at 5000 is not.
        if (e.active)
            insert_entry(e, s.loop && e.time < s.loop_start ? 1 : 0);
    }
    // A loop's start takes precedence over the configured timeline_time; with neither, the run
    // begins at 0.
    const int32_t start = s.loop ? s.loop_start : configured;
    s.running = 1;
    if (records_links.clock_set)
        records_links.clock_set(start);
    music_run_from(start);
}

// Stops the music, empties the event list that timeline_start filled, ends a running scene fade
// and sets the clock back to 0.
void timeline_stop()
{
    timeline_state_block &s = timeline_state;
    if (s.music_loaded && s.music_on && records_links.sound_slot_stop)
        records_links.sound_slot_stop(timeline_music_slot);
    events_clear();
    fx_scene_fade_state.active = 0;
    if (records_links.clock_set)
        records_links.clock_set(0);
    s.running = 0;
}

void timeline_toggle()
{
    if (timeline_state.running)
        timeline_stop();
    else
        timeline_start();
}

void timeline_loop_check()
{
    const timeline_state_block &s = timeline_state;
    // The test is "at or past the end", since the clock may step over loop_end between two checks.
    // timeline_start then sets the clock back to loop_start.
    if (s.running && s.loop && records_now_ms() >= s.loop_end)
        timeline_start();
}

void timeline_append_preset(int32_t bank, int32_t slot)
{
    if (timeline_list.count < timeline_capacity)
        append_entry(bank, slot, launcher_preset_name_raw(bank, slot));
}

void timeline_append_named(const char *name)
{
    int32_t bank = 0, slot = 0;
    // launcher_preset_find reports success as 0 and gives the bank and slot; an unknown or null
    // name leaves the list as it was.
    if (timeline_list.count < timeline_capacity && name && launcher_preset_find(name, &bank, &slot) == 0)
        timeline_append_preset(bank, slot);
}

int timeline_save()
{
    confman list = list_descriptor();
    // The pointers start out null; bind_saved_entry, handed to confman_save, aims the same array
    // at an entry by its index.
    bind_fields(save_fields, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); // the layout
    const int written = confman_save(&list, save_fields, timeline_list.count, bind_saved_entry);
    if (written)
        log_printf("timeline saved");
    return written;
}
