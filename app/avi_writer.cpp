// Uncompressed AVI files: a fixed 2048-byte header, "00db" frame chunks and an "idx1" index.
#include "app/avi_writer.h"

#include "engine/clock.h"
#include "platform/platform.h"

#include <array>
#include <cstring>
#include <vector>

int64_t avi_size_limit = int64_t{1} << 30;

namespace {

constexpr int64_t header_size = 2048;

struct writer_state {
    int handle = -1;
    int32_t width = 0, height = 0, fps = 0;
    int64_t row_bytes = 0;   // width x 3 padded to a multiple of 4
    int64_t frame_bytes = 0; // row_bytes x height: every frame chunk's data
    int32_t frames = 0;
    bool failed = false;     // a write fell short: no further frames
    std::vector<uint8_t> buffer;
};
writer_state avi;

void put32(uint8_t *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(uint8_t *at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put_id(uint8_t *at, const char *id)
{
    std::memcpy(at, id, 4);
}

// The header of a 320 x 200 file of three frames at 25 frames a second, as the template
// holds it, with the frame size patched in.
std::array<uint8_t, header_size> header_for(int32_t width, int32_t height)
{
    std::array<uint8_t, header_size> h{};
    uint8_t *b = h.data();
    put_id(b + 0, "RIFF");
    put32(b + 4, 578120);
    put_id(b + 8, "AVI ");
    put_id(b + 12, "LIST");
    put32(b + 16, 192);
    put_id(b + 20, "hdrl");
    put_id(b + 24, "avih");
    put32(b + 28, 56);
    put32(b + 32, 40000);   // microseconds per frame
    put32(b + 44, 0x810);   // AVIF_HASINDEX | AVIF_TRUSTCKTYPE
    put32(b + 48, 3);       // total frames
    put32(b + 56, 1);       // streams
    put32(b + 60, 192000);  // suggested buffer size
    put32(b + 64, 320);
    put32(b + 68, 200);
    put_id(b + 88, "LIST");
    put32(b + 92, 116);
    put_id(b + 96, "strl");
    put_id(b + 100, "strh");
    put32(b + 104, 56);
    put_id(b + 108, "vids");
    put_id(b + 112, "DIB ");
    put32(b + 128, 40000);   // scale
    put32(b + 132, 1000000); // rate
    put32(b + 140, 3);       // length
    put32(b + 144, 192000);  // suggested buffer size
    put32(b + 148, 8500);    // quality
    put16(b + 160, 320);     // frame rectangle right, bottom
    put16(b + 162, 200);
    put_id(b + 164, "strf");
    put32(b + 168, 40);
    put32(b + 172, 40);      // bitmap header size
    put32(b + 176, 320);
    put32(b + 180, 200);     // positive: rows bottom-up
    put16(b + 184, 1);       // planes
    put16(b + 186, 24);      // bits per pixel
    put32(b + 192, 192000);  // image size
    put_id(b + 212, "JUNK");
    put32(b + 216, 1816);
    put_id(b + 2036, "LIST");
    put32(b + 2040, 576028);
    put_id(b + 2044, "movi");

    for (int offset : {64, 160, 176})
        put16(b + offset, static_cast<uint32_t>(width));
    for (int offset : {68, 162, 180})
        put16(b + offset, static_cast<uint32_t>(height));
    return h;
}

// The file's length once it holds frames frames and its index.
int64_t file_bytes(int64_t frames)
{
    return header_size + frames * (avi.frame_bytes + 8) + 8 + frames * 16;
}

bool write_all(const void *data, int64_t size)
{
    return sys_file_write(avi.handle, data, size) == size;
}

// Writes a 4-byte value at offset.
void patch32(int64_t offset, int64_t value)
{
    uint8_t bytes[4];
    put32(bytes, static_cast<uint32_t>(value));
    if (sys_file_seek(avi.handle, offset, sys_seek_start) == offset)
        write_all(bytes, 4);
}

} // namespace

bool avi_open(const char *path, int32_t width, int32_t height, int32_t fps)
{
    avi_close();
    if (!path || width < 1 || width > 65535 || height < 1 || height > 65535 || fps < 1 ||
        fps > avi_fps_max)
        return false;
    const int64_t row_bytes = (int64_t{width} * 3 + 3) & ~int64_t{3};
    const int64_t frame_bytes = row_bytes * height;
    if (header_size + 8 + frame_bytes + 8 + 16 > avi_size_limit)
        return false;
    const int handle = sys_file_create(sys_native_path(path));
    if (handle < 0)
        return false;
    const std::array<uint8_t, header_size> header = header_for(width, height);
    avi = writer_state{};
    avi.handle = handle;
    if (!write_all(header.data(), header_size)) {
        sys_file_close(handle);
        avi = writer_state{};
        return false;
    }
    avi.width = width;
    avi.height = height;
    avi.fps = fps;
    avi.row_bytes = row_bytes;
    avi.frame_bytes = frame_bytes;
    avi.buffer.assign(static_cast<size_t>(frame_bytes), 0);
    return true;
}

bool avi_room_for_frame()
{
    return avi.handle >= 0 && !avi.failed && file_bytes(int64_t{avi.frames} + 1) <= avi_size_limit;
}

void avi_write_frame(const uint8_t *pixels, int32_t row_stride)
{
    if (!avi_room_for_frame())
        return;
    // Bottom row first; the padding after each row stays zero.
    for (int32_t r = 0; r < avi.height; ++r) {
        const uint8_t *s = pixels + static_cast<ptrdiff_t>(r) * row_stride;
        uint8_t *d = avi.buffer.data() + (avi.height - 1 - r) * avi.row_bytes;
        for (int32_t x = 0; x < avi.width; ++x) {
            d[3 * x] = s[4 * x];
            d[3 * x + 1] = s[4 * x + 1];
            d[3 * x + 2] = s[4 * x + 2];
        }
    }
    uint8_t chunk[8];
    put_id(chunk, "00db");
    put32(chunk + 4, static_cast<uint32_t>(avi.frame_bytes));
    if (!write_all(chunk, 8) || !write_all(avi.buffer.data(), avi.frame_bytes)) {
        avi.failed = true;
        return;
    }
    ++avi.frames;
}

void avi_close()
{
    if (avi.handle < 0)
        return;
    const int64_t frames = avi.frames;
    const int64_t chunk_step = avi.frame_bytes + 8;

    std::vector<uint8_t> index(static_cast<size_t>(8 + frames * 16));
    put_id(index.data(), "idx1");
    put32(index.data() + 4, static_cast<uint32_t>(frames * 16));
    for (int64_t k = 0; k < frames; ++k) {
        uint8_t *e = index.data() + 8 + k * 16;
        put_id(e, "00db");
        put32(e + 4, 0x10); // AVIIF_KEYFRAME
        put32(e + 8, static_cast<uint32_t>(4 + k * chunk_step));
        put32(e + 12, static_cast<uint32_t>(avi.frame_bytes));
    }
    // The index follows the last whole frame, also when a later write fell short.
    const int64_t movie_end = header_size + frames * chunk_step;
    if (sys_file_seek(avi.handle, movie_end, sys_seek_start) == movie_end)
        write_all(index.data(), static_cast<int64_t>(index.size()));

    const int64_t frame_time = 1000000 / avi.fps;
    patch32(4, file_bytes(frames) - 8);
    patch32(32, frame_time);
    patch32(128, frame_time);
    patch32(2040, frames * chunk_step + 4);
    patch32(48, frames);
    patch32(140, frames);
    sys_file_close(avi.handle);
    avi = writer_state{};
}

void avi_writer_install()
{
    engine_avi.open = avi_open;
    engine_avi.write_frame = avi_write_frame;
    engine_avi.close = avi_close;
    engine_avi.room_for_frame = avi_room_for_frame;
}
