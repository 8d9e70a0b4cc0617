// The lumatron render (message 4): two layers keyed by picture 1's luminance bands.
#include "sources/lumatron/lumatron.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"

#include <cstring>
#include <vector>

namespace {

// The luminance plane of each deck row 0..5 (the rows with a work frame); only that row's
// render touches its plane.
std::vector<uint8_t> planes[6];

// The row's plane at the render size; null when memory ran out.
uint8_t *plane_of(uint32_t row, size_t pixels)
{
    std::vector<uint8_t> &plane = planes[row];
    if (plane.size() != pixels) {
        try {
            plane.assign(pixels, 0);
        } catch (const std::bad_alloc &) {
            plane.clear();
            return nullptr;
        }
    }
    return plane.data();
}

bool frame_sized(const picture &pic)
{
    return pic.type == 2 && pic.pixels && pic.width == render_size.width && pic.height == render_size.height;
}

// The layer's pixels: src's pixel made opaque where its luminance lies in lo..hi, else 0.
[[gnu::always_inline]] inline void band_layer(uint32_t *work, const uint8_t *luma, const uint32_t *src, size_t n,
                                              uint8_t lo, uint8_t hi)
{
    for (size_t i = 0; i < n; ++i)
        work[i] = luma[i] >= lo && luma[i] <= hi ? src[i] | 0xFF000000u : 0u;
}

// Builds the layer of pic's pixels whose luminance lies in lo..hi (opaque), transparent
// elsewhere, in work, and lays it over frame at (x, y), clipped at the frame's edges.
void draw_layer(uint32_t *frame, uint32_t *work, const uint8_t *luma, const picture &pic, int32_t lo, int32_t hi,
                int32_t x, int32_t y)
{
    const int32_t w = render_size.width, h = render_size.height;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    const auto *src = reinterpret_cast<const uint32_t *>(pic.pixels);
    vector_lanes::run_vectorised<band_layer>(work, luma, src, n, static_cast<uint8_t>(lo), static_cast<uint8_t>(hi));
    // Wholly outside, the layer shows nothing (and far offsets never reach the clipping).
    if (x <= -w || x >= w || y <= -h || y >= h)
        return;
    picture layer{};
    layer.type = 2;
    layer.width = w;
    layer.height = h;
    layer.pixels = reinterpret_cast<uint8_t *>(work);
    img_draw_alpha(frame, x, y, w, h, &layer, 0, 0, 1, 0, 255);
}

} // namespace

void lumatron_render(const lumatron_state &st, uint32_t *frame, uint32_t row)
{
    const size_t n = static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height);
    uint32_t *kept = st.keep_bg ? source_bg_frame(row) : nullptr;

    // Both choices are resolved (each marks the deck it takes) before either may fail.
    picture one{}, two{};
    const bool first = source_choice_select(row, st.pic1, lumatron_pictures, one);
    const bool second = source_choice_select(row, st.pic2, lumatron_pictures, two);
    uint32_t *work = source_work_frame(row);
    uint8_t *luma = work ? plane_of(row, n) : nullptr;
    const bool layers = first && second && frame_sized(one) && frame_sized(two) && luma;
    // The layers start from a cleared frame, so the background shows only when they fail.
    if (kept && !layers)
        std::memcpy(frame, kept, n * sizeof(uint32_t));
    if (layers) {
        frame_clear(frame);
        pix_luma_plane(luma, reinterpret_cast<const uint32_t *>(one.pixels));
        draw_layer(frame, work, luma, one, st.range1_start, st.range1_end, st.pos1_x, st.pos1_y);
        draw_layer(frame, work, luma, two, st.range2_start, st.range2_end, st.pos2_x, st.pos2_y);
    }
    if (kept)
        std::memcpy(kept, frame, n * sizeof(uint32_t));
}

void lumatron_free()
{
    for (std::vector<uint8_t> &plane : planes)
        std::vector<uint8_t>().swap(plane);
}
