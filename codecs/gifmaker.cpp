// The animated-GIF maker: one tree in progress, every frame with its own quantized table.
#include "codecs/gifmaker.h"
#include "codecs/gif.h"
#include "codecs/quantize.h"
#include "core/log.h"

#include <cstdlib>
#include <cstring>

namespace {

// A null gif means that no GIF is in progress. The palette record is held by value and outlives
// each GIF; its entries are a separate allocation that build_default_palette replaces.
struct gifmaker_state {
    gif_file *gif;
    gif_palette default_palette; // entries owned here
    int32_t width;
    int32_t height;
};

gifmaker_state gifmaker{};

// Spreads the index over 3 bits of red, 3 of green and 2 of blue, after a leading marker byte of
// 255. For k = 200 (binary 11001000) red is 0, green is 1 << 5 = 32 and blue is 192.
void build_default_palette(gif_palette *palette)
{
    auto *entries = static_cast<uint8_t *>(std::calloc(256, 4));
    // The new block is made before the old one is released, so a failed allocation leaves the
    // previous palette usable.
    if (!entries)
        return;
    for (int k = 0; k < 256; ++k) {
        entries[k * 4 + 0] = 255;
        entries[k * 4 + 1] = uint8_t((k & 7) << 5);
        entries[k * 4 + 2] = uint8_t(((k >> 3) & 7) << 5);
        entries[k * 4 + 3] = uint8_t(k & 0xC0);
    }
    std::free(palette->entries);
    palette->entries = entries;
    palette->count = 256;
}

// An extension block holding one label and the given sub-blocks; false when out of memory.
bool append_extension(int label, const uint8_t *const *parts, const int32_t *lengths, int32_t count)
{
    gif_extension *extension = gif_extension_new();
    gif_block *block = gif_block_new();
    if (!extension || !block) {
        gif_extension_free(extension);
        std::free(block);
        return false;
    }
    extension->label = label;
    for (int32_t i = 0; i < count; ++i) {
        gif_data *data = gif_data_new(lengths[i]);
        if (!data) {
            gif_extension_free(extension);
            std::free(block);
            return false;
        }
        std::memcpy(data->bytes, parts[i], size_t(lengths[i]));
        gif_extension_add_data(extension, data);
    }
    // Attached only once every part is copied, which is why the failure paths above free the
    // extension and the block separately.
    block->intro = 0x21;
    block->extension = extension;
    gif_add_block(gifmaker.gif, block);
    return true;
}

// The screen carries a copy of the default palette, so that the tree owns all it points to.
void set_screen()
{
    gif_screen *screen = gifmaker.gif->screen;
    if (!screen)
        return;
    screen->width = gifmaker.width;
    screen->height = gifmaker.height;
    screen->color_resolution = 8;
    screen->palette_depth = 8;
    gif_palette *palette = screen->palette;
    if (!palette || !gifmaker.default_palette.entries)
        return;
    auto *entries = static_cast<uint8_t *>(std::malloc(256 * 4));
    if (!entries)
        return;
    // Copied rather than shared: the tree and the default palette each free their own entries.
    std::memcpy(entries, gifmaker.default_palette.entries, 256 * 4);
    std::free(palette->entries);
    palette->entries = entries;
    palette->count = 256;
}

} // namespace

void gifmaker_reset_palette()
{
    build_default_palette(&gifmaker.default_palette);
}

void gifmaker_begin(int32_t width, int32_t height, int32_t loop_count)
{
    gif_free(gifmaker.gif);
    gifmaker.gif = gif_new();
    if (!gifmaker.gif)
        return;
    build_default_palette(&gifmaker.default_palette);
    // A negative size becomes 0, since add_frame converts both to size_t, where a negative would
    // turn into a huge allocation.
    gifmaker.width = width > 0 ? width : 0;
    gifmaker.height = height > 0 ? height : 0;
    static const uint8_t netscape[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // The count goes low byte first: 300 (0x012C) gives 1, 0x2C, 0x01. Bits above the low 16 are
    // dropped.
    const uint8_t loop[3] = {1, uint8_t(loop_count & 0xFF), uint8_t((loop_count >> 8) & 0xFF)};
    const uint8_t *parts[2] = {netscape, loop};
    const int32_t lengths[2] = {11, 3};
    append_extension(0xFF, parts, lengths, 2);
}

void gifmaker_add_frame(const uint8_t *pixels, int32_t delay)
{
    if (!gifmaker.gif || !pixels)
        return;
    // Applied again for each frame, so a palette rebuilt in between reaches the screen here.
    set_screen();
    const int32_t w = gifmaker.width, h = gifmaker.height;
    const size_t area = size_t(w) * size_t(h);

    gif_picture *pic = gif_picture_new();
    // The extra byte keeps the request above zero for an empty frame, so that null can only mean a
    // failed allocation. The row allocations below do the same.
    auto *plane = static_cast<uint8_t *>(std::calloc(area + 1, 1));
    auto *entries = static_cast<uint8_t *>(std::calloc(256, 4));
    auto *rows = static_cast<uint8_t **>(std::calloc(size_t(h) + 1, sizeof(uint8_t *)));
    gif_block *block = gif_block_new();
    bool ok = pic && plane && entries && rows && block;
    for (int32_t y = 0; ok && y < h; ++y) {
        rows[y] = static_cast<uint8_t *>(std::malloc(size_t(w) + 1));
        ok = rows[y] != nullptr;
    }
    // Nothing of this frame has joined the tree yet, so giving up here keeps the earlier frames
    // intact. Rows not reached are still null from calloc, and freeing them does nothing.
    if (!ok) {
        log_printf("gif alloc error %d %d", w, h);
        if (rows)
            for (int32_t y = 0; y < h; ++y)
                std::free(rows[y]);
        std::free(rows);
        std::free(entries);
        std::free(plane);
        std::free(block);
        gif_picture_free(pic);
        return;
    }

    // Flags 0, the delay low byte first, then a transparent index that the zero flags leave
    // unused. A delay of 300 gives 0, 0x2C, 1, 0.
    const uint8_t control[4] = {0, uint8_t(delay & 0xFF), uint8_t((delay >> 8) & 0xFF), 0};
    const uint8_t *parts[1] = {control};
    const int32_t lengths[1] = {4};
    // A graphic control applies to the image that follows it, so it is added after the allocations
    // have succeeded and before the image block.
    append_extension(0xF9, parts, lengths, 1);

    for (int k = 0; k < 256; ++k)
        entries[k * 4] = 255;
    // From here the picture holds the entries. The count has to be set before the quantizer runs,
    // which reads it as the number of colours wanted.
    std::free(pic->palette->entries);
    pic->palette->entries = entries;
    pic->palette->count = 256;
    // If the quantizer runs out of memory, the zeroed plane and entries still make a valid frame,
    // all black.
    gif_quantize(pixels, int32_t(area), plane, pic->palette);

    pic->width = w;
    pic->height = h;
    pic->has_palette = 1;
    pic->interlaced = 0;
    pic->palette_depth = 8;
    // Each row its own allocation, as the tree's release expects.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(rows[y], plane + size_t(y) * size_t(w), size_t(w));
    pic->rows = rows;
    std::free(plane);

    block->intro = 0x2C;
    block->image = pic;
    gif_add_block(gifmaker.gif, block);
}

int gifmaker_save(const char *path)
{
    return gif_write_file(path, gifmaker.gif);
}

int gifmaker_save_in(const char *folder, const char *name)
{
    return gif_write_file_in(folder, name, gifmaker.gif);
}
