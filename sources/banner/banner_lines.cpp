// The banner source's keys (message 3) and state lines (messages 5 and 6), all on the deck's
// instance.
#include "sources/banner/banner.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <cstring>

namespace {

// The first entry named name (both lower case), or -1.
int32_t entry_named(const char *name)
{
    for (int32_t k = 0; k < banner_count; ++k)
        if (std::strcmp(banner_entries[k].name, name) == 0)
            return k;
    return -1;
}

int32_t time_value(const char *value)
{
    return str_to_int_clamped(value, 0, 9999999);
}

} // namespace

void banner_input(banner_state &inst, const input_block &in)
{
    if (in.kind != 2)
        return;
    if (!in.input_ctrl)
        for (int32_t k = 0; k < banner_count; ++k)
            if (static_cast<uint8_t>(banner_entries[k].key) == in.input_key && banner_entries[k].loaded) {
                inst.banner = k;
                inst.mode = 0;
                inst.time_show = 5000;
                inst.time2_show = 5000;
                break;
            }
    if (in.input_key == 'S') {
        inst.mode = 1;
        inst.start_ms = source_now_ms();
        inst.mode2 = 1;
        inst.start2_ms = source_now_ms();
    } else if (in.input_key == 'H') {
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
    source_line_write(msg, "pos_x,%d", inst.pos_x);
    source_line_write(msg, "pos_y,%d", inst.pos_y);
    source_line_write(msg, "pos2_x,%d", inst.pos2_x);
    source_line_write(msg, "pos2_y,%d", inst.pos2_y);
    source_line_write(msg, "show");
    source_line_write(msg, "show2");
}

void banner_line_read(const char *line, banner_state &inst)
{
    const source_line l = source_line_split(line);
    const char *key = l.key;
    const char *value = l.value;
    if (std::strcmp(key, "load") == 0) {
        if (banner_count < banner_max)
            banner_load_text(value);
    } else if (std::strcmp(key, "banner") == 0) {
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
        inst.start_ms = source_now_ms();
    } else if (std::strcmp(key, "show2") == 0) {
        inst.mode2 = 1;
        inst.start2_ms = source_now_ms();
    } else if (std::strcmp(key, "pos_x") == 0) {
        inst.pos_x = str_to_int(value);
    } else if (std::strcmp(key, "pos_y") == 0) {
        inst.pos_y = str_to_int(value);
    } else if (std::strcmp(key, "pos2_x") == 0) {
        inst.pos2_x = str_to_int(value);
    } else if (std::strcmp(key, "pos2_y") == 0) {
        inst.pos2_y = str_to_int(value);
    }
}
