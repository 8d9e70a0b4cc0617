// The banner source's keys (message 3) and state lines (messages 5 and 6), all on the deck's
// instance.
#include "sources/banner/banner.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>

namespace {

// The first entry named name (both lower case), or -1.
int32_t entry_named(const char *name)
{
    // Of two entries with the same name only the lower index can be reached, because the scan
    // stops there.
    for (int32_t k = 0; k < banner_count; ++k)
        if (std::strcmp(banner_entries[k].name, name) == 0)
            return k;
    return -1;
}

int32_t time_value(const char *value)
{
    return str_to_int_clamped(value, 0, 9999999);
}

// The field's name doubles as the line's key, so renaming a position field in banner_state also
// changes the saved state's format.
#define BANNER_POS(field, hi) {#field, offsetof(banner_state, field), source_key_kind::i32, -100, hi, 0}

// The banners' places, held to the panel's ranges (-1 centres a banner at the bottom).
constexpr source_key place_keys[] = {BANNER_POS(pos_x, 1920), BANNER_POS(pos_y, 1080), BANNER_POS(pos2_x, 1920),
                                     BANNER_POS(pos2_y, 1080)};

#undef BANNER_POS

} // namespace

void banner_input(banner_state &inst, const input_block &in)
{
    if (in.kind != 2)
        return;
    // Control blocks only the selection by key; S and H below still act.
    if (!in.input_ctrl)
        for (int32_t k = 0; k < banner_count; ++k)
            if (static_cast<uint8_t>(banner_entries[k].key) == in.input_key && banner_entries[k].loaded) {
                inst.banner = k;
                // Mode 0 takes both banners off the screen until S or a "show" line, and both
                // typing times drop back to 5000 even if state lines had set others.
                inst.mode = 0;
                inst.time_show = 5000;
                inst.time2_show = 5000;
                break;
            }
    // Runs after the selection, so a banner whose key is S is selected and started by the same
    // press.
    if (in.input_key == 'S') {
        inst.mode = 1;
        inst.start_ms = source_now_ms();
        inst.mode2 = 1;
        inst.start2_ms = source_now_ms();
    } else if (in.input_key == 'H') {
        // 2 rather than 0, because the second banner stays visible in every mode but 0.
        inst.mode = 2;
    }
}

void banner_lines_write(const module_msg *msg, const banner_state &inst)
{
    // A deck that selects no banner has no name to write: the line is left out, so that
    // reading the state back does not pick a banner.
    if (inst.banner >= 0 && inst.banner < banner_count)
        source_line_write(msg, "banner,%s", banner_entries[inst.banner].name);
    if (inst.banner2 >= 0 && inst.banner2 < banner_count)
        source_line_write(msg, "banner2,%s", banner_entries[inst.banner2].name);
    source_line_write(msg, "time_show,%d", inst.time_show);
    source_line_write(msg, "time2_show,%d", inst.time2_show);
    source_line_write(msg, "time_cycle,%d", inst.time_cycle);
    source_line_write(msg, "time2_cycle,%d", inst.time2_cycle);
    // The places must come after the name lines: reading "banner" back sets pos_x and pos_y to -1,
    // so a saved pos_x of 200 survives only if its line is read later.
    source_lines_write(msg, &inst, place_keys);
    source_line_write(msg, "show");
    source_line_write(msg, "show2");
}

void banner_line_read(const char *line, banner_state &inst)
{
    const source_line l = source_line_split(line);
    const char *key = l.key;
    const char *value = l.value;
    if (std::strcmp(key, "load") == 0) {
        // The new entry joins the table shared by all decks, so a "banner" line can name it only
        // after this line has been read.
        if (banner_count < banner_max)
            banner_load_text(value);
    } else if (std::strcmp(key, "banner") == 0) {
        // An unknown name changes nothing: the earlier selection and its place both stay.
        if (const int32_t k = entry_named(value); k >= 0) {
            inst.banner = k;
            inst.pos_x = inst.pos_y = -1;
        }
    } else if (std::strcmp(key, "banner2") == 0) {
        if (const int32_t k = entry_named(value); k >= 0) {
            inst.banner2 = k;
            inst.pos2_x = inst.pos2_y = -1;
        }
    } else if (std::strcmp(key, "time_show") == 0) {
        inst.time_show = time_value(value);
    } else if (std::strcmp(key, "time2_show") == 0) {
        inst.time2_show = time_value(value);
    } else if (std::strcmp(key, "time_cycle") == 0) {
        inst.time_cycle = time_value(value);
    } else if (std::strcmp(key, "time2_cycle") == 0) {
        inst.time2_cycle = time_value(value);
    } else if (std::strcmp(key, "show") == 0) {
        inst.mode = 1;
        // Typing restarts from the moment the line is read, since the state lines carry no start
        // time.
        inst.start_ms = source_now_ms();
    } else if (std::strcmp(key, "show2") == 0) {
        // Leaves mode alone, so the second banner still needs a "show" line or S to appear when
        // mode is 0.
        inst.mode2 = 1;
        inst.start2_ms = source_now_ms();
    } else {
        source_line_read(line, &inst, place_keys);
    }
}
