// The shifter's maps (message 0): the twirl map from two grey pictures, the shift picture.
#include "sources/shifter/shifter.h"

#include "core/frames.h"
#include "core/memory.h"
#include "gfx/picture_load.h"

#include <algorithm>
#include <cstdlib>

// Turns three grey pictures into per-pixel lookups for the render size current at load. Two are
// folded into one table of source indexes for the twirl, the third keeps its raw bytes as
// distances for the shift. shifter_render reads both through shifter_data and leaves those steps
// out when the stored size is not its own.
shifter_maps shifter_data = {};

namespace {

// A grey picture of the render size loaded into pic, or false (pic then without pixels).
bool load_grey(const char *name, picture &pic, int32_t width, int32_t height)
{
    pic = {};
    if (picture_load(name, &pic, width, height) != 0)
        return false;
    if (pic.type == 1 && pic.pixels && pic.width == width && pic.height == height)
        return true;
    picture_free(&pic); // another kind, or not scaled: no data
    pic = {};
    return false;
}

} // namespace

void shifter_maps_release()
{
    if (shifter_data.twirl) {
        std::free(shifter_data.twirl);
        // The byte count comes from the stored width and height, so these are cleared only after
        // it.
        mem_usage -= int64_t{shifter_data.width} * shifter_data.height * 4;
    }
    if (shifter_data.shift.pixels)
        picture_free(&shifter_data.shift);
    shifter_data = {};
}

// The top three bits of a move x by -4..3, those of b move y by 0..7, held to the frame. At width
// 640, x 10, y 5, a 255, b 64 give 13 and 7, so 7 * 640 + 13 = 4493.
int32_t shifter_twirl_entry(int32_t x, int32_t y, uint8_t a, uint8_t b, int32_t width, int32_t height)
{
    const int32_t tx = std::clamp(x + (a >> 5) - 4, 0, width - 1);
    const int32_t ty = std::clamp(y + (b >> 5), 0, height - 1);
    return ty * width + tx;
}

void shifter_load()
{
    shifter_maps_release();
    const int32_t width = render_size.width, height = render_size.height;
    // Keeps the 32-bit product width * height * 4 below from overflowing.
    if (width <= 0 || height <= 0 || int64_t{width} * height * 4 > INT32_MAX)
        return;
    shifter_data.width = width;
    shifter_data.height = height;

    picture tx{}, ty{};
    const bool x_ok = load_grey("shifter\\twirl_x.tga", tx, width, height);
    const bool y_ok = load_grey("shifter\\twirl_y.tga", ty, width, height);
    int32_t *map = nullptr;
    // One missing picture leaves the twirl map null; the shift picture still loads.
    if (x_ok && y_ok && alloc_mem(&map, width * height * 4, 1)) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                map[i] = shifter_twirl_entry(x, y, tx.pixels[i], ty.pixels[i], width, height);
            }
        shifter_data.twirl = map;
    }
    if (x_ok)
        picture_free(&tx);
    if (y_ok)
        picture_free(&ty);
    load_grey("shifter\\shift.tga", shifter_data.shift, width, height);
}
