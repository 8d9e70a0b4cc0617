// config.h: the configuration table, the engine's one store of settings.
//
// Rows of a key and a value, both trimmed of blanks and lowercased when added. A key that
// is present is a switch ("fastquit"); numbers and names are read from the value. The same
// key may stand in several rows: every lookup finds the first, so the row added first wins.
// Nothing is ever removed or replaced.
//
// The shell fills the table on the main thread before any other thread exists (the
// built-in lines, then the "%config" row); from then on it is only read, from every
// thread, without a lock.
//
// Limits: at most config_max_rows rows; a line added to a full table is refused (logged,
// nothing stored). A key or value holds at most 63 characters; a longer one is cut to its
// first 63 characters after trimming.
#pragma once

#include <cstdint>

constexpr int config_max_rows = 260;
constexpr int config_text_size = 64;

// One setting.
struct config_row {
    char key[config_text_size];   // trimmed, lowercased; "" is a valid key
    char value[config_text_size]; // trimmed, lowercased; "" for a switch
};
static_assert(sizeof(config_row) == 128);

// The whole table; rows 0 to count - 1 are valid.
struct config_store {
    config_row rows[config_max_rows];
    // The configuration file the shell settled on; empty unless the shell took its setup
    // path. The start banner prints it.
    char file_name[256];
    int32_t count;
};

// The process-wide table, zero at start.
extern config_store config_table;

// Adds one line "key=value" as a row. A line that is empty or begins with '#' or ';' (only
// the very first character counts) adds nothing. The key is the text before the first
// '=' (all of the line when it has none; then the value is empty), the value all the text
// after it. Both are trimmed of blanks (the space only) and lowercased. No duplicate check.
void config_add_line(const char *line);

// Lookups compare the given key byte for byte with the stored keys: pass lowercase keys.

// 1 when the key is present, else 0.
int config_has(const char *key);

// 1 when the key is present with a value that is not empty, else 0.
int config_has_value(const char *key);

// The key's value text ("" for a missing key); valid for the life of the process.
const char *config_get(const char *key);

// 1 when the key is present and its value equals text byte for byte, else 0.
int config_equals(const char *key, const char *text);

// The value as a decimal integer ("12abc" gives 12, "abc" 0); -1 for a missing key, which
// a stored -1 cannot be told from: test config_has first where it matters.
int config_get_int(const char *key);

// The value as a decimal integer held within lo..hi (lo tested first); -1, unclamped, for
// a missing key.
int config_get_int_clamped(const char *key, int lo, int hi);

// 1 when the key is present and every character of its value is a digit 0..9 (an empty
// value counts), else 0.
int config_is_number(const char *key);

// Logs every row in row order as "INI: <key> <value>".
void config_dump();

// Adds the demo's built-in lines (the configuration file name is accepted and not used)
// and the display lines the shell's flags choose: windowed gives "display_primary=output"
// and "gui_windowed"; else second_display gives "display_secondary=output"; else
// "display_primary=output". Returns 0: the configuration is loaded.
int config_load_builtin(const char *config_file_name, bool windowed, bool second_display);

// Adds the engine's default lines (the shell's setup path).
void config_add_defaults();
