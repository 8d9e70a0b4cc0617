// The about screen's own frames: the feedback image that carries the fire trail from render
// to render, and the render's two scratch frames and scratch rows.
#include "sources/kormel/kormel_internal.h"

#include "core/frames.h"
#include "core/memory.h"
#include "kernels/luma.h"

#include <cstdlib>
#include <cstring>

kormel_frames kormel_buffers = {};

void kormel_release_frames()
{
    std::free(kormel_buffers.feedback);
    std::free(kormel_buffers.a);
    std::free(kormel_buffers.b);
    std::free(kormel_buffers.rows);
    kormel_buffers = {};
}

bool kormel_frames_fit()
{
    const int32_t w = render_size.width, h = render_size.height;
    if (w <= 0 || h <= 0)
        return false;
    if (kormel_buffers.feedback && kormel_buffers.width == w && kormel_buffers.height == h)
        return true;
    kormel_release_frames();
    const int64_t pixels = int64_t{w} * h, frame_bytes = (pixels + w) * 4;
    if (frame_bytes > INT32_MAX || int64_t{w} * kormel_scratch_rows * 4 > INT32_MAX)
        return false;
    const bool made = alloc_mem(&kormel_buffers.feedback, static_cast<int32_t>(pixels * 4), 1) &&
                      alloc_mem(&kormel_buffers.a, static_cast<int32_t>(frame_bytes), 1) &&
                      alloc_mem(&kormel_buffers.b, static_cast<int32_t>(frame_bytes), 1) &&
                      alloc_mem(&kormel_buffers.rows, w * kormel_scratch_rows * 4, 1);
    if (!made) {
        kormel_release_frames();
        return false;
    }
    // Written once now (at load, or on a change of the render size), so that the first render,
    // on the frame that switches the about screen on, does not wait for the system to map
    // their pages.
    std::memset(kormel_buffers.feedback, 0, static_cast<size_t>(pixels) * 4);
    std::memset(kormel_buffers.a, 0, static_cast<size_t>(frame_bytes));
    std::memset(kormel_buffers.b, 0, static_cast<size_t>(frame_bytes));
    kormel_buffers.width = w;
    kormel_buffers.height = h;
    // The render's luma blur keeps planes of the frame's size per thread, made at their first
    // use: one blur of the black frames makes them now, for the thread that loads the module,
    // the core thread, is the one that renders the about screen.
    uint32_t *sharp = kormel_buffers.a, *blurred = kormel_buffers.b;
    luma_blur(&sharp, &blurred, 0, 0);
    return true;
}
