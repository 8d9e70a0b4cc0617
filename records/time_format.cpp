/*
 * Turns milliseconds into clock text, 3723004 giving 01:02:03.004; a size of zero or less writes
 * nothing, returning 0.
 */
#include "records/records.h"

#include "core/fields.h"

int time_format(char *dest, int dest_size, int32_t ms)
{
    if (dest_size <= 0)
        return 0;
    int n = str_format(dest, static_cast<size_t>(dest_size), "%02d:%02d:%02d.%03d", ms / 3600000,
                       (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
    return n < 0 ? 0 : n;
}
