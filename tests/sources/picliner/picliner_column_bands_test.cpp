// Two bands of a column taken at once: each band ends as every run in turn leaves it, however
// soon or late the one settles against the other, and blocks drawn two bands at a time end as
// drawn band by band.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_column_block.h"
#include "sources/picliner/picliner_column_chain.h"
#include "sources/picliner/picliner_column_suffix.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_photo_window.h"
#include "sources/picliner/picliner_turned_photo.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

// Named apart from the other column tests, which share helpers' names in a unity batch.
namespace picliner_column_bands_test {
namespace {

constexpr int32_t photo_width = 12, photo_height = 90;

// Columns 0 to 3 opaque with bytes of every value; column 4 opaque green; column 5 opaque white
// down to row 23 and black below (the upper band of rows 8 .. 23 settles sooner than the lower
// one); column 6 opaque down to row 23 and translucent below (the lower band alone blended
// through the table).
uint32_t photo_pixel(int32_t x, int32_t y)
{
    if (x == 4)
        return 0xFF00FF00u;
    if (x == 5)
        return y < 24 ? 0xFFFFFFFFu : 0xFF000000u;
    const auto v = static_cast<uint32_t>(x * 53 + y * 97);
    const uint32_t a = x == 6 && y >= 24 ? 40 + v * 7 % 200 : 255u;
    return a << 24 | (v * 0x00030507u & 0x00FFFFFFu);
}

// One run of a column over photo column sx, its rows photo row offset below the frame's, at
// alpha, count times.
struct column_part {
    int32_t sx, offset;
    uint8_t alpha;
    int32_t count = 1;
};

std::vector<column_part> rounds(const std::vector<column_part> &round, int n, const std::vector<column_part> &after)
{
    std::vector<column_part> out;
    for (int k = 0; k < n; ++k)
        out.insert(out.end(), round.begin(), round.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

class PiclinerColumnBands : public PiclinerTest {
protected:
    void SetUp() override
    {
        PiclinerTest::SetUp();
        if (!vector_lanes::avx512_lanes())
            GTEST_SKIP() << "no AVX-512 lanes";
    }

    // The window of the band from frame row y0 on over the photo columns 0 .. 15 and row
    // offsets top .. top + 31, as the blocks fill it.
    static void fill(picliner_photo_window &w, int32_t y0, int32_t top)
    {
        w.x0 = 0, w.width = 16, w.top = top, w.height = 32, w.y0 = y0;
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t r = 0; r < 32; ++r) {
                const int32_t y = y0 + top + r;
                w.px[x][r] = x < photo_width && y >= 0 && y < photo_height ? photo_pixel(x, y) : 0u;
            }
    }
};

// Two bands of sixteen rows (frame rows 8 .. 23 and 24 .. 39) under the same runs, against
// picliner_composite applied for every run in turn, from the runs' first window (all of them, or
// fewer) and with the round found or none.
TEST_F(PiclinerColumnBands, TwoBandsEndAsEveryRunInTurn)
{
    constexpr int32_t y0 = 8;
    struct {
        const char *what;
        std::vector<column_part> parts;
        bool whole; // the first window all the runs, else some twelve halvings of them
    } cases[] = {
        {"two photo columns by turns, counts 2 and 1, the last run short",
         rounds({{0, 0, 100, 2}, {1, 2, 100}}, 14, {{0, 0, 100}}), true},
        // The upper band's white rows settle within a round or two, the lower band's black ones
        // take several: the upper band held while the lower one goes on.
        {"white over the upper band, black over the lower, alphas 100 and 200 by turns",
         rounds({{5, 0, 100}, {5, 0, 200}}, 12, {}), true},
        {"the same with runs of twenty blends: the upper band still long before the lower",
         rounds({{5, 0, 100, 20}, {5, 0, 60, 20}}, 6, {{5, 0, 30, 20}}), true},
        // The upper band's rows copied white and the lower band's black, then white photo rows
        // over both at alpha 100, twenty times: the upper band still after a blend, the lower
        // one moving for some ten.
        {"the upper band still from a run's first blends, the lower one moving on",
         {{5, 0, 255}, {5, -8, 100, 20}}, true},
        {"rounds ending two runs before the last, the bands held apart",
         rounds({{5, 0, 100, 2}, {0, 2, 100}, {5, 1, 200}}, 8, {{1, 1, 30}, {5, 4, 220}}), true},
        // The upper band's last runs opaque and the lower band's translucent, their rises short
        // of 255.
        {"a few faint runs, translucent over the lower band only", {{0, 0, 40}, {6, 0, 40, 2}}, true},
        {"translucent photo pixels over the lower band only",
         rounds({{6, 0, 150, 2}, {0, 1, 100}, {6, 3, 60}}, 8, {}), true},
        {"alphas that leave the colour bytes (1) and that copy the photo's (255)",
         rounds({{0, 0, 1, 3}, {1, 2, 100}, {2, 1, 255}, {3, 0, 100, 2}}, 5, {}), true},
        {"a run copying the photo's pixels last", {{0, 0, 100}, {2, 1, 255}}, true},
        // Rounds that copy one photo column, blend another over it and copy the first again:
        // the colours before the second round's runs equal those one run into the first,
        // not those a round before, and the cycle ends one and two runs into a round.
        {"rounds copying a photo column twice around a blend, ending a run into a round",
         rounds({{0, 0, 255}, {1, 2, 100}, {0, 0, 255}}, 8, {{0, 0, 255}}), true},
        {"the same ending two runs into a round",
         rounds({{0, 0, 255}, {1, 2, 100}, {0, 0, 255}}, 8, {{0, 0, 255}, {1, 2, 100}}), true},
        {"no round: every run another",
         {{0, 0, 100}, {1, 1, 120}, {0, 2, 140}, {1, 3, 160}, {0, 4, 180}, {2, 0, 100}, {3, 1, 120}, {2, 2, 140}}, true},
        // Runs of one table row: the first window settles a band, else it runs from the frame.
        {"one table row, the first window leaving both bands open", rounds({{0, 0, 150}, {1, 2, 150}}, 10, {}), false},
        {"alpha 255 throughout, the last run translucent over the lower band: the upper band settled",
         rounds({{0, 0, 255}, {1, 2, 255}}, 10, {{6, 0, 255}}), false},
        // Runs of several table rows: a band that the first window leaves open goes on through
        // longer windows.
        {"several table rows, the last run copying opaque photo pixels into both bands",
         rounds({{0, 0, 150}, {1, 2, 90}}, 10, {{2, 0, 255}}), false},
        {"several table rows, the last run settling the upper band alone",
         rounds({{0, 0, 90}, {1, 2, 150}, {3, 1, 200}}, 8, {{6, 0, 255}}), false},
        {"several table rows, translucent runs over the lower band to the end",
         rounds({{0, 0, 90}, {1, 2, 150}}, 10, {{6, 0, 200, 4}, {6, 3, 180, 4}}), false},
    };
    auto upper = std::make_unique<picliner_photo_window>(), lower = std::make_unique<picliner_photo_window>();
    std::vector<uint32_t> photo;
    for (int32_t y = 0; y < photo_height; ++y)
        for (int32_t x = 0; x < photo_width; ++x)
            photo.push_back(photo_pixel(x, y));
    for (const auto &c : cases) {
        std::vector<picliner_column_run> runs;
        std::vector<picliner_ready_run> ready;
        int32_t top = INT32_MAX;
        for (const column_part &p : c.parts)
            top = std::min(top, p.offset);
        for (const column_part &p : c.parts) {
            runs.push_back({0, 0, 1, 60, p.sx, p.offset, p.alpha, p.count});
            ready.push_back({0, p.sx * picliner_photo_window::most + p.offset - top,
                             picliner_column_chain::constants_of(p.alpha, p.count)});
        }
        fill(*upper, y0, top);
        fill(*lower, y0 + 16, top);
        const auto m = static_cast<int32_t>(runs.size());
        const int32_t window = c.whole ? m : std::max(1, m / 4);
        const picliner_blend_cycle cycle = picliner_column_suffix_cycle(runs, window);
        uint32_t column[2][16], expected[2][16];
        for (int32_t r = 0; r < 32; ++r) {
            uint32_t v = ground(3, y0 + r);
            column[r / 16][r % 16] = v;
            for (const column_part &p : c.parts)
                for (int32_t n = 0; n < p.count; ++n)
                    v = picliner_composite(v, photo_pixel(p.sx, p.offset + y0 + r), p.alpha);
            expected[r / 16][r % 16] = v;
        }
        picliner_column_suffix_pair(column[0], column[1], runs, ready.data(), y0, photo.data(), photo_width, window, *upper,
                                    *lower, cycle);
        for (int32_t r = 0; r < 32; ++r)
            EXPECT_EQ(column[r / 16][r % 16], expected[r / 16][r % 16]) << c.what << ", frame row " << y0 + r;
    }
}

// A frame 37 pixels wide (its last block five columns) and 70 rows high (two pairs of bands and
// a band of 6 rows), drawn two bands at a time, against the same frame drawn band by band.
class PiclinerColumnBandPairs : public PiclinerColumnBands {
protected:
    static constexpr int32_t fw = 37, fh = 70;

    // The columns' runs, sorted by column: block 0 under long runs of the whole frame's height
    // (worked out from their last runs, some coming round); block 1 the same but for column 20,
    // whose runs start at row 3 (so that the block is drawn band by band); block 2 under a few
    // short runs.
    static std::vector<picliner_column_run> runs(int32_t spread)
    {
        std::vector<picliner_column_run> out;
        const auto run = [&](int32_t x, int32_t y, int32_t h, int32_t sx, int32_t offset, uint8_t alpha, int32_t count) {
            out.push_back({x, y, 1, h, sx, y + offset, alpha, count});
        };
        for (int32_t x = 0; x < 32; ++x) {
            const int32_t y = x == 20 ? 3 : 0;
            const int32_t n = 14 + x % 5 * 4;
            for (int32_t k = 0; k < n; ++k) {
                const bool round = x % 3 != 0; // runs by turns, else every run another
                const int32_t sx = round ? (x + k % 2) % 7 : (x + k) % 7;
                const int32_t offset = round ? k % 2 * 3 : (x + 3 * k) % 11;
                // Column 20's runs at alpha 200, which its last few settle: worked out from them.
                const int32_t alpha = x == 20 ? 200 : round ? 100 + x % 4 * 50 : 60 + k * 9 % 190;
                run(x, y, fh - y, sx, offset * spread, static_cast<uint8_t>(alpha), 1 + k % 3);
            }
        }
        run(33, 10, 30, 2, 4, 120, 2);
        run(33, 20, 40, 3, 1, 200, 1);
        run(36, 0, fh, 1, 5, 90, 3);
        return out;
    }

    // A list's columns (sorted by column), the blocks' photo reads and the runs made ready, as
    // the drawing lays them out before it draws.
    struct laid_out {
        std::vector<picliner_column_lines> columns;
        std::vector<picliner_block_reads> reads;
        std::vector<picliner_ready_run> made;
    };
    static laid_out lay_out(const std::vector<picliner_column_run> &list)
    {
        std::vector<picliner_column_lines> columns(fw, picliner_column_lines{0, 0, 0, 0, 0, 0, 0});
        std::vector<picliner_block_reads> reads((fw + 15) / 16);
        int32_t first = 0;
        for (int32_t x = 0; x < fw; ++x) {
            picliner_column_lines &l = columns[static_cast<size_t>(x)];
            l = {first, first, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0};
            for (; l.end < static_cast<int32_t>(list.size()) && list[static_cast<size_t>(l.end)].x == x; ++l.end) {
                const picliner_column_run &r = list[static_cast<size_t>(l.end)];
                l.top = std::max(l.top, r.y), l.bottom = std::min(l.bottom, r.y + r.h);
                l.reach_top = std::min(l.reach_top, r.y), l.reach_bottom = std::max(l.reach_bottom, r.y + r.h);
                picliner_block_reads &b = reads[static_cast<size_t>(x / 16)];
                b.sx_lo = std::min(b.sx_lo, r.sx), b.sx_hi = std::max(b.sx_hi, r.sx);
                b.offset_lo = std::min(b.offset_lo, r.sy - r.y), b.offset_hi = std::max(b.offset_hi, r.sy - r.y);
            }
            first = l.end;
            const std::span<const picliner_column_run> own =
                std::span(list).subspan(static_cast<size_t>(l.first), static_cast<size_t>(l.end - l.first));
            if (l.end > l.first) {
                l.window = picliner_column_suffix_window(own);
                l.cycle = picliner_column_suffix_cycle(own, l.window);
            }
        }
        std::vector<picliner_ready_run> made;
        for (const picliner_column_run &r : list) {
            const picliner_block_reads &b = reads[static_cast<size_t>(r.x / 16)];
            made.push_back({0, (r.sx - b.sx_lo) * picliner_photo_window::most + (r.sy - r.y - b.offset_lo),
                            picliner_column_chain::constants_of(r.alpha, r.count)});
        }
        return {std::move(columns), std::move(reads), std::move(made)};
    }
};

TEST_F(PiclinerColumnBandPairs, BlocksTwoBandsAtOnceEndAsBandByBand)
{
    std::vector<uint8_t> none(static_cast<size_t>(fh) * 3, 0), some = none, band_final = none;
    for (int32_t y = 5; y < 9; ++y)
        some[static_cast<size_t>(y) * 3] = 1; // rows 5 .. 8 of block 0
    for (int32_t y = 48; y < 64; ++y)
        band_final[static_cast<size_t>(y) * 3 + 1] = 1; // the whole band 48 .. 63 of block 1
    struct {
        const char *what;
        const std::vector<uint8_t> *settled;
        bool ready;
        int32_t spread; // how far apart the runs' row offsets lie
    } cases[] = {
        {"runs made ready", &none, true, 1},
        {"runs not made ready: band by band", &none, false, 1},
        {"some rows of a block final", &some, true, 1},
        {"a whole band of a block final", &band_final, true, 1},
        {"row offsets too far apart for a window", &none, true, 8},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_column_run> list = runs(c.spread);
        laid_out set = lay_out(list);
        auto &columns = set.columns;
        auto &reads = set.reads;
        auto &made = set.made;
        std::vector<uint32_t> photo;
        for (int32_t y = 0; y < photo_height; ++y)
            for (int32_t x = 0; x < photo_width; ++x)
                photo.push_back(photo_pixel(x, y));
        std::vector<uint32_t> frame(fw * fh);
        for (int32_t y = 0; y < fh; ++y)
            for (int32_t x = 0; x < fw; ++x)
                frame[static_cast<size_t>(y * fw + x)] = ground(x, y);
        std::vector<uint32_t> expected = frame;
        const picliner_ready_run *ready = c.ready ? made.data() : nullptr;
        for (int32_t y0 = 0; y0 < fh; y0 += 16)
            picliner_column_band_avx512(expected.data(), fw, photo.data(), photo_width, photo_height, list, columns, reads,
                                      y0, std::min(fh, y0 + 16), c.settled->data(), nullptr, 0, INT32_MAX, 0, ready);
        for (int32_t y0 = 0; y0 < fh; y0 += 32)
            picliner_column_bands_avx512(frame.data(), fw, photo.data(), photo_width, photo_height, list, columns, reads,
                                       y0, std::min(fh, y0 + 32), c.settled->data(), nullptr, 0, INT32_MAX, 0, ready);
        int differ = 0;
        for (size_t k = 0; k < frame.size(); ++k)
            differ += frame[k] != expected[k];
        EXPECT_EQ(differ, 0) << c.what;
        // The pixels drawn: the runs change the frame, so that a band left undrawn (512 of the
        // 2240 pixels of columns 0 .. 31) shows.
        int drawn = 0;
        for (int32_t y = 0; y < fh; ++y)
            for (int32_t x = 0; x < 32; ++x)
                drawn += frame[static_cast<size_t>(y * fw + x)] != ground(x, y);
        EXPECT_GT(drawn, 32 * fh * 8 / 10) << c.what;
    }
}

// Blocks drawn two bands at a time over a photo wide enough that their windows hold photo pixels
// only (those past a photo's width are 0, so not opaque): opaque everywhere but for a stretch of
// rows of photo column 1 that only the lower window of the first pair turns anew and the upper
// window of the second holds (photo rows 32 .. 47), where the windows' pixels are not all opaque
// and the runs reading them must take their own A bytes. Against the same frame drawn band by
// band, whose bands look at each run's pixels.
TEST_F(PiclinerColumnBandPairs, TranslucentRowsInOnlyOneWindowOfAPairAreBlendedAsTheyAre)
{
    constexpr int32_t wide = 40; // the photo's width
    const auto pixel = [](int32_t x, int32_t y, uint32_t a) {
        const auto v = static_cast<uint32_t>(x * 53 + y * 97);
        const uint32_t alpha = x == 1 && y >= 32 && y < 48 ? a : 255u;
        return alpha << 24 | (v * 0x00030507u & 0x00FFFFFFu);
    };
    struct {
        const char *what;
        uint32_t a; // the A byte of the stretch
    } cases[] = {
        {"every photo pixel opaque", 255},
        {"the stretch at A 40", 40},
        {"the stretch at A 254", 254},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_column_run> list = runs(1);
        laid_out set = lay_out(list);
        auto &columns = set.columns;
        auto &reads = set.reads;
        auto &made = set.made;
        std::vector<uint32_t> photo;
        for (int32_t y = 0; y < photo_height; ++y)
            for (int32_t x = 0; x < wide; ++x)
                photo.push_back(pixel(x, y, c.a));
        std::vector<uint32_t> frame(fw * fh);
        for (int32_t y = 0; y < fh; ++y)
            for (int32_t x = 0; x < fw; ++x)
                frame[static_cast<size_t>(y * fw + x)] = ground(x, y);
        std::vector<uint32_t> expected = frame;
        for (int32_t y0 = 0; y0 < fh; y0 += 16)
            picliner_column_band_avx512(expected.data(), fw, photo.data(), wide, photo_height, list, columns, reads, y0,
                                      std::min(fh, y0 + 16), nullptr, nullptr, 0, INT32_MAX, 0, made.data());
        for (int32_t y0 = 0; y0 < fh; y0 += 32)
            picliner_column_bands_avx512(frame.data(), fw, photo.data(), wide, photo_height, list, columns, reads, y0,
                                       std::min(fh, y0 + 32), nullptr, nullptr, 0, INT32_MAX, 0, made.data());
        int differ = 0, first_differ = -1;
        for (size_t k = 0; k < frame.size(); ++k)
            if (frame[k] != expected[k] && differ++ == 0)
                first_differ = static_cast<int>(k);
        EXPECT_EQ(differ, 0) << c.what << ", first at frame pixel " << first_differ % fw << ", " << first_differ / fw;
    }
}

} // namespace
} // namespace picliner_column_bands_test
