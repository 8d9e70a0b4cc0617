// The settings model's operations: finding a row, the configuration check and its report,
// the writer of the configuration file and the function-key loader.
#include "app/setup_launcher.h"

#include "app/shell.h"
#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "engine/clock.h"

#include <cstring>
#include <string>

namespace {

// Appends text to the report, cut at its end.
void report_append(const char *text)
{
    // The new text goes at the terminating zero, so the report has to be a valid string before the
    // first append; setup_config_check empties it for that. The size passed on is only what is
    // left of the buffer. Text goes through "%s", so a percent sign in a path is copied and not
    // read as a format.
    char *report = setup_state.report;
    const size_t used = std::strlen(report);
    str_format(report + used, sizeof setup_state.report - used, "%s", text);
}

bool folder_on_disk(const char *name)
{
    return file_exists_disk(name, 0) != 0;
}

bool file_found(const char *name)
{
    return file_exists(name) != 0;
}

// One check: the row's key, the test its text must pass, and a message whose single %s takes that
// text.
struct check_row {
    const char *key;
    bool (*passes)(const char *text);
    const char *message;
};

// The order here is the order of the report's lines. Keys are looked up with setup_row_find, so a
// check can only name a row of the engine or sources table.
const check_row checks[] = {
    {"avi_dir", folder_on_disk, "INVALID OUTPUT DIRECTORY for saving AVI video files: %s"},
    {"snap_dir", folder_on_disk, "INVALID OUTPUT DIRECTORY for saving TGA image snapshots: %s"},
    {"state_dir", folder_on_disk, "INVALID OUTPUT DIRECTORY for saving CRS files (wendarolith's presents): %s"},
    {"replay", file_found, "MISSING REPLAY FILE for CTL timeline script recordings: dat\\%s"},
    {"output_shader", file_found, "MISSING IMAGE FILE for output shader: dat\\%s"},
    {"gui_wallpaper", file_found, "MISSING IMAGE FILE for gui wallpaper (higher than 1024x768 mode): dat\\%s"},
};

// The entry of a value list, or "" for a value outside it.
template <size_t N>
const char *entry(const char *const (&names)[N], int32_t value)
{
    // The sign is tested before the cast, since a negative value turned into size_t would become a
    // huge index.
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : "";
}

// What the row writes after its key.
std::string value_text(const setup_row &row)
{
    // Types that write nothing after the key fall to the default, so a new type that carries a
    // value needs its own case here or its value is dropped from the file.
    switch (row.type) {
    case setup_integer:
    case setup_midi_controller:
    case setup_midi_button:
        return "=" + std::to_string(row.value);
    case setup_text:
        return std::string("=") + setup_row_text(&row);
    case setup_display_primary:
    case setup_display_secondary:
        return std::string("=") + entry(setup_display_role_names, row.value);
    case setup_resolution:
        return std::string("=") + entry(setup_resolution_names, row.value);
    case setup_render_cores:
        return std::string("=") + entry(setup_render_core_names, row.value);
    case setup_output_mode:
        return std::string("=") + entry(setup_output_mode_names, row.value);
    case setup_gui_mode:
        return std::string("=") + entry(setup_gui_mode_names, row.value);
    case setup_gui_windowed_type:
        return std::string("=") + entry(setup_gui_windowed_type_names, row.value);
    default: // switches, comments, sources and tools
        return {};
    }
}

constexpr char section_rule[] = "# ----------------------------------\r\n";

bool write_all(int file, const std::string &text)
{
    // A short write counts as a failure, just as an error does.
    return sys_file_write(file, text.data(), static_cast<int64_t>(text.size())) ==
           static_cast<int64_t>(text.size());
}

bool save_failed(const char *what, const std::string &name)
{
    log_printf("ERROR (setup_config_save) >> %s %s", what, name.c_str());
    return false;
}

} // namespace

void setup_upper_ascii(char *text)
{
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 32);
}

setup_row *setup_row_find(const char *key)
{
    // A match ends the search even when its row is disabled, so a sources row with the same key is
    // not reached then.
    for (setup_row *r = setup_rows_engine; r->key; ++r)
        if (std::strcmp(r->key, key) == 0)
            return r->enabled ? r : nullptr;
    for (setup_row *r = setup_rows_sources; r->key; ++r)
        if (std::strcmp(r->key, key) == 0)
            return r->enabled ? r : nullptr;
    return nullptr;
}

const char *setup_row_text(const setup_row *row)
{
    // The item's text comes before the enabled test, so a disabled row whose item is built still
    // gives the item's text, not its default.
    if (row->type == setup_text && row->value_item)
        return static_cast<const text_entry_item *>(row->value_item)->text;
    if (row->enabled && row->loaded_text)
        return row->loaded_text;
    return row->default_text ? row->default_text : "";
}

void setup_config_check()
{
    setup_state_block &s = setup_state;
    s.error_count = 0;
    // Must come before the first report_append, which continues from the end of whatever the
    // report holds.
    s.report[0] = 0;
    s.report_lines = 1;
    s.report_time = engine_clock.now_ms;

    char line[512];
    str_format(line, "*** config #F1#%s#F7# error report ***\n \n", config_table.file_name);
    setup_upper_ascii(line);
    report_append(line);

    for (const check_row &c : checks) {
        const setup_row *row = setup_row_find(c.key);
        // A disabled row is skipped, so its folder or file is neither tested nor counted.
        if (!row)
            continue;
        const char *text = setup_row_text(row);
        if (c.passes(text))
            continue;
        char message[110]; // the message is cut to 109 characters
        str_format(message, c.message, text);
        str_format(line, "* %s\n", message);
        report_append(line);
        ++s.error_count;
    }

    report_append("\n");
    if (s.error_count > 0) {
        str_format(line, "#fd#[! ^O%d^o error%s found !]\n", s.error_count, s.error_count > 1 ? "s" : "");
        setup_upper_ascii(line);
        report_append(line);
    } else {
        report_append("#F3#NO ERRORS FOUND");
    }
}

bool setup_config_write_section(int file, const setup_row *table)
{
    bool written = true;
    for (const setup_row *r = table; r->key; ++r) {
        if (r->type == setup_end_marker)
            continue;
        std::string text;
        if (r->section_title)
            text = std::string(section_rule) + "# " + r->section_title + "\r\n" + section_rule;
        // A disabled row is still written, with its value, behind ";": a switched-off integer row
        // with value 5 becomes ";key=5".
        text += r->enabled ? "" : ";";
        text += r->key;
        text += value_text(*r);
        text += "\r\n";
        // The second line drops the "source_" prefix: source_aviplay with value 3 adds
        // "f3=aviplay", the form setup_fkey_bindings_load reads back. The pointer step relies on
        // each setup_source key starting with that prefix.
        if (r->type == setup_source && r->value >= 1 && r->value <= 20)
            text += std::string(setup_fkey_name(r->value)) + "=" + (r->key + std::strlen("source_")) + "\r\n";
        // write_all stands first so that later rows are still tried after a failure, while the
        // result stays false.
        written = write_all(file, text) && written;
    }
    return written;
}

bool setup_config_save()
{
    // Without a name the save would write a file named "" and a backup ".bak".
    if (config_table.file_name[0] == 0)
        str_format(config_table.file_name, "%s", shell_config_name);
    const std::string name = sys_native_path(config_table.file_name);
    const std::string backup = name + ".bak";

    // Gives the owner write permission first, because Windows refuses to delete a read-only file.
    sys_file_chmod(backup, 0600);
    sys_file_delete(backup); // an older backup may be missing
    // A negative length is taken as no former file, so a first save goes on without a backup. If
    // the rename fails, the save ends here, before the create could overwrite the only copy.
    if (sys_file_length(name) >= 0 && sys_file_rename(name, backup) != 0)
        return save_failed("cannot keep the former file as", backup);

    const int file = sys_file_create(name);
    if (file < 0)
        return save_failed("cannot create", name);
    bool written = true;
    for (const setup_row *table : {setup_rows_engine, setup_rows_sources, setup_rows_midi_mixer, setup_rows_midi})
        written = setup_config_write_section(file, table) && written;
    // The file is closed even after a failed write, and a failed close also fails the save. By now
    // the former settings are in the .bak file.
    const bool closed = sys_file_close(file) == 0;
    if (!written || !closed)
        return save_failed("cannot write", name);
    return true;
}

void setup_fkey_bindings_load()
{
    // Keys are taken in rising order, so when f3 and f5 name the same source the row ends with 5.
    // Rows that no key names keep the value they had.
    for (int32_t k = 1; k <= 20; ++k) {
        const char *name = setup_fkey_name(k);
        if (!config_has(name))
            continue;
        const std::string key = std::string("source_") + config_get(name);
        // The limit includes the seven characters of "source_", leaving 56 for the configured
        // name.
        if (key.size() > 63)
            continue;
        for (setup_row *r = setup_rows_sources; r->key; ++r)
            if (r->type != setup_comment && key == r->key) {
                r->value = k;
                break;
            }
    }
}
