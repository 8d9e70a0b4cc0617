// platform.h: every operating-system service the engine uses, in one flat list.
//
// The engine was designed on Win32; these functions give it what it expected of the
// Win32/WinMM calls it made, over POSIX and the C++ library on Linux. No other folder
// includes an OS or SDL header: what it needs from the system comes through here.
// The implementations live below this folder (posix/ now; SDL, ALSA, FFmpeg, V4L2 beside it).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// ---- Time --------------------------------------------------------------------------------

// Milliseconds from an arbitrary start, unsigned 32-bit, monotonic, wrapping after ~49.7 days
// (what timeGetTime gave). Thread-safe.
uint32_t sys_milliseconds();

// Sleeps the calling thread for at least ms milliseconds. Thread-safe.
void sys_sleep_ms(uint32_t ms);

// Local calendar date and time, to the second.
struct sys_local_time {
    int year;   // full year, e.g. 2026
    int month;  // 1..12
    int day;    // 1..31
    int hour;   // 0..23
    int minute; // 0..59
    int second; // 0..59 (60 on a leap second)
};

// The local date and time now, or the fixed time set by sys_fix_local_time. Thread-safe.
sys_local_time sys_local_time_now();

// Tests only: makes sys_local_time_now return *fixed from now on; null returns to the clock.
// NOT thread safe: call it while no other thread reads the time.
void sys_fix_local_time(const sys_local_time *fixed);

// ---- Random numbers ----------------------------------------------------------------------

// The engine's pseudo-random generator (what the engine means by rand/srand): one state per
// thread, starting at 1; state = state * 214013 + 2531011 mod 2^32, each draw is
// (state >> 16) & 32767. Each thread has its own state, so no lock is needed.
int sys_rand();

// Sets the calling thread's generator state.
void sys_srand(uint32_t seed);

// The calling thread's generator state (for tests and for saving a sequence).
uint32_t sys_rand_state();

// One draw by the same rule from a generator of the caller's own: advances *state. For a
// sequence that nothing else reseeds.
int sys_rand_next(uint32_t *state);

// ---- Threads and locks -------------------------------------------------------------------

// Critical sections are std::mutex, held with std::lock_guard; threads are std::thread.
using sys_lock = std::mutex;
using sys_lock_guard = std::lock_guard<std::mutex>;
using sys_thread = std::thread;

// Number of processor cores the program may use (at least 1).
int sys_cpu_count();

// ---- Memory ------------------------------------------------------------------------------

// Exchanges two pointers whole. The engine swaps frame pointers this way where the
// 32-bit design exchanged 32-bit words: a word swap would corrupt 64-bit pointers.
template <typename T>
inline void sys_swap_pointers(T *&a, T *&b) noexcept
{
    std::swap(a, b);
}

// ---- File names --------------------------------------------------------------------------

// The engine spells file names the Windows way: '\' separators, "dat\" for the data folder,
// and a name holding ':' is a full path. These functions map such names to Linux paths in
// one place. The data folder is "dat/" below the current folder.

// The data folder, with its trailing separator: "dat/".
std::string_view sys_data_folder();

// True for a full path: a name holding ':' or starting with '/' or '\'. Full paths are used
// as they stand (but for their separators) and never looked up in the data pack.
bool sys_is_full_path(std::string_view name);

// The engine's name as a Linux path: every '\' becomes '/'; nothing else changes.
std::string sys_native_path(std::string_view name);

// The name of a data file on disk: a full path maps through sys_native_path; any other
// name is lowercased and placed below the data folder ("Wendarolith\Coltab.dat" becomes
// "dat/wendarolith/coltab.dat"); a name that already starts with the data folder
// ("dat\x.tga") is not placed there twice.
std::string sys_data_file_path(std::string_view name);

// The name of an entry in the data pack: lowercased, with '\' separators, as the pack
// spells its names ("wendarolith\coltab.dat").
std::string sys_pack_entry_name(std::string_view name);

// True for a name that stays inside the folder it is taken relative to: not a full path,
// and no ".." among its parts (separated by '\' or '/'). Writers take only such names, so
// that a name from a script cannot place a file beside or above the data folder.
bool sys_name_stays_inside(std::string_view name);

// The path of the running program's executable file, or "" when it cannot be told.
std::string sys_executable_path();

// The current folder's full path, or "" when it cannot be told.
std::string sys_current_folder();

// Free bytes on the file system that holds path, or -1 when it cannot be told.
int64_t sys_free_disk_bytes(std::string_view path);

// ---- File handles ------------------------------------------------------------------------

// Low-level file handles, as the engine's file layer uses them: a signed integer, -1 for
// none; raw bytes, no line-end translation. Paths are Linux paths (map engine names through
// sys_native_path or sys_data_file_path first). Each handle belongs to its opener; the
// calls are thread-safe as long as two threads do not share one handle.

// Opens an existing file for reading. Returns the handle or -1.
int sys_file_open_read(const std::string &path);

// Opens a file for reading and writing, creating it when missing (read-write permission for
// the user, subject to the umask) and emptying it when it exists. Returns the handle or -1.
int sys_file_create(const std::string &path);

// Reads up to size bytes; the count read (0 at the end of the file) or -1 on failure.
int64_t sys_file_read(int handle, void *buffer, int64_t size);

// Writes size bytes; the count written (short only on failure, e.g. a full disk) or -1.
int64_t sys_file_write(int handle, const void *buffer, int64_t size);

// Where sys_file_seek measures from.
enum sys_seek_from { sys_seek_start = 0, sys_seek_current = 1, sys_seek_end = 2 };

// Moves the file position; the new position from the start, or -1 on failure.
int64_t sys_file_seek(int handle, int64_t offset, sys_seek_from from);

// Closes the handle; 0 or -1.
int sys_file_close(int handle);

// Sets the permission bits of a file (e.g. 0600); 0 or -1.
int sys_file_chmod(const std::string &path, int mode);

// Deletes a file; 0 or -1.
int sys_file_delete(const std::string &path);

// A handle open for reading (and seeking) that delivers the size bytes at data, as a file
// holding them would; the bytes are copied, data may go at once. Closed with sys_file_close.
// -1 when no such handle can be made.
int sys_file_open_memory(const void *data, int64_t size);

// The length in bytes of the file at path, or -1 when there is none (or it is a folder).
int64_t sys_file_length(const std::string &path);

// ---- Folders -----------------------------------------------------------------------------

// One entry of a folder: its name (without folder) and whether it is a folder itself.
struct sys_folder_entry {
    std::string name;
    bool folder;
};

// The entries of the folder at path, without "." and "..", in no particular order. False
// (and no entries) when path is not a folder that can be read.
bool sys_folder_entries(const std::string &path, std::vector<sys_folder_entry> *entries);

// True when path is a folder.
bool sys_is_folder(const std::string &path);

// True when path is the file system's root folder.
bool sys_is_root_folder(const std::string &path);

// Makes the folder at path and every missing folder above it; true when it exists afterwards.
bool sys_make_folders(const std::string &path);
