// Fuzz target of the vector-video frame index: any bytes give frames whose records and grids
// lie wholly inside the data, and whose records walk to their exact end as a player walks
// them (10-byte line starts after two markers, else 2-byte continuations).
#include "sources/vecvideo/vecvideo.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    auto video = std::make_unique<vector_video>();
    const int32_t frames = vector_video_index_lines(*video, data, static_cast<int32_t>(size));
    if (frames < 0 || frames > vector_video_max_frames)
        __builtin_trap();
    const uint8_t *end = data + size;
    for (int32_t k = 0; k < frames; ++k) {
        const vector_video_frame &f = video->frames[k];
        if (f.records < data || f.records + f.record_bytes > end || f.grid < data || f.grid + 3 * f.grid_cells > end)
            __builtin_trap();
        int32_t off = 0;
        while (off < f.record_bytes)
            off += f.records[off] == 0xFF && f.records[off + 1] == 0xFF ? 10 : 2;
        if (off != f.record_bytes)
            __builtin_trap();
    }
    return 0;
}
