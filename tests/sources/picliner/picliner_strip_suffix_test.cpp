// A frame row under many strips worked out from each pixel's last strips: what settles is final
// whatever lies under it, A byte included, and everything else ends as blending every strip in
// turn over whatever was drawn under it meanwhile.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_strip_parts.h"

#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_same_pixels.h"
#include "sources/picliner/picliner_strip_suffix.h"
#include "sources/picliner/picliner_strip_terms.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t photo_width = 90;

// Photo rows 0-3 opaque with bytes of every value; row 4 opaque white (at alpha 100 both runs
// stop a step apart, at 253 and 254: floor(255 h / 127) + floor(254 w / 127) is 254 and
// the same of 253 is 253 for h 49, w 78); rows 5-7 translucent, A 0 in columns 20 to 25 and
// 64 or more elsewhere; row 8 as rows 0-3 but white in columns 20 to 27 (the second block);
// row 9 opaque green (B and R 0, G 255), row 10 the same green at A 200; row 11 of colours as
// rows 0-3, opaque in columns 0 to 39 and of A 160 from there on; row 12 opaque white in
// columns 0 to 39 and opaque black from there on.
uint32_t photo_pixel(int32_t x, int32_t y)
{
    if (y == 12)
        return x < 40 ? 0xFFFFFFFFu : 0xFF000000u;
    if (y == 9 || y == 10)
        return y == 9 ? 0xFF00FF00u : 0xC800FF00u;
    if (y == 11)
        return (x < 40 ? 255u : 160u) << 24 | (static_cast<uint32_t>(x * 53 + 11 * 97) * 0x00030507u & 0x00FFFFFFu);
    if (y == 4 || (y == 8 && x >= 20 && x < 28))
        return 0xFFFFFFFFu;
    if (y == 8)
        y = 1;
    const auto v = static_cast<uint32_t>(x * 53 + y * 97);
    const uint32_t a = y < 4 ? 255u : (x >= 20 && x < 26 ? 0u : 64 + v * 7 % 192);
    return a << 24 | (v * 0x00030507u & 0x00FFFFFFu);
}

std::vector<strip_part> lagging_parts(int32_t n, int32_t first_row, int32_t rows, int alpha_lo, int alpha_span)
{
    std::vector<strip_part> parts;
    for (int32_t j = 0; j < n; ++j)
        parts.push_back({first_row + j % rows, j * 7 % 25, static_cast<uint8_t>(alpha_lo + j * 37 % alpha_span)});
    return parts;
}

// n parts on photo row 8 under one shift, at alphas that lag as lagging_parts'.
std::vector<strip_part> same_pixel_parts(int32_t n, int alpha_lo, int alpha_span)
{
    std::vector<strip_part> parts = lagging_parts(n, 8, 1, alpha_lo, alpha_span);
    for (strip_part &p : parts)
        p.shift = 2;
    return parts;
}

// The parts over and over, 12 times: too few strips for the A byte to reach 255 at low alphas.
std::vector<strip_part> alike_runs(const std::vector<strip_part> &parts)
{
    std::vector<strip_part> out;
    for (int k = 0; k < 12; ++k)
        out.insert(out.end(), parts.begin(), parts.end());
    return out;
}

std::vector<strip_part> followed_by(std::vector<strip_part> parts, const std::vector<strip_part> &more)
{
    parts.insert(parts.end(), more.begin(), more.end());
    return parts;
}

class PiclinerStripSuffix : public PiclinerTest {
protected:
    void TearDown() override
    {
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        PiclinerTest::TearDown();
    }

    const picture *photo = nullptr;
    void SetUp() override
    {
        PiclinerTest::SetUp();
        photo = world.add("photo", "browser", photo_width, 13, photo_pixel);
    }

    std::vector<picliner_row_blend> blends_of(const std::vector<strip_part> &parts) const
    {
        return row_blends_of(parts, photo_width, photo_pixel);
    }

    // What lies under the strips at first, and what was drawn under them before they are
    // finished.
    static uint32_t first_under(int32_t x) { return ground(x, 3); }
    static uint32_t drawn_under(int32_t x) { return ~ground(x, 11) ^ 0x40000000u; }

    // Pixel x after every part in turn from start, through img_composite.
    uint32_t every_blend(uint32_t start, int32_t x, const std::vector<strip_part> &parts) const
    {
        for (const strip_part &s : parts)
            for (int32_t c = 0; c < s.count; ++c)
                img_composite(&start, 0, 0, 1, 1, photo, x + s.shift, s.photo_row, 1, 0, s.alpha);
        return start;
    }
};

TEST_F(PiclinerStripSuffix, SettledBlocksAreFinalAndTheRestEndsAsEveryBlend)
{
    struct {
        const char *what;
        std::vector<strip_part> parts;
        int32_t lo, hi, window;
        bool some_settle;
    } cases[] = {
        {"opaque strips at alphas 100 to 199, the window doubling", lagging_parts(70, 0, 4, 100, 100), 0, W, 4, true},
        {"the same from the estimated window", lagging_parts(70, 0, 4, 100, 100), 0, W, 0, true},
        {"columns 3 to 44: the blocks at both ends partly outside", lagging_parts(70, 0, 4, 100, 100), 3, 45, 4, true},
        {"repeated blends", {{0, 1, 120, 3}, {1, 4, 180, 40}, {2, 0, 60, 2}, {3, 9, 130, 5}, {0, 2, 150, 2}}, 0, W, 1,
         true},
        {"translucent photo pixels among opaque ones", lagging_parts(90, 2, 6, 100, 156), 0, W, 8, true},
        {"translucent photo pixels, repeated", {{5, 0, 120, 3}, {6, 2, 200, 4}, {7, 1, 90, 2}, {5, 4, 255, 2}}, 0, W, 1,
         false},
        {"translucent photo pixels at low alphas, repeated: A raised by less than 255",
         {{5, 0, 20, 3}, {6, 1, 30, 2}, {0, 2, 9, 2}}, 0, W, 1, false},
        {"translucent photo pixels alone, up to alpha 255", lagging_parts(90, 5, 3, 200, 56), 0, W, 8, true},
        // The first block (on opaque photo pixels at any shift up to 24) settles from the
        // first window; the others, on fainter pixels, only from longer ones: they double on.
        {"opaque photo pixels in the first block, of A 160 in the others", lagging_parts(40, 11, 1, 200, 56), 0, W, 4,
         true},
        {"white photo pixels that hold the runs a step apart", followed_by(lagging_parts(30, 0, 4, 100, 100),
                                                                     std::vector<strip_part>(40, {4, 0, 100})),
         0, W, 1, false},
        {"alphas 1 and 2: the colours kept, A raised by up to 1 a blend", lagging_parts(60, 0, 4, 1, 2), 0, W, 1, false},
        // A window of one blend at table row 124 leaves the runs up to 6 apart; doubled twice
        // it settles them, but strips all of one table row try their window alone.
        {"alphas 250 to 252 (table rows 124 and 125) from a window of one: doubled", lagging_parts(40, 0, 4, 250, 3), 0, W,
         1, true},
        {"alpha 250 alone from a window of one: tried once", lagging_parts(40, 0, 4, 250, 1), 0, W, 1, false},
        {"alpha 100 alone from the estimated window", lagging_parts(70, 0, 4, 100, 1), 0, W, 0, true},
        // Strips all opaque and of one table row read the photo's terms, made once a row.
        {"alpha 100 alone over columns 3 to 44", lagging_parts(70, 0, 4, 100, 1), 3, 45, 0, true},
        {"alpha 100 alone on one photo row under shifts up to 24", lagging_parts(70, 1, 1, 100, 1), 0, W, 0, false},
        {"alpha 255 alone: each strip sets the colours", lagging_parts(40, 0, 4, 255, 1), 0, W, 1, true},
        {"translucent photo pixels at one alpha", lagging_parts(70, 5, 3, 100, 1), 0, W, 8, true},
        // Colours set by the last strip at once, but its A rise of 254 leaves the frame's A
        // byte its part.
        {"a last strip at alpha 255 over strips that raise A by nothing",
         followed_by(lagging_parts(40, 0, 4, 0, 2), {{1, 3, 255}}), 0, W, 1, false},
        {"a last strip at alpha 255 over strips that raise A", followed_by(lagging_parts(40, 0, 4, 100, 50), {{1, 3, 255}}), 0, W, 1,
         true},
        {"white photo pixels over columns 3 to 44: three blocks left, run two and one side by side",
         followed_by(lagging_parts(30, 0, 4, 100, 100), std::vector<strip_part>(40, {4, 0, 100})), 3, 45, 1, false},
        // Blends one after another that read the same photo pixels run as one repeated blend
        // only where they map a pixel alike.
        {"the same photo pixels at alpha 100 by ones and twos", alike_runs({{1, 2, 100}, {1, 2, 100, 2}, {1, 2, 100}, {0, 2, 100}}),
         0, W, 1, false},
        {"the same opaque photo pixels at alphas 3 and 4 (one table row, A rises of 2 and 3)",
         alike_runs({{1, 2, 3}, {1, 2, 4, 2}, {1, 2, 4}, {1, 2, 3}}), 0, W, 1, false},
        {"the same opaque photo pixels at alphas 100 and 200 by turns", alike_runs({{1, 2, 100}, {1, 2, 200}}), 0, W, 1,
         false},
        {"the same opaque photo pixels under other shifts", alike_runs({{1, 2, 100}, {1, 3, 100}}), 0, W, 1, false},
        {"the same translucent photo pixels at alphas 100 and 101 by turns", alike_runs({{6, 2, 100}, {6, 2, 101}}), 0, W, 1,
         false},
        // Every strip on the same opaque photo pixels: worked out value by value; the white
        // pixels' start decides between 253 and 254 once the runs lie a step apart.
        {"the same opaque photo pixels, white in one block, at alphas 100 to 199", same_pixel_parts(70, 100, 100), 0, W, 4,
         true},
        {"the same over columns 3 to 63", same_pixel_parts(70, 100, 100), 3, W, 4, true},
        {"the same over columns 3 to 44: only the white block whole", same_pixel_parts(70, 100, 100), 3, 45, 4, false},
        {"the same opaque photo pixels, repeated, at alphas 1, 255 and 120",
         {{8, 0, 150, 3}, {8, 0, 1, 5}, {8, 0, 255}, {8, 0, 120, 9}, {8, 0, 1, 2}, {8, 0, 180, 2}, {8, 0, 120, 6}}, 0, W, 1,
         true},
        {"the same opaque photo pixels at alpha 10: the runs far apart to the end", {{8, 0, 10, 3}, {8, 0, 12, 2}}, 0, W, 1,
         false},
    };
    constexpr int32_t blocks = W / 16;
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = blends_of(c.parts);
        const picliner_row_blends rb{blends, c.lo, c.hi};
        const int32_t window = c.window > 0 ? c.window : picliner_row_suffix_window(blends);
        std::vector<uint32_t> row(W);
        for (int32_t x = 0; x < W; ++x)
            row[x] = first_under(x);
        uint8_t done[blocks] = {};
        picliner_row_suffix_avx512(row.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels), rb, window,
                                        true, done);
        // Flagged blocks lie wholly in lo .. hi - 1 and hold their final pixels whatever lies
        // under them; the rest is left for what is drawn under the strips.
        int32_t flagged = 0;
        for (int32_t x = 0; x < W; ++x) {
            const bool settled = done[x / 16] != 0;
            flagged += settled && x % 16 == 0;
            if (settled) {
                EXPECT_TRUE(x / 16 * 16 >= c.lo && x / 16 * 16 + 16 <= c.hi) << c.what << ", block " << x / 16;
                EXPECT_EQ(row[x], every_blend(drawn_under(x), x, c.parts)) << c.what << ", column " << x;
            } else {
                EXPECT_EQ(row[x], first_under(x)) << c.what << ", column " << x;
                row[x] = drawn_under(x);
            }
        }
        EXPECT_EQ(flagged > 0, c.some_settle) << c.what;
        // Blocks settle side by side as each would alone.
        for (int32_t b = 0; b < blocks; ++b) {
            if (16 * b < c.lo || 16 * b + 16 > c.hi)
                continue;
            std::vector<uint32_t> alone(W);
            uint8_t alone_done[blocks] = {};
            picliner_row_suffix_avx512(alone.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels),
                                {blends, 16 * b, 16 * b + 16}, window, true, alone_done);
            EXPECT_EQ(done[b], alone_done[b]) << c.what << ", block " << b;
        }
        picliner_row_suffix_avx512(row.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels), rb, window,
                                        false, done);
        for (int32_t x = 0; x < W; ++x) {
            const bool inside = x >= c.lo && x < c.hi;
            EXPECT_EQ(row[x], inside ? every_blend(drawn_under(x), x, c.parts) : drawn_under(x))
                << c.what << ", column " << x;
        }
    }
}

// Pixels of B and R 0 under green photo pixels keep B and R from the first blend on, while G
// climbs blend after blend: a repeated blend goes on until no colour byte moves, in every
// block run from the frame, side by side or alone, over opaque and translucent photo pixels.
// Strips of one table row settle a row's blocks mostly all together or hardly at all: where
// the row's first pair of blocks is left open the others are not tried, and run from the frame
// they come out as every blend all the same.
TEST_F(PiclinerStripSuffix, OneTableRowWhoseFirstPairStaysOpenLeavesTheRowToTheFrame)
{
    // White photo pixels under the first pair hold its runs a step apart (at 253 and 254); the
    // last block's black ones take both runs to 0.
    std::vector<strip_part> parts;
    for (int32_t j = 0; j < 70; ++j)
        parts.push_back({12, j % 3, 100});
    const std::vector<picliner_row_blend> blends = blends_of(parts);
    const int32_t window = picliner_row_suffix_window(blends);
    constexpr int32_t blocks = W / 16;
    std::vector<uint32_t> row(W);
    for (int32_t x = 0; x < W; ++x)
        row[x] = first_under(x);
    uint8_t done[blocks] = {};
    picliner_row_suffix_avx512(row.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels), {blends, 0, W},
                                    window, true, done);
    std::vector<uint32_t> alone(W);
    uint8_t alone_done[blocks] = {};
    picliner_row_suffix_avx512(alone.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels), {blends, 48, 64}, window, true,
                        alone_done);
    EXPECT_NE(alone_done[3], 0);
    EXPECT_EQ(std::vector<uint8_t>(done, done + blocks), std::vector<uint8_t>(blocks, 0));
    for (int32_t x = 0; x < W; ++x)
        EXPECT_EQ(row[x], first_under(x)) << "column " << x;
    for (int32_t x = 0; x < W; ++x)
        row[x] = drawn_under(x);
    picliner_row_suffix_avx512(row.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels), {blends, 0, W},
                                    window, false, done);
    for (int32_t x = 0; x < W; ++x)
        EXPECT_EQ(row[x], every_blend(drawn_under(x), x, parts)) << "column " << x;
}

TEST_F(PiclinerStripSuffix, ARepeatedBlendGoesOnWhileAnyColourByteMoves)
{
    for (const int32_t photo_row : {9, 10}) {
        const std::vector<strip_part> parts = {{photo_row, 0, 100, 30}, {photo_row, 1, 100, 30}};
        const std::vector<picliner_row_blend> blends = blends_of(parts);
        for (const int32_t hi : {W, 48, 16}) { // four blocks, three (two and one), one
            std::vector<uint32_t> row(W);
            for (int32_t x = 0; x < W; ++x)
                row[x] = static_cast<uint32_t>(x * 37 % 256) << 24 | static_cast<uint32_t>(x % 3) << 8;
            const std::vector<uint32_t> start = row;
            uint8_t done[W / 16] = {};
            picliner_row_suffix_avx512(row.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels),
                                            {blends, 0, hi}, 1, false, done);
            for (int32_t x = 0; x < W; ++x)
                EXPECT_EQ(row[x], x < hi ? every_blend(start[x], x, parts) : start[x])
                    << "photo row " << photo_row << ", columns to " << hi << ", column " << x;
        }
    }
}

// A frame whose width leaves its last block short: the row is exactly that wide, so a read or
// write of the block's pixels past it is out of the buffer (the sanitizer's fault).
TEST_F(PiclinerStripSuffix, ALastBlockCutShortByTheFrameIsReadAndWrittenWithinIt)
{
    std::vector<strip_part> rounds;
    for (int32_t j = 0; j < 10 * 7 + 3; ++j)
        rounds.push_back({j % 2, j * 3 % 5, 100});
    struct {
        const char *what;
        std::vector<strip_part> parts;
    } cases[] = {
        {"alphas 100 to 199 over four photo rows", lagging_parts(70, 0, 4, 100, 100)},
        {"alpha 100 over four photo rows (the photo's terms)", lagging_parts(70, 0, 4, 100, 1)},
        {"a round of seven strips, ten times and three more", rounds},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = blends_of(c.parts);
        for (const int32_t fw : {W - 5, W - 15, 21}) {
            std::vector<uint32_t> row(static_cast<size_t>(fw));
            for (int32_t x = 0; x < fw; ++x)
                row[static_cast<size_t>(x)] = drawn_under(x);
            uint8_t done[W / 16] = {};
            picliner_row_suffix_avx512(row.data(), fw, reinterpret_cast<const uint32_t *>(photo->pixels),
                                            {blends, 0, fw}, 0, false, done);
            for (int32_t x = 0; x < fw; ++x)
                EXPECT_EQ(row[static_cast<size_t>(x)], every_blend(drawn_under(x), x, c.parts))
                    << c.what << ", frame " << fw << " wide, column " << x;
        }
    }
}

TEST_F(PiclinerStripSuffix, StripsOnTheSamePhotoPixelsWorkedOutValueByValueWhereTheRunsCloseUp)
{
    struct {
        const char *what;
        std::vector<strip_part> parts;
        bool same, drawn;
    } cases[] = {
        {"opaque, one shift, alphas 100 to 199", same_pixel_parts(70, 100, 100), true, true},
        {"opaque, one shift, alpha 1 then 255 at the end", {{8, 2, 1, 30}, {8, 2, 255}}, true, true},
        {"opaque, one shift, alphas 10 and 12: most values' start counts", {{8, 2, 10, 3}, {8, 2, 12, 2}}, true, false},
        {"opaque, two shifts", {{8, 2, 100, 30}, {8, 3, 100, 30}}, false, false},
        {"translucent, one shift", {{5, 2, 200, 30}, {5, 2, 100, 30}}, false, false},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = blends_of(c.parts);
        EXPECT_EQ(picliner_blends_same_pixels(blends), c.same) << c.what;
        if (!c.same)
            continue;
        std::vector<uint32_t> row(W);
        for (int32_t x = 0; x < W; ++x)
            row[x] = first_under(x);
        uint8_t done[W / 16] = {};
        uint32_t rise = 0;
        for (const picliner_row_blend &b : blends)
            rise = std::min<uint32_t>(255, rise + ((255u * b.alpha) >> 8) * static_cast<uint32_t>(b.count));
        EXPECT_EQ(picliner_same_pixels_row_avx512(row.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels),
                                           {blends, 0, W}, 0, false, done, rise),
                  c.drawn)
            << c.what;
        for (int32_t x = 0; x < W; ++x)
            EXPECT_EQ(row[x], c.drawn ? every_blend(first_under(x), x, c.parts) : first_under(x)) << c.what << ", column " << x;
    }
}

TEST_F(PiclinerStripSuffix, WindowIsShortWhereStripsPullHardAndNoneWhereHalfOfThemWouldNot)
{
    struct {
        const char *what;
        std::vector<strip_part> parts;
        int32_t least, most; // 0, 0: none
    } cases[] = {
        {"alpha 255 at the end", followed_by(lagging_parts(40, 0, 4, 100, 50), {{1, 3, 255}}), 1, 1},
        {"alphas 100 to 199", lagging_parts(70, 0, 4, 100, 100), 5, 20},
        {"alphas 100 to 199, but too few of them", lagging_parts(12, 0, 4, 100, 100), 0, 0},
        {"alpha 2 (the colours kept)", lagging_parts(70, 0, 4, 2, 1), 0, 0},
        {"translucent photo rows", lagging_parts(70, 5, 3, 200, 56), 0, 0},
    };
    for (const auto &c : cases) {
        const int32_t window = picliner_row_suffix_window(blends_of(c.parts));
        EXPECT_GE(window, c.least) << c.what;
        EXPECT_LE(window, c.most) << c.what;
    }
}

TEST_F(PiclinerStripSuffix, PhotoTermsMadeForOpaqueBlendsOfOneTableRowReadingPixelsCloseTogether)
{
    struct {
        const char *what;
        std::vector<strip_part> parts;
        int32_t lo, hi;
        bool taken;
    } cases[] = {
        {"alphas 99 and 100 (table row 49) on photo rows 0-3", lagging_parts(30, 0, 4, 99, 2), 0, W, true},
        {"the same over columns 5 to 49", lagging_parts(30, 0, 4, 99, 2), 5, 50, true},
        {"the same over columns 0 to 3: the photo rows far apart for so few", lagging_parts(30, 0, 4, 99, 2), 0, 4, false},
        {"alphas 100 and 101 (table rows 49 and 50)", lagging_parts(30, 0, 4, 100, 2), 0, W, false},
        {"translucent photo rows at one alpha", lagging_parts(30, 5, 3, 100, 1), 0, W, false},
        {"alpha 255 (table row 127)", lagging_parts(30, 0, 4, 255, 1), 0, W, false},
        {"alpha 2 (table row 0)", lagging_parts(30, 0, 4, 2, 1), 0, W, false},
        {"none", {}, 0, W, false},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = blends_of(c.parts);
        std::vector<uint32_t> terms = {7};
        std::vector<picliner_row_blend> rebased = {{1, 1, 1, 1}};
        ASSERT_EQ(picliner_strip_terms_avx512(reinterpret_cast<const uint32_t *>(photo->pixels), {blends, c.lo, c.hi}, terms,
                                       rebased),
                  c.taken)
            << c.what;
        if (!c.taken) {
            EXPECT_EQ(terms, std::vector<uint32_t>{7}) << c.what;
            continue;
        }
        ASSERT_EQ(rebased.size(), blends.size()) << c.what;
        for (size_t i = 0; i < blends.size(); ++i) {
            EXPECT_TRUE(rebased[i].count == blends[i].count && rebased[i].alpha == blends[i].alpha && rebased[i].opaque)
                << c.what << ", blend " << i;
            const uint32_t h = (255u * blends[i].alpha) >> 9;
            for (int32_t x = c.lo; x < c.hi; ++x) {
                const int64_t at = rebased[i].at + x;
                ASSERT_TRUE(at >= 0 && at < static_cast<int64_t>(terms.size())) << c.what << ", blend " << i << ", column " << x;
                const uint32_t s = photo_pixel(x + c.parts[i].shift, c.parts[i].photo_row);
                uint32_t want = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    want |= h * (s >> shift & 255) / 127 << shift;
                EXPECT_EQ(terms[static_cast<size_t>(at)], want) << c.what << ", blend " << i << ", column " << x;
            }
        }
    }
}

TEST(PiclinerMergeRowBlends, BlendsThatMapAPixelAlikeMakeOneOfTheirSummedCount)
{
    using blends = std::vector<picliner_row_blend>;
    struct {
        const char *what;
        blends in, out;
    } cases[] = {
        {"none", {}, {}},
        {"the same pixels and alpha", {{7, 1, 100, 1}, {7, 2, 100, 1}, {7, 1, 100, 1}}, {{7, 4, 100, 1}}},
        {"opaque, alphas 99 and 100 on one table row", {{7, 1, 99, 1}, {7, 3, 100, 1}}, {{7, 4, 99, 1}}},
        {"opaque, alphas 100 and 101 on two table rows", {{7, 1, 100, 1}, {7, 1, 101, 1}}, {{7, 1, 100, 1}, {7, 1, 101, 1}}},
        {"translucent, alphas 99 and 100", {{7, 1, 99, 0}, {7, 1, 100, 0}}, {{7, 1, 99, 0}, {7, 1, 100, 0}}},
        {"translucent, one alpha", {{7, 1, 99, 0}, {7, 2, 99, 0}}, {{7, 3, 99, 0}}},
        {"other pixels between alike ones", {{7, 1, 100, 1}, {8, 1, 100, 1}, {7, 1, 100, 1}},
         {{7, 1, 100, 1}, {8, 1, 100, 1}, {7, 1, 100, 1}}},
        {"alike only at the last pair", {{7, 1, 100, 1}, {8, 1, 100, 0}, {9, 1, 100, 0}, {9, 2, 100, 0}},
         {{7, 1, 100, 1}, {8, 1, 100, 0}, {9, 3, 100, 0}}},
        {"unlike ones before and after the first alike pair",
         {{5, 1, 99, 0}, {6, 2, 99, 0}, {7, 1, 100, 1}, {7, 1, 99, 1}, {8, 1, 100, 1}, {8, 4, 100, 1}, {9, 1, 100, 1}},
         {{5, 1, 99, 0}, {6, 2, 99, 0}, {7, 2, 100, 1}, {8, 5, 100, 1}, {9, 1, 100, 1}}},
    };
    const auto same = [](const blends &a, const blends &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const picliner_row_blend &x, const picliner_row_blend &y) {
            return x.at == y.at && x.count == y.count && x.alpha == y.alpha && x.opaque == y.opaque;
        });
    };
    blends out = {{1, 1, 1, 1}}; // whatever it held before is not read
    for (const auto &c : cases) {
        const std::span<const picliner_row_blend> merged = picliner_merge_row_blends(c.in, out);
        EXPECT_TRUE(same(blends(merged.begin(), merged.end()), c.out)) << c.what;
    }
}

// Long rows of blends, merged eight at a time where the processor has sixteen-lane registers:
// runs that start on any lane, run over from one eight to the next or through several, and
// the blends past the last whole eight, all come out as merging one blend at a time gives
// (blends of photo pixels 0 and 3, alphas 0, 99, 100 and 101, so that translucent alpha 0 at
// pixels 0 matches nothing before the first blend, and opaque alphas 99 and 100 share a table
// row that 101 does not).
TEST(PiclinerMergeRowBlends, LongRowsMergeAsOneBlendAtATimeDoes)
{
    using blends = std::vector<picliner_row_blend>;
    const auto one_at_a_time = [](const blends &in) {
        blends out;
        for (const picliner_row_blend &b : in) {
            const auto key = [](const picliner_row_blend &x) {
                return x.opaque ? 1000 + (255 * x.alpha >> 9) : static_cast<int>(x.alpha);
            };
            if (!out.empty() && out.back().at == b.at && key(out.back()) == key(b))
                out.back().count += b.count;
            else
                out.push_back(b);
        }
        return out;
    };
    const uint8_t alphas[] = {0, 99, 100, 101};
    blends out;
    for (const size_t length : {8, 9, 16, 23, 200}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            blends in;
            uint32_t r = seed * 2654435761u;
            for (size_t i = 0; i < length; ++i) {
                r = r * 1103515245u + 12345u;
                // Runs of about four alike blends: the draw changes only now and then.
                const bool change = i == 0 || (r >> 28) < 4;
                const uint32_t pick = r >> 8;
                if (change)
                    in.push_back({(pick & 1) ? 3 : 0, static_cast<int32_t>(1 + (pick >> 1 & 3)), alphas[pick >> 3 & 3],
                                  static_cast<uint8_t>(pick >> 5 & 1)});
                else
                    in.push_back({in.back().at, static_cast<int32_t>(1 + (pick >> 1 & 3)), in.back().alpha, in.back().opaque});
                if (seed % 4 == 0 && i == 0)
                    in.back() = {0, 2, 0, 0};
            }
            const std::span<const picliner_row_blend> merged = picliner_merge_row_blends(in, out);
            const blends want = one_at_a_time(in);
            ASSERT_EQ(merged.size(), want.size()) << "length " << length << ", seed " << seed;
            for (size_t j = 0; j < want.size(); ++j)
                EXPECT_TRUE(merged[j].at == want[j].at && merged[j].count == want[j].count &&
                            merged[j].alpha == want[j].alpha && merged[j].opaque == want[j].opaque)
                    << "length " << length << ", seed " << seed << ", run " << j;
        }
    }
}

// Rows under a round of seven strips that comes round again and again, the rounds passed over
// once one leaves the blocks run side by side as they were: every block ends as every blend
// in turn, whether the rounds end whole or in mid-round, with other strips before or after
// them, and whichever of a block's neighbours the first round leaves alone. The frame under a
// block is where the rounds leave its pixels ("o"), the ground ("g"), or where the rounds
// leave them but G 0 ("G": on the white columns 0 to 51 the rounds hold 254, and G from 0
// climbs to 253 only, so a block taken for one the round leaves alone shows).
TEST_F(PiclinerStripSuffix, BlocksOnAndOffTheirRoundsEndAsEveryBlendWhereverTheRoundsEnd)
{
    constexpr int32_t fw = 144, blocks = fw / 16, round = 7;
    const picture *rounds_photo = world.add("rounds", "browser", 160, 2, [](int32_t x, int32_t y) {
        return x < 52 ? 0xFFFFFFFFu : 0xFF000000u | (static_cast<uint32_t>(x * 71 + y * 139) * 0x00050301u & 0x00FFFFFFu);
    });
    const auto *photo_pixels = reinterpret_cast<const uint32_t *>(rounds_photo->pixels);
    struct {
        const char *what;
        int alpha_step;         // the round's alphas 100, 100 + step, ...
        bool before, after;     // two other strips before the rounds, two after them
        int32_t whole, part;    // whole rounds, then the first part strips of one more
        const char *under;      // block by block
    } cases[] = {
        {"alpha 100, six rounds: blocks on and off them by turns", 0, false, false, 6, 0, "ogogogogo"},
        {"alpha 100, six rounds and three strips: the end in mid-round", 0, false, false, 6, 3, "ogogogogo"},
        {"every block on the rounds, the end in mid-round", 0, false, false, 6, 3, "ooooooooo"},
        {"every block off them", 0, false, false, 6, 3, "ggggggggg"},
        {"G alone off the rounds in block 1, its pair's G on them", 0, false, false, 6, 3, "oGooooooo"},
        {"G alone off the rounds in block 0, its pair's G on them", 0, false, false, 6, 3, "Gooooooog"},
        {"two other strips after the rounds", 0, false, true, 6, 3, "oogoooooo"},
        {"two other strips before the rounds", 0, true, false, 6, 3, "ogogogogo"},
        {"alphas 100 to 154 (no photo terms), the end in mid-round", 9, false, false, 6, 3, "ogogogooo"},
        {"alphas 100 to 154, G off in block 1", 9, false, false, 6, 3, "oGgoooooo"},
    };
    for (const auto &c : cases) {
        std::vector<strip_part> round_parts;
        for (int32_t j = 0; j < round; ++j)
            round_parts.push_back({j % 2, j * 3 % 5, static_cast<uint8_t>(100 + c.alpha_step * j)});
        std::vector<strip_part> parts;
        if (c.before)
            parts = {{0, 4, 100}, {1, 1, 100}};
        const auto cycle_start = static_cast<int32_t>(parts.size());
        for (int32_t j = 0; j < c.whole * round + c.part; ++j)
            parts.push_back(round_parts[static_cast<size_t>(j % round)]);
        const auto cycle_end = static_cast<int32_t>(parts.size());
        if (c.after)
            parts = followed_by(parts, {{1, 1, 100}, {0, 4, 100}});
        const std::vector<picliner_row_blend> blends = row_blends_of(parts, 160, [&](int32_t x, int32_t y) {
            return photo_pixels[y * 160 + x];
        });
        // The rounds are found as they were made, or the rows would not take them.
        const picliner_blend_cycle cycle = picliner_find_blend_cycle(blends, picliner_paths_now().lanes);
        ASSERT_EQ(cycle.period, round) << c.what;
        ASSERT_EQ(cycle.start, cycle_start) << c.what;
        ASSERT_EQ(cycle.end, cycle_end) << c.what;
        const auto blend = [&](uint32_t pixel, int32_t x, const std::vector<strip_part> &ps) {
            for (const strip_part &s : ps)
                for (int32_t k = 0; k < s.count; ++k)
                    img_composite(&pixel, 0, 0, 1, 1, rounds_photo, x + s.shift, s.photo_row, 1, 0, s.alpha);
            return pixel;
        };
        std::vector<uint32_t> row(fw);
        for (int32_t x = 0; x < fw; ++x) {
            const char under = c.under[x / 16];
            if (under == 'g') {
                row[x] = ground(x, 5);
                continue;
            }
            // Round after round from white until one leaves the pixel as it was.
            uint32_t on_round = 0xFFFFFFFFu;
            for (int k = 0; k < 40; ++k) {
                const uint32_t next = blend(on_round, x, round_parts);
                if (next == on_round)
                    break;
                on_round = next;
            }
            ASSERT_EQ(blend(on_round, x, round_parts), on_round) << c.what << ", column " << x;
            row[x] = under == 'G' ? on_round & 0xFFFF00FFu : on_round;
        }
        const std::vector<uint32_t> start = row;
        uint8_t done[blocks] = {};
        picliner_row_suffix_avx512(row.data(), fw, photo_pixels, {blends, 0, fw}, 1, false, done);
        for (int32_t x = 0; x < fw; ++x)
            EXPECT_EQ(row[x], blend(start[x], x, parts)) << c.what << ", column " << x;
    }
}

} // namespace
