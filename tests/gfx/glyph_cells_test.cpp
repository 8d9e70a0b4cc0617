/*
 * Checks the three 8 x 8 glyph drawers against colours worked out from the glyph's bits. The tests
 * share a two-glyph font and a prefilled surface with a margin round the cell, so in the opaque
 * and transparent tests a pixel written beside the cell shows as a lost fill value. The dimmed
 * drawer also reads the global output_frame, which its test points at a frame of its own first.
 */
#include "core/frames.h"
#include "gfx/glyph_cells.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A 14 x 10 surface (pitch 56 bytes); the cell sits at (2, 1).
struct surface {
    static constexpr int w = 14, h = 10, pitch = w * 4;
    std::vector<uint32_t> px = std::vector<uint32_t>(w * h, 0x55555555u);
    uint8_t *bytes() { return reinterpret_cast<uint8_t *>(px.data()); }
    uint32_t at(int x, int y) const { return px[y * w + x]; }
    // Byte offset of the cell's top left pixel: 56 + 8 = 64. The drawers take pitch and offset in
    // bytes, while at() counts pixels.
    static constexpr int cell = 1 * pitch + 2 * 4;
};

// Two glyphs: glyph 1 (offset 8) has row r = 0x80 >> r (a diagonal), row 7 = 0x01 | 0x80.
std::array<uint8_t, 16> font()
{
    std::array<uint8_t, 16> f{};
    for (int r = 0; r < 8; ++r)
        f[8 + r] = static_cast<uint8_t>(0x80 >> r);
    // A bare diagonal looks the same with rows and columns swapped; the extra bit at the left of
    // row 7 makes such a swap fail.
    f[15] = 0x81;
    return f;
}

bool ink_at(int c, int r)
{
    // Bit 7 is the leftmost column: row 2 holds 0x20, so its ink is at column 2.
    return c == r || (r == 7 && c == 0);
}

TEST(GlyphCells, OpaqueWritesInkAndPaperByBitOrder)
{
    surface s;
    const auto f = font();
    draw_glyph8_opaque(f.data(), 8, s.bytes(), surface::pitch, surface::cell, 0x11, 0x22);
    for (int y = 0; y < surface::h; ++y)
        for (int x = 0; x < surface::w; ++x) {
            const bool in_cell = x >= 2 && x < 10 && y >= 1 && y < 9;
            const uint32_t want = !in_cell ? 0x55555555u : ink_at(x - 2, y - 1) ? 0x11u : 0x22u;
            ASSERT_EQ(s.at(x, y), want) << x << "," << y;
        }
}

TEST(GlyphCells, TransparentWritesOnlyInk)
{
    surface s;
    const auto f = font();
    draw_glyph8_transparent(f.data(), 8, s.bytes(), surface::pitch, surface::cell, 0x11);
    for (int y = 0; y < surface::h; ++y)
        for (int x = 0; x < surface::w; ++x) {
            const bool ink = x >= 2 && x < 10 && y >= 1 && y < 9 && ink_at(x - 2, y - 1);
            ASSERT_EQ(s.at(x, y), ink ? 0x11u : 0x55555555u) << x << "," << y;
        }
    surface empty;
    draw_glyph8_transparent(f.data(), 0, empty.bytes(), surface::pitch, surface::cell, 0x11);
    EXPECT_EQ(empty.px, surface().px) << "an empty glyph changes nothing";
}

TEST(GlyphCells, DimmedShowsTheQuarteredOutputFramePlusTint)
{
    test_frame out(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            out.at(x, y) = 0xA0000000u | static_cast<uint32_t>((x * 16 + 3) << 16 | (y * 20 + 2) << 8 | 0xFF);
    uint32_t *saved = output_frame;
    output_frame = out.data();
    // Blue 0xFF quarters to 63, and 63 + 0xC5 = 260 leaves B at 4 and carries 1 into G, so the
    // expected sum is taken on the whole word.
    const uint32_t tint = 0x000001C5; // the B sum carries into G
    // Byte offset of frame pixel (4, 3), which differs from the cell's place (2, 1) on the
    // surface.
    const int frame_offset = (3 * 16 + 4) * 4;
    const auto f = font();
    for (int glyph : {0, 8}) {
        surface s;
        draw_glyph8_dimmed(f.data(), glyph, s.bytes(), surface::pitch, surface::cell, frame_offset, 0x77, tint);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const uint32_t p = out.at(4 + c, 3 + r);
                const uint32_t quartered = (p & 0xFF000000u) | (((p >> 16) & 255) >> 2) << 16 |
                                           (((p >> 8) & 255) >> 2) << 8 | ((p & 255) >> 2);
                const uint32_t want = glyph == 8 && ink_at(c, r) ? 0x77u : quartered + tint;
                ASSERT_EQ(s.at(2 + c, 1 + r), want) << glyph << ": " << c << "," << r;
            }
        EXPECT_EQ(s.at(1, 1), 0x55555555u);
        EXPECT_EQ(s.at(10, 1), 0x55555555u);
    }
    output_frame = saved;
}

} // namespace
