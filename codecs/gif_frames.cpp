// GIF tree to 32-bit frames: each frame is the whole logical screen, a copy of the frame
// before with the next picture painted over it.
#include "codecs/gif.h"
#include "core/log.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int no_transparency = -1;

// The transparent index of a graphic-control extension with its flag set, else none.
int transparent_index(const gif_extension *extension)
{
    if (!extension || extension->label != 0xF9 || !extension->data || extension->data_count < 1)
        return no_transparency;
    const gif_data *data = extension->data[0];
    if (!data || data->length != 4 || !data->bytes || !(data->bytes[0] & 1))
        return no_transparency;
    return data->bytes[3];
}

} // namespace

picture *gif_picture_to_frame(const gif_picture *pic, const gif_extension *extension,
                              const gif_screen *screen, const picture *previous)
{
    if (!pic || !screen)
        return nullptr;
    const gif_palette *palette = pic->palette;
    if (!palette || palette->count == 0 || !palette->entries)
        palette = screen->palette;
    if (!palette || palette->count == 0 || !palette->entries)
        return nullptr;
    int transparent = transparent_index(extension);

    auto *frame = static_cast<picture *>(std::calloc(1, sizeof(picture)));
    if (!frame) {
        log_printf("gif alloc error");
        return nullptr;
    }
    frame->type = 2;
    frame->width = screen->width;
    frame->height = screen->height;
    size_t bytes = size_t(screen->width) * size_t(screen->height) * 4;
    // The screen size comes from the file; one beyond what a picture may hold is treated
    // as memory that cannot be had.
    bool too_large = int64_t(screen->width) * screen->height > gif_max_picture_pixels;
    frame->pixels = too_large ? nullptr : static_cast<uint8_t *>(std::malloc(bytes ? bytes : 1));
    if (!frame->pixels) {
        log_printf("gif alloc error %d %d", screen->width, screen->height);
        std::free(frame);
        return nullptr;
    }
    if (previous && previous->pixels && previous->width == frame->width && previous->height == frame->height)
        std::memcpy(frame->pixels, previous->pixels, bytes);
    else
        std::memset(frame->pixels, 0, bytes);
    if (!pic->rows)
        return frame;

    // Pictures may reach past the screen and indices past the palette, both from the file:
    // pixels outside the screen are dropped and indices without an entry paint black.
    for (int32_t k = 0; k < pic->height; ++k) {
        int64_t y = int64_t(pic->top) + k;
        if (y < 0 || y >= screen->height)
            continue;
        const uint8_t *row = pic->rows[k];
        if (!row)
            continue;
        uint8_t *line = frame->pixels + size_t(y) * size_t(screen->width) * 4;
        for (int32_t l = 0; l < pic->width; ++l) {
            int64_t x = int64_t(pic->left) + l;
            if (x < 0 || x >= screen->width)
                continue;
            int index = row[l];
            if (index == transparent)
                continue;
            uint8_t *px = line + size_t(x) * 4;
            if (index < palette->count) {
                const uint8_t *entry = palette->entries + size_t(index) * 4;
                px[0] = entry[3];
                px[1] = entry[2];
                px[2] = entry[1];
            } else {
                px[0] = px[1] = px[2] = 0;
            }
            px[3] = 255;
        }
    }
    return frame;
}

picture **gif_to_frames(int32_t *count, const gif_file *gif)
{
    *count = 0;
    if (!gif || !gif->screen)
        return nullptr;
    int32_t pictures = 0;
    for (int32_t i = 0; i < gif->block_count; ++i)
        if (gif->blocks[i] && gif->blocks[i]->image)
            ++pictures;
    // One slot more than the pictures, so that the slot after the last frame made holds null.
    auto **frames = static_cast<picture **>(std::calloc(size_t(pictures) + 1, sizeof(picture *)));
    if (!frames)
        return nullptr;
    *count = pictures;

    const gif_extension *last_extension = nullptr;
    const picture *previous = nullptr;
    int32_t made = 0;
    // All frames together stay within what one tree may hold in indices, four bytes each.
    const int64_t frame_pixels = int64_t(gif->screen->width) * gif->screen->height;
    int64_t total_pixels = 0;
    for (int32_t i = 0; i < gif->block_count; ++i) {
        const gif_block *block = gif->blocks[i];
        if (!block)
            continue;
        if (block->extension)
            last_extension = block->extension;
        if (!block->image)
            continue;
        total_pixels += frame_pixels;
        picture *frame = nullptr;
        if (total_pixels <= gif_max_tree_pixels)
            frame = gif_picture_to_frame(block->image, last_extension, gif->screen, previous);
        else
            log_printf("gif alloc error %d %d", gif->screen->width, gif->screen->height);
        frames[made] = frame;
        if (!frame) {
            *count = made;
            break;
        }
        previous = frame;
        ++made;
    }
    return frames;
}
