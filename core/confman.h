// confman.h: typed-record lists, and the line reader they read with.
//
// A list file holds one record a line, fields separated by exactly one blank, each field
// bound to a typed variable of the list's owner through a table of confman_field rows:
//
//   b "glow pass.glsl"          (SHADERS: key letter, file name)
//   intro 5000 1 2000 cross 1   (TIMELINE: preset, time, xfade, xfade_time, xfade_type, active)
//
// Tokens are trimmed and lowercased. Two blanks in a row make an empty field, which ends
// the record. A field of type 5 other than the first may be quoted to hold blanks. A line
// beginning with ';' or '#' ends the list; an empty line or one beginning with a blank is a
// record that sets nothing. Lines are cut at 1022 characters (the rest is the next record).
//
// Use: confman_open; point the field rows' storage at the owner's variables;
// confman_read_record until it returns 0; confman_close. Lists load from the data pack, and
// from the data folder when the pack has no such file (so a saved list loads again).
// One thread at a time per list; no locks.
#pragma once

#include <cstdint>

// Reads lines from a memory buffer it owns (released by line_reader_close).
struct line_reader {
    uint8_t *buffer;    // the bytes
    int32_t handle;     // -1: lines come from memory
    int32_t chunk;      // equals total in memory mode
    int32_t bytes_read;
    int32_t position;   // index of the next byte
    int32_t total;      // length of the data
    uint8_t in_memory;  // 1 in memory mode
};

// Field types.
enum : uint8_t {
    confman_end = 0,          // ends a field table
    confman_small_number = 1, // one byte: the low 8 bits, clamped to min..max when min != max
    confman_number = 2,       // int32_t, clamped to min..max when min != max
    confman_letter = 3,       // one byte: an upper-case letter A..Z
    confman_skip = 4,         // nothing stored; the token is consumed
    confman_quoted_text = 5,  // text, may be written between double quotes
    confman_text = 6,         // text
};

struct confman_field {
    uint8_t type;
    const char *name;   // descriptive only
    void *storage;      // a byte, an int32_t or a text buffer of max_length bytes
    int32_t min;
    int32_t max;        // no clamping when min equals max
    int32_t max_length; // texts are stored only when shorter than this
};

struct confman {
    const char *title;        // used in messages
    const char *folder;       // ends in '\', or empty
    const char *default_file;
    const char *config_key;   // names another file to try first, or null
    int32_t max_records;
    int32_t records_read;
    uint8_t *file_buffer;
    int32_t size;
    line_reader reader;
};

// Loads the list file (the configuration key's file first, when the key has a value, else
// the default file) and sets up its reader. 1 on success, 0 when no file could be loaded,
// after "%s: can't open config: %s defined by '%s'" and/or
// "%s: can't open default config: %s".
int confman_open(confman *list);

// Reads the next record into the field rows' storage. 1 when a record was read (a field
// that does not fit its type ends the record, leaving it and later fields as they were),
// 0 at the end of the list: the end of the file, a ';' or '#' line, or max_records read.
int confman_read_record(confman *list, const confman_field *fields);

// Parses one given line into the field rows by the same rules; always 1.
int confman_parse_line(const char *line, const confman_field *fields);

// Points the field rows' storage at record number index.
using confman_bind_fn = void (*)(int index);

// Writes the list to "dat\" + folder + default file, replacing it: one line per record,
// fields in table order separated by one blank, ended by CR LF. A quoted-text field after
// the first that holds blanks is written between double quotes; the first field is read
// without quotes, so a blank ends it there and only its text up to the blank is written.
// bind is called with each record's index before its line is built. 1 when the whole file
// was written; 0 after logging "confman: error saving config %s to file %s" when the file
// cannot be created or written.
int confman_save(confman *list, const confman_field *fields, int record_count, confman_bind_fn bind);

// Closes the reader, which releases the file buffer.
void confman_close(confman *list);

// Memory mode over *buffer (length bytes); the reader takes the buffer over.
void line_reader_open_memory(line_reader *reader, uint8_t **buffer, int32_t length);

// The next line, without CR and LF, cut at size - 1 bytes. 1 when a line was read (an
// empty one included), 0 at the end of the data. Byte 15 is an ordinary byte here.
int line_reader_read(line_reader *reader, char *dest, int size);

// Releases the buffer (and closes a handle in file mode).
void line_reader_close(line_reader *reader);
