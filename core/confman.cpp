// Typed-record lists: reading records of blank-separated typed fields, and saving them.
#include "core/confman.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns lines of text into values in the caller's variables, and such values back into lines.
// Opening a list loads its file into memory and hands the buffer to the line reader; reading a
// record takes one line, splits it into tokens and stores them through the field table's pointers.
// Those variables are shared by all records, so the caller must use or repoint them before the
// next read. Saving walks the same table the other way and needs no open list.
constexpr int line_size = 1023; // at most 1022 characters a line
constexpr int saved_line_size = 2048;

int field_count(const confman_field *fields)
{
    // The table must finish with a confman_end row, the only thing that stops this count; a null
    // table has no rows.
    int n = 0;
    while (fields && fields[n].type != confman_end)
        ++n;
    return n;
}

// Stores one token into a field row by its type; false when the token does not fit.
bool store_token(const char *token, const confman_field &f)
{
    switch (f.type) {
    case confman_small_number: {
        int value = str_to_int(token);
        // A zero low byte counts as a real zero only when the token starts with '0'. So "0" is
        // taken, while "256" is refused because its low byte is 0 too.
        if ((value & 0xFF) == 0 && token[0] != '0')
            return false;
        // The clamp works on the low byte, not on the full number: 300 becomes 44, and with limits
        // 50 to 200 it is then raised to 50.
        if (f.min != f.max) {
            int low8 = value & 0xFF;
            value = low8 < f.min ? f.min : low8 > f.max ? f.max : low8;
        }
        // With null storage the token is still checked, and can still end the record, but its
        // value is dropped; the other stored types do the same.
        if (f.storage)
            *static_cast<uint8_t *>(f.storage) = static_cast<uint8_t>(value & 0xFF);
        return true;
    }
    case confman_number: {
        int value = str_to_int(token);
        if (value == 0 && token[0] != '0')
            return false;
        if (f.min != f.max)
            value = value < f.min ? f.min : value > f.max ? f.max : value;
        if (f.storage)
            *static_cast<int32_t *>(f.storage) = value;
        return true;
    }
    case confman_letter: {
        char c = token[0];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter || token[1] != '\0')
            return false;
        if (f.storage)
            *static_cast<char *>(f.storage) = static_cast<char>(c >= 'a' ? c - 32 : c);
        return true;
    }
    case confman_quoted_text:
    case confman_text: {
        size_t length = std::strlen(token);
        // The length must stay below max_length to leave room for the terminator: a buffer of 8
        // takes at most 7 characters. Longer text is refused, not cut.
        if (f.max_length <= 0 || length >= static_cast<size_t>(f.max_length))
            return false;
        if (f.storage)
            std::memcpy(f.storage, token, length + 1);
        return true;
    }
    default:
        return true;
    }
}

void parse_line(const char *line, const confman_field *fields)
{
    int rows = field_count(fields);
    char token[line_size + 1];
    field_nth(line, token, 0, ' ', 1);
    if (token[0] == '\0')
        return;
    // Values are stored as the tokens come, so a token that does not fit leaves the earlier fields
    // already changed and the later ones holding what the previous record put there. Tokens beyond
    // the table are read and ignored until an empty one ends the loop.
    for (int j = 0;; ++j) {
        if (j < rows && !store_token(token, fields[j]))
            return;
        int next = j + 1;
        if (next >= rows || fields[next].type == confman_quoted_text)
            field_nth_quoted(line, token, next, ' ', '"');
        else
            field_nth(line, token, next, ' ', 1);
        if (token[0] == '\0')
            return;
    }
}

std::string list_path(const confman &list, const char *file)
{
    return std::string(list.folder ? list.folder : "") + (file ? file : "");
}

} // namespace

int confman_open(confman *list)
{
    if (!list)
        return 0;
    // Resetting everything before loading means that after a failed open a read returns 0 and a
    // close has nothing to release.
    list->records_read = 0;
    list->file_buffer = nullptr;
    list->size = 0;
    list->reader = line_reader{nullptr, -1, 0, 0, 0, 0, 0};

    uint8_t *data = nullptr;
    // A negative size means that nothing is loaded yet, so the default file is tried both when the
    // key has no value and when the file it names fails.
    int32_t size = -1;
    if (list->config_key && config_has_value(list->config_key)) {
        std::string path = list_path(*list, config_get(list->config_key));
        size = file_load(path.c_str(), &data, 0);
        if (size < 0) {
            char line[512];
            str_format(line, "%s: can't open config: %s defined by '%s'", list->title ? list->title : "",
                       path.c_str(), list->config_key);
            log_printf("%s", line);
        }
    }
    if (size < 0) {
        std::string path = list_path(*list, list->default_file);
        size = file_load(path.c_str(), &data, 0);
        if (size < 0) {
            char line[512];
            str_format(line, "%s: can't open default config: %s", list->title ? list->title : "", path.c_str());
            log_printf("%s", line);
            return 0;
        }
    }
    // This is a second pointer to the buffer the reader takes over and frees; it must not be freed
    // separately.
    list->file_buffer = data;
    list->size = size;
    line_reader_open_memory(&list->reader, &data, size);
    return 1;
}

int confman_read_record(confman *list, const confman_field *fields)
{
    if (!list || list->records_read >= list->max_records)
        return 0;
    char line[line_size];
    if (!line_reader_read(&list->reader, line, line_size))
        return 0;
    // The ending line has already been consumed, so another call would go on with the line after
    // it: callers must stop at the first 0.
    if (line[0] == ';' || line[0] == '#')
        return 0;
    // The record is counted before it is parsed, so one that sets nothing still uses up a place
    // under max_records.
    ++list->records_read;
    parse_line(line, fields);
    return 1;
}

int confman_parse_line(const char *line, const confman_field *fields)
{
    if (line)
        parse_line(line, fields);
    return 1;
}

int confman_save(confman *list, const confman_field *fields, int record_count, confman_bind_fn bind)
{
    if (!list)
        return 0;
    // Only saving adds a missing backslash; loading joins folder and name as they are, so the
    // folder needs its own backslash for both to reach the same file.
    std::string folder = list->folder ? list->folder : "";
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    // Saving goes to the default file even when the records were loaded from the one named by
    // config_key.
    std::string path = folder + (list->default_file ? list->default_file : "");
    auto report = [&] {
        char line[512];
        str_format(line, "confman: error saving config %s to file %s", list->title ? list->title : "",
                   list->default_file ? list->default_file : "");
        log_printf("%s", line);
    };
    int handle = file_create(path.c_str(), 1, 1);
    if (handle < 0) {
        report();
        return 0;
    }
    int rows = field_count(fields);
    bool ok = true;
    for (int i = 0; i < record_count && ok; ++i) {
        // The storage pointers are read after this call, which lets bind repoint them for the
        // record; without bind, the same variables are written record_count times.
        if (bind)
            bind(i);
        std::string line;
        for (int j = 0; j < rows; ++j) {
            const confman_field &f = fields[j];
            char value[32] = "";
            switch (f.type) {
            case confman_small_number:
                str_format(value, "%d", f.storage ? *static_cast<const uint8_t *>(f.storage) : 0);
                line += value;
                break;
            case confman_number:
                str_format(value, "%d", f.storage ? *static_cast<const int32_t *>(f.storage) : 0);
                line += value;
                break;
            case confman_letter:
                if (f.storage)
                    line += *static_cast<const char *>(f.storage);
                break;
            case confman_text:
            case confman_quoted_text:
                if (f.storage && f.max_length > 0) {
                    const char *text = static_cast<const char *>(f.storage);
                    // The length is bounded by max_length, so text that fills its buffer without a
                    // terminator is not read past the end.
                    std::string s(text, strnlen(text, static_cast<size_t>(f.max_length)));
                    const bool blank = s.find(' ') != std::string::npos;
                    if (j == 0 && blank) {
                        // The first field is read without quotes, up to its first blank: only
                        // that part can come back, and the later fields keep their places.
                        s.resize(s.find(' '));
                    } else if (f.type == confman_quoted_text && blank) {
                        // A later text holding blanks is written quoted and reads back whole.
                        s = "\"" + s + "\"";
                    }
                    line += s;
                }
                break;
            case confman_skip:
                line += '-'; // a placeholder token, so that the later fields keep their places
                break;
            default:
                break;
            }
            if (j + 1 < rows)
                line += ' ';
        }
        // The text is cut to 2045 bytes so that, with CR LF, a line stays below saved_line_size.
        if (line.size() > saved_line_size - 3)
            line.resize(saved_line_size - 3);
        line += "\r\n";
        // A short write counts as a failure and ends the loop; the file is still closed below and
        // the error logged once.
        ok = sys_file_write(handle, line.data(), static_cast<int64_t>(line.size())) ==
             static_cast<int64_t>(line.size());
    }
    if (sys_file_close(handle) != 0)
        ok = false;
    if (!ok)
        report();
    return ok ? 1 : 0;
}

void confman_close(confman *list)
{
    if (!list)
        return;
    // The reader frees the shared buffer and resets itself, so a second close does no harm.
    line_reader_close(&list->reader);
    list->file_buffer = nullptr;
    list->size = 0;
}

void line_reader_open_memory(line_reader *reader, uint8_t **buffer, int32_t length)
{
    if (!reader)
        return;
    // The caller's pointer is not cleared, but the buffer now belongs to the reader, which
    // releases it with std::free, so it must come from malloc or a matching allocator.
    uint8_t *data = buffer ? *buffer : nullptr;
    int32_t total = data && length > 0 ? length : 0;
    *reader = line_reader{data, -1, total, 0, 0, total, 1};
}

int line_reader_read(line_reader *reader, char *dest, int size)
{
    if (!reader || !dest || size < 1)
        return 0;
    if (size < 2) { // no room for a byte: a line could never advance
        dest[0] = '\0';
        return 0;
    }
    int stored = 0;
    while (reader->in_memory && reader->buffer && reader->position >= 0 && reader->position < reader->total) {
        uint8_t c = reader->buffer[reader->position++];
        // CR is dropped wherever it stands, not only before LF.
        if (c == 13)
            continue;
        if (c == 10) {
            dest[stored] = '\0';
            return 1;
        }
        dest[stored++] = static_cast<char>(c);
        // With size 5, "abcdefgh" comes out as "abcd" and then "efgh". The cut happens before the
        // LF is seen, so the next call meets that LF and returns an empty line.
        if (stored == size - 1) {
            dest[stored] = '\0';
            return 1;
        }
    }
    dest[stored] = '\0';
    // A last line without LF still counts as a line; when the data ends right after an LF, nothing
    // is stored and the result is 0.
    return stored > 0 ? 1 : 0;
}

void line_reader_close(line_reader *reader)
{
    if (!reader)
        return;
    std::free(reader->buffer);
    if (!reader->in_memory && reader->handle >= 0)
        sys_file_close(reader->handle);
    *reader = line_reader{nullptr, -1, 0, 0, 0, 0, 0};
}
