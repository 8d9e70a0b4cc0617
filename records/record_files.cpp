// Reading a record script into the event list and writing the list out as one.
#include "records/records_internal.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int64_t (*records_file_write)(int handle, const void *data, int64_t size) = sys_file_write;

namespace {

constexpr int line_size = 128; // 127 characters and the terminator

// A clock line: the clock text and a comma at position 12.
bool is_clock_line(const char *line)
{
    return std::strlen(line) >= 13 && line[2] == ':' && line[5] == ':' && line[8] == '.' && line[12] == ',';
}

// The offset of a relative line's text between its '+' and its first comma (cut there): a
// constant's name after the '+', else the decimal value of the text with its '+'.
int32_t relative_offset(const char *text)
{
    for (int32_t i = 0; i < define_count; ++i)
        if (std::strcmp(define_table[i].name, text + 1) == 0)
            return define_table[i].value;
    return str_to_int(text);
}

// Appends the event at the end, unsorted; a "$define" defines its constant now and enters
// fired, so that playback does not run it again. false when memory ran out (the list is then
// as it was).
bool append_event(int32_t time_ms, const char *name, const char *value)
{
    event_parts parts;
    if (!event_parts_take(name, value, &parts))
        return false;
    const bool define = std::strcmp(name, "$define") == 0;
    record_event *e = event_append(time_ms, parts, define ? 1 : 0);
    if (define && e->value) {
        char constant[line_size];
        char number[line_size];
        field_first(e->value, constant);
        field_second(e->value, number);
        define_add(constant, str_to_int(number));
    }
    return true;
}

// The lines of a save go out in blocks of many lines: one write for every save_block_size
// bytes, and one for the rest. A failed or short write stops the save: nothing more is
// written.
constexpr size_t save_block_size = 16384;

struct save_buffer {
    int handle;
    bool ok;
    size_t used;
    char bytes[save_block_size];
};

void save_flush(save_buffer *out)
{
    if (out->ok && out->used > 0) {
        const auto size = static_cast<int64_t>(out->used);
        out->ok = records_file_write(out->handle, out->bytes, size) == size;
    }
    out->used = 0;
}

void save_put(save_buffer *out, const char *text)
{
    size_t size = std::strlen(text);
    while (size > 0 && out->ok) {
        if (out->used == save_block_size)
            save_flush(out);
        const size_t n = std::min(size, save_block_size - out->used);
        std::memcpy(out->bytes + out->used, text, n);
        out->used += n;
        text += n;
        size -= n;
    }
}

} // namespace

int records_load(const char *name)
{
    events_clear();
    uint8_t *data = nullptr;
    const int32_t size = name ? file_load(name, &data, 0) : -1;
    if (size < 0)
        return 0;

    int result = 1;
    int32_t running = 0;
    int32_t cursor = 0;
    char line[line_size];
    while (buffer_read_line(data, &size, &cursor, line, line_size, 1)) {
        if (line[0] == 0 || line[0] == '#' || line[0] == ';')
            continue;
        char *text = line;
        if (is_clock_line(line)) {
            running = time_parse(line);
            text = line + 13;
        } else if (line[0] == '+') {
            char *comma = std::strchr(line, ',');
            if (!comma)
                continue; // a time step without an event
            *comma = 0;
            running = time_add(running, relative_offset(line));
            text = comma + 1;
        }
        char *comma = std::strchr(text, ',');
        if (comma)
            *comma = 0;
        if (!append_event(running, text, comma ? comma + 1 : nullptr)) {
            records_stop_recording();
            result = 0;
            break;
        }
    }
    std::free(data);
    return result;
}

void records_save(const char *name)
{
    const int handle = name ? file_create(name, 0, 1) : -1;
    if (handle < 0) {
        log_format("error saving records to %s", name ? name : "");
        return;
    }
    save_buffer out;
    out.handle = handle;
    out.ok = true;
    out.used = 0;
    for (record_event *e = &event_list.first; out.ok && e != event_list.end; e = e->next) {
        char clock[32];
        time_format(clock, sizeof clock, e->time);
        save_put(&out, clock);
        save_put(&out, ",");
        save_put(&out, e->name);
        if (e->value) {
            save_put(&out, ",");
            save_put(&out, e->value);
        }
        save_put(&out, "\r\n");
    }
    save_put(&out, "EOF");
    save_flush(&out);
    const bool ok = sys_file_close(handle) == 0 && out.ok;
    file_chmod(name, 0600);
    if (!ok)
        log_format("error saving records to %s", name);
}
