// files.h: the engine's file layer.
//
// Every module, tool and subsystem reads and writes files through these calls. Names are
// spelt the engine's way: relative names with '\' ("wendarolith\shaders\list.txt"), found
// first in the data pack (core/datapack.h), then in the data folder "dat\" below the
// current folder; a name holding ':' or starting with '/' is a full path, used as it stands.
// platform/platform.h maps these names to Linux paths (sys_data_file_path, sys_native_path).
//
// File handles are the platform's (sys_file_read, sys_file_seek, sys_file_close...): a
// signed integer, -1 for none; a call that opens a handle for its caller leaves closing it
// to the caller. Buffers from file_load are released with free().
//
// Thread safety: none of these calls takes a lock; they share only io_error_flag,
// mem_usage and the match buffer of file_nth_match (two threads searching at once
// overwrite each other's result there).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Whole files ---------------------------------------------------------------------------

// Reads a whole file into a new buffer (*data) with one zero byte after its bytes and returns
// its size, or -1.
// - disk = 0: the pack entry of the lowercased name, unpacked. A name the pack does not hold
//   logs "Datapack file not found: %s" and is then read from the data folder, so that files
//   the program saved there (lists, records, snapshots) load again; when it is not there
//   either, the result is -1 and io_error_flag stays clear.
// - disk = 1: the lowercased name itself, relative to the current folder (a full path is
//   used unchanged).
// Failures to open, allocate, read or unpack log "FILEREAD ERROR: %s" with the name as given
// and return -1; *data is then null or, when nothing was allocated, as it was.
int32_t file_load(const char *name, uint8_t **data, uint8_t disk);

inline int32_t file_load(const char *name, char **data, uint8_t disk)
{
    return file_load(name, reinterpret_cast<uint8_t **>(data), disk);
}

// A handle open for reading, or -1. For a packed pack entry it reads the entry's unpacked
// bytes, so that line readers see the file's text; for an entry stored unchanged (JPEG
// pictures, TrueType fonts) it is the pack file positioned at the entry's first byte; else
// the data folder's file (or the full path).
int file_open_read(const char *name);

// 1 when file_open_read would give a handle (a pack entry counts when the pack opens), else 0.
int file_exists(const char *name);

// 1 when a search for the name (which may hold the wildcards * and ?) finds a file or folder
// on disk: below the data folder with under_dat, else the name as it stands. Else 0.
int file_exists_disk(const char *name, uint8_t under_dat);

// A pack entry's stored size, else the data folder file's length, else -1.
int32_t file_size(const char *name);

// The writers below take only names that stay inside their folder (sys_name_stays_inside):
// a full path or a name with a ".." part fails (-1) and touches nothing.

// Gives the data folder's file read-write permission (0600) and deletes it: 0 or -1.
int file_delete(const char *name);

// Sets the permission mode of the data folder's file: 0 or -1.
int file_chmod(const char *name, int mode);

// Creates a file for writing (and reading) and returns its handle, or -1. The file lies
// below the data folder with under_dat (missing folders there are made), else at the name
// relative to the current folder. With overwrite an existing file is replaced. Without
// it, a name that exists already (in the pack or the data folder) is numbered: "shot.tga"
// becomes "shot001.tga", "shot002.tga", ... the first that is free.
int file_create(const char *name, uint8_t overwrite, uint8_t under_dat);

// ---- Lines ----------------------------------------------------------------------------------
// Both readers take one byte at a time: a carriage return is dropped; a line feed or the
// byte 15 ends the line (neither is stored); a line stops at size - 1 bytes, the rest
// coming with the next call; the end of the data ends it. The line is terminated and, with
// normalise, trimmed of blanks and lowercased. The result is 1 when a byte was stored or the
// line ended by a line feed or the size limit, else 0: reading until 0 stops at the end of
// the data or at a byte 15 that begins a line.

// Reads one line from the handle (one byte per read; for short list files).
int file_read_line(int handle, char *dest, int size, uint8_t normalise);

// Reads one line from data[*cursor] onwards (up to *length bytes) and advances *cursor.
int buffer_read_line(const uint8_t *data, const int32_t *length, int32_t *cursor, char *dest, int size,
                     uint8_t normalise);

// ---- Searching ----------------------------------------------------------------------------
// A pattern is a folder and a file mask with * and ? ("pictures\*.tga"), matched without
// regard to case; "*.*" matches every name. Searched below the data folder unless absolute.
// Matches come in a fixed order: "." and ".." (when the mask takes them and the folder is
// not the root), then the names in byte order.

// The number of entries the pattern matches, 0 for none.
int file_count_matches(const char *pattern, uint8_t absolute);

// The name (without folder) of match number n (from 0), in a shared 260-byte buffer that the
// next call overwrites; null when there are fewer matches. *is_folder (when given) receives
// 1 for a folder, else 0.
const char *file_nth_match(const char *pattern, int n, uint8_t absolute, uint8_t *is_folder);

// Receives each file of a folder walk: the folder text of its level and its lowercased name.
using dir_walk_fn = void (*)(const char *folder, const char *file_name);

// Walks the folder tree below folder (below the data folder unless absolute), calling back
// for every file; logs "dir: %s" for every subfolder walked. Returns the number of calls.
// Subfolders pass on the folder text, '\' and their lowercased name. value is handed down
// to every level and not used otherwise.
int dir_walk(const char *folder, int value, dir_walk_fn callback, uint8_t absolute);

// ---- Drives and folders -----------------------------------------------------------------
// Linux has no drive letters: drive C stands for the root file system "/".

// Bit k set when the drive 'A' + k exists: only C (bit 2).
uint32_t file_drives_mask();

// Writes the current folder's full path into dest; its length, or 0 when it does not fit.
int file_current_dir(char *dest, int size);

// Free megabytes available to the user on the drive (C: the root file system), or -1 when
// they cannot be told (every other letter).
int32_t disk_free_mb(char drive_letter);

// ---- Paths --------------------------------------------------------------------------------
// Every helper that fills a buffer takes its size and never writes past it: a longer result
// is cut, always terminated.

// 1 when path ends in '.' + ext, compared without regard to case, else 0.
int path_has_ext(const char *path, const char *ext);

// Copies path into dest, replacing everything from the file name's last '.' with new_ext,
// which brings its own dot (".tga"). A dot in a folder name, or in the path's first
// character, is not taken: without a dot in the file name the path is copied unchanged.
void path_replace_ext(char *dest, size_t dest_size, const char *path, const char *new_ext);

// The same, in place (path holds path_size bytes).
void path_set_ext(char *path, size_t path_size, const char *new_ext);

// Copies the part after the last '\' or '/'; a path without either is copied whole.
void path_file_name(char *dest, size_t dest_size, const char *path);

// Copies the part before the last '\' or '/' (which is dropped); without one, the empty text.
void path_dir(char *dest, size_t dest_size, const char *path);

template <size_t N>
void path_replace_ext(char (&dest)[N], const char *path, const char *new_ext)
{
    path_replace_ext(dest, N, path, new_ext);
}
template <size_t N>
void path_set_ext(char (&path)[N], const char *new_ext)
{
    path_set_ext(path, N, new_ext);
}
template <size_t N>
void path_file_name(char (&dest)[N], const char *path)
{
    path_file_name(dest, N, path);
}
template <size_t N>
void path_dir(char (&dest)[N], const char *path)
{
    path_dir(dest, N, path);
}
