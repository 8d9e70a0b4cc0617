// The output scalers: sample positions, means, black bars and what stays unwritten.
#include "app/output_scalers.h"

#include "kernels/mosaic.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t untouched = 0xAB;
constexpr int32_t spare_bytes = 12; // each destination row is this much longer than the output

// A source whose pixel names its place: x in bits 0-11, y in bits 12-23, alpha 0x80.
uint32_t coded(int32_t x, int32_t y)
{
    return 0x80000000u | (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x);
}
std::vector<uint32_t> coded_frame(int32_t w, int32_t h)
{
    std::vector<uint32_t> f(static_cast<size_t>(w) * (h + 1));
    for (int32_t y = 0; y <= h; ++y)
        for (int32_t x = 0; x < w; ++x)
            f[static_cast<size_t>(y) * w + x] = coded(x, y);
    return f;
}

// Pseudo-random bytes, the same each run.
std::vector<uint32_t> noise_frame(int32_t w, int32_t h)
{
    std::vector<uint32_t> f(static_cast<size_t>(w) * (h + 1));
    uint32_t s = 12345;
    for (uint32_t &p : f) {
        s = s * 1664525u + 1013904223u;
        p = s;
    }
    return f;
}

// A destination of rows output width + spare bytes long, every byte untouched to start.
struct dest {
    int32_t width, rows, pitch;
    std::vector<uint8_t> bytes;
    dest(int32_t w, int32_t h) : width(w), rows(h), pitch(w * 4 + spare_bytes),
                                 bytes(static_cast<size_t>(pitch) * h, untouched) {}
    uint32_t *data() { return reinterpret_cast<uint32_t *>(bytes.data()); }
    uint32_t at(int32_t x, int32_t y) const
    {
        uint32_t v;
        std::memcpy(&v, &bytes[static_cast<size_t>(y) * pitch + x * 4], 4);
        return v;
    }
    bool row_untouched(int32_t y, int32_t from_x, int32_t to_x) const
    {
        for (int32_t i = from_x * 4; i < to_x * 4; ++i)
            if (bytes[static_cast<size_t>(y) * pitch + i] != untouched)
                return false;
        return true;
    }
    bool spares_untouched() const
    {
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t i = width * 4; i < pitch; ++i)
                if (bytes[static_cast<size_t>(y) * pitch + i] != untouched)
                    return false;
        return true;
    }
};

// The floor mean of each of the four bytes.
uint32_t byte_mean(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t v = 0;
    for (int s = 0; s < 32; s += 8)
        v |= ((((a >> s) & 255) + ((b >> s) & 255) + ((c >> s) & 255) + ((d >> s) & 255)) >> 2) << s;
    return v;
}

TEST(OutputScalers, MeanIsTheFloorOfEachByte)
{
    // A 2x2 box: B (10, 11, 12, 13) -> 11 (46 / 4), G (1, 2, 3, 4) -> 2 (10 / 4),
    // R (255, 255, 255, 254) -> 254 (1019 / 4), A (0, 0, 3, 4) -> 1 (7 / 4).
    std::vector<uint32_t> src(640 * 481, 0);
    src[0] = 0x00FF010Au;
    src[1] = 0x00FF020Bu;
    src[640] = 0x03FF030Cu;
    src[641] = 0x04FE040Du;
    dest out(320, 240);
    downscale_640_320_box(src.data(), out.data(), out.pitch);
    EXPECT_EQ(out.at(0, 0), 0x01FE020Bu);
}

// Every fixed-size scaler: the output area, the picture's place and its method.
struct fixed_case {
    const char *name;
    void (*scale)(const uint32_t *, uint32_t *, int32_t);
    int32_t src_w, src_h, out_w, out_h, top, rows;
    std::vector<int32_t> cols; // source column of output columns 0, 1, 2, ...: for pairs of
                               // 0..5, for averages the first of each column pair 0..4
    std::vector<int32_t> row_at; // source row of picture rows 0..4
    int32_t d;                   // row distance of an average, 0 for pairs
};

TEST(OutputScalers, FixedSizeScalersSampleWhereTheFactorSays)
{
    // Positions worked out by hand from the factors: pairs take 2jF and 2jF + 1, averages
    // Fx and Fx + 1; F = 2.5 steps 3, 2, 3, 2.
    const fixed_case cases[] = {
        {"1280_320_pairs", downscale_1280_320_pairs, 1280, 720, 320, 240, 30, 180, {0, 1, 8, 9, 16, 17}, {0, 4, 8, 12, 16}, 0},
        {"1920_320_pairs", downscale_1920_320_pairs, 1920, 1080, 320, 240, 30, 180, {0, 1, 12, 13, 24, 25}, {0, 6, 12, 18, 24}, 0},
        {"640_320_pairs", downscale_640_320_pairs, 640, 480, 320, 240, 0, 240, {0, 1, 4, 5, 8, 9}, {0, 2, 4, 6, 8}, 0},
        {"800_320_pairs", downscale_800_320_pairs, 800, 600, 320, 240, 0, 240, {0, 1, 5, 6, 10, 11}, {0, 3, 5, 8, 10}, 0},
        {"1280_320_avg", downscale_1280_320_avg, 1280, 720, 320, 240, 30, 180, {0, 4, 8, 12, 16}, {0, 4, 8, 12, 16}, 2},
        {"1920_320_avg", downscale_1920_320_avg, 1920, 1080, 320, 240, 30, 180, {0, 6, 12, 18, 24}, {0, 6, 12, 18, 24}, 3},
        {"1280_160_avg", downscale_1280_160_avg, 1280, 720, 160, 120, 15, 90, {0, 8, 16, 24, 32}, {0, 8, 16, 24, 32}, 4},
        {"1920_160_avg", downscale_1920_160_avg, 1920, 1080, 160, 120, 15, 90, {0, 12, 24, 36, 48}, {0, 12, 24, 36, 48}, 6},
        {"640_160_avg", downscale_640_160_avg, 640, 480, 160, 120, 0, 120, {0, 4, 8, 12, 16}, {0, 4, 8, 12, 16}, 2},
        {"800_160_avg", downscale_800_160_avg, 800, 600, 160, 120, 0, 120, {0, 5, 10, 15, 20}, {0, 5, 10, 15, 20}, 2},
        {"1280_640_box", downscale_1280_640_box, 1280, 720, 640, 480, 60, 360, {0, 2, 4, 6, 8}, {0, 2, 4, 6, 8}, 1},
        {"1920_640_avg", downscale_1920_640_avg, 1920, 1080, 640, 480, 60, 360, {0, 3, 6, 9, 12}, {0, 3, 6, 9, 12}, 1},
        {"640_320_box", downscale_640_320_box, 640, 480, 320, 240, 0, 240, {0, 2, 4, 6, 8}, {0, 2, 4, 6, 8}, 1},
        {"800_320_box", downscale_800_320_box, 800, 600, 320, 240, 0, 240, {0, 3, 5, 8, 10}, {0, 3, 5, 8, 10}, 1},
    };
    for (const fixed_case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> src = c.d == 0 ? coded_frame(c.src_w, c.src_h) : noise_frame(c.src_w, c.src_h);
        auto px = [&](int32_t x, int32_t y) { return src[static_cast<size_t>(y) * c.src_w + x]; };
        dest out(c.out_w, c.out_h);
        c.scale(src.data(), out.data(), out.pitch);

        // Bars: exactly the rows outside the picture, all zero.
        for (int32_t y = 0; y < c.out_h; ++y) {
            const bool bar = y < c.top || y >= c.top + c.rows;
            for (int32_t x = 0; x < c.out_w; x += 7)
                if (bar)
                    ASSERT_EQ(out.at(x, y), 0u) << x << "," << y;
                else
                    ASSERT_NE(out.at(x, y), 0u) << x << "," << y;
        }
        EXPECT_TRUE(out.spares_untouched());

        // The picture's first samples.
        for (size_t r = 0; r < c.row_at.size(); ++r)
            for (size_t k = 0; k < c.cols.size(); ++k) {
                const int32_t y = c.top + static_cast<int32_t>(r), sy = c.row_at[r], sx = c.cols[k];
                const uint32_t want = c.d == 0 ? coded(sx, sy)
                                               : byte_mean(px(sx, sy), px(sx + 1, sy), px(sx, sy + c.d),
                                                           px(sx + 1, sy + c.d));
                EXPECT_EQ(out.at(static_cast<int32_t>(k), y), want) << k << "," << r;
            }
    }
}

TEST(OutputScalers, FixedSizeScalersReachTheLastSourcePixels)
{
    // The picture's last pixel: pairs take the last pair's second pixel, averages their last
    // box; both inside the source (an overrun would trip the address sanitizer).
    render_size_scope size(800, 600);
    const std::vector<uint32_t> coded800 = coded_frame(800, 600);
    dest out(320, 240);
    downscale_800_320_pairs(coded800.data(), out.data(), out.pitch);
    EXPECT_EQ(out.at(319, 239), coded(796, 598)); // pair 159: 5 x 159 + 1; row 598
    const std::vector<uint32_t> coded1920 = coded_frame(1920, 1080);
    downscale_1920_320_pairs(coded1920.data(), out.data(), out.pitch);
    EXPECT_EQ(out.at(319, 209), coded(1909, 1074)); // 12 x 159 + 1; 6 x 179
}

// Source place of a coded pixel.
int32_t coded_x(uint32_t v) { return static_cast<int32_t>(v & 0xFFF); }
int32_t coded_y(uint32_t v) { return static_cast<int32_t>((v >> 12) & 0xFFF); }

TEST(OutputScalers, RenderFrameTo640x480)
{
    render_size_scope size(1280, 720);
    const std::vector<uint32_t> src = coded_frame(1280, 720);
    dest out(640, 480);
    scale_render_640x480_nearest(src.data(), out.data(), out.pitch);
    // x step 512 (two columns), y step 384 (1.5 rows, truncated).
    struct place { int32_t x, y, sx, sy; };
    for (const place p : {place{0, 0, 0, 0}, place{1, 1, 2, 1}, place{3, 3, 6, 4}, place{639, 479, 1278, 718}})
        EXPECT_EQ(out.at(p.x, p.y), coded(p.sx, p.sy)) << p.x << "," << p.y;
    EXPECT_TRUE(out.spares_untouched());
}

TEST(OutputScalers, RowsNearest)
{
    render_size_scope size(16, 8);
    const std::vector<uint32_t> src = coded_frame(16, 8);
    struct rows_case {
        int32_t w, h, first, last;
        std::vector<int32_t> rows; // source row of each output row
        int32_t x_step;            // source columns per output column (whole here)
    };
    const rows_case cases[] = {
        {8, 4, 2, 5, {2, 3, 4, 5}, 2},
        {16, 8, 0, 7, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
        {4, 5, 3, 3, {3, 3, 3, 3, 3}, 4},  // first = last: the one row repeats
        {8, 6, 0, 2, {0, 0, 1, 1, 2, 2}, 2}, // step 128
    };
    for (const rows_case &c : cases) {
        dest out(c.w, c.h);
        scale_render_rows_nearest(src.data(), out.data(), c.w, c.h, c.first, c.last, out.pitch);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                EXPECT_EQ(out.at(x, y), coded(x * c.x_step, c.rows[static_cast<size_t>(y)])) << x << "," << y;
        EXPECT_TRUE(out.spares_untouched());
    }
    // Rows outside the frame or in the wrong order, and empty sizes, write nothing.
    struct refused { int32_t w, h, first, last; };
    for (const refused r : {refused{8, 4, 5, 2}, refused{8, 4, -1, 3}, refused{8, 4, 2, 8}, refused{0, 4, 0, 3},
                            refused{8, 0, 0, 3}}) {
        dest out(8, 4);
        scale_render_rows_nearest(src.data(), out.data(), r.w, r.h, r.first, r.last, out.pitch);
        for (int32_t y = 0; y < 4; ++y)
            EXPECT_TRUE(out.row_untouched(y, 0, 8));
    }
}

// Which rows of an output area hold zero bars, picture rows or nothing.
enum row_kind { bar_row, picture_row, unwritten_row };
row_kind kind_of(const dest &out, int32_t y, int32_t x)
{
    if (out.row_untouched(y, x, x + 1))
        return unwritten_row;
    return out.at(x, y) == 0 ? bar_row : picture_row;
}

TEST(OutputScalers, Render1024x768KeepsTheAspect)
{
    struct aspect_case {
        int32_t W, H;
        int32_t bar, rows;  // worked out by hand in single precision
        int32_t y_step;     // integer(H x 256 / h)
    };
    const aspect_case cases[] = {
        {1280, 720, 96, 576, 320}, // h = 576
        {640, 480, 0, 768, 160},   // 4:3 fills the area
        {1280, 719, 96, 575, 320}, // h = 575.2: bars 0..95 and 671..766, row 767 unwritten
    };
    for (const aspect_case &c : cases) {
        SCOPED_TRACE(c.W * 10000 + c.H);
        render_size_scope size(c.W, c.H);
        const std::vector<uint32_t> src = coded_frame(c.W, c.H);
        dest out(1024, 768);
        scale_render_1024x768_aspect(src.data(), out.data(), out.pitch);
        for (int32_t y = 0; y < 768; ++y) {
            const row_kind want = y < c.bar ? bar_row
                                  : y < c.bar + c.rows ? picture_row
                                  : y < c.rows + 2 * c.bar ? bar_row
                                                           : unwritten_row;
            ASSERT_EQ(kind_of(out, y, 1023), want) << y;
        }
        // x step W x 256 / 1024; picture row r from source row (r x y_step) >> 8.
        const int32_t x_step = c.W * 256 / 1024;
        for (int32_t r : {0, 1, 5, c.rows - 1})
            for (int32_t x : {0, 1, 3, 1023})
                EXPECT_EQ(out.at(x, c.bar + r), coded((x * x_step) >> 8, (r * c.y_step) >> 8)) << x << "," << r;
        EXPECT_TRUE(out.spares_untouched());
    }
}

TEST(OutputScalers, AnyAreaKeepsTheAspect)
{
    // A wide frame (1280x720, a = 1.7777778) in 320 x h: the picture 320x180, bars above and
    // below; with h = 241 the row between the picture and the lower bar stays unwritten.
    render_size_scope size(1280, 720);
    const std::vector<uint32_t> wide = coded_frame(1280, 720);
    for (int32_t h : {240, 241}) {
        dest out(320, h);
        scale_render_aspect(wide.data(), out.data(), 320, h, out.pitch);
        const int32_t bar = (h - 180) >> 1; // 30
        for (int32_t y = 0; y < h; ++y) {
            const row_kind want = y < bar ? bar_row : y < bar + 180 ? picture_row : y >= h - bar ? bar_row : unwritten_row;
            ASSERT_EQ(kind_of(out, y, 0), want) << h << " " << y;
            ASSERT_EQ(kind_of(out, y, 319), want) << h << " " << y;
        }
        // x step 1024, y step 1024: every fourth column and row.
        EXPECT_EQ(out.at(1, bar + 1), coded(4, 4));
        EXPECT_EQ(out.at(319, bar + 179), coded(1276, 716));
        EXPECT_TRUE(out.spares_untouched());
    }
}

TEST(OutputScalers, NarrowFrameLeavesTheSidesAlone)
{
    // 640x480 (a = 1.3333334) in 400x240: the picture 320 wide from column 40; x and y step
    // 512.
    render_size_scope size(640, 480);
    const std::vector<uint32_t> src = coded_frame(640, 480);
    dest out(400, 240);
    scale_render_aspect(src.data(), out.data(), 400, 240, out.pitch);
    for (int32_t y = 0; y < 240; ++y) {
        ASSERT_TRUE(out.row_untouched(y, 0, 40)) << y;
        ASSERT_TRUE(out.row_untouched(y, 360, 400)) << y;
    }
    EXPECT_EQ(out.at(40, 0), coded(0, 0));
    EXPECT_EQ(out.at(41, 1), coded(2, 2));
    EXPECT_EQ(out.at(359, 239), coded(638, 478));
    EXPECT_TRUE(out.spares_untouched());
}

TEST(OutputScalers, Render1024To4x3)
{
    // 1024x768 frame into 640 x 600: h' = 480 (640 / 1.3333334 rounds to 480 in single
    // precision), steps 409 (x: 262144 / 640 = 409.6; y: 196608 / 480 = 409.6); rows 480 to
    // 599 untouched.
    render_size_scope size(1024, 768);
    const std::vector<uint32_t> src = coded_frame(1024, 768);
    dest out(640, 600);
    scale_1024_4x3_nearest(src.data(), out.data(), 640, 600, out.pitch);
    for (int32_t y = 0; y < 600; ++y)
        ASSERT_EQ(out.row_untouched(y, 0, 640), y >= 480) << y;
    struct place { int32_t x, y; };
    for (const place p : {place{0, 0}, place{5, 7}, place{639, 479}}) {
        EXPECT_EQ(coded_x(out.at(p.x, p.y)), (p.x * 409) >> 8);
        EXPECT_EQ(coded_y(out.at(p.x, p.y)), (p.y * 409) >> 8);
    }
    EXPECT_TRUE(out.spares_untouched());
}

TEST(OutputScalers, Bilinear640To1024x768)
{
    mosaic_weight_tables_init();
    const mosaic_weights &t = mosaic_weight_tables;
    render_size_scope size(640, 480);

    // A flat grey of 200 gives 255 x 200 >> 8 = 199 where the top-left weight is 255, the
    // alpha byte stays as it was, and the 768th row is not written.
    std::vector<uint32_t> flat(640 * 481, 0x11C8C8C8u);
    dest out(1024, 768);
    scale_640_1024x768_bilinear(flat.data(), out.data(), out.pitch);
    EXPECT_EQ(out.at(0, 0), 0xABC7C7C7u);
    EXPECT_TRUE(out.row_untouched(767, 0, 1024));
    EXPECT_TRUE(out.spares_untouched());
    for (int32_t x = 0; x < 1024; x += 3)
        ASSERT_EQ(out.at(x, 766) >> 24, 0xABu);

    // Steps of 160: output (1, 1) lies at source (0, 0) with fractions 160 / 256, weight index
    // 10 x 16 + 10.
    const std::vector<uint32_t> src = noise_frame(640, 480);
    scale_640_1024x768_bilinear(src.data(), out.data(), out.pitch);
    struct place { int32_t x, y, sx, sy, index; };
    const place places[] = {
        {1, 1, 0, 0, 170},   // 160, 160
        {5, 3, 3, 1, 14 * 16 + 2}, // x 800: 3 + 32 / 256; y 480: 1 + 224 / 256
        {1023, 766, 639, 478, 12 * 16 + 6}, // x 163680: 639 + 96 / 256; y 122560: 478 + 192 / 256
    };
    for (const place &p : places) {
        const int32_t x = p.x * 160, y = p.y * 160;
        ASSERT_EQ(x >> 8, p.sx);
        ASSERT_EQ(y >> 8, p.sy);
        const int32_t i = ((y & 255) >> 4) * 16 + ((x & 255) >> 4);
        ASSERT_EQ(i, p.index);
        const uint32_t *s = &src[static_cast<size_t>(p.sy) * 640 + p.sx];
        uint32_t want = 0xAB000000u & out.at(p.x, p.y);
        for (int sh = 0; sh < 24; sh += 8) {
            const uint32_t v = t.tl[i] * ((s[0] >> sh) & 255) + t.tr[i] * ((s[1] >> sh) & 255) +
                               t.bl[i] * ((s[640] >> sh) & 255) + t.br[i] * ((s[641] >> sh) & 255);
            want |= (v >> 8) << sh;
        }
        EXPECT_EQ(out.at(p.x, p.y), want) << p.x << "," << p.y;
    }
}

} // namespace
