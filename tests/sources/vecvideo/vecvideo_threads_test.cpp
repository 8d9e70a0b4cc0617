// Two slots recording at once share the one recording: under the recorder's lock every
// record and frame end stays whole, and every segment reads back in its own colour.
#include "sources/vecvideo/vecvideo.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using segment_bytes = std::tuple<uint8_t, uint8_t, uint8_t, uint8_t, uint8_t>; // colour red byte, x0', y0', x1', y1'

TEST(VecvideoThreads, TwoSlotsRecordingAtOnceKeepWholeRecords)
{
    source_env env(640, 480);
    source_data_tree tree;
    vector_recorder rec;
    constexpr int frames = 20, strokes = 15, steps = 6;
    // Slot k paints walks of its own in the colour 100 + k; the bytes each segment should
    // read back as are worked out here as v * 255 / size.
    auto byte_x = [](int32_t x) { return static_cast<uint8_t>(x * 255 / 640); };
    auto byte_y = [](int32_t y) { return static_cast<uint8_t>(y * 255 / 480); };
    std::array<std::vector<segment_bytes>, 2> sent;
    auto slot = [&](int k) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(100 + k), 0, 0};
        for (int f = 0; f < frames; ++f) {
            for (int s = 0; s < strokes; ++s) {
                int32_t x = 20 + 37 * s + k, y = 30 + 11 * f + 200 * k;
                for (int i = 0; i < steps; ++i) {
                    const int32_t nx = x + 5 + i, ny = y + 3;
                    vector_recorder_primitive(rec, vector_kind_segment, x, y, nx, ny, 0, 0, rgb, 255);
                    sent[k].emplace_back(rgb[0], byte_x(x), byte_y(y), byte_x(nx), byte_y(ny));
                    x = nx;
                    y = ny;
                }
            }
            vector_recorder_frame_end(rec, nullptr);
        }
    };
    std::thread a(slot, 0), b(slot, 1);
    a.join();
    b.join();
    vector_recorder_close(rec);

    const std::vector<uint8_t> file = tree.get("lowtide.vec");
    auto video = std::make_unique<vector_video>();
    ASSERT_EQ(vector_video_index_lines(*video, file.data(), static_cast<int32_t>(file.size())), 2 * frames);
    // Every byte belongs to a frame: nothing torn.
    int64_t total = 0;
    std::vector<segment_bytes> read;
    for (int32_t k = 0; k < video->frame_count; ++k) {
        const vector_video_frame &f = video->frames[k];
        total += f.record_bytes + 9 + 3 * f.grid_cells;
        uint8_t colour = 0, px = 0, py = 0;
        bool started = false;
        for (int32_t off = 0; off < f.record_bytes;) {
            const uint8_t *r = f.records + off;
            if (r[0] == 0xFF && r[1] == 0xFF) {
                colour = r[6];
                read.emplace_back(colour, r[2], r[3], r[4], r[5]);
                px = r[4];
                py = r[5];
                started = true;
                off += 10;
            } else {
                ASSERT_TRUE(started) << "a frame starts with a continuation";
                read.emplace_back(colour, px, py, r[0], r[1]);
                px = r[0];
                py = r[1];
                off += 2;
            }
        }
    }
    EXPECT_EQ(total, static_cast<int64_t>(file.size()));
    std::vector<segment_bytes> all = sent[0];
    all.insert(all.end(), sent[1].begin(), sent[1].end());
    std::sort(all.begin(), all.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, all);
}

} // namespace
