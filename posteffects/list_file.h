// list_file.h: the module's typed-record lists (fonts, offset maps).
#pragma once

#include "core/confman.h"

#include <cstdint>
#include <functional>

// Reads the list "list.txt" of folder (title names it in the log lines of a missing list),
// at most max_records records: before each record the text fields are emptied, then the
// record is read into them and take is called.
void pfx_list_read(const char *title, const char *folder, int32_t max_records, const confman_field *fields,
                   const std::function<void()> &take);
