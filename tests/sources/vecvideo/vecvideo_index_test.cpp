// The frame index of line recordings: complete frames only, at most 512, and never a byte
// read past the data (each case reads from a buffer of exactly the data's size).
#include "sources/vecvideo/vecvideo.h"
#include "tests/sources/vecvideo/vecvideo_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace vec_test;

// The index of a copy of data in a heap block of exactly its size.
struct indexed {
    std::unique_ptr<uint8_t[]> block;
    std::unique_ptr<vector_video> video = std::make_unique<vector_video>();
    int32_t frames = 0;
    explicit indexed(const bytes &data) : block(new uint8_t[data.size() ? data.size() : 1])
    {
        std::copy(data.begin(), data.end(), block.get());
        frames = vector_video_index_lines(*video, block.get(), static_cast<int32_t>(data.size()));
    }
};

TEST(VecvideoIndex, FramesTheirRecordsAndGrids)
{
    // Frame 0: a line start, two continuations (14 bytes); frame 1 empty; frame 2: two
    // strokes (10 + 2 + 10 = 22 bytes) and a 2 x 1 grid.
    bytes v;
    line_start(v, 1, 2, 3, 4, 10, 20, 30);
    continuation(v, 5, 6);
    continuation(v, 7, 8);
    frame_end(v);                   // ends at 14 + 1539 = 1553
    frame_end(v);                   // 1553 .. 3092
    line_start(v, 0, 0, 254, 254, 1, 2, 3, 128);
    continuation(v, 0xFE, 0x00);    // a continuation may start with 254
    line_start(v, 9, 9, 9, 9, 0, 0, 0);
    frame_end(v, 2, 1);             // 3092 + 22 = 3114 .. 3114 + 9 + 6
    indexed x(v);
    ASSERT_EQ(x.frames, 3);
    const vector_video &vid = *x.video;
    const struct {
        int32_t records_at, record_bytes, grid_at, cells;
    } want[] = {{0, 14, 23, 510}, {1553, 0, 1562, 510}, {3092, 22, 3123, 2}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(vid.frames[k].records - x.block.get(), want[k].records_at);
        EXPECT_EQ(vid.frames[k].record_bytes, want[k].record_bytes);
        EXPECT_EQ(vid.frames[k].grid - x.block.get(), want[k].grid_at);
        EXPECT_EQ(vid.frames[k].grid_cells, want[k].cells);
    }
    EXPECT_EQ(vid.frames[0].grid[0], 0);
    EXPECT_EQ(vid.frames[0].grid[509 * 3 + 2], static_cast<uint8_t>(509 + 2));
}

TEST(VecvideoIndex, StopsAtTheLastCompleteFrame)
{
    bytes whole;
    line_start(whole, 1, 2, 3, 4, 10, 20, 30);
    frame_end(whole);
    const size_t one = whole.size(); // 1549: one complete frame
    bytes tail = whole;
    line_start(tail, 5, 6, 7, 8, 1, 1, 1);
    continuation(tail, 9, 9);
    frame_end(tail, 30, 17);
    const struct {
        const char *what;
        size_t size;
        int32_t frames;
    } cases[] = {
        {"empty", 0, 0},
        {"one byte", 1, 0},
        {"a line start cut short", 5, 0},
        {"records without a frame end", 10, 0},
        {"frame end cut inside its markers", 10 + 4, 0},
        {"frame end cut before its grid size", 10 + 8, 0},
        {"frame end cut inside its grid", 10 + 9 + 1529, 0},
        {"one whole frame", one, 1},
        {"then a lone byte", one + 1, 1},
        {"then two markers", one + 2, 1},
        {"then a line start cut short", one + 9, 1},
        {"then a continuation cut short", one + 11, 1},
        {"then records without a frame end", one + 12, 1},
        {"then a frame end without its last cell byte", tail.size() - 1, 1},
        {"two whole frames", tail.size(), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        indexed x(bytes(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(c.size)));
        EXPECT_EQ(x.frames, c.frames);
    }
    // A frame end whose grid runs past the data counts as no frame, whatever it states.
    bytes big;
    frame_end(big, 2, 1);
    big[7] = 255;
    big[8] = 255;
    EXPECT_EQ(indexed(big).frames, 0);
    indexed none({});
    EXPECT_EQ(vector_video_index_lines(*none.video, nullptr, 100), 0);
}

TEST(VecvideoIndex, HoldsAtMost512Frames)
{
    bytes v;
    for (int k = 0; k < 513; ++k) {
        continuation(v, static_cast<uint8_t>(k), 0);
        frame_end(v, 1, 1);
    }
    indexed x(v);
    EXPECT_EQ(x.frames, 512);
    // Each frame: a 2-byte record and a 12-byte frame end.
    EXPECT_EQ(x.video->frames[511].records - x.block.get(), 511 * 14);
    EXPECT_EQ(x.video->frames[511].record_bytes, 2);
}

} // namespace
