// The tomel scene files: the palette and objects 1..33 saved as CR LF text to "izosave.dat",
// and "izoload.dat" read back into the world and the palette.
#include "sources/tomel/tomel.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/tomel/tomel_editor.h"

#include <string>

namespace {

// Saving writes the palette as "c" lines, then for each object that has cells one "o" line
// followed by its "i" lines. Loading picks a handler by a line's first character and remembers the
// last "o" number, which the "i" lines after it take as their object, so line order matters.
// Loaded cells go through tomel_cell_store, which keeps the row counts and world version in step
// with the cells.
constexpr int32_t saved_objects = 33;

// Lines gathered and written in blocks; a failed or short write stops the writing.
class line_writer {
public:
    explicit line_writer(int handle) : handle_(handle) {}

    template <typename... Args>
    void line(const char *format, Args... args)
    {
        char text[256];
        const int n = str_format(text, format, args...);
        if (n > 0)
            pending_.append(text, static_cast<size_t>(n));
        if (pending_.size() >= 1 << 16)
            flush();
    }

    // Has to be called once after the last line, as nothing else writes out a remainder under 64
    // KiB. The text is dropped even after a failure, so it cannot pile up, and ok_ never turns
    // true again.
    bool flush()
    {
        if (ok_ && !pending_.empty()) {
            const auto size = static_cast<int64_t>(pending_.size());
            ok_ = sys_file_write(handle_, pending_.data(), size) == size;
        }
        pending_.clear();
        return ok_;
    }

private:
    int handle_;
    bool ok_ = true;
    std::string pending_;
};

void save_objects(line_writer &out)
{
    // Without a world the file holds the palette alone, and the save can still succeed.
    if (!tomel_world)
        return;
    // One pass finds where each object's cells begin and end; each object then scans only
    // its own stretch of the world.
    int32_t first[saved_objects + 1], last[saved_objects + 1];
    // Slot 0 is unused, so an object's number is its index; -1 marks an object with no cells,
    // which gets no lines at all.
    for (int32_t n = 0; n <= saved_objects; ++n)
        first[n] = last[n] = -1;
    for (int32_t i = 0; i < tomel_cell_count; ++i) {
        const int32_t n = tomel_world[i].object;
        if (n < 1 || n > saved_objects)
            continue;
        if (first[n] < 0)
            first[n] = i;
        last[n] = i;
    }
    for (int32_t n = 1; n <= saved_objects; ++n) {
        if (first[n] < 0)
            continue;
        out.line("; ---------------- obj %d\r\n", n);
        out.line("o,%d\r\n", n);
        for (int32_t i = first[n]; i <= last[n]; ++i) {
            const tomel_cell &c = tomel_world[i];
            // Stretches of different objects may overlap, so cells of others are skipped here.
            if (c.object != n)
                continue;
            // The index holds x in its low 8 bits, y in the next 8 and z above: cell 131841
            // (0x020301) is written as 1,3,2. Sizes go out as whole numbers, so a fraction does
            // not survive a save and load.
            out.line("i,%d,%d,%d,%d,%d,%d,%d,%d\r\n", i & 0xFF, i >> 8 & 0xFF, i >> 16, source_trunc(c.size_x),
                     source_trunc(c.size_y), source_trunc(c.size_z), c.colour, c.tag);
        }
    }
}

void load_palette_line(const char *line, tomel_state &st)
{
    const int32_t e = field_nth_int(line, 1, ',');
    if (e < 0 || e >= tomel_palette_entries)
        return;
    // Fields 2..10 hold three sets of three components in the order the save writes them: set 1,
    // component 2 is field 2 + 3 + 2 = 7. The cast keeps the low 8 bits, so 256 becomes 0.
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
            st.palette[s][e][k] = static_cast<uint8_t>(field_nth_int(line, 2 + s * 3 + k, ','));
    if (e == st.edit_entry)
        tomel_pickers_load(st, e);
}

void load_cell_line(const char *line, int32_t object)
{
    // v[0] stays unset, so that v[n] is field n of the line.
    int32_t v[9];
    for (int n = 1; n <= 8; ++n)
        v[n] = field_nth_int(line, n, ',');
    // tomel_cell_store does not check its index, so a position off the grid has to be dropped
    // here.
    for (int n = 1; n <= 3; ++n)
        if (v[n] < 0 || v[n] >= tomel_side)
            return;
    if (v[7] < 0 || v[7] > 31)
        return;
    tomel_cell c{};
    c.size_x = static_cast<float>(v[4]);
    c.size_y = static_cast<float>(v[5]);
    c.size_z = static_cast<float>(v[6]);
    c.object = object;
    c.colour = v[7];
    c.tag = v[8];
    tomel_cell_store(tomel_index(v[1], v[2], v[3]), c);
}

} // namespace

bool scene_file_save(const tomel_state &st)
{
    const int handle = file_create("izosave.dat", 0, 1);
    if (handle < 0) {
        log_printf("ERROR (tomel_save) >> cannot create izosave.dat");
        return false;
    }
    line_writer out(handle);
    for (int32_t e = 0; e < 32; ++e)
        out.line("c,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\r\n", e, st.palette[0][e][0], st.palette[0][e][1],
                 st.palette[0][e][2], st.palette[1][e][0], st.palette[1][e][1], st.palette[1][e][2],
                 st.palette[2][e][0], st.palette[2][e][1], st.palette[2][e][2]);
    save_objects(out);
    const bool written = out.flush();
    // The file is closed even when the flush failed, and either failure makes the save report
    // false.
    const bool closed = sys_file_close(handle) == 0;
    if (!written || !closed)
        log_printf("ERROR (tomel_save) >> izosave.dat not written whole");
    return written && closed;
}

bool scene_file_load(tomel_state &st)
{
    if (!tomel_world)
        return false;
    // The world is cleared only once the file is open: a missing file loses no work.
    const int handle = file_open_read("izoload.dat");
    if (handle < 0) {
        log_printf("ERROR (tomel_load) >> cannot open izoload.dat");
        return false;
    }
    // Only the world is emptied; palette entries with no "c" line in the file keep their colours.
    tomel_world_clear();
    int32_t object = 0;
    char line[1024];
    // A failed read stores nothing and reads as the end.
    while (file_read_line(handle, line, sizeof line, 0)) {
        switch (line[0]) {
        case 'c':
            load_palette_line(line, st);
            break;
        case 'o':
            object = field_nth_int(line, 1, ',');
            break;
        case 'i':
            // Object 0 means an empty cell, so "i" lines before the first "o" line are ignored.
            if (object != 0)
                load_cell_line(line, object);
            break;
        default:
            break;
        }
    }
    sys_file_close(handle);
    return true;
}
