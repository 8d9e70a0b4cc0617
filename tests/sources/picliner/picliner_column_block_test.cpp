// picliner's column runs over a band in blocks of sixteen columns turned on their side: the
// frame that blending each run's rows in turn gives, at frame edges that cut a block short.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_column_block.h"
#include "sources/picliner/picliner_column_chain.h"
#include "sources/picliner/picliner_column_suffix.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_one_row.h"
#include "sources/picliner/picliner_photo_window.h"
#include "sources/picliner/picliner_turned_photo.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

class PiclinerColumnBlock : public PiclinerTest {
protected:
    // A frame 37 pixels wide (its last block five columns) and 20 rows high (a band of 16 and
    // one of 4); a photo of 40 x 30.
    static constexpr int32_t fw = 37, fh = 20, pw = 40, ph = 30;

    void SetUp() override
    {
        PiclinerTest::SetUp();
        if (!vector_lanes::avx512_lanes())
            GTEST_SKIP() << "no AVX-512 lanes";
    }

    // The runs, in column order, each over rows y .. y + h - 1 from photo row sy on.
    static std::vector<picliner_column_run> runs()
    {
        const auto run = [](int32_t x, int32_t y, int32_t h, int32_t sx, int32_t sy, uint8_t alpha, int32_t count) {
            return picliner_column_run{x, y, 1, h, sx, sy, alpha, count};
        };
        return {
            run(0, 0, fh, 0, 0, 200, 1),   run(0, 3, 9, 5, 10, 120, 3),  run(0, 0, fh, 1, 2, 100, 60),
            run(3, 14, 4, 3, 20, 255, 1),  run(15, 0, fh, 15, 0, 2, 5),  run(16, 15, 2, 39, 28, 180, 1),
            run(17, 16, 4, 17, 1, 90, 40), run(31, 5, 11, 31, 5, 150, 2), run(32, 0, 1, 0, 29, 140, 1),
            run(36, 0, fh, 36, 3, 77, 1),  run(36, 2, 17, 36, 3, 77, 8),
        };
    }

    // Each column's runs of list (in column order), the rows they cover and its first window.
    static std::vector<picliner_column_lines> listed(const std::vector<picliner_column_run> &list)
    {
        std::vector<picliner_column_lines> columns(fw, picliner_column_lines{0, 0, 0, 0, 0, 0, 0});
        for (size_t k = 0; k < list.size();) {
            picliner_column_lines l{static_cast<int32_t>(k), 0, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0};
            for (const int32_t x = list[k].x; k < list.size() && list[k].x == x; ++k) {
                l.top = std::max(l.top, list[k].y), l.bottom = std::min(l.bottom, list[k].y + list[k].h);
                l.reach_top = std::min(l.reach_top, list[k].y);
                l.reach_bottom = std::max(l.reach_bottom, list[k].y + list[k].h);
            }
            l.end = static_cast<int32_t>(k);
            l.window = picliner_column_suffix_window(
                std::span(list).subspan(static_cast<size_t>(l.first), k - static_cast<size_t>(l.first)));
            columns[static_cast<size_t>(list[static_cast<size_t>(l.first)].x)] = l;
        }
        return columns;
    }

    // A photo whose A bytes alpha_of gives, its colours differing from pixel to pixel; held
    // without room past its last pixel, so that a read beyond it shows.
    std::vector<uint32_t> pixels_;
    const uint32_t *photo(uint32_t (*alpha_of)(int32_t x, int32_t y))
    {
        pixels_.assign(pw * ph, 0);
        for (int32_t y = 0; y < ph; ++y)
            for (int32_t x = 0; x < pw; ++x)
                pixels_[y * pw + x] =
                    alpha_of(x, y) << 24 | uint32_t(x * 13 + y) << 16 | uint32_t(y * 7) << 8 | uint32_t(x ^ (y * 3));
        pixels_.shrink_to_fit();
        return pixels_.data();
    }

    // The pixels of the ground frame that blending list's runs row by row, line by line,
    // give and that the bands of sixteen rows give: how many differ.
    // turned: the photo turned on its side is read by the runs outside their block's window,
    // and the frame drawn block by block, each through all bands; ready: the runs made ready,
    // as picliner_draw_columns makes them.
    static int differing(const uint32_t *pixels, const std::vector<picliner_column_run> &list, bool turned = false,
                         bool ready = false)
    {
        std::vector<uint32_t> frame(fw * fh);
        for (int32_t y = 0; y < fh; ++y)
            for (int32_t x = 0; x < fw; ++x)
                frame[y * fw + x] = ground(x, y);
        std::vector<uint32_t> expected = frame;
        for (const picliner_column_run &r : list)
            for (int32_t y = r.y; y < r.y + r.h; ++y)
                for (int32_t c = 0; c < r.count; ++c) {
                    uint32_t &v = expected[y * fw + r.x];
                    v = picliner_composite(v, pixels[(r.sy + y - r.y) * pw + r.sx], r.alpha);
                }
        std::vector<picliner_column_lines> columns = listed(list);
        // What each block of sixteen columns reads.
        std::vector<picliner_block_reads> reads((fw + 15) / 16);
        for (const picliner_column_run &r : list) {
            picliner_block_reads &b = reads[r.x / 16];
            b.sx_lo = std::min(b.sx_lo, r.sx), b.sx_hi = std::max(b.sx_hi, r.sx);
            b.offset_lo = std::min(b.offset_lo, r.sy - r.y), b.offset_hi = std::max(b.offset_hi, r.sy - r.y);
        }
        std::vector<picliner_ready_run> made;
        for (const picliner_column_run &r : list) {
            const picliner_block_reads &b = reads[r.x / 16];
            made.push_back({r.sx * (ph + 2 * picliner_turned_pad) + picliner_turned_pad + r.sy - r.y,
                            (r.sx - b.sx_lo) * picliner_photo_window::most + (r.sy - r.y - b.offset_lo),
                            picliner_column_chain::constants_of(r.alpha, r.count)});
        }
        if (turned) {
            big_page_vector<uint32_t> sideways;
            picliner_turn_photo(sideways, pixels, pw, ph);
            for (int32_t b = (fw + 15) / 16 - 1; b >= 0; --b)
                for (int32_t y0 = 0; y0 < fh; y0 += 16)
                    picliner_column_band_avx512(frame.data(), fw, pixels, pw, ph, list, columns, reads, y0,
                                              std::min(fh, y0 + 16), nullptr, sideways.data(), b, b + 1, 0,
                                              ready ? made.data() : nullptr);
        } else {
            for (int32_t y0 = 0; y0 < fh; y0 += 16)
                picliner_column_band_avx512(frame.data(), fw, pixels, pw, ph, list, columns, reads, y0, std::min(fh, y0 + 16),
                                          nullptr, nullptr, 0, INT32_MAX, 0, ready ? made.data() : nullptr);
        }
        int differ = 0;
        for (size_t k = 0; k < frame.size(); ++k)
            differ += frame[k] != expected[k];
        return differ;
    }
};

TEST_F(PiclinerColumnBlock, BandsDrawWhatEachRunsRowsDrawInTurn)
{
    struct {
        const char *what;
        uint32_t (*alpha_of)(int32_t x, int32_t y);
    } photos[] = {
        {"opaque", [](int32_t, int32_t) { return 255u; }},
        {"opaque but for a pixel under the first column's runs", [](int32_t x, int32_t y) { return x == 5 && y == 14 ? 9u : 255u; }},
        {"translucent", [](int32_t x, int32_t y) { return uint32_t((x * 3 + y * 5) % 256); }},
    };
    for (const auto &[what, alpha_of] : photos)
        EXPECT_EQ(differing(photo(alpha_of), runs()), 0) << what;
}

// Many runs over one block of columns, reading photo columns and rows a few pixels apart (a
// drift that lags from line to line): the block's photo pixels are turned once for them all,
// over photo rows that reach past the photo's last row for the lower band; the runs read them
// from their own records or from their places made ready.
TEST_F(PiclinerColumnBlock, ManyRunsOnABlockReadTheirOwnPhotoPixels)
{
    std::vector<picliner_column_run> list;
    for (int32_t c = 16; c < 32; ++c)
        for (int32_t j = 0; j < 11; ++j) { // too few to work a column out from its last runs
            const int32_t y = (c + j) % 5, h = fh - y - j % 3, offset = 2 + (c * 7 + j * 3) % 9;
            list.push_back({c, y, 1, h, c + (j * 5 + c) % 4, y + offset, static_cast<uint8_t>((c * 31 + j * 57) % 256),
                            j % 4 == 3 ? 8 : 1});
        }
    struct {
        const char *what;
        uint32_t (*alpha_of)(int32_t x, int32_t y);
    } photos[] = {
        {"opaque", [](int32_t, int32_t) { return 255u; }},
        {"opaque but for a pixel", [](int32_t x, int32_t y) { return x == 20 && y == 12 ? 9u : 255u; }},
        {"translucent", [](int32_t x, int32_t y) { return uint32_t((x * 3 + y * 5) % 256); }},
    };
    for (const auto &[what, alpha_of] : photos)
        for (const bool ready : {false, true})
            EXPECT_EQ(differing(photo(alpha_of), list, false, ready), 0) << what << (ready ? ", runs made ready" : "");
}

// Runs whose drift spans the photo, too few on their block for its window: they read the
// photo turned on its side whole, as on its first and last rows, where a run that starts or
// ends inside a band reads lanes past the photo (worked out from the last runs on column 1,
// held split on column 3, a few on column 20); blocks drawn last to first through all bands,
// the runs held split reading from their own records or from their places made ready.
TEST_F(PiclinerColumnBlock, RunsOutsideTheWindowReadThePhotoTurnedWhole)
{
    std::vector<picliner_column_run> list;
    for (int32_t j = 0; j < 14; ++j) // every one over every row, at alphas that settle
        list.push_back({1, 0, 1, fh, (j * 11) % pw, (j * 7) % (ph - fh + 1), static_cast<uint8_t>(200 + j * 4), 1});
    for (int32_t j = 0; j < 9; ++j) { // from photo row 0 at a frame row inside a band, or to its last
        const int32_t y = j % 2 ? 3 + j : 0, h = j % 2 ? fh - y : 4 + j;
        list.push_back({3, y, 1, h, 17 + j, j % 2 ? 0 : ph - h, static_cast<uint8_t>(40 + j * 23), j % 3 + 1});
    }
    for (int32_t j = 0; j < 3; ++j)
        list.push_back({20, 5 + j, 1, 13, 39 - j, ph - 13, static_cast<uint8_t>(90 + j), 2});
    struct {
        const char *what;
        uint32_t (*alpha_of)(int32_t x, int32_t y);
    } photos[] = {
        {"opaque", [](int32_t, int32_t) { return 255u; }},
        {"opaque but for a pixel", [](int32_t x, int32_t y) { return x == 20 && y == 0 ? 9u : 255u; }},
        {"translucent", [](int32_t x, int32_t y) { return uint32_t((x * 3 + y * 5) % 256); }},
    };
    for (const auto &[what, alpha_of] : photos)
        for (const bool ready : {false, true})
            EXPECT_EQ(differing(photo(alpha_of), list, true, ready), 0) << what << (ready ? ", runs made ready" : "");
}

// Where a column is worked out from its last runs: nowhere under few runs or alphas too low
// to settle within half of them; from a short window of them where that settles well inside
// them; blended from its own pixels through all of them where the window would be over a
// quarter of them (the two runs from the window cost about as much, and more where they fail).
TEST(PiclinerColumnSuffixWindow, TriedOnlyWhereShortBesideTheRuns)
{
    const auto column = [](int32_t m, uint8_t alpha) {
        return std::vector<picliner_column_run>(static_cast<size_t>(m), picliner_column_run{0, 0, 1, 16, 0, 0, alpha, 1});
    };
    struct {
        const char *what;
        std::vector<picliner_column_run> runs;
        int32_t window;
    } cases[] = {
        {"too few runs", column(11, 255), 0},
        {"opaque lines: the last one settles", column(12, 255), 1},
        {"alpha 100 under 200 runs: some 23 of them", column(200, 100), 23},
        {"alpha 100 under 40 runs: the window over a quarter of them", column(40, 100), 40},
        {"alpha 100 under 92 runs: just a quarter of them", column(92, 100), 23},
        {"alpha 40 under 30 runs: none would settle within half", column(30, 40), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picliner_column_suffix_window(c.runs), c.window) << c.what;
}

// Runs of one table row (alphas 99 and 100) on one photo column hold the runs from 0 and from
// 255 at fixed points a step apart, so that a window of last runs leaves them apart: the
// column is then run from the frame's pixels through every run, after its first window (100
// runs, a window of 23) or at once (40 runs). Beside them a column of 40 such runs but one at
// another table row, which goes on through longer windows.
TEST_F(PiclinerColumnBlock, ColumnsOfOneTableRowLeftOpenRunFromTheFrame)
{
    std::vector<picliner_column_run> list;
    for (const auto [c, n] : {std::pair{2, 100}, std::pair{5, 40}, std::pair{9, 40}})
        for (int32_t j = 0; j < n; ++j) {
            const bool other_row = c == 9 && j == 0;
            list.push_back({c, 0, 1, fh, 7, 4, static_cast<uint8_t>(other_row ? 200 : 99 + j % 2), 1});
        }
    struct {
        const char *what;
        uint32_t (*alpha_of)(int32_t x, int32_t y);
    } photos[] = {
        {"opaque", [](int32_t, int32_t) { return 255u; }},
        {"translucent", [](int32_t x, int32_t y) { return uint32_t((x * 3 + y * 5) % 256); }},
    };
    for (const auto &[what, alpha_of] : photos)
        EXPECT_EQ(differing(photo(alpha_of), list), 0) << what;
}

TEST(PiclinerOneRow, RunsOfOneTableRow)
{
    const auto of = [](std::vector<uint8_t> alphas) {
        std::vector<picliner_column_run> runs;
        for (const uint8_t a : alphas)
            runs.push_back({0, 0, 1, 1, 0, 0, a, 1});
        return picliner_runs_one_row(runs);
    };
    struct {
        std::vector<uint8_t> alphas;
        bool one_row;
    } cases[] = {
        {{}, true},
        {{100}, true},
        {{99, 100, 99}, true},   // both (255 x alpha) >> 9 = 49
        {{99, 100, 101}, false}, // 101 falls on row 50
        {{101, 100}, false},
        {{0, 1}, true}, // row 0: the colour bytes as they are
        {{254, 255}, false},
    };
    for (const auto &[alphas, one_row] : cases)
        EXPECT_EQ(of(alphas), one_row) << alphas.size() << " runs from " << (alphas.empty() ? -1 : alphas[0]);
}

// A column whose runs are all of one table row below 127 is worked out from all of them (from
// its own pixels) wherever a window was to be tried; a window of the copying row 127, of runs
// of several rows, and none at all are left as they are.
TEST(PiclinerOneRow, ColumnsOfOneTableRowBelowTheCopyTakeAllTheirRuns)
{
    const auto window_of = [](std::vector<uint8_t> alphas, int32_t window) {
        std::vector<picliner_column_run> runs;
        for (const uint8_t a : alphas)
            runs.push_back({0, 0, 1, 1, 0, 0, a, 1});
        return picliner_one_row_window(runs, window);
    };
    struct {
        const char *what;
        std::vector<uint8_t> alphas;
        int32_t window, expected;
    } cases[] = {
        {"alphas 199 and 200, both on row 99", {199, 200, 199, 200, 199, 200}, 2, 6},
        {"alpha 254, row 126", {254, 254, 254, 254, 254}, 1, 5},
        {"alpha 100, a window of all the runs already", {100, 100, 100}, 3, 3},
        {"alpha 255, row 127: a copy, its window of one run settles", {255, 255, 255, 255}, 1, 1},
        {"alphas 254 and 255, rows 126 and 127", {254, 255, 254, 255}, 1, 1},
        {"alphas 199 and 201, rows 99 and 100", {199, 201, 199, 201, 199}, 2, 2},
        {"one row but no window (runs blended one by one)", {199, 199, 199}, 0, 0},
        {"no runs", {}, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(window_of(c.alphas, c.window), c.expected) << c.what;
}

} // namespace
