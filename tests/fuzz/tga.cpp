// Feeds arbitrary bytes to the TGA readers as a file on disk, whole and at a distance from
// the end of the file.
#include "engine/log.h"
#include "gfx/tga.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void quiet(const char *, void *) {}

void release(picture &p)
{
    std::free(p.pixels);
    std::free(p.palette_planes);
    std::free(p.palette_rgb);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    log_set_sink(quiet, nullptr);
    static const std::string path = "/tmp/wl-fuzz-tga-" + std::to_string(getpid()) + ".tga";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    picture p{};
    if (tga_load(path.c_str(), 0, &p) == 0)
        release(p);
    picture h{};
    tga_read_header(path.c_str(), 0, &h);
    // The picture again, as if it ended a larger file: the first byte picks the distance.
    if (size > 0) {
        picture q{};
        if (tga_load(path.c_str(), static_cast<int32_t>(size - data[0] % (size + 1)), &q) == 0)
            release(q);
    }
    std::remove(path.c_str());
    return 0;
}
