// The map types: wipes from input A to input B along a grey map, a plane of one value per
// pixel. The position decides, through a table of 256 weights per fader slot rebuilt at every
// render, how much of B each map value shows. The map is the fader map that the mixer's map
// index names, or, with the mixer's map_3rd switch on, the brightness of deck 2's picture.
// The rotation offset turns the table, so that the wipe runs around the map.
#include "faders/types/types.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "faders/maps.h"
#include "faders/pixels.h"
#include "gfx/pixelops.h"
#include "platform/platform.h"

#include <algorithm>

using namespace fader_pixels;

namespace {

// The weight tables of slots 0..2.
uint8_t fader_map_weights[3][256];

uint8_t *weights_of(const fader_msg *msg)
{
    return fader_map_weights[fader_slot_index(msg)];
}

int32_t rotation()
{
    return *fader_current().rotate_pos & 255;
}

// The luma plane of a deck picture, computed into the scratch frame (null without one).
const uint8_t *luma_plane_of(const uint32_t *deck_picture)
{
    uint8_t *plane = reinterpret_cast<uint8_t *>(channel_work_frames[0]);
    if (!deck_picture || !plane)
        return nullptr;
    pix_luma_plane(plane, deck_picture);
    return plane;
}

// The picture of the fader map the mixer's index names, held to the loaded maps; null when
// no map of the render size is loaded.
const uint8_t *fader_map_plane()
{
    const fader_map_row *row = fader_map_held(*fader_current().map);
    if (!row)
        return nullptr;
    const picture &m = row->map;
    const bool fits = m.type == 1 && m.width == render_size.width && m.height == render_size.height;
    return fits ? m.pixels : nullptr;
}

// Deck 2 rendered now into its own image: its image buffer stands in for the work frame
// during the render.
void render_deck2()
{
    if (!deck_image_buffers[2])
        return;
    sys_swap_pointers(work_frame, deck_image_buffers[2]);
    deck_render(2, nullptr);
    fader_current().deck_rendered[2] = 1;
    sys_swap_pointers(work_frame, deck_image_buffers[2]);
}

bool render_workers_on()
{
    return engine_settings.render_cores != 0;
}

// The soft wipes: the base curve from the weight of k = (v - rot) mod 256 for each map value
// v, shifted by the position (p < 128 lowers it by 255 - 2p, at or above 128 raises it by
// 2p - 256, held to 0..255); then the ends; then A toward B by the weight of each pixel's
// map value. With map_3rd the map is deck 2's current picture, brought up to date first.
template <typename Curve>
void soft_wipe(const fader_msg *msg, Curve curve, void (*update_deck2)())
{
    uint8_t *weights = weights_of(msg);
    const int32_t rot = rotation(), p = std::clamp(msg->position, 0, 255);
    const int32_t shift = p < 128 ? 2 * p - 255 : 2 * p - 256;
    for (int32_t k = 0; k < 256; ++k)
        weights[(rot + k) & 255] = static_cast<uint8_t>(std::clamp(curve(k) + shift, 0, 255));
    fader_pictures pictures;
    if (!fader_fetch_both(msg->position, pictures))
        return;
    const uint8_t *map = nullptr;
    if (*fader_current().map_3rd) {
        update_deck2();
        map = luma_plane_of(deck_image_buffers[2]);
    } else {
        map = fader_map_plane();
    }
    if (map)
        pix_crossfade_mask(pictures.a, pictures.b, map, weights);
}

} // namespace

// The hard wipe: the p + 1 map values counting down from (255 + rot) mod 256 show B; with the
// outline on, A takes the outline colour next to them. With map_3rd the map is deck 2's
// previous frame (nothing is rendered).
void fader_proc_map(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    uint8_t *weights = weights_of(msg);
    const int32_t rot = rotation();
    std::fill(weights, weights + 256, 0);
    for (int32_t k = 0; k <= std::min(msg->position, 255); ++k)
        weights[(rot + 255 - k) & 255] = 1;
    fader_pictures pictures;
    if (!fader_fetch_both(msg->position, pictures))
        return;
    const uint8_t *map = *fader_current().map_3rd ? luma_plane_of(deck_image_buffers[6]) : fader_map_plane();
    if (!map)
        return;
    uint32_t masks[256];
    for (int32_t v = 0; v < 256; ++v)
        masks[v] = weights[v] ? 0xFFFFFFFFu : 0u;
    const auto shows_b = flag_test_of([&](int64_t i) { return masks[map[i]]; });
    if (*fader_current().outline)
        outline_where(pictures.a, fader_outline_pixel(), shows_b);
    copy_where(pictures.a, pictures.b, shows_b);
}

// The ramp: map value rot + k weighs k, so the values just below rot come in first.
void fader_proc_mapalfa(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        soft_wipe(msg, [](int32_t k) { return k; }, render_deck2);
}

// The triangle: map value rot + k weighs 2 min(k, 255 - k), so the values around rot + 128
// come in first and those at rot last. With render workers deck 2 is already rendered; the
// mixer's deck 2 getter is asked instead.
void fader_proc_mapalfarot(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        soft_wipe(msg, [](int32_t k) { return 2 * std::min(k, 255 - k); }, [] {
            if (!render_workers_on()) {
                render_deck2();
                return;
            }
            if (fader_mixer().deck2_image)
                fader_mixer().deck2_image();
        });
}
