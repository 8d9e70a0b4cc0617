// display.h: the display devices and the presentation of frames.
//
// A list of up to three display devices found by enumeration; index 0 is the primary
// display, index 1 the secondary one. Each record holds its display mode, its device
// object, a flip chain of a front and one back buffer, a pre-draw hook and a frame-copy
// callback. Presenting a record locks its back buffer, lets the callback write the picture
// straight into the buffer's memory, unlocks and flips.
//
// The devices are reached through a backend (display_backend below): the system's, which
// makes the bound window cover its display in full screen and shows the back buffer
// through a screen (platform/platform.h), or one that tests set for failures at will.
// Results are status codes: display_ok (0) for success, a negative code for failure.
//
// Threads: everything here runs on the core thread, except display_list_release_all, which
// the keyboard hook's abort while loading calls on the main thread right before the
// process ends. Nothing takes a lock; the callbacks read the output frame while nothing
// else writes it.
#pragma once

#include "gfx/picture.h"
#include "platform/platform.h"

#include <cstdint>

constexpr int32_t display_ok = 0;
constexpr int32_t display_fail = static_cast<int32_t>(0x80004005u);         // generic failure
constexpr int32_t display_surface_lost = static_cast<int32_t>(0x887601C2u); // surface lost

// Cooperative levels: the primary display's and a further display's.
constexpr uint32_t display_level_primary = 0x13;
constexpr uint32_t display_level_secondary = 0x293;

// A device's identifier: all zero for the default display's driver.
struct display_guid {
    uint8_t bytes[16];
};
static_assert(sizeof(display_guid) == 16);

using display_hook = void (*)();
using display_draw_callback = void (*)(uint8_t *memory, int32_t pitch);

struct display_device {
    display_guid guid;
    const display_guid *guid_ptr; // none for the zero identifier, else &guid
    sys_window window;            // bound by display_create
    uintptr_t object;             // the device object (0: none)
    uintptr_t primary_surface;    // the front of the flip chain (0: none)
    uintptr_t back_buffer;        // attached to the primary surface (0: none)
    int32_t width, height, bits;  // display mode
    sys_window device_window;     // a window the device made for itself (0: none)
    display_hook pre_draw;
    display_draw_callback draw;
    display_device *next;
};

struct display_list {
    display_device *first;
    int32_t count;
    display_guid reference; // all zero; nothing sets it
};

// The process-wide list, empty at program start; its records are destroyed at exit.
extern display_list displays;

// Records the enumeration callback added since the program started (never reset).
extern int32_t display_enum_counter;

// ---- Backend ------------------------------------------------------------------------------

// Called once per device with its identifier (null for the default display's driver) and
// the list; returns whether to go on.
using display_enum_fn = bool (*)(const display_guid *guid, void *context);

struct display_backend {
    // Calls found for the default driver, then for every device; 0 or a failure.
    int32_t (*enumerate)(display_enum_fn found, void *context);
    bool (*window_exists)(sys_window window);
    // Creates the device object for the identifier (null: the default device).
    int32_t (*create_object)(display_device *device, const display_guid *guid);
    // Takes the device over for the window with the cooperative level's flags and switches
    // it to the record's mode.
    int32_t (*set_cooperative_level)(display_device *device, sys_window window, uint32_t flags);
    int32_t (*set_display_mode)(display_device *device, int32_t width, int32_t height, int32_t bits);
    // The primary surface with one back buffer; the back buffer of the chain.
    int32_t (*create_primary)(display_device *device);
    int32_t (*attach_back_buffer)(display_device *device);
    // display_ok, or display_surface_lost when the primary surface was lost.
    int32_t (*is_lost)(display_device *device);
    int32_t (*restore)(display_device *device); // primary surface, then back buffer
    int32_t (*lock)(display_device *device, uint8_t **memory, int32_t *pitch);
    void (*unlock)(display_device *device);
    void (*flip)(display_device *device); // after the start of the vertical blank
    int32_t (*fill)(display_device *device, uint32_t colour);
    void (*release_back_buffer)(display_device *device);
    void (*release_primary)(display_device *device);
    // Desktop mode back, cooperative level normal when the window still exists, object
    // released.
    void (*release_object)(display_device *device);
};

// The backend in use: the system's unless a test has set another.
extern const display_backend *display_backend_in_use;
extern const display_backend display_backend_system;

// ---- Operations ---------------------------------------------------------------------------

// Empties the list (program start) and destroys every record (program end).
void display_list_clear(display_list *list);
void display_list_destroy(display_list *list);

// The enumeration callback: adds a record for the device unless it is listed already (see
// the head reset in display.cpp); false once three records were added since start.
bool display_enum_callback(const display_guid *guid, void *list);

int32_t display_list_enumerate(display_list *list);
display_device *display_list_get(display_list *list, int32_t n);
int32_t display_list_add(display_list *list, const display_guid *guid);
void display_set_mode(display_list *list, int32_t n, int32_t width, int32_t height, int32_t bits);
void display_set_draw_callback(display_list *list, int32_t n, display_draw_callback callback);
void display_set_pre_draw(display_list *list, int32_t n, display_hook hook);

int32_t display_create(display_device *device, sys_window window, int32_t primary);
int32_t display_create_surfaces(display_device *device);
int32_t display_present(display_device *device);
// Releases what the record holds, in any state; it keeps its identifier, mode and callbacks.
void display_release(display_device *device);

void display_list_release_all(display_list *list);
int32_t display_list_present_all(display_list *list);
int32_t display_list_create_all(display_list *list, sys_window window);
int32_t display_copy(display_list *list, int32_t a, int32_t b);
int32_t display_fill(display_list *list, int32_t n, uint32_t colour);

// ---- Frame copies -------------------------------------------------------------------------

// Copies the render-size frame row by row into a destination whose rows are pitch bytes
// apart (the render width is a multiple of 16 pixels).
void frame_copy_pitched(uint8_t *destination, const uint32_t *source, int32_t pitch);

// The frame-copy callback of an output display: fits the output frame to the output size
// (straight copy, letterbox, stretch with the keep-aspect crop, a range of scanlines) and,
// at shut-down, draws the shut-down logo into the output frame first.
void output_draw_callback(uint8_t *memory, int32_t pitch);

// The three pictures of the shut-down logo: empty unless something loads them (nothing in
// the program does, so the logo step draws nothing).
extern picture shutdown_logo[3];

// The frame-copy callback of a display that shows the GUI: the output frame unscaled.
void gui_draw_callback(uint8_t *memory, int32_t pitch);
