// The scene-fade and overlay tables, the request state the starters write, and the overlay
// buffers.
#include "faders/fx/fx.h"
#include "faders/scene_fx.h"

#include "core/frames.h"
#include "core/memory.h"

#include <cstdlib>

namespace {

const fx_scene_fade_row scene_fades[] = {
    {"cross", nullptr, 1, fx_fade_cross, nullptr},
    {"adds", nullptr, 1, fx_fade_adds, nullptr},
    {"blow", fx_blow_prepare, 1, fx_fade_blow, nullptr},
    {"stripe_shift", fx_stripe_prepare, 1, fx_fade_stripe_shift, fx_stripe_parse},
    {"block_move", fx_block_prepare, 1, fx_fade_block_move, nullptr},
    {"motion", fx_motion_prepare, 0, fx_fade_motion, nullptr},
    {"adds_blur", nullptr, 1, fx_fade_adds_blur, nullptr},
    {},
};

// Run-time fields start idle: not enabled, no buffer, start time -1.
constexpr fx_overlay_row overlay(const char *name, void (*draw)(uint32_t *, uint32_t *, int32_t, int32_t),
                                 int32_t (*setup)(const char *))
{
    // The values are positional, so they must stay in the order of fx_overlay_row's fields; the
    // tenth is the -1 start time.
    return {name, 0, draw, setup, 0, 0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0};
}

// The empty last row has a null name, which is what stops the loop in fx_overlay_buffers_alloc, so
// new overlays go before it.
fx_overlay_row overlays[] = {
    overlay("fade", fx_overlay_fade, nullptr),
    overlay("rgb_split", fx_overlay_rgb_split, fx_rgb_split_setup),
    overlay("fft_osci", fx_overlay_fft_osci, fx_fft_osci_setup),
    overlay("fft_hex", fx_overlay_fft_hex, fx_fft_position_setup),
    overlay("fft_lines", fx_overlay_fft_lines, fx_fft_position_setup),
    overlay("flash", fx_overlay_flash, nullptr),
    overlay("pic", fx_overlay_pic, fx_pic_setup),
    {},
};

// The size of each overlay buffer allocated last, to give back to mem_usage.
int32_t overlay_buffer_bytes = 0;

} // namespace

fx_scene_fade_block fx_scene_fade_state = {};
const fx_scene_fade_row *fx_scene_fade_rows = scene_fades;
fx_overlay_row *fx_overlay_rows = overlays;
float *(*fx_sound_spectrum)() = nullptr;

void fx_overlay_buffers_alloc()
{
    // Widened to 64 bits before multiplying, so a huge render size reaches the INT32_MAX test
    // below as its true value instead of wrapping; 1920 x 1080 gives 8294400.
    const int64_t bytes = int64_t{render_size.width} * render_size.height * 4;
    for (fx_overlay_row *row = fx_overlay_rows; row->name; ++row) {
        if (!row->buffer_wanted)
            continue;
        if (row->buffer) { // from an earlier call
            std::free(row->buffer);
            // The old buffer has the size recorded by the previous call, so overlay_buffer_bytes
            // may only change after the loop.
            mem_usage.fetch_sub(overlay_buffer_bytes);
            // If the new size is refused below, the row is left with null instead of the freed
            // address.
            row->buffer = nullptr;
        }
        if (bytes > 0 && bytes <= INT32_MAX)
            alloc_mem(&row->buffer, static_cast<int32_t>(bytes), 1);
    }
    // A size above INT32_MAX allocated nothing, so 0 is recorded.
    overlay_buffer_bytes = static_cast<int32_t>(bytes > INT32_MAX ? 0 : bytes);
}
