// The AVI writer: header bytes, frame chunks, index, size limit, and FFmpeg's reading of a
// written file.
#include "app/avi_writer.h"

#include "engine/clock.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads four bytes, lowest first. Each is widened to unsigned before its shift, so a high byte of
// 0x80 or more does not run into a sign bit. There is no range check: the tests assert the file's
// size first.
uint32_t u32(const std::vector<uint8_t> &f, size_t at)
{
    return static_cast<uint32_t>(f[at]) | static_cast<uint32_t>(f[at + 1]) << 8 |
           static_cast<uint32_t>(f[at + 2]) << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}
uint32_t u16(const std::vector<uint8_t> &f, size_t at)
{
    return static_cast<uint32_t>(f[at]) | static_cast<uint32_t>(f[at + 1]) << 8;
}
// Takes exactly four characters, so the trailing space of codes such as "AVI " is compared too.
std::string id(const std::vector<uint8_t> &f, size_t at)
{
    return std::string(reinterpret_cast<const char *>(&f[at]), 4);
}

// The writer keeps its open file and its size limit in global state. The tear-down closes the file
// and puts the limit back even when a test stopped at a failed ASSERT, so that the next test
// starts with neither.
class AviWriter : public testing::Test {
protected:
    temp_folder folder;
    int64_t saved_limit = avi_size_limit;
    void TearDown() override
    {
        avi_close();
        avi_size_limit = saved_limit;
    }
};

// The header's fields that every file keeps as the template has them.
struct fixed_field {
    size_t offset;
    const char *text; // a four-character code, or null for the number
    uint32_t number;
    // Chooses between the four-byte and the two-byte reader for numbers; a text entry is compared
    // over four bytes whatever this says.
    int bytes;
};
// Offsets such as 4, 32, 48 and 2040 are left out because they follow the file's size, rate or
// frame count; the tests check those themselves. The list sizes agree with the offsets: 20 + 192 =
// 212, where "JUNK" stands, and 220 + 1816 = 2036, where the next "LIST" stands.
const fixed_field fixed_fields[] = {
    {0, "RIFF", 0, 4},     {8, "AVI ", 0, 4},     {12, "LIST", 0, 4},    {16, nullptr, 192, 4},
    {20, "hdrl", 0, 4},    {24, "avih", 0, 4},    {28, nullptr, 56, 4},  {36, nullptr, 0, 4},
    {40, nullptr, 0, 4},   {44, nullptr, 0x810, 4}, {52, nullptr, 0, 4}, {56, nullptr, 1, 4},
    {60, nullptr, 192000, 4}, {72, nullptr, 0, 4}, {84, nullptr, 0, 4},  {88, "LIST", 0, 4},
    {92, nullptr, 116, 4}, {96, "strl", 0, 4},    {100, "strh", 0, 4},   {104, nullptr, 56, 4},
    {108, "vids", 0, 4},   {112, "DIB ", 0, 4},   {116, nullptr, 0, 4},  {120, nullptr, 0, 2},
    {122, nullptr, 0, 2},  {124, nullptr, 0, 4},  {132, nullptr, 1000000, 4}, {136, nullptr, 0, 4},
    {144, nullptr, 192000, 4}, {148, nullptr, 8500, 4}, {152, nullptr, 0, 4}, {156, nullptr, 0, 2},
    {158, nullptr, 0, 2},  {164, "strf", 0, 4},   {168, nullptr, 40, 4}, {172, nullptr, 40, 4},
    {184, nullptr, 1, 2},  {186, nullptr, 24, 2}, {188, nullptr, 0, 4},  {192, nullptr, 192000, 4},
    {196, nullptr, 0, 4},  {208, nullptr, 0, 4},  {212, "JUNK", 0, 4},  {216, nullptr, 1816, 4},
    {2036, "LIST", 0, 4},  {2044, "movi", 0, 4},
};

void expect_fixed_header(const std::vector<uint8_t> &f)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the callers assert
    // the size themselves before reading on.
    ASSERT_GE(f.size(), 2048u);
    for (const fixed_field &e : fixed_fields) {
        if (e.text)
            EXPECT_EQ(id(f, e.offset), e.text) << e.offset;
        else
            EXPECT_EQ(e.bytes == 4 ? u32(f, e.offset) : u16(f, e.offset), e.number) << e.offset;
    }
    // ASSERT rather than EXPECT, so that a wrong padding gives one message and not up to 1816.
    for (size_t i = 220; i < 2036; ++i)
        ASSERT_EQ(f[i], 0) << i; // the padding
}

TEST_F(AviWriter, ZeroFrames)
{
    ASSERT_TRUE(avi_open("empty.avi", 320, 200, 25));
    avi_close();
    const std::vector<uint8_t> f = temp_folder::read("empty.avi");
    // The 2048 header bytes and the 8 bytes of an index chunk without entries.
    ASSERT_EQ(f.size(), 2056u);
    expect_fixed_header(f);
    // The RIFF size leaves out its own code and size field: 2056 - 8 = 2048.
    EXPECT_EQ(u32(f, 4), 2048u);    // RIFF size
    // A movie list without frames still counts its "movi" code, 4 bytes.
    EXPECT_EQ(u32(f, 2040), 4u);    // movie list
    EXPECT_EQ(u32(f, 48), 0u);      // frames
    EXPECT_EQ(u32(f, 140), 0u);
    EXPECT_EQ(u32(f, 32), 40000u);  // 25 frames a second
    EXPECT_EQ(u32(f, 128), 40000u);
    EXPECT_EQ(id(f, 2048), "idx1");
    EXPECT_EQ(u32(f, 2052), 0u);
}

TEST_F(AviWriter, TwoFramesOfAnOddWidth)
{
    // 3 x 2 pixels from a 4-pixel-wide frame: rows of 9 bytes padded to 12, so each chunk
    // holds 24 bytes.
    const uint32_t frame_a[8] = {0x11010203, 0x22040506, 0x33070809, 0xFFFFFFFF,
                                 0x440A0B0C, 0x550D0E0F, 0x66101112, 0xFFFFFFFF};
    // Flips the upper half of each colour byte, so that every pixel byte of the second frame is
    // the first frame's ^ 0xF0 and a chunk holding the wrong frame shows.
    uint32_t frame_b[8];
    for (int i = 0; i < 8; ++i)
        frame_b[i] = frame_a[i] ^ 0x00F0F0F0u;
    ASSERT_TRUE(avi_open("two.avi", 3, 2, 30));
    // The step of 16 bytes is four pixels, one more than the width: the 0xFFFFFFFF pixel ending
    // each row must not reach the file.
    avi_write_frame(reinterpret_cast<const uint8_t *>(frame_a), 16);
    avi_write_frame(reinterpret_cast<const uint8_t *>(frame_b), 16);
    avi_close();
    const std::vector<uint8_t> f = temp_folder::read("two.avi");
    // The header, two chunks of 8 + 24 bytes, the index chunk's 8 bytes and two entries of 16:
    // 2152 in all.
    ASSERT_EQ(f.size(), 2048u + 2 * 32 + 8 + 2 * 16);
    expect_fixed_header(f);

    struct number { size_t offset; uint32_t value; int bytes; };
    // The index counts its chunk positions from the "movi" code at 2044: the first chunk at 2048
    // gives 4, the second at 2080 gives 36.
    const number numbers[] = {
        {4, 2048 + 2 * (24 + 24), 4}, // RIFF size
        {32, 33333, 4},               // 1000000 / 30
        {48, 2, 4},
        {64, 3, 4}, {68, 2, 4},       // width, height
        {128, 33333, 4},
        {140, 2, 4},
        {160, 3, 2}, {162, 2, 2},     // frame rectangle
        {176, 3, 4}, {180, 2, 4},     // bitmap
        {2040, 2 * 32 + 4, 4},        // movie list
        {2052, 24, 4},                // first chunk's size
        {2084, 24, 4},                // second chunk's size
        {2116, 32, 4},                // index size
        {2124, 0x10, 4}, {2128, 4, 4}, {2132, 24, 4},
        {2140, 0x10, 4}, {2144, 36, 4}, {2148, 24, 4},
    };
    for (const number &n : numbers)
        EXPECT_EQ(n.bytes == 4 ? u32(f, n.offset) : u16(f, n.offset), n.value) << n.offset;
    EXPECT_EQ(id(f, 2048), "00db");
    EXPECT_EQ(id(f, 2080), "00db");
    EXPECT_EQ(id(f, 2112), "idx1");
    EXPECT_EQ(id(f, 2120), "00db");
    EXPECT_EQ(id(f, 2136), "00db");

    // The bottom row first, each pixel B, G, R, three zero bytes after each row.
    const std::vector<uint8_t> first(f.begin() + 2056, f.begin() + 2080);
    EXPECT_EQ(first, (std::vector<uint8_t>{0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0,
                                           0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x09, 0x08, 0x07, 0, 0, 0}));
    // The second chunk starts at 2080, so its pixels start at 2088, after its code and size.
    EXPECT_EQ(f[2088], 0x0C ^ 0xF0);
    EXPECT_EQ(f[2088 + 12 + 6], 0x09 ^ 0xF0); // top row, third pixel
}

TEST_F(AviWriter, FrameRates)
{
    struct rate { int32_t fps; uint32_t micros; };
    // The period is 1000000 / fps rounded down: 60 frames a second give 16666.
    for (const rate r : {rate{25, 40000}, rate{30, 33333}, rate{1, 1000000}, rate{60, 16666}, rate{50, 20000},
                         rate{1000, 1000}}) {
        ASSERT_TRUE(avi_open("rate.avi", 2, 2, r.fps));
        avi_close();
        const std::vector<uint8_t> f = temp_folder::read("rate.avi");
        // The period stands twice in the header, in the main header and in the stream header, and
        // the two must agree.
        EXPECT_EQ(u32(f, 32), r.micros) << r.fps;
        EXPECT_EQ(u32(f, 128), r.micros) << r.fps;
        EXPECT_EQ(u32(f, 132), 1000000u) << r.fps;
    }
}

TEST_F(AviWriter, AnExistingFileIsReplaced)
{
    temp_folder::write("old.avi", std::vector<uint8_t>(10000, 0x5A));
    ASSERT_TRUE(avi_open("old.avi", 2, 2, 25));
    avi_close();
    // The size of an empty recording: nothing of the old 10000 bytes is left behind its end.
    EXPECT_EQ(temp_folder::read("old.avi").size(), 2056u);
}

TEST_F(AviWriter, EngineNamesAndRefusals)
{
    // The folder is made here because avi_open does not make one, as the refused "missing" path
    // below shows.
    std::filesystem::create_directory("avi");
    EXPECT_TRUE(avi_open("avi\\\\velm-010203-040506.avi", 2, 2, 25)); // the frame step's spelling
    avi_close();
    EXPECT_TRUE(std::filesystem::exists("avi/velm-010203-040506.avi"));

    struct refused { const char *path; int32_t w, h, fps; };
    // The header holds the frame rectangle's sides in two bytes each, so 65535 is the largest side
    // that fits and 65536 is refused.
    const refused cases[] = {
        {"a.avi", 0, 2, 25},     {"a.avi", 2, 0, 25},     {"a.avi", 65536, 2, 25}, {"a.avi", 2, -1, 25},
        {"a.avi", 2, 2, 0},      {"missing\\a.avi", 2, 2, 25},
        // Above 1000 frames a second (the engine's own limit) the frame period would read
        // 999 microseconds or less, down to 0 past a million.
        {"a.avi", 2, 2, 1001},   {"a.avi", 2, 2, 1000001},
        {"a.avi", 20000, 20000, 25}, // 1.2 GB a frame: not one fits under the limit
    };
    for (const refused &r : cases)
        EXPECT_FALSE(avi_open(r.path, r.w, r.h, r.fps)) << r.path << " " << r.w << "x" << r.h << "@" << r.fps;
    // The refusals come before the file is created, so none of these calls leaves an empty file
    // behind.
    EXPECT_FALSE(std::filesystem::exists("a.avi"));
}

TEST_F(AviWriter, ClosingTwiceAndWritingWithoutAFileAreHarmless)
{
    const uint32_t px[4] = {1, 2, 3, 4};
    avi_close();
    avi_write_frame(reinterpret_cast<const uint8_t *>(px), 8);
    // Without an open file there is room for no frame, so a caller that asks first does not write.
    EXPECT_FALSE(avi_room_for_frame());
    ASSERT_TRUE(avi_open("twice.avi", 2, 2, 25));
    avi_write_frame(reinterpret_cast<const uint8_t *>(px), 8);
    avi_close();
    avi_close();
    avi_write_frame(reinterpret_cast<const uint8_t *>(px), 8);
    const std::vector<uint8_t> f = temp_folder::read("twice.avi");
    // One frame only: two rows of 6 bytes padded to 8 make a chunk of 8 + 16, then come the
    // index's 8 + 16. The write after the close added nothing.
    EXPECT_EQ(f.size(), 2048u + 8 + 16 + 8 + 16);
    EXPECT_EQ(u32(f, 48), 1u);
}

TEST_F(AviWriter, FilesStayUnderTheSizeLimit)
{
    // 3 x 2 frames take 24 + 8 bytes in the movie and 16 in the index: a limit of
    // 2056 + 3 x 48 bytes holds three frames.
    avi_size_limit = 2056 + 3 * 48;
    const uint32_t px[8] = {};
    ASSERT_TRUE(avi_open("full.avi", 3, 2, 25));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(avi_room_for_frame()) << i;
        avi_write_frame(reinterpret_cast<const uint8_t *>(px), 16);
    }
    EXPECT_FALSE(avi_room_for_frame());
    avi_write_frame(reinterpret_cast<const uint8_t *>(px), 16); // left out
    avi_close();
    const std::vector<uint8_t> f = temp_folder::read("full.avi");
    // The limit itself may be reached, 2056 + 144 = 2200 bytes, but not passed.
    EXPECT_EQ(static_cast<int64_t>(f.size()), avi_size_limit);
    EXPECT_EQ(u32(f, 48), 3u);
    EXPECT_EQ(u32(f, 4), f.size() - 8);

    // A frame size that never fits is refused at open.
    avi_size_limit = 2056 + 47;
    // One byte short of a single frame's 48, so the file could never hold a frame.
    EXPECT_FALSE(avi_open("full.avi", 3, 2, 25));
}

TEST_F(AviWriter, InstallsItselfAsTheEnginesWriter)
{
    const avi_recorder saved = engine_avi;
    engine_avi = {};
    // The one member that the installation must leave alone, as the last expectation checks; the
    // four hooks start empty so that a forgotten one shows.
    engine_avi.free_mb = saved.free_mb;
    avi_writer_install();
    EXPECT_EQ(engine_avi.open, &avi_open);
    EXPECT_EQ(engine_avi.write_frame, &avi_write_frame);
    EXPECT_EQ(engine_avi.close, &avi_close);
    EXPECT_EQ(engine_avi.room_for_frame, &avi_room_for_frame);
    EXPECT_EQ(engine_avi.free_mb, saved.free_mb);
    // The checks above are EXPECTs, so this line is reached even when one fails and later tests
    // find the engine's hooks as they were.
    engine_avi = saved;
}

// Runs a command and returns what it wrote to its standard output.
std::string output_of(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    // The empty text makes the caller's expectations fail, so a command that could not be started
    // does not pass unnoticed.
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    // Reads until the command closes its output, which also keeps it from blocking on a full pipe
    // before pclose waits for its end.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

TEST_F(AviWriter, FfmpegDecodesTheFramesWritten)
{
    // Three 5 x 3 frames (rows of 15 bytes, padded to 16) of distinct pixels at 25 frames a
    // second, taken from a 7-pixel-wide frame.
    constexpr int w = 5, h = 3, stride_px = 7, frames = 3;
    std::vector<uint32_t> source[frames];
    ASSERT_TRUE(avi_open("check.avi", w, h, 25));
    for (int k = 0; k < frames; ++k) {
        // Fills the two pixels past the width in each row as well: a wrong step between rows would
        // bring this value into the picture.
        source[k].assign(stride_px * h, 0xDEADBEEF);
        // Each colour stays within its byte, at most 160, 200 and 201, so no two pixels of the
        // three frames are alike. The top byte 0x7F is there to be ignored by the writer.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source[k][y * stride_px + x] = 0x7F000000u | static_cast<uint32_t>((k * 80) << 16 | (y * 100) << 8 | (x * 50 + 1));
        avi_write_frame(reinterpret_cast<const uint8_t *>(source[k].data()), stride_px * 4);
    }
    // Closed before the tools run, since they read the finished file from a process of their own.
    avi_close();

    const std::string path = (folder.path() / "check.avi").string();
    // With -count_frames the tool decodes the stream and counts, so nb_read_frames does not merely
    // repeat the header's number.
    const std::string probe = output_of("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                        "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of "
                                        "default=noprint_wrappers=1 '" + path + "' 2>/dev/null");
    EXPECT_NE(probe.find("codec_name=rawvideo"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=5\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=3\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=25/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=3"), std::string::npos) << probe;

    // Decoded top row first as B, G, R, A with alpha 255.
    const std::string raw = output_of("ffmpeg -nostdin -v error -i '" + path + "' -f rawvideo -pix_fmt bgra - 2>/dev/null");
    // Must hold before the loop below, which reads at offsets up to this size.
    ASSERT_EQ(raw.size(), static_cast<size_t>(frames * w * h * 4));
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t got;
                // Frame 1, row 2, pixel 3 lies at ((1 * 3 + 2) * 5 + 3) * 4 = 112. The copy avoids
                // reading a number through a character pointer.
                std::memcpy(&got, raw.data() + ((k * h + y) * w + x) * 4, 4);
                EXPECT_EQ(got, (source[k][y * stride_px + x] & 0x00FFFFFFu) | 0xFF000000u) << k << " " << x << "," << y;
            }
}

} // namespace
