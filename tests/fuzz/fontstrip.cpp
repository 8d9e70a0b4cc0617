// Fuzz target: font-strip text with an arbitrary strip picture and text.
// Input: strip width (1 byte), strip height (1 byte), 12 text bytes, then the strip's bytes
// (padded with zeros to width x height).
#include "gfx/fontstrip.h"
#include "gfx/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 14)
        return 0;
    const int32_t w = 1 + data[0] % 96, h = 1 + data[1] % 40;
    char text[13] = {};
    std::memcpy(text, data + 2, 12);
    std::vector<uint8_t> strip(static_cast<size_t>(w) * h, 0);
    std::memcpy(strip.data(), data + 14, std::min(strip.size(), size - 14));
    picture pic{};
    pic.type = 1;
    pic.width = w;
    pic.height = h;
    pic.pixels = strip.data();

    const frame_size saved = render_size;
    render_size = {40, 30};
    std::vector<uint32_t> frame(40 * 31, 0);
    const uint8_t rgb[3] = {1, 2, 3};
    text_fontstrip_draw(frame.data(), &pic, static_cast<int8_t>(data[2]) / 4, static_cast<int8_t>(data[3]) / 4, text,
                        rgb);
    render_size = saved;
    return 0;
}
