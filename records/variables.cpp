// The script variables that "str" blocks read.
#include "records/records_internal.h"

#include <cstring>

script_variable variable_table[variable_capacity];
int32_t variable_count = 0;

const char *script_variable_find(const char *name)
{
    for (int32_t i = 0; i < variable_count; ++i)
        if (std::strcmp(variable_table[i].name, name) == 0)
            return variable_table[i].value;
    return nullptr;
}
