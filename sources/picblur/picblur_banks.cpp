// The picblur picture table: the list files, the entries added later and the row buffers.
#include "sources/picblur/picblur.h"

#include "codecs/gif.h"
#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "gfx/imgcache.h"
#include "gfx/picture_load.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

picblur_entry picblur_entries[picblur_max_entries];
std::atomic<int32_t> picblur_count{0};
std::shared_mutex picblur_table_lock;
picture picblur_row_buffers[picblur_rows];
int64_t picblur_row_capacity = 0;
std::atomic<uint32_t> picblur_buffer_generation{0};

namespace {

bool max_files_logged = false;
uint32_t generations = 0; // the last generation handed to an entry
std::vector<picture *> registered_records; // every record handed to the registry

// Copies text into a fixed field, cut to fit.
template <size_t N>
void put(char (&dest)[N], const char *text)
{
    const size_t len = text ? strnlen(text, N - 1) : 0;
    if (len)
        std::memcpy(dest, text, len);
    dest[len] = 0;
}

// Blank-separated token n (from 0) of text, runs of blanks counting as one; cut to size.
void token(const char *text, int n, char *dest, size_t size)
{
    dest[0] = 0;
    const char *p = text;
    for (int k = 0;; ++k) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            return;
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        if (k == n) {
            const size_t len = std::min(static_cast<size_t>(p - start), size - 1);
            std::memcpy(dest, start, len);
            dest[len] = 0;
            return;
        }
    }
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of "picblur_dir", or null when the key is absent.
const char *dir_value() { return config_has("picblur_dir") ? config_get("picblur_dir") : nullptr; }

void free_frames(picblur_entry &e)
{
    if (e.frames) {
        for (int32_t i = 0; i < e.frame_count; ++i)
            if (e.frames[i]) {
                std::free(e.frames[i]->pixels);
                std::free(e.frames[i]);
            }
        std::free(e.frames);
    }
    e.frames = nullptr;
    e.frame_count = 0;
}

// The pixels an entry made itself: animation frames, or an on-demand still. Registered
// pictures stay (other modules reach them through the registry) and borrowed ones belong to
// their sender.
void free_pixels(picblur_entry &e)
{
    if (e.animated) {
        free_frames(e);
    } else if (e.pic.pixels && !e.borrowed && !e.shared) {
        picture_free(&e.pic);
        e.pic.pixels = nullptr;
    }
}

// Everything an entry owns, for an entry that is being reused or forgotten.
void clear_entry(picblur_entry &e)
{
    free_pixels(e);
    if (e.gif)
        gif_free(e.gif);
    e.gif = nullptr;
    e.shared = nullptr; // a registered record stays with the registry
    e.browse = e.animated = e.bank = e.on_demand = 0;
    e.pic = {};
    e.key = 0;
    e.name[0] = e.path[0] = e.label[0] = e.folder[0] = 0;
    e.browse_index = 0;
    e.ref_count.store(0);
    e.generation = ++generations;
    e.borrowed = 0;
}

// A GIF read from disk under dat\ into the entry as an animation; false when it cannot be.
bool read_animation(picblur_entry &e, const char *path)
{
    char disk[160];
    std::snprintf(disk, sizeof disk, "dat\\%s", path);
    gif_file *gif = gif_load_file(disk);
    if (!gif || !gif->screen) {
        if (gif)
            gif_free(gif);
        return false;
    }
    if (e.gif)
        gif_free(e.gif);
    e.gif = gif;
    e.animated = 1;
    e.on_demand = 1;
    e.pic = {};
    e.pic.type = 2;
    e.pic.width = gif->screen->width;
    e.pic.height = gif->screen->height;
    return true;
}

// A still loaded at its own size and registered under its path.
bool read_still(picblur_entry &e, const char *path)
{
    picture pic{};
    if (picture_load(path, &pic, -1, -1) != 0)
        return false;
    // The registry keeps its own record, which lives on when a browse step moves the entry
    // to another file: other sources may be drawing it.
    auto *shared = new (std::nothrow) picture(pic);
    if (shared && imgcache_register(shared, path, "picblur") == 1) {
        e.shared = shared;
        registered_records.push_back(shared);
    } else {
        delete shared;
    }
    e.pic = pic;
    return true;
}

// The JPEG file at index among the folder's, shown by a browse entry: read as the list line
// rules read it (a GIF as an animation, else the still loaded and registered when load,
// else only its header, on demand). False when nothing could be read.
bool browse_open(picblur_entry &e, bool load)
{
    char pattern[160];
    std::snprintf(pattern, sizeof pattern, "%s\\*.jpg", e.folder);
    const char *file = file_nth_match(pattern, e.browse_index, 0, nullptr);
    if (!file)
        return false;
    char path[400];
    std::snprintf(path, sizeof path, "%s\\%s", e.folder, file);
    if (std::strlen(path) >= sizeof e.path)
        return false; // a path the entry cannot hold is not opened cut short
    put(e.path, path);
    if (std::strstr(path, ".gif"))
        return read_animation(e, path);
    e.animated = 0;
    if (load)
        return read_still(e, path);
    picture head{};
    if (picture_read_header(path, &head) != 0)
        return false;
    e.pic = head;
    e.pic.pixels = nullptr;
    e.on_demand = 1;
    return true;
}

// One list line that is not a bank line: an entry at the end of the table, or nothing.
void list_entry(const char *line, const char *sub, int32_t bank, bool noload)
{
    const int32_t n = picblur_count.load();
    picblur_entry &e = picblur_entries[n];
    clear_entry(e);
    e.key = upper(line[0]);
    e.bank = static_cast<uint8_t>(bank);
    char second[256], third[256];
    token(line, 1, second, sizeof second);
    token(line, 2, third, sizeof third);
    const char *dir = dir_value();
    bool made = false;
    if (std::strcmp(second, "<browse>") == 0) {
        e.browse = 1;
        char folder[400];
        std::snprintf(folder, sizeof folder, "pictures\\%s\\%s", dir ? dir : "", third);
        put(e.folder, folder);
        e.browse_index = 0;
        char pattern[160];
        std::snprintf(pattern, sizeof pattern, "%s\\*.jpg", e.folder);
        if (std::strlen(folder) < sizeof e.folder && file_count_matches(pattern, 0) > 0)
            browse_open(e, true);
        made = true; // a browse entry stays, with or without pixels
    } else {
        char path[600];
        if (dir)
            std::snprintf(path, sizeof path, "pictures\\%s\\%s%s", dir, sub, second);
        else
            std::snprintf(path, sizeof path, "pictures\\%s%s", sub, second);
        if (std::strlen(path) >= sizeof e.path || std::strlen(second) >= sizeof e.name)
            return; // a name or path the entry cannot hold is dropped, not cut to another file
        put(e.name, second);
        put(e.path, path);
        if (std::strstr(path, ".gif")) {
            made = read_animation(e, path);
        } else if (noload) {
            picture head{};
            if (picture_read_header(path, &head) == 0) {
                e.pic = head;
                e.pic.pixels = nullptr;
                e.on_demand = 1;
                made = true;
            }
        } else {
            made = read_still(e, path);
        }
    }
    if (!made) {
        clear_entry(e);
        return;
    }
    picblur_count.store(n + 1);
}

} // namespace

void picblur_folder_load(const char *sub, int32_t bank, bool noload)
{
    // Bank lines may lead back to a list that is still being read (its own folder, "." or a
    // ring of folders): such a list is skipped. Lists reached by several bank lines are read
    // each time, so the reads of one top list are counted and bounded too.
    static std::vector<std::string> open_lists; // the lists on the current path, top first
    static int32_t lists_read = 0;
    constexpr size_t deepest = 32;
    if (open_lists.empty())
        lists_read = 0;
    if (open_lists.size() >= deepest)
        return;
    char list[400];
    const char *dir = dir_value();
    if (dir)
        std::snprintf(list, sizeof list, "pictures\\%s\\%slist.txt", dir, sub);
    else
        std::snprintf(list, sizeof list, "pictures\\%slist.txt", sub);
    if (std::find(open_lists.begin(), open_lists.end(), list) != open_lists.end()) {
        log_format("picblur: list loop %s skipped", list);
        return;
    }
    if (lists_read >= picblur_max_lists) {
        if (lists_read == picblur_max_lists) {
            log_printf("Picblur: max lists reached (%d)", picblur_max_lists);
            ++lists_read; // logged once
        }
        return;
    }
    ++lists_read;
    open_lists.emplace_back(list);
    struct level {
        ~level() { open_lists.pop_back(); }
    } nested;
    uint8_t *data = nullptr;
    const int32_t length = file_load(list, &data, 0);
    if (length < 0 || !data) {
        log_format("picblur access error: %s", list);
        std::free(data);
        return;
    }
    int32_t cursor = 0;
    char line[255];
    while (picblur_count.load() < picblur_max_entries &&
           buffer_read_line(data, &length, &cursor, line, sizeof line, 1)) {
        if (!line[0] || line[0] == '#' || line[0] == ';')
            continue;
        char first[256];
        field_nth(line, first, sizeof first, 0, ',', 1);
        if (std::strcmp(first, "bank") == 0) {
            char number[256], folder[256], flag[256];
            field_nth(line, number, sizeof number, 1, ',', 1);
            field_nth(line, folder, sizeof folder, 2, ',', 1);
            field_nth(line, flag, sizeof flag, 3, ',', 1);
            char next[260];
            std::snprintf(next, sizeof next, "%s\\", folder);
            picblur_folder_load(next, str_to_int(number), std::strcmp(flag, "noload") == 0);
            continue;
        }
        list_entry(line, sub, bank, noload);
    }
    std::free(data);
}

void picblur_row_buffers_alloc()
{
    int64_t width = 32, height = 32;
    const int64_t W = render_size.width, H = render_size.height;
    const int32_t count = picblur_count.load();
    for (int32_t i = 0; i < count; ++i) {
        const picblur_entry &e = picblur_entries[i];
        const int64_t w = e.pic.width, h = e.pic.height;
        if (e.animated || w <= 0 || h <= 0)
            continue;
        width = std::max(width, w);
        height = std::max(height, h);
        if (w < W || h < H) {
            width = std::max(width, W);
            height = std::max({height, h * W / w, H});
        }
    }
    picblur_row_capacity = 0;
    bool whole = true;
    for (picture &buffer : picblur_row_buffers) {
        picture_free(&buffer);
        buffer = {};
        whole = img_alloc_rgba(&buffer, static_cast<int32_t>(width), static_cast<int32_t>(height)) == 1 && whole;
    }
    if (whole)
        picblur_row_capacity = width * height;
    picblur_buffer_generation.fetch_add(1);
}

void picblur_table_load()
{
    std::unique_lock lock(picblur_table_lock);
    picblur_count.store(0);
    if (!config_equals("picblur_dir", "<none>"))
        picblur_folder_load("", 0, false);
    picblur_row_buffers_alloc();
}

void picblur_add_picture(uint8_t kind, picture *pic)
{
    if (kind != 0 || !pic)
        return;
    std::unique_lock lock(picblur_table_lock);
    const int32_t n = picblur_count.load();
    if (n >= picblur_max_entries)
        return;
    picblur_entry &e = picblur_entries[n];
    clear_entry(e);
    e.pic = *pic;
    e.borrowed = 1;
    picblur_count.store(n + 1);
    picblur_row_buffers_alloc();
}

void picblur_add_file(const char *value)
{
    std::unique_lock lock(picblur_table_lock);
    const int32_t n = picblur_count.load();
    if (n >= picblur_max_entries) {
        if (!max_files_logged)
            log_printf("Picblur: max files reached (%d)", picblur_max_entries);
        max_files_logged = true;
        return;
    }
    picblur_entry &e = picblur_entries[n];
    clear_entry(e);
    char first[256], name[256];
    token(value ? value : "", 0, first, sizeof first);
    token(value ? value : "", 1, name, sizeof name);
    // A state line comes from a script or a snapshot: its file stays inside the data folder
    // (no full path, no ".."), as the engine's writers keep theirs.
    if (!name[0] || std::strlen(name) >= sizeof e.name || !sys_name_stays_inside(name))
        return; // no file, a name the entry cannot hold, or one outside the data
    e.key = upper(first[0]);
    put(e.name, name);
    for (int k = 2;; ++k) {
        char extra[256];
        token(value, k, extra, sizeof extra);
        if (!extra[0])
            break;
        if (const char *at = std::strstr(extra, "name="))
            put(e.label, std::strchr(at, '=') + 1);
    }
    const bool made = std::strstr(name, ".gif") ? read_animation(e, name) : read_still(e, name);
    if (!made) {
        clear_entry(e);
        return;
    }
    picblur_count.store(n + 1);
    picblur_row_buffers_alloc();
}

void picblur_forget()
{
    std::unique_lock lock(picblur_table_lock);
    for (picblur_entry &e : picblur_entries) {
        clear_entry(e);
        e.pic = {};
    }
    for (picture *pic : registered_records) {
        picture_free(pic);
        delete pic;
    }
    registered_records.clear();
    picblur_count.store(0);
    for (picture &buffer : picblur_row_buffers) {
        picture_free(&buffer);
        buffer = {};
    }
    picblur_row_capacity = 0;
    max_files_logged = false;
}

// ---- Selection and references ---------------------------------------------------------------

namespace {

// The entry the instance shows, or null for an index outside the table.
picblur_entry *entry_of(const picblur_state &st)
{
    return st.index >= 0 && st.index < picblur_count.load() ? &picblur_entries[st.index] : nullptr;
}

// One reference dropped; the last frees the pixels (exclusive table lock held).
void release(picblur_entry &e)
{
    if (e.ref_count.fetch_sub(1) - 1 <= 0) {
        e.ref_count.store(0);
        free_pixels(e);
    }
}

// Drops the instance's reference under the exclusive lock the caller holds.
void drop_locked(picblur_state &st)
{
    picblur_entry *e = entry_of(st);
    if (e && e->on_demand && st.holds_ref && st.entry_generation == e->generation)
        release(*e);
    st.holds_ref = 0;
}

} // namespace

void picblur_drop(picblur_state &st)
{
    std::unique_lock lock(picblur_table_lock);
    drop_locked(st);
}

void picblur_select(picblur_state &st, int32_t i)
{
    std::unique_lock lock(picblur_table_lock);
    drop_locked(st);
    st.index = i;
    const picblur_entry *e = entry_of(st);
    st.animated = e ? e->animated : 0;
    st.entry_generation = e ? e->generation : 0;
    if (st.animated) {
        st.frame_pos = 0;
        st.frame = 0;
    }
    st.changed = 1;
    st.load_error = 0;
    st.holds_ref = 0;
}

void picblur_copied(picblur_state &st)
{
    st.changed = 1;
    std::unique_lock lock(picblur_table_lock);
    picblur_entry *e = entry_of(st);
    if (e && e->on_demand && st.holds_ref && st.entry_generation == e->generation)
        e->ref_count.fetch_add(1);
    else
        st.holds_ref = 0;
}

bool picblur_demand(picblur_state &st)
{
    picblur_entry *e = entry_of(st);
    if (!e || !e->on_demand || st.holds_ref)
        return true;
    if (st.load_error)
        return false;
    std::lock_guard guard(e->load_lock);
    if (e->ref_count.load() == 0) {
        if (st.animated) {
            if (!e->frames) {
                int32_t count = 0;
                e->frames = gif_to_frames(&count, e->gif);
                e->frame_count = e->frames ? count : 0;
            }
            if (!e->frames || e->frame_count == 0) {
                free_frames(*e);
                st.load_error = 1;
                return false;
            }
        } else if (!e->pic.pixels) {
            picture pic{};
            if (picture_load(e->path, &pic, -1, -1) != 0) {
                log_format("picblur: load error %s", e->path);
                st.load_error = 1;
                return false;
            }
            e->pic = pic;
        }
    }
    e->ref_count.fetch_add(1);
    st.holds_ref = 1;
    return true;
}

void picblur_browse_step(int32_t index, int32_t direction)
{
    std::unique_lock lock(picblur_table_lock);
    if (index < 0 || index >= picblur_count.load())
        return;
    picblur_entry &e = picblur_entries[index];
    if (!e.browse)
        return;
    char pattern[160];
    std::snprintf(pattern, sizeof pattern, "%s\\*.jpg", e.folder);
    const int32_t n = file_count_matches(pattern, 0);
    if (n <= 0)
        return;
    int32_t next = e.browse_index + direction;
    if (next >= n || next < 0)
        next = next < 0 ? n - 1 : 0;
    e.browse_index = next;
    // Every deck showing the entry loses its picture here (no render reads it while the
    // lock is held); the new generation tells them to take the new one.
    free_pixels(e);
    e.shared = nullptr;
    e.pic = {};
    e.ref_count.store(0);
    e.generation = ++generations;
    if (!browse_open(e, false)) {
        e.pic.pixels = nullptr;
        e.on_demand = 0; // nothing to load: the entry shows a cleared frame
    }
    picblur_row_buffers_alloc();
}

int32_t picblur_bank_step(const picblur_state &st, int32_t direction)
{
    const int32_t count = picblur_count.load();
    if (direction > 0) {
        for (int32_t i = std::max(st.index + 1, 0); i < count; ++i)
            if (picblur_entries[i].bank == st.bank)
                return i;
    } else {
        for (int32_t i = std::min(st.index - 1, count - 1); i >= 0; --i)
            if (picblur_entries[i].bank == st.bank)
                return i;
    }
    return -1;
}
