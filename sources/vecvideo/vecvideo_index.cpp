// The frame index of a line recording.
#include "sources/vecvideo/vecvideo.h"

namespace {

// Reads count bytes unchecked; the caller must know that they are there.
bool markers(const uint8_t *b, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (b[i] != vector_video_marker)
            return false;
    return true;
}

} // namespace

int32_t vector_video_index_lines(vector_video &video, const uint8_t *data, int32_t size)
{
    // The frames keep pointers into data rather than copies.
    video.data = data;
    video.size = data && size > 0 ? size : 0;
    video.frame_count = 0;
    int64_t at = 0, start = 0;
    int32_t record_bytes = 0;
    while (at < video.size && video.frame_count < vector_video_max_frames) {
        const uint8_t *b = data + at;
        const int64_t left = video.size - at;
        // Recorded coordinates stop at 254, so two markers cannot be a continuation. A single byte
        // left over falls to the other branch and ends the walk there.
        if (left >= 2 && markers(b, 2)) {
            // A frame end or a line start; either cut short by the end of the data ends the walk.
            if (left < 7)
                break;
            // A line start has x0 as its third byte, which is below 255, so seven markers can only
            // be a frame end.
            if (markers(b + 2, 5)) {
                constexpr int64_t head = sizeof(vector_frame_end);
                if (left < head)
                    break;
                // Two bytes multiply to at most 65,025 cells. The recorder's 30 x 17 grid has 510,
                // so its frame end takes 9 + 1530 = 1539 bytes.
                const int64_t cells = static_cast<int64_t>(b[7]) * b[8];
                if (left < head + cells * 3)
                    break;
                video.frames[video.frame_count++] = {data + start, b + head, record_bytes, static_cast<int32_t>(cells)};
                at += head + cells * 3;
                // The next frame's records begin right after the grid; two frame ends in a row
                // give a frame with record_bytes 0.
                start = at;
                record_bytes = 0;
                continue;
            }
            if (left < static_cast<int64_t>(sizeof(vector_line_start)))
                break;
            at += sizeof(vector_line_start);
            record_bytes += sizeof(vector_line_start);
        } else {
            if (left < static_cast<int64_t>(sizeof(vector_continuation)))
                break;
            at += sizeof(vector_continuation);
            record_bytes += sizeof(vector_continuation);
        }
    }
    return video.frame_count;
}
