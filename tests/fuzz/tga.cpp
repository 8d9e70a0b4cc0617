// Feeds arbitrary bytes to the TGA readers: as a file on disk (in a private folder), whole
// and at a distance from the end of the file, and packed into a data pack entry the way the
// pack builder stores it.
#include "core/pack_format.h"
#include "gfx/tga.h"
#include "tests/fuzz/private_folder.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void release(picture &p)
{
    std::free(p.pixels);
    std::free(p.palette_planes);
    std::free(p.palette_rgb);
}

// Every row of a picture read without its decode, with and without alpha by turns.
void read_rows(const tga_stored &s)
{
    std::vector<uint32_t> row(static_cast<size_t>(s.width));
    for (int32_t r = 0; r < s.height; ++r)
        tga_stored_row(s, r, row.data(), r % 2 == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready)
        return 0;
    static const std::string path = "input.tga";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // With a colour-mapped file's palettes asked for here, without them (as picture loading
    // reads) in the other reads.
    picture p{};
    if (tga_load(path.c_str(), 0, &p, nullptr, tga_palettes::keep) == 0)
        release(p);
    picture h{};
    tga_read_header(path.c_str(), 0, &h);
    decode_blocks held;
    tga_stored stored;
    if (tga_load_stored(path.c_str(), 0, &stored, &held) == 0)
        read_rows(stored);
    // The picture again, as if it ended a larger file: the first byte picks the distance.
    if (size > 0) {
        picture q{};
        if (tga_load(path.c_str(), static_cast<int32_t>(size - data[0] % (size + 1)), &q) == 0)
            release(q);
    }
    // The same bytes as a pack entry: masked size word, then the scrambled zlib stream.
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(size)) + 4);
    uLongf packed_size = packed.size() - 4;
    if (compress(packed.data() + 4, &packed_size, data, static_cast<uLong>(size)) == Z_OK) {
        const uint32_t word = static_cast<uint32_t>(size) ^ pack_unpacked_size_mask;
        for (int i = 0; i < 4; ++i)
            packed[i] = static_cast<uint8_t>(word >> (8 * i));
        pack_scramble(packed.data() + 4, static_cast<int32_t>(packed_size));
        f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(packed.data(), 1, packed_size + 4, f);
            std::fclose(f);
            picture e{};
            const auto entry = static_cast<int32_t>(packed_size + 4);
            if (tga_load_datapack(path.c_str(), entry, entry, &e) == 0)
                release(e);
            if (tga_load_datapack_stored(path.c_str(), entry, entry, &stored, &held) == 0)
                read_rows(stored);
        }
    }
    std::remove(path.c_str());
    return 0;
}
