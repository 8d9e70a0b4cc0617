// Emboss light maps: curves, map building, border refill and the grey variant.
#include "kernels/emboss.h"

#include "gfx/picture_load.h"
#include "gfx/pixelops.h"
#include "gfx/tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Lights a frame by treating brightness slopes between neighbouring pixels as coordinates into a
// 512 x 512 map. emboss_light_load must fill the shared light picture before
// emboss_light_map_build can bend it through a curve and place it in a caller's map. The colour
// and grey kernels then read that map for each frame, build the relief in work, combine it with
// the frame and finish by refilling the border.
picture emboss_light_picture = {};

// Indexed by a light picture byte and reached in full only at level 127. Entries do not strictly
// rise (entry 5 is 8, entry 6 is 7), so code must not assume the curve can be inverted.
const uint8_t emboss_curve_bright[256] = {
      0,   2,   2,   5,   5,   8,   7,  10,  10,  12,  15,  15,  18,  18,  21,  23,
     23,  26,  28,  29,  29,  31,  32,  32,  34,  37,  38,  40,  40,  41,  44,  45,
     46,  46,  48,  49,  52,  53,  55,  57,  57,  59,  60,  63,  64,  65,  67,  68,
     71,  73,  74,  76,  77,  79,  81,  83,  85,  87,  88,  89,  91,  93,  95,  96,
     98, 100, 101, 103, 105, 106, 110, 111, 114, 116, 116, 119, 120, 122, 123, 127,
    128, 130, 132, 133, 135, 138, 139, 141, 143, 144, 146, 148, 150, 152, 153, 154,
    157, 159, 161, 162, 164, 166, 168, 170, 170, 174, 174, 175, 178, 178, 182, 182,
    183, 185, 187, 189, 190, 192, 193, 195, 195, 197, 200, 200, 202, 203, 204, 206,
    206, 208, 210, 211, 212, 213, 214, 215, 215, 217, 219, 220, 220, 221, 223, 223,
    225, 226, 226, 227, 228, 228, 229, 230, 231, 231, 232, 234, 234, 234, 235, 235,
    236, 237, 237, 238, 239, 239, 240, 241, 241, 241, 242, 243, 243, 244, 243, 244,
    245, 245, 246, 245, 246, 247, 247, 246, 247, 248, 248, 247, 249, 249, 249, 249,
    249, 250, 250, 250, 250, 249, 251, 251, 250, 251, 251, 251, 252, 252, 252, 252,
    252, 252, 252, 253, 253, 253, 252, 253, 252, 253, 253, 253, 253, 253, 254, 254,
    254, 254, 253, 254, 253, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

// The counterpart for levels below 64, reached in full at level 0; its long run of zeros turns the
// darker light values black.
const uint8_t emboss_curve_dark[256] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   1,   2,   1,   1,   1,   1,   1,   1,   1,   2,   3,
      2,   3,   3,   3,   2,   4,   4,   4,   3,   4,   5,   5,   5,   6,   6,   7,
      8,   7,   7,   8,   8,   9,  10,   9,  11,  11,  11,  12,  14,  13,  14,  15,
     16,  16,  18,  18,  20,  21,  21,  23,  25,  26,  26,  26,  28,  27,  30,  29,
     31,  31,  32,  32,  34,  33,  36,  36,  37,  38,  39,  39,  40,  41,  43,  44,
     45,  46,  48,  49,  50,  51,  53,  54,  55,  56,  58,  59,  60,  61,  64,  65,
     66,  67,  70,  71,  73,  73,  76,  77,  79,  80,  82,  85,  86,  87,  89,  91,
     93,  94,  96,  97,  99, 102, 104, 105, 106, 109, 110, 113, 114, 116, 119, 120,
    121, 125, 126, 128, 130, 132, 133, 135, 136, 139, 142, 144, 145, 148, 150, 152,
    153, 154, 156, 158, 160, 162, 164, 167, 169, 171, 171, 173, 176, 178, 179, 182,
    183, 186, 188, 190, 192, 194, 196, 198, 198, 200, 202, 204, 205, 208, 210, 210,
    212, 214, 216, 218, 218, 220, 222, 224, 226, 226, 228, 231, 231, 232, 235, 236,
    237, 238, 241, 240, 242, 242, 245, 246, 247, 249, 249, 251, 250, 253, 253, 255,
};

// Bakes level into a 256-entry curve first, so placing the picture costs one lookup per entry.
void emboss_light_map_build(uint8_t *map, int x, int y, int level)
{
    const picture &pic = emboss_light_picture;
    // The copy below reads 256 rows of 256 single bytes, so a picture of another size or type is
    // refused before anything is written.
    if (!pic.pixels || pic.type != 1 || pic.width != 256 || pic.height != 256)
        return;
    // With offsets held to 32 either way, the window stays within rows and columns 96 to 415 of
    // the map.
    x = std::clamp(x, -32, 32);
    y = std::clamp(y, -32, 32);
    level = std::clamp(level, 0, 127);
    const uint8_t *target = level >= 64 ? emboss_curve_bright : emboss_curve_dark;
    const int weight = level >= 64 ? level - 64 : 63 - level;
    uint8_t curve[256];
    // At level 96 the weight is 32, so entry 100, whose bright target is 164, becomes 100 + 64 *
    // 32 / 63 = 132. At weight 0 the curve is the identity.
    for (int i = 0; i < 256; ++i)
        curve[i] = static_cast<uint8_t>(i + (target[i] - i) * weight / 63);
    for (int r = 0; r < 256; ++r) {
        uint8_t *row = map + static_cast<size_t>(128 + y + r) * 512 + 128 + x;
        const uint8_t *from = pic.pixels + static_cast<size_t>(r) * 256;
        for (int c = 0; c < 256; ++c)
            row[c] = curve[from[c]];
    }
}

void emboss_light_load()
{
    if (emboss_light_picture.pixels) {
        picture_free(&emboss_light_picture);
        // Cleared before loading so that the old pixel pointer cannot be taken for a loaded
        // picture.
        emboss_light_picture.pixels = nullptr;
    }
    if (picture_load("wendarolith\\posteffects\\emboss_light.tga", &emboss_light_picture, -1, -1) != 0)
        emboss_light_picture.pixels = nullptr;
}

// Slopes are read from frame while results go to work, so every pixel sees unlit neighbours; the
// frame changes only in the blend afterwards.
void emboss_lightmap(uint32_t *frame, uint32_t *work, const uint8_t *map, int type, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w < 3 || h < 3)
        return;
    // Only the cross-fade of type 0 uses level here; the brightness curve is already in the map.
    level = std::clamp(level, 0, 127);
    std::memset(work, 0, static_cast<size_t>(w) * h * 4);
    const auto *src = reinterpret_cast<const uint8_t *>(frame);
    auto *dst = reinterpret_cast<uint8_t *>(work);
    const size_t stride = 4 * static_cast<size_t>(w);
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) {
                // Each difference lies in -255..255, so adding 255 gives an index of 0..510 on
                // both axes. A flat area reads row 255, column 255, which is picture pixel (127,
                // 127) when the map was built without an offset.
                const int dx = src[at - 4 + c] - src[at + 4 + c];
                const int dy = src[at - stride + c] - src[at + stride + c];
                dst[at + c] = map[(dy + 255) * 512 + dx + 255];
            }
        }
    switch (type) {
    // Scales 0..127 to 0..255: level 64 gives 128 and level 127 gives 255.
    case 0: pix_crossfade(frame, work, level * 255 / 127, -1); break;
    case 1: pix_add_sat(frame, work); break;
    case 2: pix_sub_sat(frame, work); break;
    default: break;
    }
    // The ring of work is still zero, so a cross-fade would darken the frame's edge; copying the
    // lit ring inside it hides that.
    frame_border_copy1(frame);
}

void frame_border_copy1(uint32_t *frame)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w < 3 || h < 3)
        return;
    // The top and bottom rows must be filled before the side columns, because the loop below takes
    // the corners from row[1] and row[w - 2] of those rows.
    std::memcpy(frame + 1, frame + w + 1, static_cast<size_t>(w - 2) * 4);
    std::memcpy(frame + static_cast<size_t>(h - 1) * w + 1, frame + static_cast<size_t>(h - 2) * w + 1,
                static_cast<size_t>(w - 2) * 4);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        row[0] = row[1];
        row[w - 1] = row[w - 2];
    }
}

// Works in two passes because the slopes need the frame's original blue bytes: the first fills a
// byte plane in work, the second overwrites the frame.
void emboss_lightmap_grey640(uint32_t *frame, uint32_t *work, const uint8_t *map, int type)
{
    constexpr int32_t w = 640, h = 480;
    // Loop bounds and strides are fixed constants, so another render size would be addressed
    // wrongly.
    if (render_size.width != w || render_size.height != h)
        return;
    std::memset(work, 0, static_cast<size_t>(w) * h * 4);
    auto *plane = reinterpret_cast<uint8_t *>(work);
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) {
            const uint32_t *p = frame + static_cast<size_t>(y) * w + x;
            const int left = p[-1] & 0xFF, right = p[1] & 0xFF, up = p[-w] & 0xFF, down = p[w] & 0xFF;
            // Here the offset is 256, giving indexes 1..511, so a flat area reads row 256, column
            // 256, one entry further along each axis than in emboss_lightmap.
            plane[y * w + x] = map[(up - down + 256) * 512 + (left - right + 256)];
        }
    if (type >= 0 && type <= 2) {
        for (int32_t i = 0; i < w * h; ++i) {
            const int e = plane[i];
            const int c = frame[i] & 0xFF;
            // Masking to seven bits keeps the coltab row in range: e = 200 becomes 72, selecting
            // row 200 for type 1 and row 55 for type 2. Type 0 uses e unmasked.
            const int g = type == 0 ? e : type == 1 ? coltab[128 + (e & 127)][c] : coltab[127 - (e & 127)][c];
            frame[i] = static_cast<uint32_t>(g) * 0x010101u;
        }
    }
    frame_border_copy1(frame);
}
