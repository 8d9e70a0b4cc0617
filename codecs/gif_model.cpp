// The GIF tree's records: creation, appending and release.
#include "codecs/gif.h"

#include <cstdlib>
#include <cstring>

namespace {

gif_palette *palette_new()
{
    return static_cast<gif_palette *>(std::calloc(1, sizeof(gif_palette)));
}

void palette_free(gif_palette *palette)
{
    if (!palette)
        return;
    std::free(palette->entries);
    std::free(palette);
}

// Grows a pointer array by one slot and stores item there. The count only grows when the
// array could be grown, so a failed reallocation drops the item instead of writing through null.
template <typename T>
bool append_slot(T **&array, int32_t &count, T *item)
{
    // A failed realloc leaves the old array valid and still owned by the record, hence the
    // separate pointer. On false, item remains the caller's to free.
    auto *grown = static_cast<T **>(std::realloc(array, sizeof(T *) * (size_t(count) + 1)));
    if (!grown)
        return false;
    array = grown;
    array[count++] = item;
    return true;
}

} // namespace

// The tree comes back without a screen when the screen or its palette record cannot be allocated,
// so callers must check for it; a screen that is there starts with an empty palette.
gif_file *gif_new()
{
    auto *gif = static_cast<gif_file *>(std::calloc(1, sizeof(gif_file)));
    if (!gif)
        return nullptr;
    std::memcpy(gif->signature, "GIF87a", 6);
    gif->screen = static_cast<gif_screen *>(std::calloc(1, sizeof(gif_screen)));
    if (gif->screen) {
        gif->screen->palette = palette_new();
        if (!gif->screen->palette) {
            std::free(gif->screen);
            gif->screen = nullptr;
        }
    }
    return gif;
}

void gif_free(gif_file *gif)
{
    if (!gif)
        return;
    if (gif->screen) {
        palette_free(gif->screen->palette);
        std::free(gif->screen);
    }
    for (int32_t i = 0; i < gif->block_count; ++i)
        if (gif->blocks[i])
            gif_block_free(gif->blocks[i]);
    std::free(gif->blocks);
    std::free(gif);
}

// Takes ownership of the block. It is freed here when the array cannot grow, so the caller must
// not touch it afterwards.
void gif_add_block(gif_file *gif, gif_block *block)
{
    if (!append_slot(gif->blocks, gif->block_count, block))
        gif_block_free(block);
}

gif_block *gif_block_new()
{
    return static_cast<gif_block *>(std::calloc(1, sizeof(gif_block)));
}

void gif_block_free(gif_block *block)
{
    if (!block)
        return;
    // A block read from a file holds a picture or an extension, not both; the two release
    // functions accept null for the other.
    gif_picture_free(block->image);
    gif_extension_free(block->extension);
    std::free(block);
}

// The palette record has count 0 until a local table is read, which makes gif_picture_to_frame
// fall back to the screen's palette. rows stays null until the size is known.
gif_picture *gif_picture_new()
{
    auto *pic = static_cast<gif_picture *>(std::calloc(1, sizeof(gif_picture)));
    if (!pic)
        return nullptr;
    pic->palette = palette_new();
    if (!pic->palette) {
        std::free(pic);
        return nullptr;
    }
    return pic;
}

void gif_picture_free(gif_picture *picture)
{
    if (!picture)
        return;
    palette_free(picture->palette);
    // height is the only record of how many rows were allocated, so it must not change while rows
    // is set: a smaller value leaks rows, a larger one can run past the array.
    if (picture->rows) {
        for (int32_t i = 0; i < picture->height; ++i)
            std::free(picture->rows[i]);
        std::free(picture->rows);
    }
    std::free(picture);
}

gif_extension *gif_extension_new()
{
    return static_cast<gif_extension *>(std::calloc(1, sizeof(gif_extension)));
}

void gif_extension_free(gif_extension *extension)
{
    if (!extension)
        return;
    for (int32_t i = 0; i < extension->data_count; ++i) {
        if (extension->data[i]) {
            std::free(extension->data[i]->bytes);
            std::free(extension->data[i]);
        }
    }
    std::free(extension->data);
    std::free(extension);
}

void gif_extension_add_data(gif_extension *extension, gif_data *data)
{
    // The extension owns data from here on; without a slot for it, data is freed at once.
    if (!append_slot(extension->data, extension->data_count, data) && data) {
        std::free(data->bytes);
        std::free(data);
    }
}

gif_data *gif_data_new(int32_t n)
{
    if (n < 0)
        return nullptr;
    auto *data = static_cast<gif_data *>(std::calloc(1, sizeof(gif_data)));
    if (!data)
        return nullptr;
    // One byte at least, so that an empty sub-block still has a buffer to point at.
    data->bytes = static_cast<uint8_t *>(std::calloc(size_t(n) + 1, 1));
    if (!data->bytes) {
        std::free(data);
        return nullptr;
    }
    // length leaves out the spare byte. As the buffer is zeroed, a sub-block cut short by the end
    // of the file ends in zeros.
    data->length = n;
    return data;
}
