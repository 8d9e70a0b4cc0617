// Fuzz target: TrueType text layout and rendering with arbitrary text and parameters.
// The font is DejaVu Sans (fonts-dejavu-core), copied into a private data folder.
// Input: size, flags (bit 0 wide, bit 1 reuse, bit 2 length -1, bit 3 a large reused
// block), mx and my (signed, kept small), xscale and
// linescale (signed, in sixteenths), then the text bytes.
#include "gfx/picture.h"
#include "gfx/truetype.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
bool enter_private_folder()
{
    if (!fuzz_private_folder::enter())
        return false;
    std::error_code ec;
    std::filesystem::create_directories("dat", ec);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "dat/f.ttf", ec);
    if (ec)
        return false;
    font_truetype_init();
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter_private_folder();
    if (!ready || size < 6)
        return 0;
    const uint8_t font_size = data[0] % 64;
    const bool wide = data[1] & 1, reuse = data[1] & 2;
    const int32_t mx = static_cast<int8_t>(data[2]) / 4, my = static_cast<int8_t>(data[3]) / 4;
    const float xscale = static_cast<int8_t>(data[4]) / 16.0f, linescale = static_cast<int8_t>(data[5]) / 16.0f;
    std::vector<uint8_t> text(data + 6, data + size);
    text.push_back(0);
    const int32_t length = (data[1] & 4) ? -1 : static_cast<int32_t>(size - 6);

    picture pic{};
    std::vector<uint8_t> held;
    if (reuse) {
        // A block of some size: big enough or not, the layer must stay inside it.
        held.assign((data[1] & 8) ? size_t{1} << 20 : static_cast<size_t>(data[0]) * 37 + 1, 0);
        pic.type = 1;
        pic.width = static_cast<int32_t>(held.size());
        pic.height = 1;
        pic.pixels = held.data();
    }
    if (text_truetype_draw(text.data(), wide, length, "f.ttf", font_size, xscale, linescale, &pic, mx, my,
                           reuse) == 0 &&
        !reuse)
        std::free(pic.pixels);
    return 0;
}
