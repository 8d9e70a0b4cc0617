// The grid controller's start-up: its targets from the launcher list and the state folder.
#include "midi/launchpad.h"
#include "midi/midi_internal.h"

#include "core/config.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Fills the grid controller's targets at start-up and expands the deck placeholder in launcher
// texts. launchpad_init takes the grid lock, resets lights, banks and cursors, releases the old
// targets and then reads the launcher list line by line. A list_cursor carries page, row, column
// and folder from one line to the next, so what an entry means depends on the section and row
// lines before it. Snapshot files come after the list because they take the record targets it left
// free. Apart from page 3, the targets own their buffers and names.
constexpr const char *list_name = "wendarolith\\launcher\\list.txt";
constexpr const char *sources_folder = "wendarolith\\launcher\\sources\\";
constexpr const char *records_folder = "wendarolith\\launcher\\records\\";
// Record targets run from 256 up to but not including 448, 64 for each of pages 4, 5 and 6.
// launchpad.cpp defines the same bounds, so both must change together.
constexpr int first_record_target = 4 * 64;
constexpr int record_target_end = 7 * 64;

// Where the next entry goes.
struct list_cursor {
    int page = 0;
    int row = 1;
    int column = 0;
    const char *folder = "";

    // Column 8 may stand because it gives the same index as column 0 of the next row. From row 1,
    // column 8 (index 16) the step goes to row 2, column 1 (index 17), so the index stays
    // continuous.
    void advance()
    {
        if (++column > 8) {
            column -= 8;
            ++row;
        }
    }
};

char *copy_counted(const std::string &text)
{
    // A failed allocation does not undo the entry: the target keeps its data, and
    // launchpad_record_reload tests a name for null before comparing it.
    char *copy = nullptr;
    const auto size = static_cast<int32_t>(text.size() + 1);
    if (alloc_mem(&copy, size, 1))
        std::memcpy(copy, text.c_str(), static_cast<size_t>(size));
    return copy;
}

void release_targets()
{
    launchpad_state_block &s = launchpad_state;
    for (int t = 0; t < launchpad_target_count; ++t) {
        // Page 3's toggles point at bytes the list does not own.
        if (t / 64 != 3)
            std::free(s.target_data[t]);
        std::free(s.target_name[t]);
        s.target_data[t] = nullptr;
        s.target_name[t] = nullptr;
        s.target_enabled[t] = 0;
    }
    // Both picks point into the buffers just freed, so they have to be cleared with them.
    s.next_source = nullptr;
    s.next_record = nullptr;
    s.record_count = 0;
}

// An unknown section keeps the page and folder but still returns to row 0, column 0.
void scene_line(list_cursor &at, const char *section)
{
    launchpad_state_block &s = launchpad_state;
    if (std::strcmp(section, "sources") == 0) {
        at.page = 0;
        at.folder = sources_folder;
    } else if (std::strcmp(section, "mixer") == 0) {
        at.page = 7;
    } else if (std::strcmp(section, "samples") == 0) {
        at.page = 3;
    } else if (std::strcmp(section, "records") == 0) {
        at.page = 4;
        at.folder = records_folder;
    } else if (std::strcmp(section, "records2") == 0 || std::strcmp(section, "records3") == 0) {
        at.page = section[7] == '2' ? 5 : 6;
        at.folder = records_folder;
        // While the list is read the count covers the page being filled, so it starts again here.
        s.record_count = 0;
    }
    at.row = 0;
    at.column = 0;
}

void source_entry(list_cursor &at, const std::string &path)
{
    launchpad_state_block &s = launchpad_state;
    // Rows 8-15 are the second half of the 128 sources: row 9, column 2 gives 64 + 1 * 8 + 2 = 74.
    const int t = (at.row >= 8 ? 64 : 0) + (at.row % 8) * 8 + at.column;
    if (s.target_data[t]) {
        log_format("launcher source: assigning %s on already taken target", path.c_str());
        return;
    }
    uint8_t *data = nullptr;
    if (file_load(path.c_str(), &data, 0) < 0 || !data) {
        log_format("launcher source: error loading target %s", path.c_str());
        // The cursor stays, so the next entry tries the same pad and an unreadable file leaves no
        // gap.
        return;
    }
    s.target_data[t] = data;
    at.advance();
}

void record_entry(list_cursor &at, const std::string &path)
{
    launchpad_state_block &s = launchpad_state;
    // Page 6 has no record page after it, so its count stays at 64 and later entries are passed
    // over without a load.
    if (s.record_count >= 64) {
        at.advance();
        return;
    }
    const int t = at.page * 64 + (at.row % 8) * 8 + at.column;
    if (s.target_data[t]) {
        log_format("launcher records: assigning %s on already taken target", path.c_str());
        return;
    }
    uint8_t *data = nullptr;
    if (file_load(path.c_str(), &data, 0) < 0 || !data) {
        log_format("launcher records: error loading target %s", path.c_str());
        return;
    }
    s.target_data[t] = data;
    s.target_name[t] = copy_counted(path);
    ++s.record_count;
    if (s.record_count >= 64 && at.page < 6) {
        ++at.page;
        s.record_count = 0;
        at.row = 0;
        at.column = 0;
    }
    at.advance();
}

void entry_line(list_cursor &at, const char *line)
{
    // The row comes unchecked from a "$line" line, and the index arithmetic needs 0..15.
    if (at.row < 0 || at.row > 15)
        return;
    char name[256];
    field_nth(line, name, 1, ' ', 0);
    const std::string path = std::string(at.folder) + name;
    switch (at.page) {
    case 0:
        source_entry(at, path);
        break;
    case 3:
        if (launchpad_state.toggle_count < 64)
            log_format("launcher samples: error initializing sample %s", name);
        else
            at.advance();
        break;
    case 4:
    case 5:
    case 6:
        record_entry(at, path);
        break;
    case 7:
        at.advance();
        break;
    default:
        break;
    }
}

void read_list(int handle)
{
    list_cursor at;
    char line[255];
    while (file_read_line(handle, line, sizeof line, 1)) {
        if (line[0] == 0 || line[0] == '#' || line[0] == ';')
            continue;
        char first[256];
        char second[256];
        // Section and row lines are split at commas, entries at spaces: "$scene,records2" selects
        // page 5, then "_x a.txt" loads a.txt from the records folder.
        field_nth(line, first, 0, ',', 0);
        field_nth(line, second, 1, ',', 0);
        if (std::strcmp(first, "$scene") == 0) {
            scene_line(at, second);
        } else if (std::strcmp(first, "$line") == 0) {
            at.row = str_to_int(second);
            at.column = 0;
        } else if (std::strcmp(first, "$load") == 0) {
            continue;
        } else if (line[0] == '_') {
            entry_line(at, line);
        }
    }
}

// The state folder's snapshot scripts go into the free record targets in name order.
void load_state_files()
{
    launchpad_state_block &s = launchpad_state;
    const char *folder = engine_settings.state_dir;
    const std::string pattern = std::string(folder) + "\\*.crs";
    const int n = file_count_matches(pattern.c_str(), 0);
    for (int i = 0; i < n; ++i) {
        const char *file = file_nth_match(pattern.c_str(), i, 0, nullptr);
        if (!file)
            break;
        const std::string path = std::string(folder) + "\\" + file;
        // The search starts over for each file, so gaps the list left on the record pages are
        // filled first.
        int t = first_record_target;
        while (t < record_target_end && s.target_data[t])
            ++t;
        if (t == record_target_end)
            return;
        uint8_t *data = nullptr;
        if (file_load(sys_data_file_path(path).c_str(), &data, 1) < 0 || !data)
            continue;
        s.target_data[t] = data;
        // The name kept is the path before sys_data_file_path, the form that
        // launchpad_record_reload compares byte for byte.
        s.target_name[t] = copy_counted(path);
    }
}

} // namespace

void launchpad_init()
{
    log_printf("> midi < launch pad init");
    // The lock is held to the end, so only the _locked light functions may be called from here;
    // the others would lock it a second time.
    std::lock_guard<std::mutex> hold(launchpad_lock());
    launchpad_state_block &s = launchpad_state;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            launchpad_note_on(r * 16 + c, 0x0C);
    for (uint8_t &bank : s.bank)
        bank = 0;
    launchpad_buttons_update_locked();
    for (int i = 0; i < 64; ++i) {
        s.cursor_col[i] = 0xFF;
        s.cursor_row[i] = 0xFF;
    }
    release_targets();

    const int handle = file_open_read(list_name);
    if (handle < 0) {
        log_printf("launcher list access error");
        // The pads are already dark and the targets empty, so no grid update is needed.
        return;
    }
    read_list(handle);
    sys_file_close(handle);
    if (config_has("launchpad_load_states"))
        load_state_files();

    // The running count covered one page only. With 64 records on page 4 and 10 on page 5 it
    // stands at 10, and this recount makes it 74.
    s.record_count = 0;
    for (int t = first_record_target; t < record_target_end; ++t)
        s.record_count += s.target_data[t] ? 1 : 0;
    launchpad_grid_update_locked();
}

void launcher_source_expand(char *out, size_t out_size, const char *text, int32_t deck)
{
    // With size 0, out_size - 1 below would wrap round and there would be no room for the
    // terminator.
    if (out_size == 0)
        return;
    const char *name = deck >= 0 && deck < deck_count ? decks[deck].short_name : "";
    std::string result;
    static constexpr const char placeholder[] = "%source%";
    constexpr size_t placeholder_length = sizeof placeholder - 1;
    for (const char *at = text; *at;) {
        const char *found = std::strstr(at, placeholder);
        if (!found) {
            result += at;
            break;
        }
        result.append(at, found);
        result += name;
        // The search goes on behind the placeholder in the source text, so an inserted name is not
        // itself expanded.
        at = found + placeholder_length;
    }
    // One byte is kept for the terminator: "a%source%b" with the name "s1" becomes "as1b", and an
    // out_size of 4 cuts it to "as1".
    const size_t n = result.size() < out_size - 1 ? result.size() : out_size - 1;
    std::memcpy(out, result.data(), n);
    out[n] = 0;
}
