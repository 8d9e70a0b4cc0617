// shell.h: the program's shell.
//
// Start-up (startup.cpp): the command line, the single instance, the data pack check, the
// configuration and the render size, then run mode or setup mode.
// Main thread (main_thread.cpp, window_procs.cpp): in run mode the main thread pumps the
// window system every 5 ms; the window procedures only note what happened in the
// window-message queue and the keyboard hook notes every key in the key queue.
// Per frame (deferred_messages.cpp, key_input.cpp, mouse_input.cpp): the frame loop's
// thread replays both queues into the shell's mouse state, the engine's input state, the
// GUI's events and the mouse layers.
//
// Threads: the queues and their counts are guarded by message_queue_lock (re-entrant):
// the pumping thread holds it while the procedures and the hook append, and whoever takes
// records out holds it while it does so; the records taken out are handled afterwards
// without it. Everything of the per-frame replay runs on the frame loop's thread.
#pragma once

#include "core/shell.h"
#include "platform/platform.h"

#include <cstdint>
#include <mutex>
#include <vector>

// ---- Fixed texts ----------------------------------------------------------------------

constexpr char shell_title[] = "Quillevante - NUV + Kormel"; // main window title
constexpr char shell_short_title[] = "QUILLEVANTE";          // output window title
constexpr char shell_instance_name[] = "Kormel Wendarolith";
constexpr char shell_config_name[] = "wendarolith.ini";
constexpr char shell_box_caption[] = "Kormel Wendarolith 0.79.0.0 beta";
constexpr char shell_pack_refused_text[] = "FATAL: DONT MESS WITH KORMEL DATAPACK - LEET THE RITES";

// ---- Start-up ---------------------------------------------------------------------------

// The program: start-up, run mode or setup mode, ending. Returns the exit code. Main thread.
int shell_main(int argc, char **argv);

// Applies the command-line words argv[1..] (lowercased; the first empty word ends them) to
// the setup-mode flag, the windowed-run flag, the display index and the GPU choice.
void shell_read_words(int argc, const char *const *argv);

// The render size's class: 0 640x480, 1 800x600, 2 1280x720, 3 1024x768, 4 1920x1080,
// 5 4096x2160, 6 any other size.
extern int32_t resolution_class;

// Sets render_size and resolution_class from the configuration ("resolution", else
// "resolution_x"/"res_x" and "resolution_y"/"res_y"; a size that is not positive keeps 640
// or 480).
void shell_render_size_from_config();

// ---- Queues -----------------------------------------------------------------------------

// A window message as the window procedure received it.
struct window_message {
    uint32_t window;
    uint32_t message;
    uint32_t wparam;
    uint32_t lparam;
};
static_assert(sizeof(window_message) == 16);

// A key as the keyboard hook saw it.
struct key_event {
    uint8_t down;  // 1 press, 0 release
    uint8_t scan;  // low byte of the scan code
    uint8_t flags; // hook flags AND 0x0F (bit 0: extended key)
    uint8_t vk;    // low byte of the virtual-key code
};
static_assert(sizeof(key_event) == 4);

constexpr int window_queue_size = 1024;
constexpr int key_queue_size = 128;

struct shell_queue_block {
    window_message messages[window_queue_size];
    int32_t message_count;
    key_event keys[key_queue_size];
    int32_t key_count;
    uint8_t held_keys_clear_asked; // clear the held keys before the next queued keys
};
extern shell_queue_block shell_queue;

// Guards shell_queue; re-entrant for its own thread.
std::recursive_mutex &message_queue_lock();

// Empties both queues and forgets a Print Screen press the hook saw.
void shell_queues_clear();

// Appends a window message unless the queue is full (then it is dropped). Takes the lock.
void window_queue_append(uint32_t window, uint32_t message, uint32_t wparam, uint32_t lparam);

// Takes every queued window message out into out (room for window_queue_size), leaving the
// queue empty; returns their count. Takes the lock.
int window_queue_take(window_message *out);

// Window messages, as the window procedures number them.
enum : uint32_t {
    wm_move = 0x0003,
    wm_activate = 0x0006,
    wm_killfocus = 0x0008,
    wm_erasebkgnd = 0x0014,
    wm_syscommand = 0x0112,
    wm_mousemove = 0x0200,
    wm_lbuttondown = 0x0201,
    wm_lbuttonup = 0x0202,
    wm_lbuttondblclk = 0x0203,
    wm_rbuttondown = 0x0204,
    wm_rbuttonup = 0x0205,
    wm_rbuttondblclk = 0x0206,
    wm_mbuttondown = 0x0207,
    wm_mbuttonup = 0x0208,
    wm_mbuttondblclk = 0x0209,
    wm_mousewheel = 0x020A,
    wm_appcommand = 0x0319,
    sc_close = 0xF060,
    sc_restore = 0xF120,
    wa_active = 1,
};

// ---- Main thread ------------------------------------------------------------------------

// The GUI shown in a desktop window: a picture of the render size in memory (rows top-down,
// the layout of a frame) and the screen that shows it in the GUI window. full_redraw asks
// for the whole picture to be copied to the window at the next update (the window moved or
// was uncovered); the window procedures set it.
struct gui_window_surface_block {
    uint8_t active;      // the windowed GUI exists
    uint8_t full_redraw; // copy the whole surface at the next update
    int32_t width, height;
    std::vector<uint32_t> pixels;
    sys_screen screen;
};
extern gui_window_surface_block gui_window_surface;

// Makes the windowed GUI (the core thread's start-up with "gui_windowed"): the main window
// anew as a desktop window whose client area is the GUI window, and its surface. When that
// fails: a message box, a borderless main window, and gui_windowed cleared. Core thread.
void windowed_gui_create();

// Copies the output frame into the surface and the surface into the GUI window.
void windowed_gui_present();

// Releases the surface (the program's end). Main thread.
void windowed_gui_release();

// The window procedure of the main window and the output window in run mode: queues what
// the frame loop must see, answers the close request; everything is ignored while the
// engine-running flag is clear.
void main_wnd_proc(const sys_event &event);

// The window procedure of the setup launcher's window.
void setup_wnd_proc(const sys_event &event);

// The keyboard hook: queues the key (unless it is Alt+Tab, the queue is full or another
// program holds the keyboard), handles Esc and Print Screen and notes the last key. Esc
// while the engine is still loading ends the process with exit code 1. Print Screen asks
// for one screenshot a press: on its press, or on a release whose press the hook never saw.
void keyboard_hook_proc(const sys_key_record &key);

// One pump pass of the main thread: hands the waiting events to the hook and to the
// window procedure of their window while the window-message queue has room.
void shell_pump();

// Run mode's main thread: starts the core thread with core_proc, pumps until the run state
// is 2, waits until the core thread has ended. Returns when it has.
void main_thread_run(void (*core_proc)());

// The core thread's procedure (run mode): start-up, the frame loop until the run state is
// 2, shut-down. See core_thread.cpp.
void core_thread_proc();

// ---- Per frame --------------------------------------------------------------------------

// The shell's raw mouse: client pixels, wheel steps, buttons 0 or 1. Frame loop's thread.
struct mouse_state_block {
    int32_t x, y;
    int32_t wheel;
    int32_t left, right, middle;
};
extern mouse_state_block mouse_state;

// Replays one queued window message. Returns 0.
int deferred_message_handle(const window_message &message);

// Drains the key queue into the engine's input: modifiers, characters, the quit prompt and
// the routing of each key. Once a frame after the window messages.
void keyboard_frame_update();

// Turns the shell's mouse into GUI mouse events and routes it to the mouse layers. Once a
// frame after keyboard_frame_update, unless the displays are released.
void mouse_frame_update();

// The key's character: a letter by Shift, the keypad and F1..F11 codes 0x61..0x7A as
// 'a'..'z', other keys through the US layout by scan code, else the key code itself.
int key_to_char(uint8_t vk, uint8_t scan, bool shift);

// Clears the eight held-key bytes of the input state.
void held_keys_clear();

// The same from a thread other than the frame thread, which owns the input state: asks the
// next keyboard_frame_update to clear them before it takes the queued keys. Takes the lock.
void held_keys_clear_request();

// Releases the GUI's displays when another program takes the foreground ("d release").
void displays_release();

// Re-creates the GUI's displays and takes the foreground back ("d recreate").
void gui_display_recreate();

// Re-creates the displays that show the output ("recreate output").
void output_recreate();

// Releases every display.
void output_release_all();

// Releases every display, then re-creates the GUI's displays and those of the output (the
// mixer keyboard's Right Ctrl+1, on the core thread like the deferred messages).
void displays_recreate();

// Resets the per-frame handling's own state (the mouse routing's first-call values,
// previous buttons and capture). For tests and a new run.
void frame_input_reset();
