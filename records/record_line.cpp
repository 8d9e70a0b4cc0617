// Script lines given one at a time (the typed command line, inserted files, inline scripts)
// turned into events.
#include "records/records_internal.h"

#include "core/fields.h"

#include <cstring>
#include <string>

int32_t insert_time_offset = -1;

namespace {

// The text from begin up to end (or its terminator when end is null), normalised.
std::string stripped(const char *begin, const char *end)
{
    std::string text = end ? std::string(begin, end) : std::string(begin);
    str_trim_lower(text.data());
    return std::string(text.c_str());
}

// Inserts the event of "name[,value]" that starts at text.
void insert_event(int32_t time_ms, const char *text)
{
    const char *comma = std::strchr(text, ',');
    const std::string name = stripped(text, comma);
    event_insert(time_ms, name.c_str(), comma ? comma + 1 : nullptr, 0);
}

void parse_item(int32_t *time_ms, const char *item)
{
    const char *comma = std::strchr(item, ',');
    if (time_string_check(item) && item[12] == ',') {
        int32_t t = time_parse(item);
        if (insert_time_offset != -1)
            t = time_add(t, insert_time_offset);
        *time_ms = t;
        insert_event(t, comma + 1);
    } else if (item[0] == '+') {
        if (!comma)
            return; // a time step without an event: skipped, as the file reader does
        const std::string offset = stripped(item + 1, comma);
        *time_ms = time_add(*time_ms, number_or_define(offset.c_str()));
        insert_event(*time_ms, comma + 1);
    } else {
        insert_event(*time_ms, item);
    }
}

} // namespace

int record_line_parse(int32_t *time_ms, char *line, uint8_t split)
{
    str_trim_lower(line);
    if (line[0] == 0 || line[0] == '#' || line[0] == ';')
        return 1;
    if (!split) {
        parse_item(time_ms, line);
        return 1;
    }
    // Each item fits a buffer as long as the whole line.
    std::string item(std::strlen(line) + 1, '\0');
    for (int n = 0;; ++n) {
        field_nth(line, item.data(), item.size(), n, ';', 1);
        if (item[0] == 0)
            break;
        parse_item(time_ms, item.c_str());
    }
    return 1;
}
