// The configuration table: adding lines and looking keys up.
#include "core/config.h"

#include "core/fields.h"
#include "core/log.h"

#include <cstring>

// Rows 0 to count - 1 are in use, in the order the lines were added.
config_store config_table{};

namespace {

// Copies [begin, end) trimmed of blanks and lowercased into a row field, cut to fit.
void store_normalised(const char *begin, const char *end, char (&field)[config_text_size])
{
    // Only the space character is trimmed, at both ends; spaces inside the text stay.
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
    size_t length = static_cast<size_t>(end - begin);
    // Leaves room for the terminating zero.
    if (length > sizeof field - 1)
        length = sizeof field - 1;
    for (size_t i = 0; i < length; ++i)
        field[i] = static_cast<char>(char_lower(static_cast<unsigned char>(begin[i])));
    field[length] = '\0';
}

// Stored keys are lowercase and trimmed while the key given is compared as it is, so callers must
// pass it in that form. The first row wins when a key was added twice.
const config_row *find_row(const char *key)
{
    if (!key)
        return nullptr;
    for (int i = 0; i < config_table.count && i < config_max_rows; ++i)
        if (std::strcmp(config_table.rows[i].key, key) == 0)
            return &config_table.rows[i];
    return nullptr;
}

} // namespace

void config_add_line(const char *line)
{
    if (!line || line[0] == '\0' || line[0] == '#' || line[0] == ';')
        return;
    if (config_table.count < 0 || config_table.count >= config_max_rows) {
        log_format("WARNING (config_add_line) >> table full, line dropped: %s", line);
        return;
    }
    const char *end = line + std::strlen(line);
    // The first equals sign splits the line: "Path = A=B" gives key "path" and value "a=b".
    const char *equals = std::strchr(line, '=');
    config_row &row = config_table.rows[config_table.count];
    if (equals) {
        store_normalised(line, equals, row.key);
        store_normalised(equals + 1, end, row.value);
    } else {
        store_normalised(line, end, row.key);
        // A bare key counts as present for config_has but not for config_has_value.
        row.value[0] = '\0';
    }
    ++config_table.count;
}

int config_has(const char *key)
{
    return find_row(key) ? 1 : 0;
}

int config_has_value(const char *key)
{
    const config_row *row = find_row(key);
    return row && row->value[0] ? 1 : 0;
}

// A missing key and an empty value both give an empty string; config_has tells them apart.
const char *config_get(const char *key)
{
    const config_row *row = find_row(key);
    return row ? row->value : "";
}

int config_equals(const char *key, const char *text)
{
    const config_row *row = find_row(key);
    return row && text && std::strcmp(row->value, text) == 0 ? 1 : 0;
}

int config_get_int(const char *key)
{
    const config_row *row = find_row(key);
    return row ? str_to_int(row->value) : -1;
}

// The -1 for a missing key is not clamped, so it can lie outside lo..hi.
int config_get_int_clamped(const char *key, int lo, int hi)
{
    const config_row *row = find_row(key);
    return row ? str_to_int_clamped(row->value, lo, hi) : -1;
}

// Digits only, so a sign or a decimal point gives 0. An empty value passes, as the loop finds
// nothing to reject.
int config_is_number(const char *key)
{
    const config_row *row = find_row(key);
    if (!row)
        return 0;
    for (const char *p = row->value; *p; ++p)
        if (*p < '0' || *p > '9')
            return 0;
    return 1;
}

void config_dump()
{
    for (int i = 0; i < config_table.count && i < config_max_rows; ++i)
        log_printf("INI: %s %s", config_table.rows[i].key, config_table.rows[i].value);
}
