// The mixer's start-up: its buffers, its byte tables and the function-key sources.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/memory.h"
#include "faders/protocol.h"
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

// The blur frame's own buffer: pointer exchanges hand the blur_frame role to other frames.
uint32_t *blur_frame_buffer = nullptr;

// The render size the buffers were made for.
frame_size buffers_size = {0, 0};

void release_buffers()
{
    mem_usage.fetch_sub(counted_bytes);
    counted_bytes = 0;
    std::free(blur_frame_buffer);
    blur_frame_buffer = nullptr;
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

// Tells the faders where their fields lie in mixer_state: the texts and sequence of each
// fader, and the first fader's settings, into which the others' are loaded while they run;
// and where the mouse marker switch and the deck 2 getter are.
void bind_fader_fields()
{
    mixer_state_block &s = mixer_state;
    fader_mixer_fields fields{};
    fields.faders[0] = {s.fader_type_name, s.fader_param, s.fader.seq_type, s.fader.seq_param, &s.fader.seq_rec};
    fields.faders[1] = {s.fader2_type_name, s.fader2_param, s.fader2.seq_type, s.fader2.seq_param, &s.fader2.seq_rec};
    fields.faders[2] = {s.fader3_type_name, s.fader3_param, s.fader3.seq_type, s.fader3.seq_param, &s.fader3.seq_rec};
    fields.current = {&s.fader_map,         &s.fader_map_3rd,     &s.fader.outline, s.outline_rgb[0],
                      &s.fader.rotate_pos,  &s.fader_key_level,   s.deck_rendered,  s.deck_uses};
    fields.mouse_marker = &cursor_display;
    fields.deck2_image = mixer_deck2_image;
    faders_bind_mixer(fields);
}

} // namespace

bool mixer_init()
{
    log_printf("> mixer < init");
    bind_fader_fields();
    release_buffers();

    const int64_t w = render_size.width;
    const int64_t h = render_size.height;
    // The blur frame takes the roles of other frames through pointer exchanges, so it has
    // their spare row too.
    if (!allocate(&blur_frame_buffer, w * 4 * (h + 1)) || !allocate(&time_distort_history, 17 * w * h * 4) ||
        !allocate(&time_distort_map_plane, w * h))
        return false;
    blur_frame = blur_frame_buffer;
    buffers_size = render_size;

    for (int i = 0; i < 512; ++i)
        mixer_sat_table[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    for (int i = 0; i < 768; ++i)
        grey_sum_table[i] = static_cast<uint8_t>(i / 3);
    read_fkey_sources();
    if (!monoscope_pictures_make())
        return false;

    fx_blow_mesh_init();
    fx_overlay_buffers_alloc();
    return true;
}

bool mixer_buffers_ready()
{
    return blur_frame && time_distort_history && time_distort_map_plane &&
           render_size.width == buffers_size.width && render_size.height == buffers_size.height;
}
