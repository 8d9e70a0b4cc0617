// GIF coding speed on a 1280x720 frame sequence: quantizing a frame, writing the sequence
// as an animated GIF and reading it back (beside giflib reading the same bytes, when giflib
// is installed), each timed beside a memcpy of one frame (paired.h).
#include "bench/support/paired.h"
#include "codecs/gif.h"
#include "codecs/quantize.h"
#include "core/log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef WL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

// Measures three paths over synthetic frames held in memory, so no file access enters the timings.
// make_frame draws the pixels, make_tree quantizes eight of them into a GIF tree, and the fixture
// keeps that tree with its encoded bytes. The encoding benchmark writes the tree again and the
// decoding one reads the bytes back, both through shared(), which builds the fixture on first use.
// The quantizing benchmark needs neither and makes its own frame.
constexpr int width = 1280, height = 720, frame_count = 8;

void quiet_log(const char *, void *) {}

// Frame k: soft gradients with a moving disc and bands, like a captured visual.
std::vector<uint8_t> make_frame(int k)
{
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &px[(size_t(y) * width + size_t(x)) * 4];
            // The disc has radius 150 and its centre moves 60 pixels right per frame: x is 300 in
            // frame 0 and 720 in frame 7, so it stays inside the picture throughout.
            int dx = x - 300 - k * 60, dy = y - 360;
            bool disc = dx * dx + dy * dy < 150 * 150;
            // Diagonal stripes 40 pixels wide along x + y, shifted by 16 per frame. With k = 0, x
            // + y = 39 gives band 0 and x + y = 40 gives band 1.
            int band = ((x + y + k * 16) / 40) & 1;
            p[0] = uint8_t(disc ? 40 : (x * 255) / width);
            p[1] = uint8_t(disc ? 220 : (y * 255) / height);
            p[2] = uint8_t(band ? 200 : (x + y + k * 10) & 255);
            p[3] = 255;
        }
    return px;
}

// The animation as a tree: each frame quantized to its own 256-entry table.
gif_file *make_tree()
{
    gif_file *gif = gif_new();
    gif->screen->width = width;
    gif->screen->height = height;
    gif->screen->color_resolution = 8;
    gif->screen->palette_depth = 8;
    // One index buffer serves all the frames, so each frame's rows must be copied out before the
    // next quantizing overwrites it.
    std::vector<uint8_t> indices(size_t(width) * height);
    for (int k = 0; k < frame_count; ++k) {
        std::vector<uint8_t> px = make_frame(k);
        gif_picture *pic = gif_picture_new();
        pic->width = width;
        pic->height = height;
        pic->has_palette = 1;
        pic->palette_depth = 8;
        pic->palette->count = 256;
        // Four bytes per entry, 1024 in all, zeroed. The table must exist before gif_quantize,
        // which receives this palette.
        pic->palette->entries = static_cast<uint8_t *>(std::calloc(256, 4));
        gif_quantize(px.data(), width * height, indices.data(), pic->palette);
        pic->rows = static_cast<uint8_t **>(std::calloc(height, sizeof(uint8_t *)));
        for (int y = 0; y < height; ++y) {
            pic->rows[y] = static_cast<uint8_t *>(std::malloc(width));
            std::memcpy(pic->rows[y], &indices[size_t(y) * width], width);
        }
        gif_block *block = gif_block_new();
        // 0x2C is the image separator that introduces a picture in a GIF stream.
        block->intro = 0x2C;
        block->image = pic;
        gif_add_block(gif, block);
    }
    return gif;
}

// The members are filled in order: the tree first, then the bytes written from it. The tree is not
// freed here and lives as long as the process.
struct fixture {
    gif_file *tree;
    std::vector<uint8_t> bytes;
    fixture()
    {
        log_set_sink(quiet_log, nullptr);
        tree = make_tree();
        gif_output out{&bytes, false};
        gif_write_stream(&out, tree);
    }
};

fixture &shared()
{
    static fixture f;
    return f;
}

void gif_quantize_frame(benchmark::State &state)
{
    // Set here as well because this benchmark never calls shared(), whose fixture otherwise
    // installs the quiet sink.
    log_set_sink(quiet_log, nullptr);
    std::vector<uint8_t> px = make_frame(3);
    std::vector<uint8_t> indices(size_t(width) * height);
    gif_palette palette{256, static_cast<uint8_t *>(std::calloc(256, 4))};
    paired::run(state, [&] {
        gif_quantize(px.data(), width * height, indices.data(), &palette);
        benchmark::DoNotOptimize(indices.data());
    });
    std::free(palette.entries);
}
PAIRED_BENCHMARK(gif_quantize_frame);

void gif_encode_sequence(benchmark::State &state)
{
    fixture &f = shared();
    std::vector<uint8_t> out_bytes;
    // clear() keeps the capacity, so reserving the known size up front keeps buffer growth out of
    // the timed writes.
    out_bytes.reserve(f.bytes.size());
    paired::run(state, [&] {
        out_bytes.clear();
        gif_output out{&out_bytes, false};
        gif_write_stream(&out, f.tree);
        benchmark::DoNotOptimize(out_bytes.data());
    });
    state.counters["file_kB"] = double(f.bytes.size()) / 1024.0;
}
PAIRED_BENCHMARK(gif_encode_sequence);

#ifdef WL_HAVE_GIFLIB
struct memory_source {
    const std::vector<uint8_t> *bytes;
    size_t pos;
};

// Input callback for giflib: copies at most n bytes and advances pos, which never passes the end,
// so the subtraction cannot wrap. With 10 bytes left and n = 256 it returns 10, and after that 0.
int read_memory(GifFileType *file, GifByteType *dest, int n)
{
    auto *src = static_cast<memory_source *>(file->UserData);
    size_t left = src->bytes->size() - src->pos;
    size_t take = size_t(n) < left ? size_t(n) : left;
    std::memcpy(dest, src->bytes->data() + src->pos, take);
    src->pos += take;
    return int(take);
}

void decode_giflib(const std::vector<uint8_t> &bytes)
{
    memory_source src{&bytes, 0};
    int error = 0;
    GifFileType *file = DGifOpen(&src, read_memory, &error);
    // The null test comes first, so a failed open never reaches DGifSlurp. A wrong image count
    // also aborts, so that a partial decode is not timed as a full one.
    if (!file || DGifSlurp(file) != GIF_OK || file->ImageCount != frame_count)
        std::abort();
    DGifCloseFile(file, &error);
}
#endif

void gif_decode_sequence(benchmark::State &state)
{
    fixture &f = shared();
    // Freeing the tree is part of the timed work, as closing the file is on the giflib side.
    auto ours = [&] {
        gif_file *gif = gif_read_bytes(f.bytes.data(), f.bytes.size());
        benchmark::DoNotOptimize(gif);
        gif_free(gif);
    };
#ifdef WL_HAVE_GIFLIB
    paired::run(
        state, [] {}, ours, [&] { decode_giflib(f.bytes); }, "giflib DGifSlurp");
#else
    paired::run(state, ours);
#endif
}
PAIRED_BENCHMARK(gif_decode_sequence);

} // namespace
