// The data pack reader: finding, checking and looking up the pack's directory.
#include "core/datapack.h"

#include "core/log.h"
#include "core/pack_format.h"
#include "platform/platform.h"

#include <cstring>
#include <string>

datapack_record datapack;

namespace {

constexpr char separate_pack_name[] = "wendarolith.dat";

// What checking one file gave.
enum class pack_result { accepted, refused, not_a_pack };

// Why a file was not taken; decides between silent fallback and a logged refusal.
enum class pack_fault { none, version, header, directory };

struct open_file {
    int handle = -1;
    explicit open_file(const std::string &path) : handle(sys_file_open_read(path)) {}
    ~open_file()
    {
        if (handle >= 0)
            sys_file_close(handle);
    }
    open_file(const open_file &) = delete;
    open_file &operator=(const open_file &) = delete;

    // Reads exactly size bytes at distance bytes before the end of a file of file_size bytes.
    bool read_back(int64_t file_size, int64_t distance, void *dest, int64_t size) const
    {
        if (distance < size || distance > file_size)
            return false;
        return sys_file_seek(handle, file_size - distance, sys_seek_start) >= 0 &&
               sys_file_read(handle, dest, size) == size;
    }
};

uint32_t read_le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void clear_pack()
{
    std::memset(&datapack, 0, sizeof datapack);
}

// Checks the file at path and fills datapack from it. Any fault leaves datapack cleared.
pack_fault read_pack(const std::string &path)
{
    clear_pack();
    open_file file(sys_native_path(path));
    if (file.handle < 0)
        return pack_fault::version; // never reached: callers open first
    int64_t file_size = sys_file_seek(file.handle, 0, sys_seek_end);
    if (file_size < pack_trailer_size || file_size > INT32_MAX)
        return pack_fault::version;

    uint8_t raw_trailer[pack_trailer_size];
    if (!file.read_back(file_size, pack_trailer_size, raw_trailer, pack_trailer_size))
        return pack_fault::version;
    uint8_t version = raw_trailer[12];
    if (version < pack_version || std::memcmp(raw_trailer + 13, pack_banner, pack_banner_size) != 0)
        return pack_fault::version;

    // The head banner, D bytes before the end; D must leave room for the fixed parts.
    int64_t head_distance = read_le32(raw_trailer + 8) ^ pack_head_mask;
    char head[pack_banner_size];
    if (head_distance < pack_banner_size + 4 + pack_trailer_size ||
        !file.read_back(file_size, head_distance, head, pack_banner_size) ||
        std::memcmp(head, pack_banner, pack_banner_size) != 0)
        return pack_fault::header;

    // The entry count must fit the directory table and the space the head distance spans.
    uint32_t count = read_le32(raw_trailer + 4) ^ pack_count_mask;
    if (count > pack_max_entries)
        return pack_fault::header;
    int n = static_cast<int>(count);
    int64_t data_size = head_distance - int64_t(pack_dir_record_size) * n - (pack_banner_size + 4 + pack_trailer_size);
    if (data_size < 0)
        return pack_fault::header;

    // Touch one byte in every 1024 of the entry data, so that the operating system reads the
    // whole pack into its file cache once, here, rather than entry by entry later.
    if (data_size > pack_banner_size) {
        int64_t data_start = file_size - head_distance + pack_banner_size;
        int64_t touches = (data_size - pack_banner_size + 1023) / 1024;
        for (int64_t i = 0; i < touches; ++i) {
            uint8_t byte;
            if (sys_file_seek(file.handle, data_start + i * 1024, sys_seek_start) < 0 ||
                sys_file_read(file.handle, &byte, 1) != 1)
                break;
        }
    }

    uint8_t reserved[4];
    int64_t dir_distance = int64_t(pack_dir_record_size) * n + pack_trailer_size;
    if (!file.read_back(file_size, dir_distance + 4, reserved, 4))
        return pack_fault::header;
    pack_check check;
    int64_t data_total = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t record[pack_dir_record_size];
        if (!file.read_back(file_size, dir_distance - int64_t(i) * pack_dir_record_size, record,
                            pack_dir_record_size))
            return pack_fault::header;
        datapack_dir_entry &e = datapack.directory[i];
        bool terminated = false;
        for (int k = 0; k < pack_name_size; ++k) {
            uint8_t c = record[k] ^ pack_name_mask(k);
            e.name[k] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (c == 0) {
                terminated = true;
                break;
            }
        }
        e.stored_size = static_cast<int32_t>(read_le32(record + 256) ^ pack_size_mask(i));
        e.flag = record[260] ^ pack_flag_mask;
        check.entry(e.stored_size, e.flag);
        // A name without its terminator, or sizes that do not add up to the entry data,
        // describe no pack this program can read: refuse it like a wrong check value.
        if (!terminated || e.stored_size < 0)
            return pack_fault::directory;
        data_total += e.stored_size;
    }
    if (data_total != data_size)
        return pack_fault::directory;

    // Distances follow from the layout: the last entry ends where the reserved word begins.
    int64_t distance = dir_distance + 4;
    for (int i = n - 1; i >= 0; --i) {
        distance += datapack.directory[i].stored_size;
        datapack.directory[i].distance = static_cast<int32_t>(distance);
    }

    uint32_t stored_check = read_le32(raw_trailer);
    if (check.value != stored_check)
        return pack_fault::directory;

    std::memcpy(datapack.path, path.c_str(), path.size() + 1);
    datapack.entry_count = n;
    datapack.check_value = stored_check;
    datapack.file_size = static_cast<int32_t>(file_size);
    return pack_fault::none;
}

bool can_open(const std::string &path)
{
    if (path.empty() || path.size() >= sizeof datapack.path)
        return false;
    open_file file(sys_native_path(path));
    return file.handle >= 0;
}

} // namespace

int datapack_open(char *start_text)
{
    clear_pack();
    std::string exe;
    if (start_text) {
        char *text = start_text;
        if (*text == '"')
            ++text;
        if (char *quote = std::strchr(text, '"'))
            *quote = '\0';
        exe = text;
    }

    if (can_open(exe)) {
        switch (read_pack(exe)) {
        case pack_fault::none:
            return 0;
        case pack_fault::directory:
            // A pack appended to the executable that fails its check is not replaced.
            clear_pack();
            log_printf("datapack crc");
            return -1;
        default:
            break; // the executable holds no pack: try the separate file
        }
    }

    if (!can_open(separate_pack_name)) {
        clear_pack();
        return 0;
    }
    pack_fault fault = read_pack(separate_pack_name);
    if (fault == pack_fault::none)
        return 0;
    clear_pack();
    log_printf(fault == pack_fault::version ? "datapack version"
               : fault == pack_fault::header ? "datapack header"
                                             : "datapack crc");
    return -1;
}

namespace {
const datapack_dir_entry *find_entry(const char *name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < datapack.entry_count; ++i)
        if (std::strcmp(datapack.directory[i].name, name) == 0)
            return &datapack.directory[i];
    return nullptr;
}
}

int datapack_entry_offset(const char *name)
{
    const datapack_dir_entry *e = find_entry(name);
    return e ? e->distance : 0;
}

int datapack_entry_size(const char *name)
{
    const datapack_dir_entry *e = find_entry(name);
    return e ? e->stored_size : -1;
}

void datapack_descramble(uint8_t *buffer, int32_t length)
{
    if (buffer)
        pack_scramble(buffer, length);
}

uint32_t datapack_unpacked_size(uint32_t stored_word)
{
    return stored_word ^ pack_unpacked_size_mask;
}
