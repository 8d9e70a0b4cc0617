// An in-memory display backend for tests: monitors whose creation, mode, surfaces, locks and
// restores fail on request, a back buffer of the mode's size in memory with a row pitch
// wider than the mode, and a log of the calls.
#pragma once

#include "app/display.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Holds both the switches a test sets and the record of what the backend was asked to do.
// Assigning a default-constructed value resets the two together.
struct fake_display_world {
    int monitors = 1;            // devices enumerated after the default driver
    int32_t enumerate_result = display_ok;
    bool window_exists = true;
    // Counts down by one with each failed creation, so a value of 1 makes one attempt fail and the
    // next succeed.
    int create_object_failures = 0; // the next n creations fail
    // Decides whether a mode can be set (default: any mode of at least 1 x 1).
    std::function<bool(int32_t width, int32_t height)> mode_ok = [](int32_t w, int32_t h) { return w > 0 && h > 0; };
    int create_primary_failures = 0;
    // One flag for all devices; it stays set until a restore succeeds or a test clears it.
    bool lost = false;        // the primary surfaces are lost
    bool restore_works = true;
    bool lock_fails = false;
    // Makes the pitch differ from width x 4, so code that ignores the pitch writes to the wrong
    // place: a width of 640 gives 2576 bytes, not 2560.
    int extra_pitch = 16;     // bytes beyond each row of the mode
    std::vector<std::string> calls;
    std::map<uintptr_t, std::vector<uint8_t>> buffers; // back buffers by handle
    std::map<uintptr_t, int32_t> pitches;
    // Objects, primary surfaces and back buffers draw from this one counter, so their handles
    // differ from each other and from 0, which stands for "not created".
    uintptr_t next_handle = 100;
    int presents = 0;
    std::vector<uintptr_t> flipped; // the back buffer of each present, in order
};
inline fake_display_world fake_world;

namespace fake_display {

// The first byte is enough to tell devices apart, because enumerate() sets no other.
inline std::string guid_text(const display_guid *g)
{
    return g ? std::to_string(g->bytes[0]) : "default";
}

// Reports the default driver first, as a null identifier, then the monitors with first bytes 1, 2
// and so on. A false return from the callback ends the walk but still counts as success. Each
// identifier lives only for its own call, so a callback that keeps it must copy it.
inline int32_t enumerate(display_enum_fn found, void *context)
{
    fake_world.calls.push_back("enumerate");
    if (fake_world.enumerate_result < 0)
        return fake_world.enumerate_result;
    if (!found(nullptr, context))
        return display_ok;
    for (int i = 0; i < fake_world.monitors; ++i) {
        display_guid g{};
        g.bytes[0] = static_cast<uint8_t>(i + 1);
        if (!found(&g, context))
            break;
    }
    return display_ok;
}

inline bool window_exists(sys_window)
{
    return fake_world.window_exists;
}

inline int32_t create_object(display_device *d, const display_guid *guid)
{
    // Logged before the failure check, so refused attempts show up in the calls too.
    fake_world.calls.push_back("create_object " + guid_text(guid));
    if (fake_world.create_object_failures > 0) {
        --fake_world.create_object_failures;
        return display_fail;
    }
    d->object = fake_world.next_handle++;
    return display_ok;
}

inline int32_t set_cooperative_level(display_device *, sys_window window, uint32_t flags)
{
    char text[64];
    std::snprintf(text, sizeof text, "level %u 0x%x", window, flags);
    fake_world.calls.push_back(text);
    return display_ok;
}

inline int32_t set_display_mode(display_device *, int32_t width, int32_t height, int32_t bits)
{
    fake_world.calls.push_back("mode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                               std::to_string(bits));
    return fake_world.mode_ok(width, height) ? display_ok : display_fail;
}

inline int32_t create_primary(display_device *d)
{
    fake_world.calls.push_back("create_primary");
    if (fake_world.create_primary_failures > 0) {
        --fake_world.create_primary_failures;
        return display_fail;
    }
    d->primary_surface = fake_world.next_handle++;
    return display_ok;
}

inline int32_t attach_back_buffer(display_device *d)
{
    d->back_buffer = fake_world.next_handle++;
    // Takes the device's width and height as they are at this moment; a mode changed later does
    // not resize the buffer. The 0xEE fill marks bytes that nobody has written.
    const int32_t pitch = d->width * 4 + fake_world.extra_pitch;
    fake_world.pitches[d->back_buffer] = pitch;
    fake_world.buffers[d->back_buffer].assign(static_cast<size_t>(pitch) * d->height, 0xEE);
    return display_ok;
}

// Not logged, which is why expected call lists begin with "restore" or "lock".
inline int32_t is_lost(display_device *)
{
    return fake_world.lost ? display_surface_lost : display_ok;
}

inline int32_t restore(display_device *)
{
    fake_world.calls.push_back("restore");
    if (fake_world.restore_works)
        fake_world.lost = false;
    return fake_world.restore_works ? display_ok : display_fail;
}

inline int32_t lock(display_device *d, uint8_t **memory, int32_t *pitch)
{
    fake_world.calls.push_back("lock");
    // A failed lock leaves the caller's pointer and pitch as they were and needs no unlock.
    if (fake_world.lock_fails)
        return display_fail;
    *memory = fake_world.buffers[d->back_buffer].data();
    *pitch = fake_world.pitches[d->back_buffer];
    return display_ok;
}

inline void unlock(display_device *)
{
    fake_world.calls.push_back("unlock");
}

inline void flip(display_device *d)
{
    fake_world.calls.push_back("flip");
    fake_world.flipped.push_back(d->back_buffer);
    ++fake_world.presents;
}

// Works through lock() and unlock(), so it logs both and fails when lock_fails is set. Only width
// x 4 bytes of each row are written; the rest of the pitch keeps its 0xEE.
inline int32_t fill(display_device *d, uint32_t colour)
{
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    if (lock(d, &memory, &pitch) < 0)
        return display_fail;
    for (int32_t y = 0; y < d->height; ++y)
        for (int32_t x = 0; x < d->width; ++x)
            std::memcpy(memory + y * pitch + x * 4, &colour, 4);
    unlock(d);
    return display_ok;
}

// The three release functions only log. Clearing the handles in the device is left to the caller,
// and the buffer's bytes stay readable in fake_world.
inline void release_back_buffer(display_device *)
{
    fake_world.calls.push_back("release_back_buffer");
}

inline void release_primary(display_device *)
{
    fake_world.calls.push_back("release_primary");
}

inline void release_object(display_device *)
{
    fake_world.calls.push_back("release_object");
}

// Filled by position, so the order must follow the members of display_backend.
inline const display_backend backend = {
    enumerate,      window_exists,      create_object, set_cooperative_level, set_display_mode,
    create_primary, attach_back_buffer, is_lost,       restore,               lock,
    unlock,         flip,               fill,          release_back_buffer,   release_primary,
    release_object,
};

} // namespace fake_display

// Installs the fake backend and an empty display list for one test; puts the system's
// backend back afterwards.
class fake_display_scope {
public:
    // The list is emptied before the backend is switched, so whatever tearing it down releases
    // goes through the backend that was in use until now. The counter must go back to 0 as well,
    // or the next enumeration would stop early.
    fake_display_scope()
    {
        fake_world = fake_display_world{};
        display_list_destroy(&displays);
        display_list_clear(&displays);
        display_enum_counter = 0;
        display_backend_in_use = &fake_display::backend;
    }
    // The reverse order matters: the list is torn down while the fake is still installed, so fake
    // handles do not reach the system's backend.
    ~fake_display_scope()
    {
        display_list_destroy(&displays);
        display_list_clear(&displays);
        display_enum_counter = 0;
        display_backend_in_use = &display_backend_system;
    }
    fake_display_scope(const fake_display_scope &) = delete;
    fake_display_scope &operator=(const fake_display_scope &) = delete;
};
