// The mixer's start-up: its buffers, its byte tables and the function-key sources.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/memory.h"
#include "faders/scene_fx.h"

#include <climits>
#include <cstdlib>

uint32_t *blur_frame = nullptr;
uint32_t *time_distort_history = nullptr;
uint8_t *time_distort_map_plane = nullptr;
uint8_t mixer_sat_table[512] = {};
uint8_t grey_sum_table[768] = {};
const char *fkey_sources[10] = {};
const char *ctrl_fkey_sources[10] = {};

namespace {

int64_t counted_bytes = 0; // what the three buffers added to mem_usage

void release_buffers()
{
    mem_usage.fetch_sub(counted_bytes);
    counted_bytes = 0;
    std::free(blur_frame);
    std::free(time_distort_history);
    std::free(time_distort_map_plane);
    blur_frame = nullptr;
    time_distort_history = nullptr;
    time_distort_map_plane = nullptr;
}

// A size beyond 32 bits is a request no allocation meets: it fails like one.
template <typename T>
bool allocate(T **buffer, int64_t bytes)
{
    const int32_t size = bytes > INT32_MAX || bytes < 0 ? -1 : static_cast<int32_t>(bytes);
    if (!alloc_mem(buffer, size, 1))
        return false;
    counted_bytes += size;
    return true;
}

void read_fkey_sources()
{
    for (int n = 1; n <= 10; ++n) {
        char key[8];
        str_format(key, "f%d", n);
        fkey_sources[n - 1] = config_has(key) ? config_get(key) : nullptr;
        str_format(key, "cf%d", n);
        ctrl_fkey_sources[n - 1] = config_has(key) ? config_get(key) : nullptr;
    }
}

} // namespace

bool mixer_init()
{
    log_printf("> mixer < init");
    release_buffers();

    const int64_t w = render_size.width;
    const int64_t h = render_size.height;
    // The blur frame takes the roles of other frames through pointer exchanges, so it has
    // their spare row too.
    if (!allocate(&blur_frame, w * 4 * (h + 1)) || !allocate(&time_distort_history, 17 * w * h * 4) ||
        !allocate(&time_distort_map_plane, w * h))
        return false;

    for (int i = 0; i < 512; ++i)
        mixer_sat_table[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    for (int i = 0; i < 768; ++i)
        grey_sum_table[i] = static_cast<uint8_t>(i / 3);
    read_fkey_sources();

    fx_blow_mesh_init();
    fx_overlay_buffers_alloc();
    return true;
}

bool mixer_buffers_ready()
{
    return blur_frame && time_distort_history && time_distort_map_plane;
}
