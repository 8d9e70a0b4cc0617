// Allocation, conversion and release of pictures.
#include "gfx/picture.h"

#include "core/memory.h"

#include <cstdlib>

namespace {

// Anything other than type 1 counts as four bytes per pixel; a zeroed record gives 0.
int64_t block_bytes(const picture &pic)
{
    int64_t n = static_cast<int64_t>(pic.width) * pic.height;
    return pic.type == 1 ? n : n * 4;
}

int alloc_picture(picture *pic, int32_t w, int32_t h, uint8_t type, int bytes_per_pixel)
{
    // Must run before the fields below change, since picture_free works out the old block's size
    // from the old type, width and height.
    if (pic->pixels)
        picture_free(pic);
    int64_t bytes = static_cast<int64_t>(w) * h * bytes_per_pixel;
    // Sizes past the 32-bit byte count (or negative) cannot be met: fail them like a refusal.
    int ok = alloc_mem(&pic->pixels, bytes > INT32_MAX || bytes < 0 ? -1 : static_cast<int32_t>(bytes), 1);
    pic->type = type;
    pic->width = w;
    pic->height = h;
    return ok;
}

} // namespace

int img_alloc_rgba(picture *pic, int32_t w, int32_t h)
{
    return alloc_picture(pic, w, h, 2, 4);
}

int img_alloc_grey(picture *pic, int32_t w, int32_t h)
{
    return alloc_picture(pic, w, h, 1, 1);
}

void img_grey_to_rgba_into(const picture *grey, uint32_t *out)
{
    const int64_t count = static_cast<int64_t>(grey->width) * grey->height;
    // The multiplication copies the byte into B, G and R and leaves A at 0: 0x80 becomes
    // 0x00808080.
    for (int64_t i = 0; i < count; ++i)
        out[i] = grey->pixels[i] * 0x010101u;
}

int img_grey_to_rgba(picture *pic)
{
    if (pic->type != 1)
        return 0;
    int64_t count = static_cast<int64_t>(pic->width) * pic->height;
    // At most 536,870,911 pixels pass, as four bytes each must fit the int32_t size handed to
    // alloc_mem.
    if (count * 4 > INT32_MAX)
        return 0;
    uint8_t *block = nullptr;
    if (!alloc_mem(&block, static_cast<int32_t>(count * 4), 0))
        return 0;
    img_grey_to_rgba_into(pic, reinterpret_cast<uint32_t *>(block));
    // The grey block is released only once its pixels are converted, and while type is still 1, so
    // count bytes are subtracted before count * 4 are added.
    picture_free(pic);
    mem_usage.fetch_add(count * 4);
    pic->pixels = block;
    pic->type = 2;
    return 1;
}

void picture_free(picture *pic)
{
    std::free(pic->pixels);
    mem_usage.fetch_sub(block_bytes(*pic));
}

picture img_frame_picture(uint32_t *frame)
{
    // Zeroing leaves the palette pointers null and alpha_kind 0.
    picture pic{};
    pic.type = 2;
    pic.width = render_size.width;
    pic.height = render_size.height;
    pic.pixels = reinterpret_cast<uint8_t *>(frame);
    return pic;
}
