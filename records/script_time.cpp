// The clock text HH:MM:SS.mmm: its shape test, its reading and its writing.
#include "records/records.h"

#include "core/fields.h"

#include <cstring>

int time_string_check(const char *text)
{
    return text && std::strlen(text) >= 12 && text[2] == ':' && text[5] == ':' && text[8] == '.';
}

int32_t time_parse(const char *text)
{
    static constexpr int64_t weights[12] = {36000000, 3600000, 0, 600000, 60000, 0, 10000, 1000, 0, 100, 10, 1};
    int64_t ms = 0;
    for (int i = 0; i < 12; ++i)
        ms += weights[i] * (static_cast<signed char>(text[i]) - '0');
    // Characters far from the digits can leave the 32-bit range; the count wraps as 32-bit
    // arithmetic would.
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

int time_format(char *dest, int dest_size, int32_t ms)
{
    if (dest_size <= 0)
        return 0;
    const int n = str_format(dest, static_cast<size_t>(dest_size), "%02d:%02d:%02d.%03d", ms / 3600000,
                             (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
    return n < 0 ? 0 : n;
}
