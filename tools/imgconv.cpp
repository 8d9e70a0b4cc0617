// imgconv: converts a TGA or JPEG picture into a TGA file, for looking at pictures the
// engine's readers and scalers produce.
//
//   imgconv <input.tga|.jpg|.jpeg> <output.tga> [width height]
//
// The input is read with the engine's own readers (colour-mapped TGA files come out as their
// grey indices, 32-bit files lose their alpha); with a size, the picture is first resampled
// by the engine's bilinear scaler. 32-bit pictures are written as 24-bit true colour, 8-bit
// ones as grey.
#include "gfx/jpeg.h"
#include "gfx/scale.h"
#include "gfx/tga.h"
#include "tools/tga_output.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s input.(tga|jpg|jpeg) output.tga [width height]\n", argv[0]);
        return 2;
    }
    std::string in = argv[1];
    std::string lowered = in;
    for (char &c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    picture pic{};
    bool ok = false;
    if (ends_with(lowered, ".tga"))
        ok = tga_load(in.c_str(), 0, &pic) == 0;
    else if (ends_with(lowered, ".jpg") || ends_with(lowered, ".jpeg"))
        ok = jpeg_load_file(in.c_str(), 0, &pic) == 1;
    if (!ok || !pic.pixels) {
        std::fprintf(stderr, "imgconv: cannot read %s\n", argv[1]);
        return 1;
    }

    if (argc == 5) {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        if (w < 1 || h < 1 || w > 65535 || h > 65535) {
            std::fprintf(stderr, "imgconv: bad size %s x %s\n", argv[3], argv[4]);
            std::free(pic.pixels);
            return 2;
        }
        gfxlib_bilinear_weights_fill();
        const int bpp = pic.type == 2 ? 4 : 1;
        auto *block = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(w) * h, bpp));
        if (!block) {
            std::fprintf(stderr, "imgconv: out of memory\n");
            std::free(pic.pixels);
            return 1;
        }
        if (pic.type == 2)
            img_scale_bilinear_rgba(reinterpret_cast<uint32_t *>(block), w, h,
                                    reinterpret_cast<const uint32_t *>(pic.pixels), pic.width, pic.height, 0, 0);
        else
            img_scale_bilinear_grey(block, w, h, pic.pixels, pic.width, pic.height, 0, 0);
        std::free(pic.pixels);
        pic.pixels = block;
        pic.width = w;
        pic.height = h;
    }
    const int result = tga_save_at(argv[2], pic.pixels, pic.width, pic.height, pic.type == 2 ? 2 : 1);
    std::free(pic.pixels);
    if (result != 0) {
        std::fprintf(stderr, "imgconv: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
