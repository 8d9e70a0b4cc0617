// Loading a 1280x720 JPEG (4:2:0 chroma) from a file into a 32-bit picture, each
// load timed beside a memcpy of the frame (paired.h), and beside libjpeg-turbo decoding the
// same file straight to B, G, R, A rows with the same settings (plain chroma replication),
// the least any loader over the library can take.
#include "bench/support/paired.h"
#include "gfx/jpeg.h"
#include "gfx/picture.h"
#include "tests/support/jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int W = paired::frame_width, H = paired::frame_height;

// A picture-like frame (soft gradients with noise) encoded as a JPEG file image.
std::vector<uint8_t> encode_frame()
{
    std::vector<uint8_t> rgb(static_cast<size_t>(W) * H * 3);
    uint32_t s = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            s = s * 1664525u + 1013904223u;
            const int n = static_cast<int>(s >> 28);
            uint8_t *p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
            p[0] = static_cast<uint8_t>(((x + y) / 8 + n) & 0xFF);
            p[1] = static_cast<uint8_t>((y * 255 / H + n) & 0xFF);
            p[2] = static_cast<uint8_t>((x * 255 / W + n) & 0xFF);
        }
    return jpeg_encode(W, H, JCS_RGB, rgb, 2);
}

// The encoded frame in a file of its own, removed at exit.
struct jpeg_file {
    std::string path;
    jpeg_file()
    {
        char name[] = "/tmp/bench_jpeg_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        const std::vector<uint8_t> bytes = encode_frame();
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        close(fd);
        path = name;
    }
    ~jpeg_file() { unlink(path.c_str()); }
};

void library_decode_bgra(const char *path, uint8_t *pixels)
{
    FILE *file = std::fopen(path, "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
}

void jpeg_load_1280x720(benchmark::State &state)
{
    static jpeg_file file;
    std::vector<uint8_t> pixels(paired::frame_bytes);
    paired::run(
        state, [] {},
        [&] {
            picture pic{};
            if (!jpeg_load_file(file.path.c_str(), 0, &pic))
                std::abort();
            std::free(pic.pixels);
        },
        [&] {
            library_decode_bgra(file.path.c_str(), pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        },
        "libjpeg-turbo to BGRA");
}
PAIRED_BENCHMARK(jpeg_load_1280x720);

} // namespace
