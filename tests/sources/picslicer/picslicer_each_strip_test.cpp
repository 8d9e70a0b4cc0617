// picslicer's render against the strips drawn one by one in their order, each through the
// plain blitters, over a table of settings up to the ends of their state-line ranges, on a
// frame wide enough and on one tall enough for a pixel to take 255 blends of one direction's
// strips (which settle every byte the same way), and with fewer blends.
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "sources/module_procs.h"
#include "sources/picslicer/picslicer.h"
#include "sources/picslicer/picslicer_work.h"
#include "sources/picslicer/picslicer_compose.h"
#include "tests/sources/picslicer/picslicer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

int32_t wrapped(int64_t a, int32_t n)
{
    return static_cast<int32_t>(((a % n) + n) % n);
}

// The strips of still settings (periods 0, no swing: every strip v1 wide, at least 1, and
// offset by 2q) drawn one by one onto frame, every shade edge with its own call.
void draw_each_strip(const picslicer_state &st, const picture &p, uint32_t *frame, int32_t w, int32_t h)
{
    const int32_t size = std::max(st.v1, 1);
    auto drawn = [&](int64_t k) { return st.skip == 0 || (k + st.skip_add) % st.skip == 0; };
    auto part = [&](int32_t x, int32_t y, int32_t pw, int32_t ph, int32_t sx, int32_t sy) {
        if (st.photo_alfa == 255)
            img_blit(frame, x, y, pw, ph, &p, sx, sy);
        else
            img_draw_alpha(frame, x, y, pw, ph, &p, sx, sy, 1, 0, static_cast<uint8_t>(st.photo_alfa));
    };
    auto edge = [&](int32_t j) {
        return static_cast<uint8_t>(st.photo_alfa - static_cast<int32_t>(int64_t{j} * st.photo_alfa / st.v9));
    };
    if (st.dir_v) {
        const int32_t sy = wrapped(2 * (((p.height - h) >> 1) / 2), p.height);
        int64_t k = 0;
        for (int32_t x = 0; x < w; x += size, ++k) {
            if (!drawn(k))
                continue;
            if (!st.shade) {
                part(x, 0, size, h, wrapped(x, p.width), sy);
                continue;
            }
            for (int32_t j = 0; j < std::min(st.v9, w + 1); ++j) {
                if (x - j >= 0)
                    img_draw_alpha(frame, x - j, 0, 1, h, &p, wrapped(x - j, p.width), sy, 1, 0, edge(j));
                if (x + size + j < w)
                    img_draw_alpha(frame, x + size + j, 0, 1, h, &p, wrapped(x + size + j, p.width), sy, 1, 0, edge(j));
            }
        }
    }
    if (st.dir_h) {
        const int32_t sx = wrapped(2 * (((p.width - w) >> 1) / 2), p.width);
        int64_t k = 0;
        for (int32_t y = 0; y < h; y += size, ++k) {
            if (!drawn(k))
                continue;
            part(0, y, w, size, sx, wrapped(y, p.height));
            for (int32_t j = 0; st.shade && j < std::min(st.v9, h + 1); ++j) {
                if (y - j >= 0)
                    img_draw_alpha(frame, 0, y - j, w, 1, &p, sx, y - j, 1, 0, edge(j));
                if (y + size + j < h)
                    img_draw_alpha(frame, 0, y + size + j, w, 1, &p, sx, y + size + j, 1, 0, edge(j));
            }
        }
    }
}

// A setting; the photo's size is the frame's plus the extra columns and rows.
struct setting {
    const char *what;
    int32_t photo_alfa, v1, v9, skip;
    uint8_t dir_h, dir_v, shade;
    int32_t extra_w = 0, extra_h = 0;
    bool opaque = false; // the photo's alpha 255 everywhere, else of every value
};

// Photo pixels of every colour byte and alpha, so that faint blends change some bytes and not
// others.
uint32_t mottled(int32_t x, int32_t y)
{
    const auto v = static_cast<uint32_t>(x * 97 + y * 61);
    return ((v * 37 + 200) & 255) << 24 | ((v * 13) & 255) << 16 | ((v * 29 + 7) & 255) << 8 | ((v * 71 + 3) & 255);
}

uint32_t frame_pixel(int32_t x, int32_t y)
{
    return static_cast<uint32_t>(x * 53 + y * 151) * 0x01030507u;
}

const setting settings[] = {
    {"1-pixel strips both ways, shade wider than the frame, alpha 3", 3, 0, 100000, 0, 1, 1, 1},
    {"the same over an opaque photo", 3, 0, 100000, 0, 1, 1, 1, 0, 0, true},
    {"alpha 128, whose edges take two alpha bytes, over an opaque photo", 128, 0, 100000, 0, 1, 1, 1, 0, 0, true},
    {"the same over a photo of every alpha", 128, 0, 100000, 0, 1, 1, 1},
    {"every second strip: half the blends", 3, 0, 100000, 2, 1, 1, 1, 0, 0, true},
    {"16-pixel strips, flat edges at alpha 128: some 16 blends a pixel settle it", 128, 16, 100000, 0, 1, 1, 1, 0, 0,
     true},
    {"16-pixel strips, flat edges at alpha 3: some 16 blends a pixel do not", 3, 16, 100000, 0, 1, 1, 1, 0, 0, true},
    {"the same at alpha 2: no blend changes a byte", 2, 0, 100000, 0, 1, 1, 1},
    {"alpha 0, edges of the panel's width", 0, 1, 128, 0, 1, 1, 1},
    {"alpha 256: strips and first edges keep the frame, later edges do not", 256, 1, 5, 0, 1, 1, 1},
    {"alpha 258 over short edges", 258, 2, 3, 0, 1, 1, 1},
    {"alpha 100000 (low byte 160), edges fading over 7", 100000, 3, 7, 0, 1, 1, 1},
    {"edges fading to nothing over 4 at alpha 8", 8, 2, 4, 0, 1, 1, 1},
    {"edges fading over 300 at alpha 5", 5, 0, 300, 0, 1, 1, 1, 0, 0, true},
    {"copied strips, edges over 20", 255, 1, 20, 0, 1, 1, 1},
    {"alpha 254, every second strip", 254, 3, 9, 2, 1, 1, 1},
    {"blended strips without shade, both ways", 3, 0, 16, 0, 1, 1, 0},
    {"blended strips at alpha 1 without shade", 1, 2, 16, 0, 1, 1, 0},
    {"vertical only, alpha 5, a photo narrower and taller", 5, 0, 100000, 0, 0, 1, 1, -5, 9},
    {"vertical only, alpha 5, a photo wider", 5, 0, 100000, 0, 0, 1, 1, 9, 0},
    {"horizontal only, alpha 3, a photo wider and shorter", 3, 1, 100000, 3, 1, 0, 1, 9, -3},
    {"horizontal only, alpha 3, a photo wider", 3, 0, 100000, 0, 1, 0, 1, 9, 0},
    {"horizontal only, alpha 3, a photo narrower: strips and edges cut", 3, 0, 100000, 0, 1, 0, 1, -5, 0},
    {"vertical only, alpha 3, a photo shorter: edges cut", 3, 0, 100000, 0, 0, 1, 1, 0, -3},
    {"both ways, a photo taller", 3, 0, 100000, 0, 1, 1, 1, 0, 9},
    {"no edges (v9 0)", 3, 1, 0, 0, 1, 1, 1},
};

// Settings whose blends a 256 x 256 frame draws through tables of them composed, where the
// tables pay: both directions in one pass, the vertical strips alone before the rows are
// drawn, and the horizontal strips alone.
const setting composed_settings[] = {
    {"1-pixel strips both ways, edges of 8 at alpha 128", 128, 0, 8, 0, 1, 1, 1, 0, 0, true},
    {"both ways, a photo taller: the vertical strips through tables, then the rows", 128, 0, 8, 0, 1, 1, 1, 0, 9,
     true},
    {"vertical only, every second strip, alpha 100000 (160)", 100000, 0, 12, 2, 0, 1, 1, 0, 0, true},
    {"horizontal only, a photo wider, edges of 12 at alpha 90", 90, 0, 12, 0, 1, 0, 1, 9, 0, true},
    // Edges of 80: the columns and rows within 80 of the sides each have a sequence of their
    // own, too many for tables, and are drawn strip by strip around the interior's tables.
    {"1-pixel strips both ways, edges of 80 at alpha 128", 128, 0, 80, 0, 1, 1, 1, 0, 0, true},
    {"3-pixel strips both ways, edges of 70 at alpha 100, a photo taller", 100, 3, 70, 0, 1, 1, 1, 0, 9, true},
    {"vertical only, every second strip, edges of 90", 128, 0, 90, 2, 0, 1, 1, 0, 0, true},
    {"horizontal only, a photo wider, edges of 80 at alpha 90", 90, 0, 80, 0, 1, 0, 1, 9, 0, true},
    // Edges as wide as the frame: no two columns or rows share a sequence, and the last blends
    // over each row (or column) end its bytes within bands that no blend moves.
    {"1-pixel strips both ways, edges of 256 at alpha 128", 128, 0, 256, 0, 1, 1, 1, 0, 0, true},
    {"vertical only, edges of 200 at alpha 128", 128, 0, 200, 0, 0, 1, 1, 0, 0, true},
    {"horizontal only, a photo wider, edges of 256 at alpha 90", 90, 0, 256, 0, 1, 0, 1, 9, 0, true},
    {"2-pixel strips both ways, edges of 100000 at alpha 200", 200, 2, 100000, 0, 1, 1, 1, 0, 0, true},
};

template <int32_t W, int32_t H>
class PicslicerEachStrip : public picslicer_deck_test<W, H> {
protected:
    using picslicer_deck_test<W, H>::deck;
    using picslicer_deck_test<W, H>::world;
    using picslicer_deck_test<W, H>::photos_made;

    // Each setting rendered from a mottled frame, against the strips drawn one by one.
    void expect_each_strip_drawn(const char *note, std::span<const setting> table = settings)
    {
        for (const setting &s : table) {
            picslicer_photos.count = 0;
            const std::string name = "mottled" + std::to_string(photos_made++) + ".tga";
            const auto pixel = [&](int32_t x, int32_t y) { return mottled(x, y) | (s.opaque ? 0xFF000000u : 0); };
            const picture *photo = world.add(name.c_str(), "browser", W + s.extra_w, H + s.extra_h, pixel);
            this->start();
            ASSERT_FALSE(this->HasFatalFailure());
            picslicer_state &st = deck.template instance_as<picslicer_state>();
            st.photo = source_picture_count(picslicer_photos) - 1;
            st.v2 = st.v5 = st.v7 = 0;
            st.photo_alfa = s.photo_alfa;
            st.v1 = s.v1;
            st.v9 = s.v9;
            st.skip = s.skip;
            st.dir_h = s.dir_h;
            st.dir_v = s.dir_v;
            st.shade = s.shade;
            std::vector<uint32_t> expected;
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    deck.frame()[y * W + x] = frame_pixel(x, y);
                    expected.push_back(frame_pixel(x, y));
                }
            draw_each_strip(st, *photo, expected.data(), W, H);
            deck.render();
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    ASSERT_EQ(deck.pixel(x, y), expected[static_cast<size_t>(y * W + x)])
                        << s.what << note << " at " << x << ", " << y;
        }
    }
};

// 256 columns: each takes 256 blends of the vertical strips' edges.
using PicslicerEachStripWide = PicslicerEachStrip<256, 6>;
// 256 rows: each takes 257 blends of the horizontal strips and their edges.
using PicslicerEachStripTall = PicslicerEachStrip<6, 256>;

TEST_F(PicslicerEachStripWide, RenderEqualsTheStripsDrawnOneByOne)
{
    expect_each_strip_drawn("");
}

TEST_F(PicslicerEachStripTall, RenderEqualsTheStripsDrawnOneByOne)
{
    expect_each_strip_drawn("");
}

// In narrower lanes (AVX2, and the SSE2 baseline) the edges and rows are drawn strip by strip
// and the composed tables in plain loops: the same bytes.
template <class Each>
void in_narrower_lanes(Each each)
{
    for (const auto [lanes, note] : {std::pair{vector_lanes::lanes::avx2, " (AVX2 lanes)"},
                                     std::pair{vector_lanes::lanes::sse2, " (SSE2 lanes)"}}) {
        vector_lanes::set_widest_lanes(lanes);
        picslicer_work_release(); // the tables made anew in these lanes
        each(note);
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

TEST_F(PicslicerEachStripWide, RenderEqualsTheStripsDrawnOneByOneInNarrowerLanes)
{
    in_narrower_lanes([this](const char *note) { expect_each_strip_drawn(note); });
}

TEST_F(PicslicerEachStripTall, RenderEqualsTheStripsDrawnOneByOneInNarrowerLanes)
{
    in_narrower_lanes([this](const char *note) { expect_each_strip_drawn(note); });
}

// 256 x 256: the settings drawn through composed tables.
using PicslicerEachStripComposed = PicslicerEachStrip<256, 256>;

TEST_F(PicslicerEachStripComposed, RenderEqualsTheStripsDrawnOneByOne)
{
    expect_each_strip_drawn("", composed_settings);
}

TEST_F(PicslicerEachStripComposed, RenderEqualsTheStripsDrawnOneByOneInNarrowerLanes)
{
    in_narrower_lanes([this](const char *note) { expect_each_strip_drawn(note, composed_settings); });
}

// With a table whose row 0 adds part of the source's bytes, the faintest blends change the
// frame too (and may wrap a byte round), and none may be left out or taken as settled.
TEST_F(PicslicerEachStripWide, RenderEqualsTheStripsDrawnOneByOneThroughAnotherTable)
{
    for (int v = 0; v < 256; ++v)
        coltab[0][v] = static_cast<uint8_t>(v / 3);
    expect_each_strip_drawn(" (row 0 changed)");
}

} // namespace
