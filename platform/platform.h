// platform.h: every operating-system service the engine uses, in one flat list.
//
// The engine was designed on Win32; these functions give it what it expected of the
// Win32/WinMM calls it made, over POSIX and the C++ library on Linux. No other folder
// includes an OS or SDL header: what it needs from the system comes through here.
// The implementations live below this folder (posix/, sdl/, x11/, sndfile/, midi/; FFmpeg
// and V4L2 beside them).
// The OpenGL API is the one exception: folders that draw with it include platform/gl.h.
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
    int weekday = 0;         // 0..6, Sunday 0
    int yearday = 0;         // 0..365, 1 January 0
    int daylight_saving = 0; // 1 while daylight-saving time is in force
};

// The local date and time now, or the fixed time set by sys_fix_local_time. Thread-safe.
sys_local_time sys_local_time_now();

// Tests only: makes sys_local_time_now return *fixed from now on; null returns to the clock.
// NOT thread safe: call it while no other thread reads the time.
void sys_fix_local_time(const sys_local_time *fixed);

// A counter of high resolution, in ticks of sys_precise_frequency() a second, monotonic
// (what the performance counter gave). Thread-safe.
int64_t sys_precise_ticks();
int64_t sys_precise_frequency();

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

// Frees what the window system keeps for the calling thread (the text of its last error, the
// OpenGL context it has current). A thread the program starts itself and that made window or
// OpenGL calls calls it as it ends, after its last such call; the main thread need not.
void sys_thread_release();

// Number of processor cores the program may use (at least 1).
int sys_cpu_count();

// The processor's identification: the 12-character vendor text of CPUID leaf 0 (EBX, EDX,
// ECX in that order, terminated in vendor[12]) and the signature that leaf 1 gives in EAX.
// Thread-safe.
void sys_cpu_identify(char vendor[13], uint32_t *signature);

// The processor's time-stamp counter. Thread-safe.
uint64_t sys_cpu_timestamp();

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

// Opens a file for reading and writing at its start, creating it when missing (as
// sys_file_create does) and keeping what it holds. Returns the handle or -1.
int sys_file_open_update(const std::string &path);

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

// What the system tells of an open file: its size in bytes and its last access,
// modification and status-change times in seconds since 1970 (UTC).
struct sys_file_status {
    int64_t size;
    int64_t accessed;
    int64_t modified;
    int64_t changed;
};

// Fills *status for an open handle; 0, or -1 (and *status untouched) on failure.
int sys_file_stat(int handle, sys_file_status *status);

// Sets the permission bits of a file (e.g. 0600); 0 or -1.
int sys_file_chmod(const std::string &path, int mode);

// Gives the file at from the name to, replacing a file of that name; 0 or -1.
int sys_file_rename(const std::string &from, const std::string &to);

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

// True when path is the file system's root folder.
bool sys_is_root_folder(const std::string &path);

// Makes the folder at path and every missing folder above it; true when it exists afterwards.
bool sys_make_folders(const std::string &path);

// ---- Process -----------------------------------------------------------------------------

// Takes the lock that keeps a second copy of the program from running: a lock file named
// after name in $XDG_RUNTIME_DIR (else /tmp), held until sys_single_instance_release or the
// end of the process. False only when another process holds it; when the lock file cannot
// be made at all the program runs unguarded (true). Main thread, at start.
bool sys_single_instance_acquire(std::string_view name);

// Lets the lock go (a new copy may start from now on). Nothing when none is held.
void sys_single_instance_release();

// Starts the running program's executable file (/proc/self/exe) anew as a process of its own,
// with args as its arguments, each passed as it stands (no shell reads them), in the current
// folder and with the current environment. Returns the new process's id, or -1 when it cannot
// be started. The caller does not wait for it.
int64_t sys_spawn_self(const std::vector<std::string> &args);

// Waits until the child process ends; its exit code, or -1 (no such child, or it was killed).
int sys_process_wait(int64_t process);

// Ends the process at once with the exit code, from any thread: no destructors, no
// handlers, other threads stop where they are.
[[noreturn]] void sys_exit_now(int code);

// Shows a message with an OK button and waits for it; writes "caption: text" to standard
// error instead when no window can be shown. On another thread than the main thread it
// hands the box to the main thread (when the window system runs) and waits.
void sys_message_box(const char *caption, const char *text);

// ---- Windows -----------------------------------------------------------------------------
//
// Windows are created, changed and read for events on one thread, the main thread: the one
// that called sys_video_init. Called on another thread, the window calls below hand their
// work to the main thread, which does it during its next sys_events_pump or
// sys_main_thread_serve: sys_window_create waits for it (the caller must hold no lock the
// main thread may take meanwhile); the others return at once and take effect in call order.

// A window, by number; 0 is no window.
using sys_window = uint32_t;

// Starts the window system on the calling thread, which becomes the main thread. SDL's
// video driver is chosen the usual way (SDL_VIDEODRIVER; tests use "dummy"). False when no
// driver works; sys_video_error tells why. Calling it again while started does nothing.
bool sys_video_init();

// The reason of the last failed sys_video_init or sys_window_create.
const char *sys_video_error();

// Closes every window and stops the window system. Main thread.
void sys_video_quit();

// True once the window system is lost: the connection to its server broke (the X server
// ended). From then on window, screen and OpenGL window calls do nothing and report failure,
// sys_events_pump hands over a close request of no window (as an interrupt does) each time it
// runs, and the process is ended (exit code 1) 5 s later unless sys_video_quit has been
// called by then. sys_video_init starts afresh. Any thread.
bool sys_video_lost();

// True on the thread that called sys_video_init.
bool sys_on_main_thread();

// Runs the window work other threads handed over. Main thread; a main thread that waits for
// another thread calls it every few milliseconds so that the other thread cannot stall.
void sys_main_thread_serve();

// Waits ms milliseconds on the main thread, running window work that other threads hand
// over as soon as it arrives (a thread that waits for its work is not held up until the
// time is over). Main thread.
void sys_main_thread_idle(uint32_t ms);

enum : uint32_t {
    sys_window_hidden = 1,     // created hidden
    sys_window_borderless = 2, // no frame, no title bar
    sys_window_fullscreen = 4, // covers its display
    sys_window_topmost = 8,    // above other windows
    sys_window_opengl = 16,    // can hold an OpenGL context
};

// Creates a window with the title and a client area of width x height pixels (at least 1
// each) at (x, y) of the desktop; flags are sys_window_* bits. 0 on failure.
sys_window sys_window_create(const char *title, int x, int y, int width, int height,
                             uint32_t flags);

// Closes a window; nothing for 0 or a window already closed.
void sys_window_destroy(sys_window window);

// True while the window exists. Waits for the main thread when called on another thread.
bool sys_window_exists(sys_window window);

void sys_window_set_title(sys_window window, const char *title);
void sys_window_show(sys_window window, bool shown);

// Tests only: true while the window is shown (not hidden). Waits for the main thread when
// called on another thread.
bool sys_test_window_shown(sys_window window);

// Moves the window's client area to (x, y) of the desktop and gives it width x height.
void sys_window_place(sys_window window, int x, int y, int width, int height);

// Keeps the window above the others (or not).
void sys_window_set_topmost(sys_window window, bool topmost);

// Brings the window to the front and gives it the keyboard.
void sys_window_raise(sys_window window);

// The window that holds the keyboard focus as the events read so far tell, 0 when none of
// the program's windows holds it. Main thread.
sys_window sys_window_focused();

// Width and height of the first display's desktop. Main thread, after sys_video_init.
void sys_desktop_size(int *width, int *height);

// Number of displays (monitors), -1 when the window system is not started. Any thread.
int sys_display_count();

// Makes the window cover display number display (0 first) in full screen, the display
// switched to its mode closest to width x height among those at least that large, and shows
// it (a hidden window too). Without a window manager the window is placed over the display
// itself. False (and the window as it was) when there is no such display or mode. Waits for
// the main thread when called on another thread.
bool sys_window_enter_fullscreen(sys_window window, int display, int width, int height);

// Puts a full-screen window back into a window and its display back into the desktop's
// mode. Waits for the main thread when called on another thread.
void sys_window_leave_fullscreen(sys_window window);

// Shows or hides the mouse cursor over the program's windows.
void sys_cursor_show(bool shown);

// The mouse cursor's position on the desktop, relative to the top-left corner of the
// window's client area (outside the window too, and for a hidden window). False, with *x and
// *y unchanged, when the window does not exist. Waits for the main thread when called on
// another thread.
bool sys_cursor_in_window(sys_window window, int *x, int *y);

// Keeps mouse events coming to the program's windows while a button is held outside them
// (or lets them go).
void sys_mouse_capture(bool captured);

// Gives the window an icon: width x height 32-bit pixels, bytes B, G, R, A (A the opacity),
// rows top-down; the pixels are copied. Nothing for a missing window or an empty picture.
void sys_window_set_icon(sys_window window, const uint32_t *pixels, int width, int height);

// ---- Keyboard and desktop ----------------------------------------------------------------
//
// What the window system lets the program take from the rest of the desktop. Each call does
// what the window system in use allows and nothing elsewhere; the results say which.

// A key the program keeps from the desktop.
struct sys_kept_key {
    uint32_t vk;   // Windows virtual-key code: letters, digits, VK_TAB, VK_ESCAPE, VK_LWIN,
                   // VK_RWIN or VK_F1..VK_F24 (other codes are not kept)
    bool with_alt; // the key together with an Alt key only; otherwise the key whatever is held
};

// Keeps keys from the desktop while one of the program's windows holds the keyboard, so
// that they reach the program alone: with every_key set all keys (the window system's
// keyboard grab, on X11 and Wayland), else the count keys listed (on X11: grabs of those
// keys on the root window, so that no other window or program gets them; a key that another
// program holds that way already stays its). The keys go back to the desktop when no window
// of the program holds the keyboard, at sys_video_quit, and with a call that keeps nothing
// (count 0, every_key clear); a call replaces the keys of the one before. Main thread.
void sys_keyboard_keep(const sys_kept_key *keys, int count, bool every_key);

// Puts Caps Lock, and with it its light, into the state on without a key press (on X11: the
// lock modifier of the keyboard extension), so that no key event reaches any program. False,
// and nothing changed, where the window system does not allow it (not X11). Main thread.
bool sys_keyboard_caps_lock(bool on);

// Reads what the desktop shows in the width x height rectangle at (x, y) into pixels (32-bit,
// bytes B, G, R, A with A 255, rows top-down); what lies outside the screen reads black. On
// X11 it is the root window's picture. False, with every pixel black, where the window
// system does not give it (Wayland, the dummy driver). Any thread: the work runs on the main
// thread (the caller must hold no lock the main thread may take meanwhile).
bool sys_desktop_read(int x, int y, int width, int height, uint32_t *pixels);

// ---- Screens -----------------------------------------------------------------------------
//
// A screen shows pictures in a window: a picture of a fixed size in 32-bit pixels (bytes B,
// G, R, A; the fourth byte is not shown) that the caller writes between lock and unlock,
// and that present stretches over the window's client area and shows. A window holds one
// screen at most. Every call below runs on the main thread: called on another thread it
// hands its work over and waits for it (the caller must hold no lock the main thread may
// take meanwhile).

// A screen, by number; 0 is no screen.
using sys_screen = uint32_t;

// Makes a screen of width x height pixels for the window. 0 on failure (sys_video_error
// tells why).
sys_screen sys_screen_create(sys_window window, int width, int height);

// Gives the picture's memory and its row pitch in bytes until sys_screen_unlock; its former
// content is not kept. False (and no memory) when the screen is missing or cannot be locked.
bool sys_screen_lock(sys_screen screen, uint8_t **pixels, int *pitch);
void sys_screen_unlock(sys_screen screen);

// Copies the w x h pixels at (x, y) of the picture from pixels (rows pitch bytes apart,
// pixels pointing at the rectangle's top-left pixel) and keeps the rest of the picture as it
// was; the part outside the picture is left out. For updating a few changed rectangles.
void sys_screen_update(sys_screen screen, int x, int y, int w, int h, const uint8_t *pixels, int pitch);

// Shows the picture in the window.
void sys_screen_present(sys_screen screen);

// Copies a picture of width x height pixels (rows pitch bytes apart, pixels as in
// sys_screen_lock) into the screen's top left corner and shows it, as sys_screen_lock, the
// copy, sys_screen_unlock and sys_screen_present do, with one wait for the main thread in
// place of three. What lies past the screen's own size is left out. False when nothing
// could be shown (no such screen, or the window system is lost).
bool sys_screen_show(sys_screen screen, const uint8_t *pixels, int pitch, int width, int height);

// True when the window system has lost the screen's picture (its graphics device was reset);
// sys_screen_restore makes it anew (true when that worked).
bool sys_screen_lost(sys_screen screen);
bool sys_screen_restore(sys_screen screen);

// Closes the screen; nothing for 0 or a screen already closed.
void sys_screen_destroy(sys_screen screen);

// Makes the screen's present wait (or not) for the start of the display's vertical blank, and
// keeps that across sys_screen_restore. Where the driver cannot wait, the window system
// holds presents one refresh period apart instead. False for a missing screen.
bool sys_screen_wait_vblank(sys_screen screen, bool wait);

// True when the screen's present was asked to wait for the vertical blank and its renderer
// waits (through the driver or by itself).
bool sys_screen_waits_vblank(sys_screen screen);

// Tests only: reads what the window shows, rows of width x 4 bytes pitch bytes apart, into
// pixels (at least the window's client size). False when it cannot be read.
bool sys_test_screen_read(sys_screen screen, uint8_t *pixels, int pitch, int width, int height);

// ---- OpenGL ------------------------------------------------------------------------------
//
// An OpenGL context draws into a window made with sys_window_opengl (which gets 8 bits of
// red, green, blue and alpha, at least 24 depth bits and a back buffer). Contexts are of the
// compatibility profile, so the fixed-function calls of OpenGL 1.x work beside GLSL. A
// context is current on at most one thread; every OpenGL call of a thread goes to the
// context current on it. The OpenGL API itself (every entry point of the context, and GLU)
// comes from platform/gl.h, the one other header of this folder that other folders may
// include; it names no window-system call.

// A context, by handle; null is none. It draws into the window it was made for, which must
// outlive it.
struct sys_gl_context_record;
using sys_gl_context = sys_gl_context_record *;

// Makes a context for the window and makes it current on the calling thread (any thread; the
// window is looked up on the main thread), then loads the entry points of its driver for
// platform/gl.h. Null on failure (sys_video_error tells why); no context is then current.
sys_gl_context sys_gl_context_create(sys_window window);

// Makes the context current on the calling thread; null leaves the thread without one. False
// on failure (sys_video_error tells why).
bool sys_gl_make_current(sys_gl_context context);

// Shows the back buffer of the context's window. The context is current on the calling thread.
void sys_gl_swap(sys_gl_context context);

// Deletes a context (first leaving it when it is current on the calling thread), and on a
// thread other than the main thread, once none is current there, what the window system
// kept for that thread. Nothing for null.
void sys_gl_context_destroy(sys_gl_context context);

// The address of the named OpenGL entry point of the current context's driver, or null when
// the driver does not name it.
void *sys_gl_proc_address(const char *name);

// Asks that the swaps of the context current on the calling thread wait for interval vertical
// blanks (0: never wait). False when the driver cannot set it; the driver's own setting
// then stays.
bool sys_gl_swap_interval_set(int interval);

// The swap interval of the context current on the calling thread, as the driver reports it.
int sys_gl_swap_interval();

// ---- Input events ------------------------------------------------------------------------
//
// sys_events_pump reads the window system's events on the main thread and hands them over
// in the shapes the engine was designed for: keys as the records of a low-level keyboard
// hook (Windows virtual-key codes, set-1 scan codes and hook flags), and the rest as the
// window events the engine's window procedures handle.

// A key as a low-level keyboard hook saw it.
struct sys_key_record {
    uint32_t vk;    // Windows virtual-key code (VK_LCONTROL, 'A', VK_NUMPAD1, ...)
    uint32_t scan;  // set-1 scan code without its E0 prefix
    uint32_t flags; // sys_key_* bits
};
enum : uint32_t {
    sys_key_extended = 0x01, // the key's scan code carries the E0 prefix
    sys_key_alt_down = 0x20, // an Alt key was held
    sys_key_up = 0x80,       // a release (a press otherwise)
};

enum class sys_event_kind : uint8_t {
    key,          // key: the record (also for keys that become app_command)
    mouse_move,   // x, y, buttons
    mouse_button, // x, y, buttons, button, down, double_click
    mouse_wheel,  // x, y, buttons, wheel_delta
    focus_gained, // the window got the keyboard
    focus_lost,   // the window lost the keyboard
    moved,        // the window moved
    exposed,      // the window must be drawn again
    restored,     // the window came back from being minimised
    close,        // the user asked to close the window; window 0: the system asked the
                  // program to end (an interrupt or termination signal)
    drop_file,    // a file was dropped on the window: path
    app_command,  // an application key (media, browser keys): app_command
};

// Mouse button bits of sys_event::buttons, as the Windows MK_ bits.
enum : uint32_t { sys_mouse_left = 0x01, sys_mouse_right = 0x02, sys_mouse_middle = 0x10 };

struct sys_event {
    sys_event_kind kind;
    sys_window window;      // the window concerned, 0 when none
    sys_key_record key;
    int32_t x, y;           // mouse position in the window's client pixels
    uint32_t buttons;       // sys_mouse_* bits held after the event
    int32_t button;         // mouse_button: 1 left, 2 right, 3 middle
    uint8_t down;           // mouse_button: 1 pressed, 0 released
    uint8_t double_click;   // mouse_button: a press that is the second of a double click
    int32_t wheel_delta;    // mouse_wheel: 120 a notch, positive away from the user
    int32_t app_command;    // app_command: the Windows APPCOMMAND_ number
    const char *path;       // drop_file: valid during the call
};

// Where sys_events_pump hands the events: keys to on_key, everything else to on_window.
// Before each window event it asks has_room; false drops that event and ends the pump pass
// (the rest stay waiting). Keys are never held back.
struct sys_event_sink {
    void (*on_key)(const sys_event &event, void *context);
    void (*on_window)(const sys_event &event, void *context);
    bool (*has_room)(void *context);
    void *context;
};

// Runs the handed-over window work, then reads every waiting event in order into the sink.
// Main thread.
void sys_events_pump(const sys_event_sink &sink);

// Tests only: puts events into the window system's queue as a keyboard, a mouse or the
// window manager would, for sys_events_pump to read. The key is a USB HID keyboard usage
// (0x04 'A' .. 0xE7 right GUI; the window system numbers its keys the same way); numlock
// and alt give the state of Num Lock and of the Alt keys. Any thread.
void sys_test_push_key(uint32_t usb_usage, bool down, bool numlock, bool alt, sys_window window);
void sys_test_push_mouse_move(sys_window window, int x, int y);
void sys_test_push_mouse_button(sys_window window, int button, bool down, int clicks, int x, int y);
void sys_test_push_mouse_wheel(sys_window window, int notches);
void sys_test_push_window_event(sys_window window, sys_event_kind kind);
void sys_test_push_drop(sys_window window, const char *path);

// ---- Music -------------------------------------------------------------------------------
//
// Music files play through the sound device: each opened file is a player with its own
// position, started, stopped and positioned on its own; every running player is heard at
// once, their samples added. The files are decoded while they play (WAV, FLAC, Ogg, MP3 and
// what else the decoder reads). The device opens with the first player and closes with the
// last; SDL's audio driver is chosen the usual way (SDL_AUDIODRIVER; tests use "dummy").
// All calls are thread-safe; the players are fed on the audio thread.

// A player, by number; 0 is none.
using sys_music = uint32_t;

// Opens the file at path (a Linux path) as a stopped player at its start. 0 when the file
// cannot be read as sound or no sound device can be opened; sys_music_error tells why.
sys_music sys_music_open(const std::string &path);

// The reason of the last failed sys_music_open.
std::string sys_music_error();

// Starts or resumes playing from the current position; a player at the end of its file stays
// silent. Nothing for 0 or a closed player.
void sys_music_play(sys_music music);

// Stops playing and keeps the position. Nothing for 0 or a closed player.
void sys_music_stop(sys_music music);

// Moves to seconds from the start; a position before the start is the start, one past the
// end is the end (silence). Nothing for 0 or a closed player.
void sys_music_set_position(sys_music music, double seconds);

// The position in seconds of what the player plays next; -1 for 0 or a closed player.
double sys_music_position(sys_music music);

// Stops and frees the player. Nothing for 0 or a closed player.
void sys_music_close(sys_music music);

// Writes frames of interleaved samples (channels a frame, -1..1) at rate frames a second as
// an MPEG Layer III file at path, replacing it. False, with the reason in *error, when the
// file cannot be made or written whole.
bool sys_sound_write_mp3(const std::string &path, const float *samples, int64_t frames, int32_t rate,
                         int32_t channels, std::string *error);

// ---- AVI clips ---------------------------------------------------------------------------
//
// The first video stream of an AVI file, decoded through FFmpeg (libavformat, libavcodec,
// libswscale) into 32-bit frames, as the Video for Windows AVIFile calls gave them: bytes B,
// G, R and a fourth byte, rows bottom-up (the picture's last row first), each row exactly
// the stream's width. The file is always read as AVI, whatever its name. A clip is used by
// one thread at a time (the caller serialises its decoding); different clips are
// independent.

struct sys_avi_clip_record;
using sys_avi_clip = sys_avi_clip_record *;

// Which step of sys_avi_open failed.
enum class sys_avi_failure {
    none,
    file,    // the file does not open or is not an AVI file
    stream,  // the file has no video stream
    info,    // the video stream's header gives no usable frame size
    decoder, // no decoder for the stream's format, or it does not start
};

// What the stream header says: frames per second are rate / scale (both unsigned 32-bit,
// as the file gives them), start is the first frame number, length the number of frames.
struct sys_avi_stream_info {
    uint32_t rate;
    uint32_t scale;
    int64_t start;
    int64_t length;
    int32_t width;
    int32_t height;
};

// Opens the file's first video stream and its decoder. Null on failure, with the failed step
// in *failure (when given); *info is filled on success.
sys_avi_clip sys_avi_open(const std::string &path, sys_avi_stream_info *info, sys_avi_failure *failure);

// Decodes the frame at stream position `position` (start + index) exactly, seeking as needed
// (forward, backward or at random). Returns width x height pixels owned by the clip, valid
// until the next call on the clip or its close; null when the position lies outside the
// stream or the frame cannot be decoded (the clip stays usable).
const uint32_t *sys_avi_frame(sys_avi_clip clip, int64_t position);

// Frees the clip. Nothing for null.
void sys_avi_close(sys_avi_clip clip);

// The number of clips open now (opened and not yet closed), for leak checks. Thread-safe.
int sys_avi_open_count();

// ---- Live capture ------------------------------------------------------------------------
//
// One video capture device at a time through V4L2 ("/dev/video<n>", ioctl and mmap), what
// the Video for Windows capture window gave: connect a driver by number, ask for a frame
// rate and a buffer count, read the video format and write it back, then stream: from
// sys_capture_start on, one thread of the layer's own hands every frame to the receiver
// until sys_capture_stop. Formats are named as the Windows capture drivers named them
// (sys_capture_format.compression); frames are handed over densely (rows of exactly the
// width, no padding) in the row order the Windows drivers delivered: RGB and packed YUV
// with the picture's bottom row first, I420 with its top row first; other formats as the
// device filled them. A buffer the device fills only in part is handed over as it stands,
// with its shorter length, or dropped when that length would pass for a whole frame. Linux
// drivers have no setting dialogs.
// Every call but the receiver runs on one thread (the core thread).

// A video format: size in pixels, bits per pixel and the compression: 0 for RGB (16 bits:
// RGB555, blue in bits 0-4; 24: B, G, R; 32: B, G, R, x), the four-character code for YUV
// (sys_capture_yuy2, sys_capture_uyvy, sys_capture_i420 below), and for any
// other device format its V4L2 four-character code (MJPEG, H.264, ...) with bits 0.
struct sys_capture_format {
    int32_t width;
    int32_t height;
    int32_t bits;
    uint32_t compression;
};

// The compressions of the YUV formats: "YUY2", "UYVY" and "I420" read as little-endian
// 32-bit values.
constexpr uint32_t sys_capture_yuy2 = 0x32595559;
constexpr uint32_t sys_capture_uyvy = 0x59565955;
constexpr uint32_t sys_capture_i420 = 0x30323449;

// The compression and bits of a V4L2 pixel format (YUYV, UYVY, YUV420, BGR24, BGR32,
// XBGR32, RGB555 map to the formats above); others keep their own code with bits 0.
sys_capture_format sys_capture_format_of(uint32_t v4l2_pixelformat, int32_t width, int32_t height);

// Receives one frame on the capture thread: data holds length bytes, valid during the call.
using sys_capture_receive_fn = void (*)(const uint8_t *data, uint32_t length);

// Opens "/dev/video<index>" when it is a capture device that streams. False otherwise.
bool sys_capture_connect(int index);

// Asks the connected device for us_per_frame microseconds a frame and buffers streaming
// buffers (the device may settle on others). False when no device is connected.
bool sys_capture_setup(int32_t us_per_frame, int32_t buffers);

// The connected device's current video format. False when none is connected or it cannot
// be read.
bool sys_capture_get_format(sys_capture_format *format);

// Sets the device's video format; false when it refuses it or settles on another, and for
// I420 whose width is not a multiple of 4 or whose height is odd (its planes would not be
// where the capture source reads them).
bool sys_capture_set_format(const sys_capture_format &format);

// Starts streaming to receive. False when it cannot start (nothing streams then).
bool sys_capture_start(sys_capture_receive_fn receive);

// Stops streaming: when it returns, receive is no longer called. Nothing when not streaming.
void sys_capture_stop();

// Closes the device (stopping it first). Nothing when none is connected.
void sys_capture_disconnect();

// ---- MIDI --------------------------------------------------------------------------------
//
// MIDI ports of the ALSA sequencer, through RtMidi. A short message travels as one 32-bit
// word, as WinMM packed it: the status byte in bits 0-7, the first data byte in bits 8-15,
// the second in bits 16-23 (missing data bytes are 0). Ports are numbered in the order the
// sequencer lists them, 0 first; a number names the same port only until ports come or go.
// Every call but the receive callback runs on any one thread at a time (the calls take a
// lock of their own); sys_midi_out_send may also be called from a second thread.

// An open input or output port, by number; 0 is none.
using sys_midi_in = uint32_t;
using sys_midi_out = uint32_t;

// The names of the input (output) ports in port order ("Launchpad Mini:Launchpad Mini MIDI
// 1 20:0"); empty when there is none or no sequencer can be reached (sys_midi_error then
// tells why). A machine without the sequencer's device is answered without touching it.
std::vector<std::string> sys_midi_in_ports();
std::vector<std::string> sys_midi_out_ports();

// Why the last port listing or opening found nothing or failed.
std::string sys_midi_error();

// Receives every short message of an open input, on the MIDI library's own thread, with the
// instance given at opening. It must return quickly and take no lock that another thread
// holds while it waits for MIDI. System exclusive, timing and active-sensing messages are
// not delivered.
using sys_midi_receive_fn = void (*)(uint32_t message, uint32_t instance);

// Opens input port number port; receive is called from then on until sys_midi_in_close.
// 0 on failure.
sys_midi_in sys_midi_in_open(int port, sys_midi_receive_fn receive, uint32_t instance);

// Closes the input: when it returns, receive is no longer called for it. Nothing for 0 or a
// closed input.
void sys_midi_in_close(sys_midi_in input);

// Opens output port number port; 0 on failure.
sys_midi_out sys_midi_out_open(int port);

// Sends one short message; as many data bytes go as its status byte asks for (two for
// note-on and control change). False for 0, a closed output or a failed send.
bool sys_midi_out_send(sys_midi_out output, uint32_t message);

// Closes the output. Nothing for 0 or a closed output.
void sys_midi_out_close(sys_midi_out output);

// ---- Joystick ----------------------------------------------------------------------------
//
// The first joystick through SDL's joystick API, read the way joyGetPos read it.

// A reading: the first two axes in 0..65535 (centre 32768), and one bit per button (bit 0
// the first button, 32 buttons at most).
struct sys_joystick_reading {
    int32_t x, y;
    uint32_t buttons;
};

// Starts SDL's joystick system and opens the first joystick; its name into *name. False when
// there is none (or the system cannot start); sys_joystick_error tells why. Runs its SDL
// work on the main thread when the window system runs there. Core thread, at start.
bool sys_joystick_open(std::string *name);

// Why the last sys_joystick_open failed.
std::string sys_joystick_error();

// Reads the open joystick now. False when none is open or it was unplugged. Thread-safe.
bool sys_joystick_read(sys_joystick_reading *reading);

// Closes the joystick. Nothing when none is open.
void sys_joystick_close();
