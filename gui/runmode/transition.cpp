// The screen transition: snapshot, scaled copy on black, trail blend.
#include "gui/runmode/transition.h"

#include "core/memory.h"
#include "faders/luma_key.h"
#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "gfx/resample.h"
#include "gui/gui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The transition's buffers, each width x height pixels: the snapshot being zoomed, the frame
// composed at each step, and the snapshot scaled to the step's size (rows of its width).
struct transition_block {
    uint32_t *snapshot, *composition, *scaled;
    int32_t width, height;               // the GUI size at step 0
    int32_t scaled_width, scaled_height; // the size of scaled at the current step
};
transition_block transition = {};

int32_t buffer_bytes()
{
    return transition.width * transition.height * 4;
}

void release(uint32_t *&buffer)
{
    if (buffer) {
        std::free(buffer);
        mem_usage.fetch_sub(buffer_bytes());
    }
    buffer = nullptr;
}

void release_all()
{
    release(transition.snapshot);
    release(transition.composition);
    release(transition.scaled);
}

uint32_t *frame_row(uint32_t *frame, int32_t pitch, int32_t y)
{
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(frame) + static_cast<intptr_t>(y) * pitch);
}

// Step 0: the buffers of the GUI size and the snapshot of the frame. False (nothing kept) when
// the size is empty or too large, or memory ran out.
bool start(uint32_t *frame, int32_t pitch, int32_t w, int32_t h)
{
    release_all();
    transition.width = w;
    transition.height = h;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h * 4 > INT32_MAX)
        return false;
    const int32_t bytes = buffer_bytes();
    if (!alloc_mem(&transition.snapshot, bytes, 1) || !alloc_mem(&transition.composition, bytes, 1)) {
        release_all();
        return false;
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(transition.snapshot + static_cast<size_t>(y) * w, frame_row(frame, pitch, y),
                    static_cast<size_t>(w) * 4);
    if (!alloc_mem(&transition.scaled, bytes, 1)) {
        release_all();
        return false;
    }
    return true;
}

// Zero fill of the composition's border bands around a centred sw x sh picture.
void bands_clear(uint32_t *b, int32_t w, int32_t h, int32_t x0, int32_t y0)
{
    for (int32_t y = 0; y < y0; ++y) {
        std::memset(b + static_cast<size_t>(y) * w, 0, static_cast<size_t>(w) * 4);
        std::memset(b + static_cast<size_t>(h - 1 - y) * w, 0, static_cast<size_t>(w) * 4);
    }
    for (int32_t y = y0; y < h - y0; ++y) {
        std::memset(b + static_cast<size_t>(y) * w, 0, static_cast<size_t>(x0) * 4);
        std::memset(b + static_cast<size_t>(y) * w + (w - x0), 0, static_cast<size_t>(x0) * 4);
    }
}

// The scaled picture drawn into the composition as the GUI draws a picture: clipped to the
// GUI's clip rectangle (held to the composition) and reported while dirty_mode is set.
void composition_draw(int32_t w, int32_t h, int32_t x0, int32_t y0)
{
    gui_state_block &g = gui_state;
    uint32_t *const pixels = g.surface_pixels;
    const int32_t pitch = g.surface_pitch;
    const int32_t clip[4] = {g.clip_x0, g.clip_y0, g.clip_x1, g.clip_y1};
    g.surface_pixels = transition.composition;
    g.surface_pitch = w * 4;
    g.clip_x0 = std::max(g.clip_x0, 0);
    g.clip_y0 = std::max(g.clip_y0, 0);
    g.clip_x1 = std::min(g.clip_x1, w - 1);
    g.clip_y1 = std::min(g.clip_y1, h - 1);
    picture scaled = {};
    scaled.type = 2;
    scaled.width = transition.scaled_width;
    scaled.height = transition.scaled_height;
    scaled.pixels = reinterpret_cast<uint8_t *>(transition.scaled);
    gui_blit(x0, y0, -1, -1, &scaled, 0, 0);
    g.clip_x0 = clip[0];
    g.clip_y0 = clip[1];
    g.clip_x1 = clip[2];
    g.clip_y1 = clip[3];
    g.surface_pixels = pixels;
    g.surface_pitch = pitch;
}

} // namespace

void gui_transition_step(uint32_t *frame, int32_t pitch, uint8_t step)
{
    const int32_t w = gui_state.width, h = gui_state.height;
    if (!frame || step > 63 || pitch < w * 4)
        return;
    if (step == 0 && !start(frame, pitch, w, h))
        return;
    if (!transition.snapshot || !transition.composition || !transition.scaled || w != transition.width ||
        h != transition.height)
        return;

    const int32_t k = 64 - step;
    transition.scaled_width = k * w / 64;
    transition.scaled_height = k * h / 64;
    resample_bilinear32(transition.scaled, transition.scaled_width, transition.scaled_height, transition.snapshot, w,
                        h, 0);
    const int32_t x0 = (w - transition.scaled_width) / 2, y0 = (h - transition.scaled_height) / 2;
    bands_clear(transition.composition, w, h, x0, y0);
    composition_draw(w, h, x0, y0);

    for (int32_t y = 0; y < h; ++y)
        std::memcpy(frame_row(frame, pitch, y), transition.composition + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    // The trail: the snapshot moves towards what is shown now.
    for (int32_t y = 0; y < h; ++y) {
        uint32_t *a = transition.snapshot + static_cast<size_t>(y) * w;
        const uint32_t *b = transition.composition + static_cast<size_t>(y) * w;
        pix_crossfade(a, b, 128, w);
        pix_blend_luma_key(0, a, b, 128, w);
    }
    if (step == 63)
        release_all();
}

void gui_transition_step_on_surface(uint8_t step, uint32_t *frame)
{
    if (frame)
        gui_transition_step(frame, gui_state.width * 4, step);
    else if (gui_state.surface_pixels)
        gui_transition_step(gui_state.surface_pixels, gui_state.surface_pitch, step);
}

bool gui_transition_active()
{
    return transition.snapshot != nullptr;
}
