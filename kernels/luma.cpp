// Luma-driven pixelate and ring blurs.
#include "kernels/luma.h"

#include "gfx/picture.h"
#include "kernels/channel_frames.h"
#include "kernels/ring_samples.h"

#include <cstddef>

using kernel_detail::ring;

namespace {

// Reach per luma sum (768 entries) or per byte (256 entries); plus is 1 for cell sizes.
void luma_table(int *table, int mode, int level, int plus)
{
    for (int s = 0; s < 768; ++s)
        table[s] = (mode == 0 ? (767 - s) * level : s * level) / 767 + plus;
}

void byte_table(int *table, int mode, int level, int plus)
{
    for (int v = 0; v < 256; ++v)
        table[v] = (mode == 0 ? (255 - v) * level : v * level) / 255 + plus;
}

// x - (x mod b) for cell sizes b = 1..256 without a division per pixel: with
// magic[b] = ceil(2^24 / b), (x * magic[b]) >> 24 is exactly x / b for every x below 2^16.
struct cell_floor {
    uint32_t magic[257];
    cell_floor()
    {
        for (uint32_t b = 1; b <= 256; ++b)
            magic[b] = ((1u << 24) + b - 1) / b;
    }
    int32_t operator()(int32_t x, int b) const
    {
        return static_cast<int32_t>((static_cast<uint64_t>(x) * magic[b]) >> 24) * b;
    }
};

// Frames up to this size take the multiplications; larger ones (never a render size) divide.
constexpr int32_t cell_floor_limit = 1 << 16;

inline int luma_sum(uint32_t p)
{
    return (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF);
}

} // namespace

void luma_pixelate(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int cell[768];
    luma_table(cell, mode, level & 0xFF, 1);
    const cell_floor down;
    const bool fast = w < cell_floor_limit && h < cell_floor_limit;
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int b = cell[luma_sum(src[static_cast<size_t>(y) * w + x])];
            const int32_t cx = fast ? down(x, b) : x - x % b, cy = fast ? down(y, b) : y - y % b;
            dst[static_cast<size_t>(y) * w + x] = src[static_cast<size_t>(cy) * w + cx];
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void luma_pixelate_rgb(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int cell[256];
    byte_table(cell, mode, level & 0xFF, 1);
    const cell_floor down;
    const bool fast = w < cell_floor_limit && h < cell_floor_limit;
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) {
                const int b = cell[src[at + c]];
                const int32_t cx = fast ? down(x, b) : x - x % b, cy = fast ? down(y, b) : y - y % b;
                dst[at + c] = src[4 * (static_cast<size_t>(cy) * w + cx) + c];
            }
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void luma_blur(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int radius[768];
    luma_table(radius, mode, level & 0xFF, 0);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    // B, G and R of a sample shifted right by 3 are at most 31 each: eight of them add up
    // bytewise in one word without carrying into the next byte.
    constexpr uint32_t low5 = 0x001F1F1Fu;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            const ring g(x, y, radius[luma_sum(src[at])], w, h, w, 1);
            const uint32_t sum = g.sum(src + at, [](uint32_t v) { return (v >> 3) & low5; });
            dst[at] = (dst[at] & 0xFF000000u) | sum;
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void luma_blur_rgb(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int radius[256];
    byte_table(radius, mode, level & 0xFF, 0);
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    const ptrdiff_t row_bytes = 4 * static_cast<ptrdiff_t>(w);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) {
                const ring g(x, y, radius[src[at + c]], w, h, row_bytes, 4);
                dst[at + c] = static_cast<uint8_t>(g.sum(src + at + c, [](uint8_t v) { return v >> 3; }));
            }
        }
    kernel_exchange_frames(frame_ref, work_ref);
}
