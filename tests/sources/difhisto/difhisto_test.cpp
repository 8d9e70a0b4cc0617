// The difference histogram: PNG sequences written with stb_image_write, measured frame to
// frame and charted into difoutput.tga, read back here by a TGA parser of the test's own.
#include "sources/difhisto/difhisto.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A w x h frame of R, G, B, A bytes, every pixel the same.
struct frame {
    int w = 4, h = 3;
    std::vector<uint8_t> rgba;
};

frame plain(uint8_t r, uint8_t g, uint8_t b, int w = 4, int h = 3)
{
    frame f{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        f.rgba.insert(f.rgba.end(), {r, g, b, 255});
    return f;
}

std::string frame_name(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "difhisto/plover_exp_%04d.png", i);
    return name;
}

void write_frames(const std::vector<frame> &frames)
{
    std::filesystem::create_directories("difhisto");
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_NE(stbi_write_png(frame_name(static_cast<int>(i)).c_str(), frames[i].w, frames[i].h, 4,
                                 frames[i].rgba.data(), frames[i].w * 4),
                  0);
}

// The chart as read from the file: 0x00RRGGBB by (x, y), y from the top.
struct chart {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

chart read_chart()
{
    chart c;
    const std::vector<uint8_t> file = temp_folder::read("difoutput.tga");
    if (file.size() < 18)
        return c;
    EXPECT_EQ(file[2], 2);  // uncompressed true colour
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file[17] & 0x20, 0); // rows bottom up
    c.w = file[12] | file[13] << 8;
    c.h = file[14] | file[15] << 8;
    const size_t start = 18 + file[0];
    EXPECT_EQ(file.size(), start + static_cast<size_t>(c.w) * c.h * 3);
    c.px.resize(static_cast<size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const uint8_t *p = &file[start + (static_cast<size_t>(c.h - 1 - y) * c.w + x) * 3];
            c.px[static_cast<size_t>(y) * c.w + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    return c;
}

constexpr uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;

// Column x: the colour of each bar row 0..255 and of the strip.
void expect_column(const chart &c, int x, uint32_t bar_colour, int bar, uint32_t strip)
{
    for (int y = 0; y < 255; ++y) {
        const uint32_t want = y >= 255 - bar ? bar_colour : 0;
        ASSERT_EQ(c.at(x, y), want) << "column " << x << " row " << y;
    }
    EXPECT_EQ(c.at(x, 255), white) << "column " << x;
    EXPECT_EQ(c.at(x, 256), strip) << "column " << x;
    EXPECT_EQ(c.at(x, 511), strip) << "column " << x;
}

class Difhisto : public ::testing::Test {
protected:
    temp_folder folder;
    log_capture log;
};

TEST_F(Difhisto, MeansPerChannelChartedAsBarsAndStrip)
{
    const frame base = plain(100, 50, 30);
    write_frames({base, base, plain(110, 50, 30), plain(110, 50, 50)});
    difhisto_run();

    const chart c = read_chart();
    ASSERT_EQ(c.w, 3583);
    ASSERT_EQ(c.h, 512);
    // Column 0: the red series starts at 255.
    expect_column(c, 0, red, 255, 0xFF0000);
    // Frame 1 equals frame 0: only the white row 255, a black strip.
    expect_column(c, 1, 0, 0, 0);
    // Red 10 higher: a red bar of rows 245..254, strip R 10.
    expect_column(c, 2, red, 10, 0x0A0000);
    // Blue 20 higher: the blue mean is drawn in green, and is the strip's G.
    expect_column(c, 3, green, 20, 0x001400);
    // Columns past the last frame: the zero bars' white row, black strips.
    expect_column(c, 4, 0, 0, 0);
    expect_column(c, 3582, 0, 0, 0);

    // Log lines: red, blue, green means in this order.
    const std::vector<std::string> expected = {
        "process difhisto\\plover_exp_0000.png", "res 4 3",
        "process difhisto\\plover_exp_0001.png", "res 4 3", "0 0 0",
        "process difhisto\\plover_exp_0002.png", "res 4 3", "10 0 0",
        "process difhisto\\plover_exp_0003.png", "res 4 3", "0 20 0",
        "process difhisto\\plover_exp_0004.png", "errrorr difhisto\\plover_exp_0004.png",
        "saving results", "saving to disk",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(Difhisto, OverlappingBarsMixAndMeansAreTruncated)
{
    // Over 4 pixels: red differences 9, 0, 0, 0 (mean 2.25 -> 2); green 8 on every pixel;
    // blue 3 on every pixel, drawn as a green bar.
    frame a = plain(0, 0, 0, 2, 2);
    frame b = plain(0, 8, 3, 2, 2);
    b.rgba[0] = 9;
    write_frames({a, b});
    difhisto_run();
    EXPECT_TRUE(log.has("2 3 8"));

    const chart c = read_chart();
    ASSERT_EQ(c.w, 3583);
    // Rows 253, 254: red, green (the blue mean 3) and blue (the green mean 8): white.
    EXPECT_EQ(c.at(1, 254), white);
    EXPECT_EQ(c.at(1, 253), white);
    EXPECT_EQ(c.at(1, 252), 0x00FFFFu); // green and blue bars
    EXPECT_EQ(c.at(1, 251), blue);      // the green mean 8 reaches row 247
    EXPECT_EQ(c.at(1, 247), blue);
    EXPECT_EQ(c.at(1, 246), 0u);
    EXPECT_EQ(c.at(1, 300), 0x020308u);
}

TEST_F(Difhisto, MissingFirstFrameStillSavesTheChart)
{
    difhisto_run();
    EXPECT_TRUE(log.has("errrorr difhisto\\plover_exp_0000.png"));
    EXPECT_FALSE(log.contains("res "));
    const chart c = read_chart();
    ASSERT_EQ(c.w, 3583);
    expect_column(c, 0, red, 255, 0xFF0000);
    expect_column(c, 1, 0, 0, 0);
    expect_column(c, 2000, 0, 0, 0);
}

// A frame larger than the one before is compared over the smaller pixel count only.
TEST_F(Difhisto, LargerFrameAfterSmallerStaysInsideTheSmaller)
{
    frame small = plain(0, 0, 0, 2, 2);
    frame large = plain(200, 0, 0, 8, 8);
    for (int i = 0; i < 4; ++i)
        large.rgba[static_cast<size_t>(i) * 4] = 40; // the first 4 pixels: red 40
    write_frames({small, large, plain(200, 0, 0, 2, 2)});
    difhisto_run();
    EXPECT_TRUE(log.has("40 0 0"));
    // Smaller after larger: over the current frame's 4 pixels, 160 each.
    EXPECT_TRUE(log.has("160 0 0"));
    const chart c = read_chart();
    ASSERT_EQ(c.w, 3583);
    expect_column(c, 1, red, 40, 0x280000);
    expect_column(c, 2, red, 160, 0xA00000);
}

TEST_F(Difhisto, ScanStopsAfterFrame3582)
{
    std::filesystem::create_directories("difhisto");
    const uint8_t pixel[4] = {1, 2, 3, 255};
    for (int i = 0; i < 3584; ++i)
        ASSERT_NE(stbi_write_png(frame_name(i).c_str(), 1, 1, 4, pixel, 4), 0);
    difhisto_run();
    EXPECT_TRUE(log.has("process difhisto\\plover_exp_3582.png"));
    EXPECT_FALSE(log.contains("3583"));
    EXPECT_FALSE(log.contains("errrorr"));
    const chart c = read_chart();
    ASSERT_EQ(c.w, 3583);
    expect_column(c, 3582, 0, 0, 0);
}

} // namespace
