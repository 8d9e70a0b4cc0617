// The engine's file layer: whole-file loads from the pack or the data folder, line readers,
// numbered file creation, wildcard searches, folder walks and path helpers.
#include "core/files.h"

#include "core/datapack.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/pack_format.h"
#include "platform/platform.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string lowered(const char *name)
{
    std::string s = name ? name : "";
    for (char &c : s)
        c = static_cast<char>(char_lower(static_cast<unsigned char>(c)));
    return s;
}

// A handle that closes itself.
struct handle_guard {
    int handle;
    explicit handle_guard(int h) : handle(h) {}
    ~handle_guard()
    {
        if (handle >= 0)
            sys_file_close(handle);
    }
    handle_guard(const handle_guard &) = delete;
    handle_guard &operator=(const handle_guard &) = delete;
};

// Reads the whole file behind an open handle into a counted buffer of its size + 1.
// false after a failed allocation or read; *data is then null.
bool read_whole(int handle, uint8_t **data, int32_t *size)
{
    int64_t length = sys_file_seek(handle, 0, sys_seek_end);
    if (length < 0 || length >= INT32_MAX || sys_file_seek(handle, 0, sys_seek_start) != 0)
        return false;
    if (!alloc_mem(data, static_cast<int32_t>(length + 1), 1))
        return false;
    if (sys_file_read(handle, *data, length) != length) {
        std::free(*data);
        *data = nullptr;
        return false;
    }
    *size = static_cast<int32_t>(length);
    return true;
}

enum class load_result { ok, failed };

// Reads and unpacks one packed entry of the pack, its blocks counted in mem_usage when
// count is 1.
load_result load_pack_entry(const datapack_dir_entry &entry, uint8_t **data, int32_t *size, int count)
{
    handle_guard file(sys_file_open_read(sys_native_path(datapack.path)));
    if (file.handle < 0) {
        io_error_flag.store(1);
        return load_result::failed;
    }
    // The entry must lie inside the file and hold at least its size word.
    int64_t file_size = sys_file_seek(file.handle, 0, sys_seek_end);
    if (file_size < 0 || entry.stored_size < 4 || entry.distance < entry.stored_size || entry.distance > file_size ||
        sys_file_seek(file.handle, file_size - entry.distance, sys_seek_start) < 0)
        return load_result::failed;
    uint8_t word[4];
    if (sys_file_read(file.handle, word, 4) != 4)
        return load_result::failed;
    uint32_t unpacked = datapack_unpacked_size(uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 |
                                               uint32_t(word[3]) << 24);
    int32_t packed_size = entry.stored_size - 4;
    // zlib expands at most about 1032 times: a larger announced size is a damaged word, and
    // must not become a huge allocation.
    if (unpacked >= INT32_MAX || unpacked > uint64_t(packed_size) * 1040 + 64)
        return load_result::failed;

    uint8_t *packed = nullptr;
    if (!alloc_mem(&packed, packed_size, count))
        return load_result::failed;
    if (sys_file_read(file.handle, packed, packed_size) != packed_size) {
        std::free(packed);
        return load_result::failed;
    }
    datapack_descramble(packed, packed_size);
    sys_file_close(file.handle);
    file.handle = -1;

    if (!alloc_mem(data, static_cast<int32_t>(unpacked + 1), count)) {
        std::free(packed);
        return load_result::failed;
    }
    uLongf out_size = unpacked;
    int z = uncompress(*data, &out_size, packed, static_cast<uLong>(packed_size));
    std::free(packed);
    if (z != Z_OK) {
        // Release the caller's block once and leave no pointer to it behind.
        std::free(*data);
        *data = nullptr;
        io_error_flag.store(1);
        return load_result::failed;
    }
    *size = static_cast<int32_t>(out_size);
    return load_result::ok;
}

int32_t load_failed(const char *name)
{
    log_format("FILEREAD ERROR: %s", name ? name : "");
    io_error_flag.store(0);
    return -1;
}

// The disk path of a name used as it stands (disk flag, or creation without the data folder).
std::string bare_disk_path(const char *name)
{
    if (sys_is_full_path(name))
        return sys_native_path(name);
    return sys_native_path(lowered(name));
}

const datapack_dir_entry *pack_entry(const std::string &pack_name)
{
    for (int i = 0; i < datapack.entry_count; ++i)
        if (pack_name == datapack.directory[i].name)
            return datapack.directory[i].distance != 0 ? &datapack.directory[i] : nullptr;
    return nullptr;
}

// The pack file positioned at the entry's first stored byte, or -1.
int open_pack_at(const datapack_dir_entry &entry)
{
    int handle = sys_file_open_read(sys_native_path(datapack.path));
    if (handle < 0) {
        io_error_flag.store(1);
        return -1;
    }
    int64_t end = sys_file_seek(handle, 0, sys_seek_end);
    if (end < entry.distance || sys_file_seek(handle, end - entry.distance, sys_seek_start) < 0) {
        sys_file_close(handle);
        return -1;
    }
    return handle;
}

// A handle that reads a packed entry's unpacked bytes, or -1.
int open_unpacked(const datapack_dir_entry &entry)
{
    uint8_t *data = nullptr;
    int32_t size = 0;
    if (load_pack_entry(entry, &data, &size, 0) != load_result::ok)
        return -1;
    int handle = sys_file_open_memory(data, size);
    std::free(data);
    return handle;
}

} // namespace

int32_t file_load(const char *name, uint8_t **data, uint8_t disk)
{
    io_error_flag.store(0);
    if (!name || !data)
        return load_failed(name);
    std::string lower = lowered(name);
    int32_t size = 0;

    if (disk) {
        handle_guard file(sys_file_open_read(bare_disk_path(name)));
        if (file.handle < 0) {
            io_error_flag.store(1);
            return load_failed(name);
        }
        if (!read_whole(file.handle, data, &size))
            return load_failed(name);
    } else if (const datapack_dir_entry *entry = pack_entry(sys_pack_entry_name(lower))) {
        if (load_pack_entry(*entry, data, &size, 1) != load_result::ok)
            return load_failed(name);
    } else {
        log_format("Datapack file not found: %s", lower.c_str());
        // What the program saved into the data folder is read back from there.
        handle_guard file(sys_file_open_read(sys_data_file_path(name)));
        if (file.handle < 0)
            return -1;
        if (!read_whole(file.handle, data, &size))
            return load_failed(name);
    }
    mem_usage.fetch_add(size);
    return size;
}

int file_open_read(const char *name)
{
    if (!name)
        return -1;
    if (sys_is_full_path(name))
        return sys_file_open_read(sys_native_path(name));
    io_error_flag.store(0);
    if (const datapack_dir_entry *entry = pack_entry(sys_pack_entry_name(name)))
        return entry->flag == pack_flag_raw ? open_pack_at(*entry) : open_unpacked(*entry);
    return sys_file_open_read(sys_data_file_path(name));
}

int file_exists(const char *name)
{
    if (!name)
        return 0;
    // A pack entry exists when the pack can be opened at it; it need not be unpacked.
    const datapack_dir_entry *entry = sys_is_full_path(name) ? nullptr : pack_entry(sys_pack_entry_name(name));
    int handle = entry ? open_pack_at(*entry) : file_open_read(name);
    if (handle < 0)
        return 0;
    sys_file_close(handle);
    return 1;
}

int32_t file_size(const char *name)
{
    if (!name)
        return -1;
    if (!sys_is_full_path(name)) {
        std::string pack_name = sys_pack_entry_name(name);
        for (int i = 0; i < datapack.entry_count; ++i)
            if (pack_name == datapack.directory[i].name)
                return datapack.directory[i].stored_size;
    }
    int64_t length = sys_file_length(sys_data_file_path(name));
    if (length < 0 || length > INT32_MAX)
        return -1;
    return static_cast<int32_t>(length);
}

int file_delete(const char *name)
{
    if (!name || !sys_name_stays_inside(name))
        return -1;
    std::string path = sys_data_file_path(name);
    sys_file_chmod(path, 0600);
    return sys_file_delete(path);
}

int file_chmod(const char *name, int mode)
{
    return name && sys_name_stays_inside(name) ? sys_file_chmod(sys_data_file_path(name), mode) : -1;
}

int file_create(const char *name, uint8_t overwrite, uint8_t under_dat)
{
    if (!name || !sys_name_stays_inside(name))
        return -1;
    auto disk_path = [&](const std::string &n) { return under_dat ? sys_data_file_path(n) : bare_disk_path(n.c_str()); };
    std::string chosen = name;
    if (overwrite) {
        std::string path = disk_path(chosen);
        sys_file_chmod(path, 0600);
        sys_file_delete(path);
    } else if (file_exists(name)) {
        // Number the name before the file name's last dot. A dot in a folder name does not
        // count: 'take.2\clip' becomes 'take.2\clip001', not a file in another folder.
        size_t sep = chosen.find_last_of("\\/");
        size_t dot = chosen.find_last_of('.');
        bool has_ext = dot != std::string::npos && (sep == std::string::npos || dot > sep);
        std::string base = has_ext ? chosen.substr(0, dot) : chosen;
        std::string ext = has_ext ? chosen.substr(dot + 1) : std::string();
        for (int number = 1; number < INT_MAX; ++number) {
            char digits[16];
            str_format(digits, "%03d", number);
            std::string candidate = base + digits + (has_ext ? "." + ext : std::string());
            if (!file_exists(candidate.c_str())) {
                chosen = candidate;
                break;
            }
        }
    }
    std::string path = disk_path(chosen);
    if (under_dat) {
        // The data folder (and a folder below it) may not exist yet where the program runs.
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos && slash > 0)
            sys_make_folders(path.substr(0, slash));
    }
    return sys_file_create(path);
}

// ---- Lines ----------------------------------------------------------------------------------

namespace {

// The shared line rule over a byte source: next(byte) gives false at the end of the data.
template <typename Next>
int read_line(Next next, char *dest, int size, uint8_t normalise)
{
    if (!dest || size < 1)
        return 0;
    if (size < 2) { // no room for a byte: a line could never advance
        dest[0] = '\0';
        return 0;
    }
    int stored = 0;
    bool counts = false;
    uint8_t c;
    while (next(c)) {
        if (c == 13)
            continue;
        if (c == 10) {
            counts = true;
            break;
        }
        if (c == 15)
            break;
        dest[stored++] = static_cast<char>(c);
        if (stored == size - 1) {
            counts = true;
            break;
        }
    }
    dest[stored] = '\0';
    if (normalise)
        str_trim_lower(dest);
    return (stored > 0 || counts) ? 1 : 0;
}

} // namespace

int file_read_line(int handle, char *dest, int size, uint8_t normalise)
{
    return read_line([&](uint8_t &c) { return handle >= 0 && sys_file_read(handle, &c, 1) == 1; }, dest, size,
                     normalise);
}

int buffer_read_line(const uint8_t *data, const int32_t *length, int32_t *cursor, char *dest, int size,
                     uint8_t normalise)
{
    return read_line(
        [&](uint8_t &c) {
            if (!data || !length || !cursor || *cursor < 0 || *cursor >= *length)
                return false;
            c = data[(*cursor)++];
            return true;
        },
        dest, size, normalise);
}

// ---- Searching ----------------------------------------------------------------------------

namespace {

char lower_char(char c)
{
    return static_cast<char>(char_lower(static_cast<unsigned char>(c)));
}

// Matches name against a mask of * and ? without regard to case; a mask ending in ".*" also
// takes names without a dot, as the wildcard search the engine was written for did.
bool mask_matches(const char *mask, const char *name)
{
    if (std::strcmp(mask, "*.*") == 0)
        return true;
    const char *star_mask = nullptr, *star_name = nullptr;
    const char *m = mask, *n = name;
    while (*n) {
        if (*m == '*') {
            star_mask = m++;
            star_name = n;
        } else if (*m == '?' || (*m && lower_char(*m) == lower_char(*n))) {
            ++m;
            ++n;
        } else if (star_mask) {
            m = star_mask + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (*m == '*')
        ++m;
    if (*m == '\0')
        return true;
    return std::strcmp(m, ".*") == 0;
}

struct match {
    std::string name;
    bool folder;
};

std::vector<match> search(const char *pattern, uint8_t absolute)
{
    std::vector<match> found;
    if (!pattern)
        return found;
    std::string path = absolute ? sys_native_path(pattern) : sys_data_file_path(pattern);
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    if (mask.empty())
        return found;

    std::vector<sys_folder_entry> entries;
    if (!sys_folder_entries(folder, &entries))
        return found;
    if (!sys_is_root_folder(folder)) {
        for (const char *dots : {".", ".."})
            if (mask_matches(mask.c_str(), dots))
                found.push_back({dots, true});
    }
    std::vector<match> names;
    for (const sys_folder_entry &entry : entries)
        if (mask_matches(mask.c_str(), entry.name.c_str()))
            names.push_back({entry.name, entry.folder});
    std::sort(names.begin(), names.end(), [](const match &a, const match &b) { return a.name < b.name; });
    found.insert(found.end(), names.begin(), names.end());
    return found;
}

char match_buffer[260];

int walk(const std::string &folder_text, const std::string &search_folder, dir_walk_fn callback, int depth)
{
    // A folder tree deeper than this is a link that loops back.
    if (depth > 64)
        return 0;
    int count = 0;
    for (const match &m : search((search_folder + "\\*.*").c_str(), 1)) {
        if (m.name == "." || m.name == "..")
            continue;
        std::string name = lowered(m.name.c_str());
        if (m.folder) {
            std::string sub = search_folder + "\\" + name;
            count += walk(sub, sub, callback, depth + 1);
            log_format("dir: %s", sub.c_str());
        } else {
            if (callback)
                callback(folder_text.c_str(), name.c_str());
            ++count;
        }
    }
    return count;
}

} // namespace

int file_exists_disk(const char *name, uint8_t under_dat)
{
    return search(name, under_dat ? 0 : 1).empty() ? 0 : 1;
}

int file_count_matches(const char *pattern, uint8_t absolute)
{
    return static_cast<int>(search(pattern, absolute).size());
}

const char *file_nth_match(const char *pattern, int n, uint8_t absolute, uint8_t *is_folder)
{
    std::vector<match> found = search(pattern, absolute);
    if (n < 0 || static_cast<size_t>(n) >= found.size())
        return nullptr;
    str_format(match_buffer, "%s", found[static_cast<size_t>(n)].name.c_str());
    if (is_folder)
        *is_folder = found[static_cast<size_t>(n)].folder ? 1 : 0;
    return match_buffer;
}

int dir_walk(const char *folder, int value, dir_walk_fn callback, uint8_t absolute)
{
    (void)value;
    if (!folder)
        return 0;
    std::string search_folder = absolute ? std::string(folder) : "dat\\" + lowered(folder);
    return walk(folder, search_folder, callback, 0);
}

// ---- Drives and folders -----------------------------------------------------------------

uint32_t file_drives_mask()
{
    return 1u << 2;
}

int file_current_dir(char *dest, int size)
{
    std::string here = sys_current_folder();
    if (here.empty() || !dest || size < 1 || here.size() >= static_cast<size_t>(size))
        return 0;
    std::memcpy(dest, here.c_str(), here.size() + 1);
    return static_cast<int>(here.size());
}

int32_t disk_free_mb(char drive_letter)
{
    if (drive_letter != 'c' && drive_letter != 'C')
        return -1;
    int64_t bytes = sys_free_disk_bytes("/");
    if (bytes < 0)
        return -1;
    return static_cast<int32_t>(std::min<int64_t>(bytes >> 20, INT32_MAX));
}

// ---- Paths --------------------------------------------------------------------------------

namespace {

void copy_cut(char *dest, size_t dest_size, const std::string &text)
{
    if (!dest || dest_size == 0)
        return;
    size_t n = std::min(text.size(), dest_size - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// The position of the file name's last dot, or npos: never in a folder name, never the
// path's first character.
size_t ext_dot(const std::string &path)
{
    for (size_t i = path.size(); i-- > 1;) {
        if (path[i] == '\\' || path[i] == '/')
            break;
        if (path[i] == '.')
            return i;
    }
    return std::string::npos;
}

} // namespace

int path_has_ext(const char *path, const char *ext)
{
    if (!path || !ext)
        return 0;
    std::string tail(1, '.');
    tail += lowered(ext);
    std::string p = lowered(path);
    return p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0 ? 1 : 0;
}

void path_replace_ext(char *dest, size_t dest_size, const char *path, const char *new_ext)
{
    std::string p = path ? path : "";
    size_t dot = ext_dot(p);
    if (dot != std::string::npos)
        p = p.substr(0, dot) + (new_ext ? new_ext : "");
    copy_cut(dest, dest_size, p);
}

void path_set_ext(char *path, size_t path_size, const char *new_ext)
{
    if (!path)
        return;
    std::string copy = path;
    path_replace_ext(path, path_size, copy.c_str(), new_ext);
}

void path_file_name(char *dest, size_t dest_size, const char *path)
{
    std::string p = path ? path : "";
    size_t sep = p.find_last_of("\\/");
    copy_cut(dest, dest_size, sep == std::string::npos ? p : p.substr(sep + 1));
}

void path_dir(char *dest, size_t dest_size, const char *path)
{
    std::string p = path ? path : "";
    size_t sep = p.find_last_of("\\/");
    copy_cut(dest, dest_size, sep == std::string::npos ? std::string() : p.substr(0, sep));
}
