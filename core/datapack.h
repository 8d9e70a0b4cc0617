// datapack.h: the data pack, one archive of the program's data files.
//
// The pack sits at the end of a file: appended to the program's executable, or in the file
// "wendarolith.dat" in the current folder. datapack_open finds and checks it once at start,
// on the main thread before any other thread exists; the directory is read-only afterwards
// and read from every thread without a lock. No handle stays open: each reader opens the
// pack file by datapack.path, seeks to an entry's distance before the end and closes it.
// The byte layout is in core/pack_format.h.
#pragma once

#include <cstdint>

struct datapack_dir_entry {
    char name[256];      // lowercased relative name with '\' separators ("wendarolith\coltab.dat")
    int32_t stored_size; // all stored bytes of the entry, its 4-byte size word included
    int32_t distance;    // the entry's first byte lies this many bytes before the end of the file
    uint8_t flag;        // builder's mark: packed or stored unchanged (core/pack_format.h)
};

struct datapack_record {
    char path[260];      // the file that holds the pack (open it through sys_native_path); empty without a pack
    int32_t entry_count; // 0 without a pack
    uint32_t check_value;
    int32_t file_size;   // size of the file that holds the pack
    datapack_dir_entry directory[1024];
};

// The open pack, filled by datapack_open.
extern datapack_record datapack;

// Finds and checks the pack. start_text is the program's command-line text: a leading double
// quote is skipped and the text is cut, in place, at the next double quote, leaving the
// executable's path. That file is tried first, then "wendarolith.dat" in the current folder.
// Returns 0 with a pack accepted or with no pack file at all (empty path, no entries); -1
// when a pack file is refused, after "datapack version", "datapack header" or "datapack crc".
int datapack_open(char *start_text);

// The distance of the first entry with exactly this (lowercased) name, or 0 when none.
int datapack_entry_offset(const char *name);

// The stored size of the first entry with exactly this name, or -1 when none.
int datapack_entry_size(const char *name);

// Undoes the pack's scrambling of an entry's bytes after its size word, in place.
void datapack_descramble(uint8_t *buffer, int32_t length);

// The unpacked size that an entry's stored size word holds.
uint32_t datapack_unpacked_size(uint32_t stored_word);
