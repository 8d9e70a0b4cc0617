// The about screen's own frames: the feedback image that carries the fire trail from render
// to render, and the render's two scratch frames; and the feedback image's blur.
#include "sources/kormel/kormel_internal.h"

#include "core/frames.h"
#include "core/memory.h"

#include <cstdlib>

kormel_frames kormel_buffers = {};

namespace {

// The four bytes of a pixel in four 16-bit lanes, so that eight of them add up without
// carrying into each other.
inline uint64_t spread(uint32_t p)
{
    return (p & 0xFFull) | (p >> 8 & 0xFFull) << 16 | (p >> 16 & 0xFFull) << 32 | uint64_t{p >> 24} << 48;
}

inline uint32_t pack(uint64_t lanes)
{
    return static_cast<uint32_t>((lanes & 0xFF) | (lanes >> 16 & 0xFF) << 8 | (lanes >> 32 & 0xFF) << 16 |
                                 (lanes >> 48 & 0xFF) << 24);
}

} // namespace

void kormel_release_frames()
{
    std::free(kormel_buffers.feedback);
    std::free(kormel_buffers.a);
    std::free(kormel_buffers.b);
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
    if (frame_bytes > INT32_MAX)
        return false;
    const bool made = alloc_mem(&kormel_buffers.feedback, static_cast<int32_t>(pixels * 4), 1) &&
                      alloc_mem(&kormel_buffers.a, static_cast<int32_t>(frame_bytes), 1) &&
                      alloc_mem(&kormel_buffers.b, static_cast<int32_t>(frame_bytes), 1);
    if (!made) {
        kormel_release_frames();
        return false;
    }
    kormel_buffers.width = w;
    kormel_buffers.height = h;
    return true;
}

void kormel_feedback_blur(uint32_t *pixels, int32_t width, int32_t height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const size_t w = static_cast<size_t>(width);
    // Row y - 1 is written from rows y and y + 1, which later steps still read unchanged.
    for (int32_t y = 1; y + 1 < height; ++y) {
        const uint32_t *row = pixels + static_cast<size_t>(y) * w;
        const uint32_t *below = row + w;
        uint32_t *above = pixels + static_cast<size_t>(y - 1) * w;
        for (int32_t x = 1; x + 1 < width; ++x) {
            const uint64_t sum = spread(row[x - 1]) + spread(row[x + 1]) +
                                 2 * (spread(below[x - 1]) + spread(below[x]) + spread(below[x + 1]));
            above[x] = pack(sum >> 3);
        }
    }
    for (int32_t x = 0; x < width; ++x) {
        pixels[x] = 0;
        pixels[static_cast<size_t>(height - 1) * w + static_cast<size_t>(x)] = 0;
    }
    for (int32_t y = 0; y < height; ++y) {
        pixels[static_cast<size_t>(y) * w] = 0;
        pixels[static_cast<size_t>(y) * w + w - 1] = 0;
    }
}
