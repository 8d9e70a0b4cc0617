// The script variables that "set" stores and "str" blocks read.
#include "records/records_internal.h"

#include "core/log.h"
#include "core/memory.h"

#include <cstdlib>
#include <cstring>

script_variable variable_table[variable_capacity];
int32_t variable_count = 0;

namespace {

// A counted copy of text, or null when alloc_mem could not have it (and has said so).
char *counted_copy(const char *text)
{
    const size_t size = std::strlen(text) + 1;
    char *copy = nullptr;
    if (size > INT32_MAX || !alloc_mem(&copy, static_cast<int32_t>(size), 1))
        return nullptr;
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

const char *script_variable_find(const char *name)
{
    for (int32_t i = 0; i < variable_count; ++i)
        if (std::strcmp(variable_table[i].name, name) == 0)
            return variable_table[i].value;
    return nullptr;
}

void variable_set(const char *name, const char *value)
{
    if (variable_count >= variable_capacity || !name || !value)
        return;
    for (int32_t i = 0; i < variable_count; ++i) {
        script_variable &row = variable_table[i];
        if (std::strcmp(row.name, name) != 0)
            continue;
        // The old text stays when the new one cannot be copied.
        if (char *copy = counted_copy(value)) {
            std::free(row.value);
            row.value = copy;
        }
        log_printf("replac");
        return;
    }
    char *name_copy = counted_copy(name);
    char *value_copy = name_copy ? counted_copy(value) : nullptr;
    if (!value_copy) {
        std::free(name_copy);
        return;
    }
    variable_table[variable_count++] = {name_copy, value_copy};
}
