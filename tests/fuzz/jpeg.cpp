// Feeds arbitrary bytes to the JPEG loader as a file on disk (in a private folder), whole and
// as the tail of a larger file. Headers may claim any size: the loader refuses what passes
// its pixel limit and fails streams that end long before the picture they claim.
#include "gfx/jpeg.h"
#include "tests/fuzz/private_folder.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready || size == 0)
        return 0;
    const char *path = "input.bin";
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return 0;
    static const uint8_t junk[37] = {0xFF, 0xD8, 0xFF};
    std::fwrite(junk, 1, sizeof junk, f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    picture p{};
    if (jpeg_load_file(path, static_cast<int32_t>(size), &p) == 1)
        std::free(p.pixels);
    picture q{};
    if (jpeg_load_file(path, 0, &q) == 1)
        std::free(q.pixels);
    return 0;
}
