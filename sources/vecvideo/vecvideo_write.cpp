// The vector-video records: byte scaling and the bytes of each record.
#include "sources/vecvideo/vecvideo.h"

#include <algorithm>
#include <cstring>

uint8_t vector_video_scale(int32_t v, int32_t size)
{
    if (size < 1)
        return 0;
    // Held to the last pixel first, so the result stays below 255: for a size of 640, 639 gives
    // 162945 / 640 = 254.
    const int64_t held = std::clamp<int64_t>(v, 0, size - 1);
    return static_cast<uint8_t>(held * 255 / size);
}

// Rounds down as the scaling does, so a round trip may lose pixels: with a size of 640, 320
// becomes 127 and comes back as 318.
int32_t vector_video_unscale(uint8_t b, int32_t size)
{
    return static_cast<int32_t>(static_cast<int64_t>(b) * size / 255);
}

namespace {

template <typename Record>
void put(std::vector<uint8_t> &out, const Record &r)
{
    // The bytes go out as they lie in memory, so the struct's layout is the file's layout.
    const auto *bytes = reinterpret_cast<const uint8_t *>(&r);
    out.insert(out.end(), bytes, bytes + sizeof r);
}

} // namespace

void vector_video_put_line_start(std::vector<uint8_t> &out, const vector_line_start &r)
{
    put(out, r);
}

void vector_video_put_continuation(std::vector<uint8_t> &out, const vector_continuation &r)
{
    put(out, r);
}

void vector_video_put_triangle(std::vector<uint8_t> &out, const vector_triangle &r)
{
    put(out, r);
}

void vector_video_put_frame_end(std::vector<uint8_t> &out, const uint32_t *grid)
{
    vector_frame_end head{};
    std::memset(head.marker, vector_video_marker, sizeof head.marker);
    head.grid_width = vector_video_grid_width;
    head.grid_height = vector_video_grid_height;
    put(out, head);
    for (int32_t i = 0; i < vector_video_grid_cells; ++i) {
        // A null grid is written as zero cells, which keeps the record's length. A cell gives its
        // low three bytes, lowest first: 0x00112233 becomes 33 22 11.
        const uint32_t cell = grid ? grid[i] : 0;
        out.push_back(static_cast<uint8_t>(cell));
        out.push_back(static_cast<uint8_t>(cell >> 8));
        out.push_back(static_cast<uint8_t>(cell >> 16));
    }
}

void vector_video_put_triangle_frame_end(std::vector<uint8_t> &out)
{
    out.insert(out.end(), 7, vector_video_marker);
}
