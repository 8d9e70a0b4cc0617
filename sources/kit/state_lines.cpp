// State lines of messages 5 and 6, written and read from a module's table of keys.
#include "sources/kit/kit.h"

#include "core/fields.h"

#include <cstdarg>
#include <cstring>

// Turns a module's state into text lines and back, using a table that gives each value's key, byte
// offset, kind and range. Writing walks the table and passes each formatted line to the message's
// line_writer; reading splits a line and stores its clamped value at the first matching key.
void source_line_write(const module_msg *msg, const char *format, ...)
{
    if (!msg->line_writer)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = str_vformat(line, sizeof line, format, args);
    va_end(args);
    if (length >= 0)
        msg->line_writer(line);
}

void source_lines_write(const module_msg *msg, const void *state, std::span<const source_key> keys)
{
    const auto *base = static_cast<const uint8_t *>(state);
    for (const source_key &k : keys) {
        // Aliases are skipped only here; source_line_read still matches them.
        if (k.alias)
            continue;
        int32_t value = 0;
        if (k.kind == source_key_kind::u8 || k.kind == source_key_kind::u8_low)
            value = base[k.offset];
        else
            std::memcpy(&value, base + k.offset, sizeof value);
        source_line_write(msg, "%s,%d", k.key, value);
    }
}

source_line source_line_split(const char *line)
{
    // Zeroed first, so a null line gives an empty key and value.
    source_line out{};
    if (line) {
        field_first(line, out.key);
        field_second(line, out.value);
    }
    return out;
}

bool source_line_read(const char *line, void *state, std::span<const source_key> keys)
{
    const source_line parts = source_line_split(line);
    auto *base = static_cast<uint8_t *>(state);
    for (const source_key &k : keys) {
        if (std::strcmp(parts.key, k.key) != 0)
            continue;
        switch (k.kind) {
        case source_key_kind::i32: {
            const int32_t value = str_to_int_clamped(parts.value, k.lo, k.hi);
            std::memcpy(base + k.offset, &value, sizeof value);
            break;
        }
        case source_key_kind::u8:
        case source_key_kind::u8_low:
            // Clamping comes before the cut to one byte: within -10000..10000, 300 is stored as 44
            // and -1 as 255.
            base[k.offset] = static_cast<uint8_t>(str_to_int_clamped(parts.value, k.lo, k.hi) & 0xFF);
            break;
        }
        return true;
    }
    return false;
}
