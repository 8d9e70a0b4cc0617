// The display list and the display devices' create, present and release.
#include "app/display.h"

#include <cstring>

// Keeps a linked list of display records and drives them through a replaceable table of backend
// functions. Enumeration or display_list_add fills the list, the setters change a record's mode
// and callbacks, and display_list_create_all makes the device objects and then their surfaces.
// Presenting locks a back buffer, lets the draw callback write into it and flips. A mode has to be
// set before creation, which reads it from the record. A handle of 0 means absent, which lets
// release run after a creation that stopped halfway.
display_list displays = {};
int32_t display_enum_counter = 0;
const display_backend *display_backend_in_use = &display_backend_system;

namespace {

// The records are destroyed at process exit.
struct list_at_exit {
    // Runs display_release on the records still listed, so the backend in use must still be
    // callable at process exit.
    ~list_at_exit() { display_list_destroy(&displays); }
} at_exit;

const display_backend &backend()
{
    // Read anew on each call. Handles are released through whichever backend is in use at that
    // moment, so switch only while no record holds one.
    return *display_backend_in_use;
}

bool guid_equal(const display_guid &a, const display_guid &b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

bool guid_zero(const display_guid &g)
{
    static const display_guid zero = {};
    return guid_equal(g, zero);
}

void node_init(display_device *d)
{
    *d = {};
    d->width = 640;
    d->height = 480;
    d->bits = 32;
}

void node_set_guid(display_device *d, const display_guid &guid)
{
    d->guid = guid;
    // Points into the record itself, so a record must stay where it was allocated: a copied struct
    // would still point at the old one's identifier.
    d->guid_ptr = guid_zero(guid) ? nullptr : &d->guid;
}

// Releases the record and every record after it, and frees them.
void node_destroy(display_device *d)
{
    while (d) {
        display_device *next = d->next;
        display_release(d);
        delete d;
        d = next;
    }
}

// The head reset: a first record that carries the reference identifier (the default
// display's driver) goes, with every record after it, once a further device is found.
void head_reset(display_list *list)
{
    if (list->first && guid_equal(list->first->guid, list->reference)) {
        node_destroy(list->first);
        list->first = nullptr;
        list->count = 0;
    }
}

// Appends a new record for the identifier unless one is listed already; false when it was.
bool append(display_list *list, display_device *d)
{
    // Expects d->next to be null, as node_init leaves it. When the result is false the list is
    // unchanged and the caller still owns d.
    if (!list->first) {
        list->first = d;
        return true;
    }
    display_device *last = list->first;
    for (display_device *n = list->first; n; n = n->next) {
        if (guid_equal(n->guid, d->guid))
            return false;
        last = n;
    }
    last->next = d;
    return true;
}

// A new record for the identifier (none: the zero identifier), after the head reset;
// false when it cannot be allocated or the identifier is listed already.
bool add_record(display_list *list, const display_guid *guid)
{
    static const display_guid zero = {};
    auto *d = new (std::nothrow) display_device;
    if (!d)
        return false;
    node_init(d);
    // Comes after the allocation, so running out of memory leaves the list as it was, and before
    // append, so a second zero identifier replaces a zero head instead of being refused as a
    // duplicate.
    head_reset(list);
    node_set_guid(d, guid ? *guid : zero);
    if (!append(list, d)) {
        delete d;
        return false;
    }
    ++list->count;
    return true;
}

} // namespace

// Forgets the records without freeing them, so it is meant for a list that owns none;
// display_list_destroy is the one that frees.
void display_list_clear(display_list *list)
{
    *list = {};
}

void display_list_destroy(display_list *list)
{
    node_destroy(list->first);
    list->first = nullptr;
    list->count = 0;
}

// Returns false to stop the enumeration. From program start with two monitors, the system backend
// calls it for the default driver, monitor 0 and monitor 1: the counter goes 1, 2, 3 and the third
// call stops. The list then holds two records, because the head reset dropped the default driver's
// when monitor 0 was added.
bool display_enum_callback(const display_guid *guid, void *context)
{
    if (!context)
        return false;
    if (!add_record(static_cast<display_list *>(context), guid))
        return true;
    ++display_enum_counter;
    return display_enum_counter != 3;
}

int32_t display_list_enumerate(display_list *list)
{
    return backend().enumerate(display_enum_callback, list);
}

display_device *display_list_get(display_list *list, int32_t n)
{
    if (n < 0)
        return nullptr;
    display_device *d = list->first;
    for (int32_t i = 0; d && i < n; ++i)
        d = d->next;
    return d;
}

int32_t display_list_add(display_list *list, const display_guid *guid)
{
    return add_record(list, guid) ? display_ok : display_fail;
}

void display_set_mode(display_list *list, int32_t n, int32_t width, int32_t height, int32_t bits)
{
    if (display_device *d = display_list_get(list, n)) {
        d->width = width;
        d->height = height;
        d->bits = bits;
    }
}

void display_set_draw_callback(display_list *list, int32_t n, display_draw_callback callback)
{
    if (display_device *d = display_list_get(list, n))
        d->draw = callback;
}

void display_set_pre_draw(display_list *list, int32_t n, display_hook hook)
{
    if (display_device *d = display_list_get(list, n))
        d->pre_draw = hook;
}

int32_t display_create(display_device *d, sys_window window, int32_t primary)
{
    if (window == 0 || !backend().window_exists(window))
        return display_fail;
    d->window = window;
    // A primary device is asked for with null, whatever identifier the record has. If a later step
    // fails, the object stays in the record until display_release.
    int32_t r = backend().create_object(d, primary ? nullptr : d->guid_ptr);
    if (r < 0)
        return r;
    r = backend().set_cooperative_level(d, window, primary ? display_level_primary : display_level_secondary);
    if (r < 0)
        return r;
    r = backend().set_display_mode(d, d->width, d->height, d->bits);
    return r < 0 ? r : display_ok;
}

int32_t display_create_surfaces(display_device *d)
{
    if (!d->object)
        return display_fail;
    int32_t r = backend().create_primary(d);
    if (r < 0)
        return r;
    r = backend().attach_back_buffer(d);
    return r < 0 ? r : display_ok;
}

int32_t display_present(display_device *d)
{
    if (!d->object || !d->primary_surface || !d->back_buffer)
        return display_fail;
    // The surface is asked again after restore, and that second answer decides, not restore's own
    // result.
    if (backend().is_lost(d) == display_surface_lost) {
        backend().restore(d);
        if (backend().is_lost(d) != display_ok)
            return display_fail;
    }
    if (d->pre_draw)
        d->pre_draw();
    // Without a draw callback the pre-draw hook has still run, but nothing is locked or flipped.
    if (!d->draw)
        return display_ok;
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    if (backend().lock(d, &memory, &pitch) < 0)
        return display_fail;
    if (memory)
        d->draw(memory, pitch);
    backend().unlock(d);
    backend().flip(d);
    return display_ok;
}

void display_release(display_device *d)
{
    sys_sleep_ms(0);
    // Goes from the back buffer to the object, the reverse of creation: the system backend's
    // release_object may destroy the window that the screen was made on. Zeroing each handle makes
    // a second release skip the backend calls.
    if (d->back_buffer)
        backend().release_back_buffer(d);
    d->back_buffer = 0;
    if (d->primary_surface)
        backend().release_primary(d);
    d->primary_surface = 0;
    if (d->object)
        backend().release_object(d);
    d->object = 0;
}

void display_list_release_all(display_list *list)
{
    for (display_device *d = list->first; d; d = d->next)
        display_release(d);
}

int32_t display_list_present_all(display_list *list)
{
    // A failure does not stop the loop; the remaining displays are still presented and the
    // earliest failure is returned.
    int32_t first_failure = display_ok;
    for (display_device *d = list->first; d; d = d->next) {
        int32_t r = display_present(d);
        if (r < 0 && first_failure == display_ok)
            first_failure = r;
    }
    return first_failure;
}

int32_t display_list_create_all(display_list *list, sys_window window)
{
    if (!list->first)
        return display_fail;
    int32_t first_failure = display_ok;
    // All records get the same window. The secondary level 0x293 contains 0x200, on which the
    // system backend makes a separate window if another record already holds this one.
    for (display_device *d = list->first; d; d = d->next) {
        int32_t r = display_create(d, window, d == list->first ? 1 : 0);
        if (r < 0 && first_failure == display_ok)
            first_failure = r;
    }
    for (display_device *d = list->first; d; d = d->next) {
        int32_t r = display_create_surfaces(d);
        if (r < 0 && first_failure == display_ok)
            first_failure = r;
    }
    return first_failure;
}

int32_t display_copy(display_list *list, int32_t a, int32_t b)
{
    display_device *from = display_list_get(list, a);
    display_device *to = display_list_get(list, b);
    if (!from || !to)
        return display_fail;
    uint8_t *from_memory = nullptr;
    int32_t from_pitch = 0;
    int32_t r = backend().lock(from, &from_memory, &from_pitch);
    if (r < 0)
        return r;
    if (from_memory) {
        uint8_t *to_memory = nullptr;
        int32_t to_pitch = 0;
        if (backend().lock(to, &to_memory, &to_pitch) >= 0) {
            // Row by row within both buffers: records of one mode copy every byte, a
            // smaller destination only what it holds.
            const int32_t rows = from->height < to->height ? from->height : to->height;
            // With pitches of 2560 and 3200 bytes and heights of 480 and 600, 480 rows of 2560
            // bytes are copied.
            const int32_t bytes = from_pitch < to_pitch ? from_pitch : to_pitch;
            for (int32_t y = 0; to_memory && y < rows; ++y)
                std::memcpy(to_memory + static_cast<size_t>(y) * to_pitch,
                            from_memory + static_cast<size_t>(y) * from_pitch, static_cast<size_t>(bytes));
            backend().unlock(to);
        }
    }
    backend().unlock(from);
    return display_ok;
}

int32_t display_fill(display_list *list, int32_t n, uint32_t colour)
{
    display_device *d = display_list_get(list, n);
    return d ? backend().fill(d, colour) : display_fail;
}
