// The recorder: the bytes of each primitive and frame end, the file names, a failed creation
// or write, the last point forgotten at every new file and frame, and when the gathered
// records are written.
#include "core/frames.h"
#include "platform/platform.h"
#include "sources/vecvideo/vecvideo.h"
#include "tests/sources/vecvideo/vecvideo_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace vec_test;

// These tests feed primitives to a recorder and compare the files it leaves in a temporary data
// tree byte for byte. The first valid primitive creates the file, lowtide.vec for segments or
// aviplay.vec for triangles. Records are gathered in memory and written at a frame end, at the
// close or once vector_recorder_flush_bytes are waiting, so most tests close the recorder before
// reading the file. A segment that continues the last one takes 2 bytes instead of 10, and much of
// the checking is about when that shortening is allowed.
const uint8_t red[3] = {10, 20, 30};
const uint8_t blue[3] = {1, 2, 3};

// Fills the unused third point with zeros. For a segment, value becomes the alpha byte of its line
// start.
bool segment(vector_recorder &rec, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
             int32_t value = 255)
{
    return vector_recorder_primitive(rec, vector_kind_segment, x0, y0, x1, y1, 0, 0, rgb, value);
}

// A coordinate becomes v * 255 / size, cut to a whole number and held between 0 and 254: 100 of
// 640 gives 39.8, so 39. 255 is kept out because line starts and frame ends are marked with it. A
// size of 0 gives 0 and no division.
TEST(VecvideoScale, BytesOfPixelsAndBack)
{
    const struct {
        int32_t v, size;
        uint8_t b;
    } cases[] = {
        {0, 640, 0},    {639, 640, 254}, {320, 640, 127}, {100, 640, 39}, {479, 480, 254},
        {-5, 640, 0},   {640, 640, 254}, {5000, 640, 254}, {0, 1, 0},     {3, 0, 0},
        {1279, 1280, 254}, {719, 720, 254},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vector_video_scale(c.v, c.size), c.b) << c.v << " of " << c.size;
    // The way back is b * size / 255, also cut, so a round trip can lose pixels: 639 becomes 254
    // and returns as 637.
    EXPECT_EQ(vector_video_unscale(254, 640), 637);
    EXPECT_EQ(vector_video_unscale(0, 640), 0);
    EXPECT_EQ(vector_video_unscale(127, 480), 239);
    EXPECT_EQ(vector_video_unscale(255, 1280), 1280);
}

TEST(VecvideoRecorder, LineRecordingByteForByte)
{
    source_env env(640, 480);
    source_data_tree tree;
    vector_recorder rec;
    log_capture log;
    EXPECT_FALSE(vector_recorder_frame_end(rec, nullptr)); // nothing open: nothing written
    EXPECT_FALSE(log.contains("frame"));
    EXPECT_FALSE(vector_recorder_primitive(rec, 7, 1, 1, 2, 2, 0, 0, red, 255)); // no such kind
    EXPECT_FALSE(vector_recorder_open(rec));
    // None of the refused calls may have created a file.
    EXPECT_TRUE(tree.get("lowtide.vec").empty());

    EXPECT_TRUE(segment(rec, 0, 0, 639, 479, red));      // line start
    EXPECT_TRUE(segment(rec, 639, 479, 320, 240, red));  // continuation
    EXPECT_TRUE(segment(rec, 100, 100, 200, 50, blue, 300)); // a new stroke, alpha's low byte
    EXPECT_TRUE(segment(rec, 200, 50, 300, 60, blue, 300));
    // Cells are 0xAARRGGBB, while the file takes blue, green, red and drops the top byte. Cell i
    // therefore holds the i, i + 1, i + 2 that the fixture's frame_end writes.
    uint32_t grid[510];
    for (int i = 0; i < 510; ++i)
        grid[i] = 0xAA000000u | static_cast<uint32_t>((i + 2) % 256) << 16 | static_cast<uint32_t>((i + 1) % 256) << 8 |
                  static_cast<uint32_t>(i % 256);
    EXPECT_TRUE(vector_recorder_frame_end(rec, grid));
    // A stroke of the next frame that begins where the last one ended still starts with a
    // line start, carrying its colour.
    EXPECT_TRUE(segment(rec, 300, 60, 310, 70, blue, 300));
    EXPECT_TRUE(vector_recorder_frame_end(rec, grid));
    EXPECT_TRUE(vector_recorder_frame_end(rec, nullptr)); // an empty frame, a black grid
    vector_recorder_close(rec);
    EXPECT_FALSE(vector_recorder_open(rec));
    EXPECT_TRUE(log.has("frame 1") && log.has("frame 2") && log.has("frame 3"));
    // Read after the close, which has to leave the count standing.
    EXPECT_EQ(rec.frames_written, 3);

    bytes want;
    line_start(want, 0, 0, 254, 254, 10, 20, 30, 255);
    continuation(want, 127, 127);
    // Alpha 300 keeps its low byte, 300 - 256 = 44; the corner 100, 100 becomes 39, 53 because
    // width and height scale separately.
    line_start(want, 39, 53, 79, 26, 1, 2, 3, 44);
    continuation(want, 119, 31);
    frame_end(want);
    line_start(want, 119, 31, 123, 37, 1, 2, 3, 44);
    frame_end(want);
    // Spelled out because frame_end would fill the grid with rising values, and a null grid is
    // written as zeros.
    want.insert(want.end(), 7, 0xFF);
    add(want, {30, 17});
    want.insert(want.end(), 510 * 3, 0);
    EXPECT_EQ(tree.get("lowtide.vec"), want);
    // A frame end is 7 markers, 2 size bytes and 510 * 3 cell bytes, 1539 in all.
    EXPECT_EQ(want.size(), 10 + 2 + 10 + 2 + 1539 + 10 + 1539 + 1539u);
}

// A triangle record is six coordinates and one value, taken from the first colour byte: 200 is
// written, 7 and 9 are not. Its frame end has no grid, so an empty frame is just seven markers.
TEST(VecvideoRecorder, TriangleRecordingEndsFramesWithSevenMarkers)
{
    source_env env(640, 480);
    source_data_tree tree;
    vector_recorder rec;
    const uint8_t grey[3] = {200, 7, 9};
    EXPECT_TRUE(vector_recorder_primitive(rec, vector_kind_triangle, 0, 0, 639, 0, 320, 479, grey, 255));
    EXPECT_TRUE(vector_recorder_frame_end(rec, nullptr));
    EXPECT_TRUE(vector_recorder_frame_end(rec, nullptr));
    vector_recorder_close(rec);
    const bytes want = {0, 0, 254, 0, 127, 254, 200, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(tree.get("aviplay.vec"), want);
    EXPECT_TRUE(tree.get("lowtide.vec").empty());
}

// An existing file is never overwritten. The same recorder can be used again after a close, and
// its next primitive then opens the next free name.
TEST(VecvideoRecorder, NamesTakenGetTheNextNumber)
{
    source_env env(640, 480);
    source_data_tree tree;
    tree.put("lowtide.vec", std::string("old"));
    vector_recorder rec;
    EXPECT_TRUE(segment(rec, 1, 1, 2, 2, red));
    vector_recorder_close(rec);
    EXPECT_TRUE(segment(rec, 1, 1, 2, 2, red));
    vector_recorder_close(rec);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    EXPECT_EQ(tree.get("lowtide.vec"), old);
    EXPECT_EQ(tree.get("lowtide001.vec").size(), 10u);
    EXPECT_EQ(tree.get("lowtide002.vec").size(), 10u);
}

// In each case the second segment begins at 50, 50, where the first ended. Only the same frame,
// file and colour may turn it into a 2-byte continuation; otherwise a player would lack its
// starting point or colour.
TEST(VecvideoRecorder, ANewFileOrFrameNeverStartsWithAContinuation)
{
    source_env env(640, 480);
    source_data_tree tree;
    const struct {
        const char *what;
        int between; // 0 nothing, 1 a frame end, 2 a new file
        uint8_t second_rgb_red;
        size_t second_record; // bytes of the second segment's record
    } cases[] = {
        {"same stroke", 0, 10, 2},
        {"after a frame end", 1, 10, 10},
        {"in a new file", 2, 10, 10},
        {"in another colour", 0, 99, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vector_recorder rec;
        EXPECT_TRUE(segment(rec, 10, 10, 50, 50, red));
        if (c.between == 1)
            vector_recorder_frame_end(rec, nullptr);
        if (c.between == 2)
            vector_recorder_close(rec);
        const uint8_t rgb[3] = {c.second_rgb_red, 20, 30};
        EXPECT_TRUE(segment(rec, 50, 50, 60, 60, rgb));
        vector_recorder_close(rec);
        bytes all;
        // The bytes of all files are joined, since the new-file case leaves two. Directory order
        // is unspecified, but both files hold one 10-byte line start with the same red, so either
        // order passes.
        for (const auto &entry : std::filesystem::directory_iterator(std::string(sys_data_folder()))) {
            const bytes b = tree.get(entry.path().filename().string());
            all.insert(all.end(), b.begin(), b.end());
            std::filesystem::remove(entry.path());
        }
        const size_t frame_end = c.between == 1 ? 1539 : 0;
        ASSERT_EQ(all.size(), 10 + frame_end + c.second_record);
        if (c.second_record == 10) {
            EXPECT_EQ(all[10 + frame_end], 0xFF);
            // Red is the seventh byte of a line start, after two markers and four coordinates.
            EXPECT_EQ(all[10 + frame_end + 6], c.second_rgb_red);
        }
    }
}

TEST(VecvideoRecorder, AFailedCreationRecordsNothingAndIsTriedAgain)
{
    source_env env(640, 480);
    source_data_tree tree;
    // A file where the data folder should be: nothing can be created below it.
    std::string dat{sys_data_folder()};
    // A trailing slash would keep the path from naming a plain file, which is what takes the
    // folder's place below.
    while (!dat.empty() && dat.back() == '/')
        dat.pop_back();
    std::filesystem::remove_all(dat);
    temp_folder::write(dat, std::string("not a folder"));
    vector_recorder rec;
    EXPECT_FALSE(segment(rec, 1, 1, 2, 2, red));
    EXPECT_FALSE(vector_recorder_open(rec));
    EXPECT_FALSE(vector_recorder_frame_end(rec, nullptr));
    std::filesystem::remove(dat);
    std::filesystem::create_directories(dat);
    // The same recorder succeeds once the folder is back, so the earlier failure must not have
    // left it marked as open or broken.
    EXPECT_TRUE(segment(rec, 1, 1, 2, 2, red));
    vector_recorder_close(rec);
    EXPECT_EQ(tree.get("lowtide.vec").size(), 10u);
}

TEST(VecvideoRecorder, AFailedWriteEndsTheRecordingsWrites)
{
    source_env env(640, 480);
    source_data_tree tree;
    tree.put("readonly.vec", std::string("x"));
    vector_recorder rec;
    // A handle that takes no writes stands for a full disk.
    rec.handle = sys_file_open_read(sys_data_file_path("readonly.vec"));
    ASSERT_GE(rec.handle, 0);
    // The kind is set along with the handle, so the recorder takes this for a line recording
    // already under way and opens no file of its own.
    rec.kind = vector_recording::lines;
    log_capture log;
    // Gathering succeeds because nothing has touched the file yet; the failure can only show at
    // the write.
    EXPECT_TRUE(segment(rec, 1, 1, 2, 2, red)); // gathered for the frame's write
    EXPECT_FALSE(log.has("ERROR (vector video) >> write failed, the recording stops here"));
    EXPECT_FALSE(vector_recorder_frame_end(rec, nullptr)); // the frame's write fails
    EXPECT_TRUE(log.has("ERROR (vector video) >> write failed, the recording stops here"));
    // Cleared so that the calls below prove the failure is logged once and then passed over in
    // silence.
    log.clear();
    EXPECT_FALSE(segment(rec, 3, 3, 4, 4, red));
    EXPECT_FALSE(vector_recorder_frame_end(rec, nullptr));
    EXPECT_TRUE(log.lines().empty());
    vector_recorder_close(rec);
    EXPECT_TRUE(log.lines().empty());
    // The next recording starts afresh.
    EXPECT_TRUE(segment(rec, 1, 1, 2, 2, red));
    vector_recorder_close(rec);
    EXPECT_EQ(tree.get("lowtide.vec").size(), 10u);
    // Records gathered after the last frame end fail at the close, which logs it.
    tree.put("readonly2.vec", std::string("x"));
    rec.handle = sys_file_open_read(sys_data_file_path("readonly2.vec"));
    rec.kind = vector_recording::lines;
    EXPECT_TRUE(segment(rec, 1, 1, 2, 2, red));
    // The segment above was accepted, so the log is where this loss shows.
    vector_recorder_close(rec);
    EXPECT_TRUE(log.has("ERROR (vector video) >> write failed, the recording stops here"));
}

TEST(VecvideoRecorder, AFramesRecordsReachTheFileWithItsFrameEnd)
{
    source_env env(640, 480);
    source_data_tree tree;
    vector_recorder rec;
    // Each segment starts where the one before ended, so 100 of them make one line start and 99
    // continuations, 10 + 198 = 208 bytes.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(segment(rec, 10 + i, 10, 11 + i, 10, red));
    EXPECT_TRUE(tree.get("lowtide.vec").empty()); // gathered, not yet written
    EXPECT_TRUE(vector_recorder_frame_end(rec, nullptr));
    EXPECT_EQ(tree.get("lowtide.vec").size(), 10 + 99 * 2 + 1539u);
    EXPECT_TRUE(segment(rec, 300, 300, 310, 310, red)); // after the last frame end
    // The file still holds 208 + 1539 = 1747 bytes; the new segment, a 10-byte line start after
    // the frame end, waits in memory.
    EXPECT_EQ(tree.get("lowtide.vec").size(), 10 + 99 * 2 + 1539u);
    vector_recorder_close(rec); // the close writes it
    EXPECT_EQ(tree.get("lowtide.vec").size(), 10 + 99 * 2 + 1539 + 10u);
}

TEST(VecvideoRecorder, ARecordingWithoutFrameEndsIsWrittenOnceAMegabyteWaits)
{
    source_env env(640, 480);
    source_data_tree tree;
    vector_recorder rec;
    // One stroke of continuations, 2 bytes each after its 10-byte line start, back and forth.
    int32_t x = 0;
    EXPECT_TRUE(segment(rec, 0, 5, 1, 5, red));
    x = 1;
    // Counts the gathered bytes; inside this test the name hides the fixture's bytes type.
    size_t bytes = 10;
    // Stops while one more continuation would reach the limit, so the gathered bytes stay below it
    // and the file must still be empty.
    while (bytes + 2 < vector_recorder_flush_bytes) {
        const int32_t next = x == 1 ? 2 : 1;
        // An assertion that stops the test, since a failure here could otherwise be reported for
        // every remaining segment.
        ASSERT_TRUE(segment(rec, x, 5, next, 5, red));
        x = next;
        bytes += 2;
    }
    EXPECT_TRUE(tree.get("lowtide.vec").empty());
    EXPECT_TRUE(segment(rec, x, 5, x == 1 ? 2 : 1, 5, red)); // the megabyte is full
    bytes += 2;
    EXPECT_EQ(tree.get("lowtide.vec").size(), bytes);
    vector_recorder_close(rec);
    // The full buffer went out with the last segment, so the close has nothing left to add and
    // must not write it twice.
    EXPECT_EQ(tree.get("lowtide.vec").size(), bytes);
}

} // namespace
