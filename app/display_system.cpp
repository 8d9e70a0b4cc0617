// The system's display backend: a display device is a monitor of the window system; its
// device object makes the bound window cover that monitor in full screen at the record's
// mode, and its flip chain is a screen (platform/platform.h) of the mode's size whose
// picture is the back buffer and whose present is the flip.
//
// Identifiers: the default display's driver has the zero identifier; monitor n (0 first)
// has n + 1 in its first four bytes.
#include "app/display.h"

#include <cstring>

namespace {

display_guid monitor_guid(int n)
{
    display_guid g{};
    const uint32_t id = static_cast<uint32_t>(n) + 1;
    std::memcpy(g.bytes, &id, sizeof id);
    return g;
}

int monitor_of(const display_guid *guid)
{
    if (!guid)
        return 0;
    uint32_t id = 0;
    std::memcpy(&id, guid->bytes, sizeof id);
    return static_cast<int>(id) - 1;
}

int monitor_of(const display_device *d)
{
    return static_cast<int>(d->object) - 1;
}

sys_screen screen_of(uintptr_t handle)
{
    return static_cast<sys_screen>(handle);
}

int32_t enumerate(display_enum_fn found, void *context)
{
    const int n = sys_display_count();
    if (n < 0)
        return display_fail;
    if (!found(nullptr, context))
        return display_ok;
    for (int i = 0; i < n; ++i) {
        const display_guid g = monitor_guid(i);
        if (!found(&g, context))
            break;
    }
    return display_ok;
}

bool window_exists(sys_window window)
{
    return sys_window_exists(window);
}

int32_t create_object(display_device *d, const display_guid *guid)
{
    const int monitor = monitor_of(guid);
    if (monitor < 0 || monitor >= sys_display_count())
        return display_fail;
    d->object = static_cast<uintptr_t>(monitor) + 1;
    return display_ok;
}

// Another record holds the window in full screen already.
bool window_taken(const display_device *d, sys_window window)
{
    for (const display_device *n = displays.first; n; n = n->next)
        if (n != d && n->object && n->window == window && !n->device_window)
            return true;
    return false;
}

int32_t set_cooperative_level(display_device *d, sys_window window, uint32_t flags)
{
    // A device that makes a window of its own does so when the given window serves
    // another device already.
    constexpr uint32_t create_device_window = 0x200;
    if ((flags & create_device_window) && window_taken(d, window)) {
        d->device_window = sys_window_create("", 0, 0, 1, 1, sys_window_borderless | sys_window_topmost);
        if (d->device_window == 0)
            return display_fail;
    }
    return display_ok;
}

sys_window bound_window(const display_device *d)
{
    return d->device_window ? d->device_window : d->window;
}

int32_t set_display_mode(display_device *d, int32_t width, int32_t height, int32_t bits)
{
    if (width < 1 || height < 1 || bits != 32)
        return display_fail;
    if (!sys_window_enter_fullscreen(bound_window(d), monitor_of(d), width, height))
        return display_fail;
    sys_window_raise(bound_window(d));
    return display_ok;
}

int32_t create_primary(display_device *d)
{
    d->primary_surface = sys_screen_create(bound_window(d), d->width, d->height);
    if (!d->primary_surface)
        return display_fail;
    // The flip waits for the start of the vertical blank, once a frame.
    sys_screen_wait_vblank(d->primary_surface, true);
    return display_ok;
}

int32_t attach_back_buffer(display_device *d)
{
    // The screen's picture is the back buffer; presenting it is the flip.
    if (!d->primary_surface)
        return display_fail;
    d->back_buffer = d->primary_surface;
    return display_ok;
}

int32_t is_lost(display_device *d)
{
    return sys_screen_lost(screen_of(d->primary_surface)) ? display_surface_lost : display_ok;
}

int32_t restore(display_device *d)
{
    return sys_screen_restore(screen_of(d->primary_surface)) ? display_ok : display_fail;
}

int32_t lock(display_device *d, uint8_t **memory, int32_t *pitch)
{
    int p = 0;
    const bool locked = sys_screen_lock(screen_of(d->back_buffer), memory, &p);
    *pitch = p;
    return locked ? display_ok : display_fail;
}

void unlock(display_device *d)
{
    sys_screen_unlock(screen_of(d->back_buffer));
}

void flip(display_device *d)
{
    sys_screen_present(screen_of(d->primary_surface));
}

int32_t fill(display_device *d, uint32_t colour)
{
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    if (!d->back_buffer || lock(d, &memory, &pitch) < 0)
        return display_fail;
    for (int32_t y = 0; y < d->height; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(memory + static_cast<size_t>(y) * pitch);
        for (int32_t x = 0; x < d->width; ++x)
            row[x] = colour;
    }
    unlock(d);
    return display_ok;
}

void release_back_buffer(display_device *)
{
    // Part of the screen, which release_primary closes.
}

void release_primary(display_device *d)
{
    sys_screen_destroy(screen_of(d->primary_surface));
}

void release_object(display_device *d)
{
    if (d->device_window) {
        sys_window_destroy(d->device_window);
        d->device_window = 0;
    } else if (sys_window_exists(d->window)) {
        sys_window_leave_fullscreen(d->window);
        sys_window_show(d->window, false); // shown again when a display takes it
    }
}

} // namespace

const display_backend display_backend_system = {
    enumerate,     window_exists, create_object,       set_cooperative_level, set_display_mode,
    create_primary, attach_back_buffer, is_lost,        restore,               lock,
    unlock,        flip,          fill,                release_back_buffer,   release_primary,
    release_object,
};
