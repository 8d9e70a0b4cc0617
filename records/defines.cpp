// The $define constants: a table that only grows, and the reading of numbers that may name
// a constant.
#include "records/records.h"

#include "core/fields.h"

#include <cstring>

define_entry define_table[define_capacity];
int32_t define_count = 0;

void define_add(const char *name, int32_t value)
{
    if (define_count >= define_capacity || !name)
        return;
    define_entry &row = define_table[define_count++];
    str_format(row.name, "$%s", name); // a name of more than 62 characters is cut
    row.value = value;
}

int32_t number_or_define(const char *text)
{
    if (!text)
        return 0;
    if (define_count > 0) {
        int32_t sign = 1;
        const char *rest = text;
        if (*rest == '+' || *rest == '-') {
            sign = *rest == '-' ? -1 : 1;
            ++rest;
        }
        for (int32_t i = 0; i < define_count; ++i)
            if (std::strcmp(define_table[i].name, rest) == 0) {
                const uint32_t v = static_cast<uint32_t>(define_table[i].value);
                return static_cast<int32_t>(sign < 0 ? 0u - v : v);
            }
    }
    return str_to_int(text);
}

int32_t number_or_define_clamped(const char *text, int32_t minimum, int32_t maximum)
{
    return clamp_int(number_or_define(text), minimum, maximum);
}
