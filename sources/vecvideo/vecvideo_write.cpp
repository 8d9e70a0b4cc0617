// The vector-video records: byte scaling and the writers of each record into a file handle.
#include "sources/vecvideo/vecvideo.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>

uint8_t vector_video_scale(int32_t v, int32_t size)
{
    if (size < 1)
        return 0;
    const int64_t held = std::clamp<int64_t>(v, 0, size - 1);
    return static_cast<uint8_t>(held * 255 / size);
}

int32_t vector_video_unscale(uint8_t b, int32_t size)
{
    return static_cast<int32_t>(static_cast<int64_t>(b) * size / 255);
}

namespace {

bool write_all(int handle, const void *bytes, int64_t size)
{
    return handle >= 0 && sys_file_write(handle, bytes, size) == size;
}

} // namespace

bool vector_video_write_line_start(int handle, const vector_line_start &r)
{
    return write_all(handle, &r, sizeof r);
}

bool vector_video_write_continuation(int handle, const vector_continuation &r)
{
    return write_all(handle, &r, sizeof r);
}

bool vector_video_write_triangle(int handle, const vector_triangle &r)
{
    return write_all(handle, &r, sizeof r);
}

bool vector_video_write_frame_end(int handle, const uint32_t *grid)
{
    vector_frame_end head{};
    std::memset(head.marker, vector_video_marker, sizeof head.marker);
    head.grid_width = vector_video_grid_width;
    head.grid_height = vector_video_grid_height;
    uint8_t cells[vector_video_grid_cells * 3] = {};
    for (int32_t i = 0; grid && i < vector_video_grid_cells; ++i) {
        cells[i * 3 + 0] = static_cast<uint8_t>(grid[i]);
        cells[i * 3 + 1] = static_cast<uint8_t>(grid[i] >> 8);
        cells[i * 3 + 2] = static_cast<uint8_t>(grid[i] >> 16);
    }
    return write_all(handle, &head, sizeof head) && write_all(handle, cells, sizeof cells);
}

bool vector_video_write_triangle_frame_end(int handle)
{
    uint8_t marker[7];
    std::memset(marker, vector_video_marker, sizeof marker);
    return write_all(handle, marker, sizeof marker);
}
