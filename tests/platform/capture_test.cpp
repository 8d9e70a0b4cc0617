// The V4L2 capture layer without a camera: the format names, the handover of device
// buffers in the receiver's row order, and the failure of every call with no device.
#include "platform/platform.h"
#include "platform/v4l2/capture_rows.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t yuy2 = sys_capture_yuy2, uyvy = sys_capture_uyvy, i420 = sys_capture_i420;

// A four-character code as a capture driver reports it: the first character in the low byte.
constexpr uint32_t four_cc(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

static_assert(yuy2 == four_cc("YUY2") && uyvy == four_cc("UYVY") && i420 == four_cc("I420"));

TEST(Capture, DeviceFormatsAreNamedAsTheCaptureSourceKnowsThem)
{
    struct format_case {
        uint32_t v4l2;
        uint32_t compression;
        int32_t bits;
    };
    const format_case cases[] = {
        {V4L2_PIX_FMT_YUYV, yuy2, 16},  {V4L2_PIX_FMT_UYVY, uyvy, 16},   {V4L2_PIX_FMT_YUV420, i420, 12},
        {V4L2_PIX_FMT_BGR24, 0, 24},    {V4L2_PIX_FMT_BGR32, 0, 32},     {V4L2_PIX_FMT_XBGR32, 0, 32},
        {V4L2_PIX_FMT_RGB555, 0, 16},   {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_MJPEG, 0},
        {V4L2_PIX_FMT_H264, V4L2_PIX_FMT_H264, 0},
    };
    for (const format_case &c : cases) {
        const sys_capture_format f = sys_capture_format_of(c.v4l2, 320, 240);
        EXPECT_EQ(f.compression, c.compression) << std::hex << c.v4l2;
        EXPECT_EQ(f.bits, c.bits) << std::hex << c.v4l2;
        EXPECT_EQ(f.width, 320);
        EXPECT_EQ(f.height, 240);
    }
}

TEST(Capture, RgbAndPackedRowsAreHandedOverBottomFirstWithoutPadding)
{
    // 2 x 3 BGR24 with rows of 8 bytes (2 of padding): row r holds bytes 10r + 0..5.
    std::vector<uint8_t> buffer(8 * 3, 0xEE);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 6; ++i)
            buffer[r * 8 + i] = static_cast<uint8_t>(10 * r + i);
    const sys_capture_format bgr24{2, 3, 24, 0};
    ASSERT_EQ(capture_dense_size(bgr24), 18u);
    EXPECT_EQ(capture_buffer_need(bgr24, 8), 22u); // the last row needs no padding
    std::vector<uint8_t> dense(18, 0);
    ASSERT_TRUE(capture_rows_pack(bgr24, 8, buffer.data(), 22, dense.data()));
    const std::vector<uint8_t> expected = {20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(dense, expected);

    // Packed YUV turns the same way: its conversion keeps the delivered order.
    const sys_capture_format packed{2, 2, 16, yuy2};
    const std::vector<uint8_t> yuyv = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> out(8, 0);
    ASSERT_TRUE(capture_rows_pack(packed, 4, yuyv.data(), 8, out.data()));
    EXPECT_EQ(out, (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(Capture, I420PlanesKeepTheirTopFirstOrder)
{
    // 4 x 2 with Y rows of 6 bytes and chroma rows of 3.
    const sys_capture_format f{4, 2, 12, i420};
    const std::vector<uint8_t> buffer = {
        1, 2, 3, 4, 0, 0, // Y row 0
        5, 6, 7, 8, 0, 0, // Y row 1
        9, 10, 0,         // U
        11, 12,           // V (its last row needs no padding)
    };
    ASSERT_EQ(capture_buffer_need(f, 6), buffer.size());
    std::vector<uint8_t> dense(capture_dense_size(f), 0);
    ASSERT_EQ(dense.size(), 12u);
    ASSERT_TRUE(capture_rows_pack(f, 6, buffer.data(), buffer.size(), dense.data()));
    EXPECT_EQ(dense, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(Capture, I420IsRefusedWhereItsPlanesWouldNotBeWhereTheSourceReadsThem)
{
    // The source reads V (width / 4) x height bytes after U starts: the dense V plane is
    // there when the width is a multiple of 4 and the height even (8 x 4: 8 = 8).
    const struct {
        sys_capture_format format;
        bool supported;
    } cases[] = {
        {{8, 4, 12, i420}, true},     {{4, 2, 12, i420}, true},     {{640, 480, 12, i420}, true},
        {{6, 4, 12, i420}, false},    {{8, 3, 12, i420}, false},    {{322, 240, 12, i420}, false},
        {{6, 3, 16, yuy2}, true},     {{6, 3, 16, uyvy}, true},     {{5, 3, 24, 0}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(capture_format_supported(c.format), c.supported)
            << c.format.width << "x" << c.format.height << " " << std::hex << c.format.compression;
    // With no device every format is refused.
    EXPECT_FALSE(sys_capture_set_format({8, 4, 12, i420}));
}

TEST(Capture, ShortBuffersAndUnknownFormatsAreNotPacked)
{
    const sys_capture_format bgr24{2, 3, 24, 0};
    std::vector<uint8_t> buffer(21, 1), dense(18, 7);
    EXPECT_FALSE(capture_rows_pack(bgr24, 8, buffer.data(), buffer.size(), dense.data()));
    EXPECT_EQ(dense, std::vector<uint8_t>(18, 7)); // nothing written
    EXPECT_FALSE(capture_rows_pack(bgr24, 4, buffer.data(), buffer.size(), dense.data())); // rows shorter than pixels
    const sys_capture_format mjpeg = sys_capture_format_of(V4L2_PIX_FMT_MJPEG, 2, 3);
    EXPECT_EQ(capture_dense_size(mjpeg), 0u);
    EXPECT_FALSE(capture_rows_pack(mjpeg, 8, buffer.data(), buffer.size(), dense.data()));
    EXPECT_EQ(capture_dense_size({-2, 3, 24, 0}), 0u);
}

TEST(Capture, EachBufferIsPackedHandedOverRawOrDropped)
{
    // 2 x 3 BGR24: a dense frame of 18 bytes; rows of 8 need 22 bytes, rows of 4 are shorter
    // than the pixels and never pack.
    const sys_capture_format bgr24{2, 3, 24, 0};
    const sys_capture_format mjpeg = sys_capture_format_of(V4L2_PIX_FMT_MJPEG, 2, 3);
    using h = capture_handover;
    const struct {
        sys_capture_format format;
        uint32_t line;
        size_t used;
        capture_handover expected;
    } cases[] = {
        {bgr24, 8, 22, h::dense}, {bgr24, 8, 24, h::dense}, {bgr24, 8, 21, h::drop},  {bgr24, 8, 18, h::drop},
        {bgr24, 8, 17, h::raw},   {bgr24, 8, 0, h::raw},    {bgr24, 4, 21, h::drop},  {bgr24, 4, 10, h::raw},
        {mjpeg, 8, 100, h::raw},  {mjpeg, 0, 5, h::raw},
    };
    for (const auto &c : cases)
        EXPECT_EQ(capture_handover_of(c.format, c.line, c.used), c.expected)
            << std::hex << c.format.compression << std::dec << " line " << c.line << " used " << c.used;
}

TEST(Capture, WithoutADeviceEveryCallFails)
{
    for (int i : {0, 1, 7, 15})
        if (std::filesystem::exists("/dev/video" + std::to_string(i)))
            GTEST_SKIP() << "a video device exists on this machine";
    for (int i : {0, 1, 7, 15, -1})
        EXPECT_FALSE(sys_capture_connect(i)) << i;
    sys_capture_format f{};
    EXPECT_FALSE(sys_capture_setup(40000, 10));
    EXPECT_FALSE(sys_capture_get_format(&f));
    EXPECT_FALSE(sys_capture_set_format({320, 240, 16, yuy2}));
    EXPECT_FALSE(sys_capture_start([](const uint8_t *, uint32_t) {}));
    sys_capture_stop();
    sys_capture_disconnect();
}

} // namespace
