// Message 0: everything the posteffects build once at start, in the order they need it.
#include "core/config.h"
#include "core/frames.h"
#include "core/memory.h"
#include "gfx/imgcache.h"
#include "kernels/box_mean.h"
#include "kernels/difference.h"
#include "kernels/emboss.h"
#include "kernels/mosaic.h"
#include "kernels/polar.h"
#include "gfx/resample.h"
#include "platform/platform.h"
#include "posteffects/combos.h"
#include "posteffects/module_data.h"
#include "posteffects/module_internal.h"

#include <cstdlib>

// Builds the tables, maps and buffers the effects share, and frees them again. Start-up first
// calls the release, so a repeated start replaces what the last one built; then each phase runs
// with a 1 ms pause between them. Row offsets and vectorize bounds are taken from render_size at
// that moment, so a new size needs a new start.
pfx_state pfx_working_state = {};
pfx_channel pfx_channels[pfx_channel_count] = {};
int32_t lens_level = 64;
int32_t twirl_level = 64;
int32_t pfx_gens_all = 0;

int32_t *pfx_twirl_maps[pfx_channel_count] = {};
int32_t *pfx_lens_maps[pfx_channel_count] = {};
int32_t pfx_twirl_map_levels[pfx_channel_count] = {64, 64, 64, 64};
int32_t pfx_lens_map_levels[pfx_channel_count] = {64, 64, 64, 64};
vectorize_pool pfx_vectorize_pools[pfx_channel_count];
uint8_t rgb_sum_mean_table[768] = {};
int32_t *pfx_row_byte_offsets = nullptr;
int32_t *pfx_row_pixel_offsets = nullptr;
int32_t pfx_picture_list[pfx_picture_list_max] = {};
int32_t pfx_picture_count = 0;

namespace {

constexpr int32_t lens_map_bytes = pfx_lens_size * pfx_lens_size * 4;

// The module lets other threads run between its start-up phases.
void yield() { sys_sleep_ms(1); }

void build_lens_maps()
{
    for (int c = 0; c < pfx_channel_count; ++c) {
        if (alloc_mem(&pfx_twirl_maps[c], lens_map_bytes, 1))
            pfx_twirl_map_build(pfx_twirl_maps[c]);
        if (alloc_mem(&pfx_lens_maps[c], lens_map_bytes, 1))
            pfx_lens_map_build(pfx_lens_maps[c]);
        // The builders ran with their default level 64, so 64 is noted here. LENS/TWIRL compares
        // this note with lens_level or twirl_level and rebuilds the map when they differ.
        pfx_twirl_map_levels[c] = pfx_lens_map_levels[c] = 64;
    }
}

void build_row_offsets()
{
    const int32_t w = render_size.width, h = render_size.height;
    if (h <= 0 || !alloc_mem(&pfx_row_byte_offsets, h * 4, 1) || !alloc_mem(&pfx_row_pixel_offsets, h * 4, 1))
        return;
    // With a width of 640, row 2 gets pixel offset 1280 and byte offset 5120, at four bytes a
    // pixel.
    for (int32_t y = 0; y < h; ++y) {
        pfx_row_pixel_offsets[y] = y * w;
        pfx_row_byte_offsets[y] = y * w * 4;
    }
}

void build_kernel_tables()
{
    emboss_light_load();
    sat_sub_table_init();
    polar_tables_init();
    mosaic_div_tables_init();
    mosaic_weight_tables_init();
    // The bounds passed are the last column and row, hence the minus one.
    for (vectorize_pool &pool : pfx_vectorize_pools)
        pfx_vectorize_points_init(&pool, 1000, 0, 0, render_size.width - 1, render_size.height - 1);
    bilinear_weights_init();
}

template <typename T>
void release(T *&buffer)
{
    std::free(buffer);
    buffer = nullptr;
}

} // namespace

void pfx_picture_list_fill()
{
    // Refilling starts from zero; entries past the new count keep old values, so readers must stop
    // at pfx_picture_count.
    pfx_picture_count = 0;
    const int registered = imgcache_count();
    for (int i = 0; i < registered && pfx_picture_count < pfx_picture_list_max; ++i)
        pfx_picture_list[pfx_picture_count++] = i;
}

void pfx_module_release()
{
    // Pointers are nulled as they are freed, and free ignores null, so these releases also work
    // before the first start or twice in a row.
    pfx_buffers_release();
    for (int c = 0; c < pfx_channel_count; ++c) {
        release(pfx_twirl_maps[c]);
        release(pfx_lens_maps[c]);
        pfx_vectorize_points_free(&pfx_vectorize_pools[c]);
    }
    release(pfx_row_byte_offsets);
    release(pfx_row_pixel_offsets);
    pfx_fonts_release();
    pfx_offset_maps_release();
    combo_slots_clear();
}

void pfx_module_init()
{
    pfx_module_release();
    pfx_chain_notes_clear();

    pfx_buffers_alloc();
    yield();
    // The largest sum, 3 x 255 = 765, gives 255, and even the last entry, 767 / 3 = 255, fits a
    // byte.
    for (int s = 0; s < 768; ++s)
        rgb_sum_mean_table[s] = static_cast<uint8_t>(s / 3);
    yield();
    build_lens_maps();
    yield();
    pfx_fonts_load();
    yield();
    build_row_offsets();
    yield();
    build_kernel_tables();
    yield();
    pfx_offset_maps_load();
    yield();
    pfx_picture_list_fill();
    for (pfx_channel &record : pfx_channels)
        pfx_channel_clear(&record);
    pfx_gens_all = config_has("posteffects_gens_all") ? 1 : 0;
}
