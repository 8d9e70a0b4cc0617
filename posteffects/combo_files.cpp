// Combo files: reading every ".cmb" at start, and writing one for a saved combo.
#include "core/datapack.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/picture_load.h"
#include "gfx/tga.h"
#include "platform/platform.h"
#include "posteffects/combos.h"
#include "posteffects/module_internal.h"
#include "posteffects/posteffects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills the combo slots from files at start and writes a new file when a combo is saved. Loading
// gathers the file names, runs each file's commands on channel 0's live state and stores a heap
// copy of the result in a slot, so channel 0 serves as scratch space and is reset at the end.
// Saving goes the other way: a channel's state is copied into a free slot first, then written out
// as text lines through a sink. If the file cannot be completed, the slot is released again.
constexpr const char *combo_folder = "wendarolith\\combos\\";
constexpr const char *combo_pattern = "wendarolith\\combos\\*.cmb";
constexpr const char *no_icon = "wendarolith\\gui\\wpe_combo_noicon.tga";
// A line of a combo file: longer ones go on as the next line.
constexpr int line_size = 128;

// Copies text into dest (size bytes), cut to fit, upper-cased when upper is set.
void copy_text(char *dest, size_t size, const char *text, bool upper)
{
    // Without room for even the terminator nothing can be written.
    if (size == 0)
        return;
    size_t i = 0;
    // The test on i + 1 keeps the last byte for the terminator: with size 4, "abcd" is stored as
    // "abc". A null text gives an empty string. Only a to z are changed by upper, other bytes pass
    // as they are.
    for (; text && text[i] && i + 1 < size; ++i)
        dest[i] = upper && text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
    dest[i] = '\0';
}

template <size_t N>
void upper_copy(char (&dest)[N], const char *text)
{
    copy_text(dest, N, text, true);
}

template <size_t N>
void copy_cut(char (&dest)[N], const char *text)
{
    copy_text(dest, N, text, false);
}

// The combo files of the pack and the data folder, each name once, in byte order.
std::vector<std::string> combo_file_names()
{
    std::vector<std::string> names;
    const std::string folder = combo_folder;
    for (int i = 0; i < datapack.entry_count; ++i) {
        const std::string entry = datapack.directory[i].name;
        // Takes only files directly in the folder: the name must go on after the prefix, hold no
        // further backslash and end in the combo extension. The prefix is cut off, so that these
        // names compare with those found on disk.
        if (entry.size() > folder.size() && entry.compare(0, folder.size(), folder) == 0 &&
            entry.find('\\', folder.size()) == std::string::npos && path_has_ext(entry.c_str(), "cmb"))
            names.push_back(entry.substr(folder.size()));
    }
    const int matches = file_count_matches(combo_pattern, 0);
    for (int n = 0; n < matches; ++n) {
        uint8_t is_folder = 0;
        const char *name = file_nth_match(combo_pattern, n, 0, &is_folder);
        if (!name || is_folder)
            continue;
        // Lower-cased so that a disk file and a pack entry of the same lower-case name count as
        // one.
        std::string lower = name;
        for (char &c : lower)
            c = static_cast<char>(char_lower(static_cast<unsigned char>(c)));
        names.push_back(lower);
    }
    // unique drops only neighbouring duplicates and so needs the sort. The order also matters
    // later: when two files want the same slot, the earlier name gets it.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Appends blocks until a read returns 0, the end of the file. On a failed read the bytes gathered
// so far stay in the vector, and the caller must not use them.
bool read_all(int handle, std::vector<uint8_t> &bytes)
{
    uint8_t block[4096];
    for (;;) {
        const int64_t got = sys_file_read(handle, block, sizeof block);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.insert(bytes.end(), block, block + got);
    }
}

// What a file's header lines say.
struct combo_header {
    char name[combo_name_max] = {};
    char description[combo_desc_max] = {};
    char icon[line_size] = {};
    int wanted_slot = -1; // -1: the first free slot
};

// The name is upper-cased, while description and icon keep their case. Text too long for its field
// is cut, and an unknown key is ignored.
void read_header_line(const char *line, combo_header &header)
{
    char key[line_size], value[line_size];
    field_first(line, key);
    field_second(line, value);
    if (std::strcmp(key, "$combo_name") == 0)
        upper_copy(header.name, value);
    else if (std::strcmp(key, "$combo_desc") == 0)
        copy_cut(header.description, value);
    else if (std::strcmp(key, "$combo_pos") == 0)
        header.wanted_slot = std::strcmp(value, "<free>") == 0 ? -1 : str_to_int(value);
    else if (std::strcmp(key, "$combo_icon") == 0)
        copy_cut(header.icon, value);
}

// Runs the file's command lines on channel 0's state and collects its header.
void read_combo(const std::vector<uint8_t> &bytes, pfx_state *channel0, combo_header &header)
{
    const int32_t length = static_cast<int32_t>(bytes.size());
    int32_t cursor = 0;
    char line[line_size];
    while (cursor < length) {
        // Moves the cursor on, which is what ends the loop. Empty lines and those starting with #
        // or ; are skipped.
        buffer_read_line(bytes.data(), &length, &cursor, line, line_size, 1);
        if (line[0] == '\0' || line[0] == '#' || line[0] == ';')
            continue;
        // A leading $ marks a header line; the rest are commands that change channel0 at once.
        if (line[0] == '$')
            read_header_line(line, header);
        else
            pfx_command_line(line, channel0, 0);
    }
}

int first_free_slot()
{
    for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
        if (!combo_slots[slot].used)
            return slot;
    return -1;
}

// A heap copy of state for a slot, or null.
pfx_state *state_copy(const pfx_state &state)
{
    // The caller takes over the copy and hands it to a slot.
    pfx_state *copy = nullptr;
    if (!alloc_mem(&copy, static_cast<int32_t>(sizeof(pfx_state)), 1))
        return nullptr;
    *copy = state;
    return copy;
}

void load_icon(combo_slot &slot, const char *icon)
{
    if (icon[0] != '\0') {
        const std::string path = std::string(combo_folder) + icon;
        if (picture_load(path.c_str(), &slot.icon, -1, -1) == 0)
            return;
        picture_free(&slot.icon);
        slot.icon = picture{};
    }
    if (picture_load(no_icon, &slot.icon, -1, -1) != 0) {
        picture_free(&slot.icon);
        slot.icon = picture{};
    }
}

void store_combo(const combo_header &header, const pfx_state &state)
{
    // A file asking for slot 5 is dropped without a message when slot 5 is taken; it is not moved
    // to a free one. The range test also catches the -1 that first_free_slot gives when all are in
    // use.
    const int slot = header.wanted_slot == -1 ? first_free_slot() : header.wanted_slot;
    if (slot < 0 || slot >= pfx_combo_slot_count || combo_slots[slot].used)
        return;
    // Copied before the slot is touched, so a failed allocation leaves the slot free.
    pfx_state *copy = state_copy(state);
    if (!copy)
        return;
    combo_slot &s = combo_slots[slot];
    s.used = 1;
    copy_cut(s.name, header.name);
    copy_cut(s.description, header.description);
    if (pfx_gui_combo_label_make)
        pfx_gui_combo_label_make(slot);
    load_icon(s, header.icon);
    s.state = copy;
}

void load_file(const std::string &file, pfx_state *channel0)
{
    const std::string path = combo_folder + file;
    const int handle = file_open_read(path.c_str());
    std::vector<uint8_t> bytes;
    // A file that did not open is not read, and one that opened is closed below whether or not the
    // read worked.
    const bool read = handle >= 0 && read_all(handle, bytes);
    if (handle >= 0)
        sys_file_close(handle);
    if (!read) {
        log_format("> error loading %s combo", path.c_str());
        return;
    }
    combo_header header;
    read_combo(bytes, channel0, header);
    store_combo(header, *channel0);
}

// ---- Saving -----------------------------------------------------------------------------

struct file_sink {
    int handle;
    bool failed;
};

// The sink that combo_write calls for each line. A failure is only remembered here, and later
// lines are still tried; combo_save looks at the flag once the file is closed.
void write_line(void *context, const char *line)
{
    auto *sink = static_cast<file_sink *>(context);
    const int64_t length = static_cast<int64_t>(std::strlen(line));
    if (sys_file_write(sink->handle, line, length) != length || sys_file_write(sink->handle, "\r\n", 2) != 2)
        sink->failed = true;
}

// combo_write builds the same icon name for its $combo_icon line, so the two patterns must change
// together.
std::string combo_file(const std::string &stamp) { return std::string(combo_folder) + "velm-" + stamp + ".cmb"; }
std::string icon_file(const std::string &stamp) { return std::string(combo_folder) + "velm-" + stamp + ".tga"; }

// The date-time stamp of now, numbered "-2", "-3" ... while a combo or icon of that stamp
// exists already.
std::string free_stamp()
{
    char now[16];
    date_time_stamp(now);
    std::string stamp = now;
    // Both names are tested, so a leftover icon alone also blocks a stamp. If stamp S is taken,
    // S-2 is tried next, then S-3.
    for (int n = 2; file_exists(combo_file(stamp).c_str()) || file_exists(icon_file(stamp).c_str()); ++n)
        stamp = std::string(now) + "-" + std::to_string(n);
    return stamp;
}

} // namespace

void combos_load_all()
{
    combo_slots_clear();
    pfx_state *channel0 = pfx_channel_state(0);
    if (!channel0)
        return;
    for (const std::string &file : combo_file_names())
        load_file(file, channel0);

    // Comes after the files, so that channel 0 does not keep the last file's settings and the
    // default slot receives the reset state.
    pfx_reset(0);
    combo_slot &fallback = combo_slots[combo_default_slot];
    fallback.state = state_copy(*channel0);
    fallback.used = fallback.state ? 1 : 0;
    // Counted afresh from the used flags, which includes the default slot if its copy succeeded.
    combo_count = 0;
    for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
        combo_count += combo_slots[slot].used;
}

// Writes the header lines read_header_line understands, then the state's own lines. The slot
// number goes in as a number, so the combo asks for the same slot when it is loaded again. The
// line buffer is reused, so a sink must finish with the text before it returns.
void combo_write(const pfx_state &state, const char *name, const char *description, int slot,
                 const char *stamp, pfx_line_sink sink, void *context)
{
    char upper[pfx_line_max];
    char line[pfx_line_max];
    upper_copy(upper, name);
    str_format(line, "$combo_name,%s", upper);
    sink(context, line);
    upper_copy(upper, description);
    str_format(line, "$combo_desc,%s", upper);
    sink(context, line);
    str_format(line, "$combo_pos,%d", slot);
    sink(context, line);
    str_format(line, "$combo_icon,velm-%s.tga", stamp);
    sink(context, line);
    pfx_write_state(state, sink, context);
}

void combo_icon_grab(const uint32_t *frame, int32_t x, int32_t y, uint32_t *icon)
{
    const int32_t w = render_size.width, h = render_size.height;
    // A missing frame, or one smaller than the icon, gives an all-zero icon. This test also
    // guarantees that the upper bounds of the clamps below are not negative.
    if (!frame || w < combo_icon_width || h < combo_icon_height) {
        std::fill_n(icon, combo_icon_width * combo_icon_height, 0u);
        return;
    }
    // Shifts the rectangle back inside the frame instead of cutting it: an x of -10 becomes 0, and
    // one too far right stops where the icon's last column is the frame's last.
    x = std::clamp(x, 0, w - combo_icon_width);
    y = std::clamp(y, 0, h - combo_icon_height);
    for (int32_t row = 0; row < combo_icon_height; ++row)
        std::copy_n(frame + static_cast<size_t>(y + row) * w + x, combo_icon_width, icon + row * combo_icon_width);
}

// Returns the slot of the new combo, or -1 with no slot taken. A null icon is allowed, and its
// pixels are then not copied.
int combo_save(int channel, const char *name, const char *description, const uint32_t *icon)
{
    const pfx_state *state = pfx_channel_state(channel);
    if (!state)
        return -1;
    const int slot = first_free_slot();
    if (slot < 0) {
        log_printf("ERROR (combo_save) >> maximum %d combos", pfx_combo_slot_count);
        return -1;
    }
    pfx_state *copy = state_copy(*state);
    if (!copy)
        return -1;
    combo_slot &s = combo_slots[slot];
    s.used = 1;
    upper_copy(s.name, name);
    upper_copy(s.description, description);
    // The slot holds the copy from here on, so the failure paths below release the slot and do not
    // free the copy themselves.
    s.state = copy;
    if (pfx_gui_combo_label_make)
        pfx_gui_combo_label_make(slot);
    if (img_alloc_rgba(&s.icon, combo_icon_width, combo_icon_height) && icon)
        std::memcpy(s.icon.pixels, icon, static_cast<size_t>(combo_icon_width) * combo_icon_height * 4);

    const std::string stamp = free_stamp();
    const std::string file = combo_file(stamp);
    // Only for the log; the file calls take the path without this prefix.
    const std::string shown = "dat\\" + file;
    // A combo without its file would be gone at the next start while looking saved: the
    // slot is given up again, so the saver sees the failure.
    file_sink sink{file_create(file.c_str(), 1, 1), false};
    if (sink.handle < 0) {
        log_format("ERROR (combo_save) >> can't create %s file", shown.c_str());
        combo_slot_release(slot);
        return -1;
    }
    // Passes the slot's own texts, already cut and upper-cased, so that file and slot agree.
    combo_write(*copy, s.name, s.description, slot, stamp.c_str(), write_line, &sink);
    // Closing can report a write that failed late, so its result counts as well.
    if (sys_file_close(sink.handle) != 0)
        sink.failed = true;
    if (sink.failed) {
        // A cut file would load as another combo: none is better.
        file_delete(file.c_str());
        log_format("ERROR (combo_save) >> can't create %s file", shown.c_str());
        combo_slot_release(slot);
        return -1;
    }
    const std::string icon_name = icon_file(stamp);
    if (s.icon.pixels)
        tga_save(icon_name.c_str(), s.icon.pixels, combo_icon_width, combo_icon_height, 2, 1);
    log_format("> COMBO SAVE < %s", icon_name.c_str());
    return slot;
}
