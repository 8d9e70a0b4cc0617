// picliner's column set drawn band by band and its strip set, runs of equal lines cut short
// once they settle: the frame, A bytes included, that img_composite gives drawing every line
// in turn.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_records.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_columns.h"
#include "sources/picliner/picliner_line_draws.h"
#include "sources/picliner/picliner_strips.h"

#include <string>
#include <vector>

namespace {

class PiclinerColumns : public PiclinerTest {
protected:
    // 30 rows shorter than the frame, wider than it; translucent: every seventh pixel is, from
    // row from_row down.
    // translucent_a: the A of those pixels; faint: every pixel's A 6, so that lines blend them
    // too weakly to settle a column from its last lines.
    const picture *photo(bool translucent = true, int32_t from_row = 0, uint32_t translucent_a = 90, bool faint = false)
    {
        return world.add("photo", "browser", W + 10, H - 30, [=](int32_t x, int32_t y) {
            const uint32_t a = faint ? 6u : translucent && y >= from_row && (x * 3 + y) % 7 == 0 ? translucent_a : 255u;
            return a << 24 | uint32_t(x * 13 + y) << 16 | uint32_t(y * 7) << 8 | uint32_t(x ^ (y * 3));
        });
    }

    // Whether draw(frame) gives what img_composite of every draw not hidden gives, in order.
    template <typename Draw>
    bool draws_every_line(const picture *p, const std::vector<picliner_draw> &draws, std::vector<uint8_t> hidden,
                          Draw draw)
    {
        if (hidden.empty())
            hidden.assign(draws.size(), 0);
        std::vector<uint32_t> expected(W * H), frame(W * H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                expected[y * W + x] = frame[y * W + x] = ground(x, y);
        for (size_t k = 0; k < draws.size(); ++k) {
            const picliner_draw &d = draws[k];
            if (!hidden[k])
                img_composite(expected.data(), d.x, d.y, d.w, d.h, p, d.sx, d.sy, 1, 0, d.alpha);
        }
        draw(frame.data(), hidden);
        return frame == expected;
    }

    // Runs check(built_in, widest, note) under the built-in blend table and another, each with
    // every lane width (note names the setting), and leaves the widest lanes on.
    template <typename Check>
    void under_each_table_and_lanes(Check check)
    {
        using vector_lanes::lanes;
        for (const bool built_in : {true, false})
            for (const auto widest : {lanes::avx512, lanes::avx2, lanes::sse2}) {
                coltab_fill_default();
                if (!built_in)
                    other_table();
                vector_lanes::set_widest_lanes(widest);
                const std::string note = std::string(built_in ? "" : ", another table") +
                                         (widest == lanes::sse2   ? ", no vector lanes"
                                          : widest == lanes::avx2 ? ", AVX2 lanes"
                                                                  : "");
                check(note);
            }
        vector_lanes::set_widest_lanes(lanes::avx512);
    }
};

// The same line again and again: a blending line settles after some tens of blends.
std::vector<picliner_draw> repeated(picliner_draw d, int n) { return std::vector<picliner_draw>(static_cast<size_t>(n), d); }

// Lines on columns 5, 6 and 7 in turn, as lines spread over the frame fall: of one alpha, or
// of alphas that differ from line to line.
std::vector<picliner_draw> taking_turns(bool alphas)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < 240; ++j)
        draws.push_back({5 + j % 3, 0, 1, 9, 3, 0, static_cast<uint8_t>(alphas ? 40 + j * 37 % 200 : 100)});
    return draws;
}

// n lines on columns 5, 6 and 7 in turn whose drift and alpha lag from line to line, rows y
// to y + h - 1 (or to the photo's last row, 16 rows or more below its first): some n / 3 on
// each column, no two alike, so that the columns are worked out from their last lines.
std::vector<picliner_draw> lagging_columns(int32_t n, int32_t y, int32_t h)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j)
        draws.push_back({5 + j % 3, y, 1, h, j * 7 % 10, j % 3, static_cast<uint8_t>(100 + j * 37 % 100)});
    return draws;
}

// n lines on columns 5, 6 and 7 in turn over the first band's rows, all from photo column 3,
// at photo rows (0 to 2) and alphas that lag from line to line: the lines one after another
// on a column read the same photo pixels, four at a time, then others at another row.
std::vector<picliner_draw> lagging_rows(int32_t n)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j)
        draws.push_back({5 + j % 3, 0, 1, 16, 3, j / 3 / 4 % 3, static_cast<uint8_t>(100 + j * 37 % 100)});
    return draws;
}

// A run of equal lines on column 4, then lagging_columns(n, 0, H): the merged run leaves room
// that the columns after it move down over, and those are worked out from their last lines.
std::vector<picliner_draw> merged_then_lagging(int32_t n)
{
    std::vector<picliner_draw> draws = repeated({4, 0, 1, PiclinerTest::H, 3, 0, 100}, 100);
    const std::vector<picliner_draw> lagged = lagging_columns(n, 0, PiclinerTest::H);
    draws.insert(draws.end(), lagged.begin(), lagged.end());
    return draws;
}

// n lines on columns 5, 6 and 7 in turn whose drift comes round every five lines of a column
// (source columns 3, 3, 4, 4, 5, each column at its own phase), as lines whose drift lags come
// round from wrap to wrap of the line set: each column's runs come round every three runs.
std::vector<picliner_draw> drift_rounds(int32_t n, uint8_t alpha = 100)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t c = j % 3, k = j / 3;
        draws.push_back({5 + c, 0, 1, PiclinerTest::H, 3 + (k + c) % 5 / 2, 0, alpha});
    }
    return draws;
}

// n lines on columns 5 to 7 whose drift spans the photo: source columns all across it, from
// frame rows inside the first band, from photo row 0 or cut short by the photo's last row, at
// alphas that lag. Too far apart for a block's window, they read the photo turned whole.
std::vector<picliner_draw> drifting_columns(int32_t n)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t y = j % 9;
        draws.push_back({5 + j % 3, y, 1, PiclinerTest::H - y, j * 13 % (PiclinerTest::W + 10), j % 4 == 0 ? 0 : j * 5 % 12,
                         static_cast<uint8_t>(100 + j * 37 % 100)});
    }
    return draws;
}

// n lines on columns 5 to 7, each reading its own photo column, whose drift down the photo
// spans it: too far apart for a block's window, they read the block's photo columns turned.
std::vector<picliner_draw> drifting_down(int32_t n)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t y = j * 7 % 40;
        draws.push_back({5 + j % 3, y, 1, PiclinerTest::H - y, 5 + j % 3, j * 5 % 18, static_cast<uint8_t>(100 + j * 37 % 100)});
    }
    return draws;
}

// drifting_columns(n) on columns 5 to 7 and drifting_down(n) moved to columns 21 to 23, in
// turn: the first block reads the whole photo turned, the second only photo columns 5 to 7,
// which it reads from that turn too, from where they lie there.
std::vector<picliner_draw> drifting_across_and_down(int32_t n)
{
    const std::vector<picliner_draw> across = drifting_columns(n), down = drifting_down(n);
    std::vector<picliner_draw> draws;
    for (size_t j = 0; j < across.size(); ++j) {
        draws.push_back(across[j]);
        picliner_draw d = down[j];
        d.x += 16;
        draws.push_back(d);
    }
    return draws;
}

// Strips one row apart, each over the photo rows under it, then one over other photo rows.
std::vector<picliner_draw> staggered()
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < 150; ++j)
        draws.push_back({0, 2 + j % 6, PiclinerTest::W, 11, 1, j % 6, 120});
    draws.push_back({0, 4, PiclinerTest::W, 11, 1, 0, 120});
    return draws;
}

// Strips five rows apart (wrapping within the photo's 18 rows), each over the photo rows under
// it, so that a row is blended by a few of them; the alpha changes every `every` strips.
std::vector<picliner_draw> spread(int32_t every)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < 120; ++j) {
        const int32_t y = j * 5 % 17;
        draws.push_back({0, y, PiclinerTest::W, 11, 2, y, static_cast<uint8_t>(j / every % 2 ? 140 : 60)});
    }
    return draws;
}

// n strips whose drift and alpha lag from strip to strip: some n / 4 over each row, no two
// alike, so that the row's pixels are worked out from their last strips. shifted: the strips
// start at columns 0 to 3.
std::vector<picliner_draw> lagging(bool shifted, int32_t n = 300)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j)
        draws.push_back({shifted ? j % 4 : 0, j * 5 % 40, PiclinerTest::W, 11, j * 7 % 10, j % 7,
                         static_cast<uint8_t>(100 + j * 37 % 100)});
    return draws;
}

// Strips from column 20 on, then lagging(false, 800) over them; or (narrow_last) the other
// way round, with the strips of column 20 on 30 columns wide.
std::vector<picliner_draw> narrow_and_lagging(bool narrow_last)
{
    std::vector<picliner_draw> draws, narrow;
    for (int32_t j = 0; j < 400; ++j)
        narrow.push_back({20, j * 3 % 40, narrow_last ? 30 : PiclinerTest::W, 11, j % 9, j % 7,
                          static_cast<uint8_t>(90 + j * 13 % 160)});
    const std::vector<picliner_draw> lagged = lagging(false, 800);
    for (const auto *part : {narrow_last ? &lagged : &narrow, narrow_last ? &narrow : &lagged})
        draws.insert(draws.end(), part->begin(), part->end());
    return draws;
}

// Strips as lagging(false, n) does, from columns 0 to left - 1 and reading the photo from
// column cut + 0 .. cut + 4 on, so that its right edge ends them at columns some cut - 10 to
// the frame's right: a row's pixels are worked out from its last strips only between the
// columns all of them cover, and the few at either end blended strip by strip.
std::vector<picliner_draw> across(int32_t n, int32_t left, int32_t cut)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j)
        draws.push_back({j * 3 % left, j * 5 % 40, PiclinerTest::W, 11, cut + j % 5, j % 7,
                         static_cast<uint8_t>(100 + j * 37 % 100)});
    return draws;
}

// Draw i times[i % times.size()] times in a row: equal strips, one group blending each row
// they cover that many times.
std::vector<picliner_draw> each_times(const std::vector<picliner_draw> &draws, const std::vector<int32_t> &times)
{
    std::vector<picliner_draw> out;
    for (size_t i = 0; i < draws.size(); ++i)
        out.insert(out.end(), static_cast<size_t>(times[i % times.size()]), draws[i]);
    return out;
}

// draws with draw i at alphas[i % alphas.size()].
std::vector<picliner_draw> at_alphas(std::vector<picliner_draw> draws, const std::vector<uint8_t> &alphas)
{
    for (size_t i = 0; i < draws.size(); ++i)
        draws[i].alpha = alphas[i % alphas.size()];
    return draws;
}

// across(n, 5, 20), then strips from column 0 over the whole frame: the last strips cover
// the first columns, which they may settle while the row's first strips still leave them out.
std::vector<picliner_draw> across_then_whole(int32_t n)
{
    std::vector<picliner_draw> draws = across(n, 5, 20);
    for (int32_t j = 0; j < 200; ++j)
        draws.push_back({0, j * 5 % 40, PiclinerTest::W, 11, 0, j % 7, static_cast<uint8_t>(160 + j * 13 % 90)});
    return draws;
}

// Strips five rows apart in groups of three of one alpha and source column, each over the
// photo rows under it (the last cut short by the photo's bottom): a group spans more rows than
// a piece, so that its first two strips make a piece of the most rows a piece spans, and its
// two pieces over a row make one entry together. Each group from column (3 g) mod left and
// photo column cut + g mod 10 on (g the group), so that with cut past the photo's spare
// columns a row's end columns lie under some groups only.
std::vector<picliner_draw> grouped(int32_t n, int32_t left = 1, int32_t cut = 0)
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t g = j / 3, top = g * 7 % 30, y = top + j % 3 * 5;
        draws.push_back({g * 3 % left, y, PiclinerTest::W, 11, cut + g % 10, y - top, static_cast<uint8_t>(100 + g * 37 % 100)});
    }
    return draws;
}

// Ten lines of other alphas on column 6, then long runs of equal lines at low alphas (rows 4
// and 2: a blend moves a byte by a step or two), so that the column is held split through
// all its runs and the long ones are looked up in their tables.
std::vector<picliner_draw> faint_runs_held_split()
{
    std::vector<picliner_draw> draws;
    for (int32_t j = 0; j < 10; ++j)
        draws.push_back({6, 0, 1, PiclinerTest::H, 3 + j % 2, 0, static_cast<uint8_t>(100 + j * 13)});
    for (const picliner_draw &d : {picliner_draw{6, 0, 1, PiclinerTest::H, 3, 0, 9}, picliner_draw{6, 2, 1, 30, 4, 1, 5}})
        for (int32_t n = 0; n < 40; ++n)
            draws.push_back(d);
    return draws;
}

// A run long enough to settle, then another line.
std::vector<picliner_draw> settled_then(picliner_draw d, picliner_draw next)
{
    std::vector<picliner_draw> draws = repeated(d, 100);
    draws.push_back(next);
    return draws;
}

TEST_F(PiclinerColumns, BandsAndRunsDrawWhatEveryLineDraws)
{
    const picture *translucent = photo(), *opaque = photo(false), *clear = photo(true, 0, 0),
                  *faint = photo(true, 0, 0, true);
    const auto line = [](int32_t x, int32_t y, int32_t h, int32_t sx, int32_t sy, uint8_t alpha) {
        return picliner_draw{x, y, 1, h, sx, sy, alpha};
    };
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
        std::vector<uint8_t> hidden; // none: every line drawn
    } cases[] = {
        {"a run of one blending line that settles", repeated(line(5, 0, H, 3, 0, 100), 200), {}},
        {"a long run at alpha 4, a blend moving a byte by about 1, that never settles",
         repeated(line(5, 0, H, 3, 0, 4), 78), {}},
        {"long runs at low alphas on a column held split", faint_runs_held_split(), {}},
        {"a settled run, then a line of another alpha", settled_then(line(5, 0, 9, 3, 0, 100), line(5, 0, 9, 3, 0, 101)), {}},
        {"a settled run, then a line of another column", settled_then(line(5, 0, 9, 3, 0, 100), line(6, 0, 9, 3, 0, 100)), {}},
        {"a settled run, then a line from another source column",
         settled_then(line(5, 0, 9, 3, 0, 100), line(5, 0, 9, 4, 0, 100)), {}},
        {"a settled run, then a line from another source row",
         settled_then(line(5, 0, 9, 3, 0, 100), line(5, 0, 9, 3, 1, 100)), {}},
        {"a settled run, then a line starting lower", settled_then(line(5, 0, 9, 3, 0, 100), line(5, 1, 9, 3, 0, 100)), {}},
        {"a settled run, then a longer line", settled_then(line(5, 0, 9, 3, 0, 100), line(5, 0, 10, 3, 0, 100)), {}},
        {"lines starting and ending inside bands and at the frame's edges",
         {line(0, 5, 30, 0, 0, 200), line(W - 1, 15, 3, 1, 2, 255), line(9, 17, H, 2, 0, 120),
          line(9, 31, 1, 2, 0, 120), line(9, H - 1, 1, 2, 0, 120), line(9, -7, 20, 2, 9, 77)}, {}},
        {"lines partly or wholly outside the frame or the photo",
         {line(-1, 0, H, 0, 0, 200), line(W, 0, H, 0, 0, 200), line(3, 0, H, W + 9, H - 31, 150),
          line(4, 0, H, W + 10, 0, 150), line(4, H, H, 0, 0, 150), line(2, 0, H, 0, H - 35, 255)}, {}},
        {"wider lines", {{7, 0, 3, H, 1, 1, 90}, {8, 3, 5, 20, 2, 0, 90}}, {}},
        {"hidden lines left out", {line(3, 0, H, 0, 0, 100), line(3, 0, H, 0, 0, 100), line(3, 0, H, 1, 0, 100)},
         {0, 1, 0}},
        {"lines taking turns on three columns, equal ones settling", taking_turns(false), {}},
        {"lines taking turns on three columns at alphas of every kind", taking_turns(true), {}},
        {"many lines on each of three columns, no two alike", lagging_columns(300, 0, H), {}},
        {"the same from row 5 down, so that they cover only part of the first band", lagging_columns(300, 5, H), {}},
        {"the same over a band's rows 3 to 12 alone", lagging_columns(300, 19, 10), {}},
        {"a merged run, then many lines on each of the three columns after its own", merged_then_lagging(300), {}},
        {"many lines on each of three columns from one photo column, four at a time from one row",
         lagging_rows(300), {}},
        {"many lines on each of three columns, their drift spanning the photo", drifting_columns(300), {}},
        {"many lines on each of three columns, their drift down the photo spanning it", drifting_down(300), {}},
        {"lines drifting across the photo on one block's columns and down it on the next block's",
         drifting_across_and_down(300), {}},
        {"lines on three columns whose drift comes round, some fifteen rounds of runs each", drift_rounds(225), {}},
        {"the same at alpha 199, each column worked out from all its runs", drift_rounds(225, 199), {}},
    };
    picliner_column_work work;
    // An opaque photo's columns take the vector lanes where they may (sixteen rows at a time in
    // blocks turned on their side, or eight gathered): with the built-in table only.
    under_each_table_and_lanes([&](const std::string &note) {
        for (const picture *p : {translucent, opaque, clear, faint})
            for (const auto &c : cases)
                EXPECT_TRUE(draws_every_line(p, c.draws, c.hidden, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
                    picliner_draw_columns(frame, *p, c.draws, hidden, picliner_paths_now(), work);
                })) << c.what << (p == opaque  ? ", opaque photo"
                             : p == clear ? ", photo with pixels of A 0"
                             : p == faint ? ", faint photo"
                                          : "")
                    << note;
    });
}

// Lines whose drift comes round at one alpha (as lines of no alpha swing, or an alpha lag of
// whole periods, give) leave each column some 45 runs of one table row. At alpha 199 a window of
// their last four would settle some twelve halvings, yet mostly leaves such runs apart: each
// column is worked out from all its runs at once. At alpha 255 the runs copy the photo, and
// the window of the last one stays.
TEST_F(PiclinerColumns, ColumnsOfOneAlphaBelowTheCopyAreWorkedOutFromAllTheirRuns)
{
    const picture *p = photo(false);
    struct {
        uint8_t alpha;
        bool all_runs;
    } cases[] = {{199, true}, {150, true}, {255, false}};
    picliner_column_work work;
    for (const auto &c : cases) {
        const std::vector<picliner_draw> draws = drift_rounds(225, c.alpha);
        EXPECT_TRUE(draws_every_line(p, draws, {}, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
            picliner_draw_columns(frame, *p, draws, hidden, picliner_paths_now(), work);
        })) << "alpha " << int{c.alpha};
        for (const int32_t x : {5, 6, 7}) {
            const picliner_column_lines &l = work.columns[static_cast<size_t>(x)];
            ASSERT_GE(l.end - l.first, 40) << "alpha " << int{c.alpha} << ", column " << x;
            EXPECT_EQ(l.window == l.end - l.first, c.all_runs)
                << "alpha " << int{c.alpha} << ", column " << x << ": a window of " << l.window;
            EXPECT_GT(l.window, 0) << "alpha " << int{c.alpha} << ", column " << x;
        }
    }
}

// Equal lines after one another within a column make one run, also where lines of other
// columns fall between them, and a column's first line starts a run even where it equals the
// column's last run of the set drawn before (the cases follow one another in the same work):
// each column's runs, in order, with their counts, and the frame as every line gives it.
TEST_F(PiclinerColumns, EachColumnsEqualLinesInTurnAreOneRun)
{
    const picture *p = photo(false);
    const auto line = [](int32_t x, int32_t sx, uint8_t alpha) { return picliner_draw{x, 0, 1, H, sx, 0, alpha}; };
    struct run {
        int32_t x, sx;
        uint8_t alpha;
        int32_t count;
    };
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
        std::vector<run> runs; // column by column
    } cases[] = {
        {"lines of two columns taking turns",
         {line(5, 1, 90), line(6, 2, 90), line(5, 1, 90), line(6, 3, 90), line(6, 3, 90), line(5, 1, 91)},
         {{5, 1, 90, 2}, {5, 1, 91, 1}, {6, 2, 90, 1}, {6, 3, 90, 2}}},
        {"a column's first line equal to its last run in the case before, and to its own last line",
         {line(5, 1, 91), line(5, 2, 91), line(5, 1, 91), line(6, 3, 90)},
         {{5, 1, 91, 1}, {5, 2, 91, 1}, {5, 1, 91, 1}, {6, 3, 90, 1}}},
        {"the same lines again", {line(5, 1, 91), line(5, 2, 91), line(5, 1, 91), line(6, 3, 90)},
         {{5, 1, 91, 1}, {5, 2, 91, 1}, {5, 1, 91, 1}, {6, 3, 90, 1}}},
        {"a line three columns wide between lines equal to its parts",
         {line(5, 2, 80), {4, 0, 3, H, 1, 0, 80}, line(5, 2, 80), line(6, 3, 80), {4, 0, 3, H, 1, 0, 80}},
         {{4, 1, 80, 2}, {5, 2, 80, 4}, {6, 3, 80, 3}}},
    };
    picliner_column_work work;
    for (const auto &c : cases) {
        EXPECT_TRUE(draws_every_line(p, c.draws, {}, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
            picliner_draw_columns(frame, *p, c.draws, hidden, picliner_paths_now(), work);
        })) << c.what;
        ASSERT_EQ(work.runs.size(), c.runs.size()) << c.what;
        for (size_t k = 0; k < c.runs.size(); ++k) {
            const picliner_column_run &r = work.runs[k];
            EXPECT_TRUE(r.x == c.runs[k].x && r.sx == c.runs[k].sx && r.alpha == c.runs[k].alpha &&
                        r.count == c.runs[k].count)
                << c.what << ", run " << k << ": column " << r.x << ", photo column " << r.sx << ", alpha "
                << int{r.alpha} << ", " << r.count << " lines";
            const picliner_column_lines &l = work.columns[static_cast<size_t>(r.x)];
            EXPECT_TRUE(l.first <= static_cast<int32_t>(k) && static_cast<int32_t>(k) < l.end) << c.what << ", run " << k;
        }
    }
}

// Each column's rows (those all of its lines cover and those any of them covers) and what each
// block of sixteen columns reads (photo columns, and photo rows less frame rows) are those of
// its lines, counted a run at a time: lines merged into a run, columns whose runs end in
// another order than they start, and a column whose last run is its first.
TEST_F(PiclinerColumns, EachColumnsRowsAndBlocksReadsAreThoseOfItsLines)
{
    const picture *p = photo(false);
    const auto line = [](int32_t x, int32_t y, int32_t h, int32_t sx, int32_t sy, uint8_t alpha) {
        return picliner_draw{x, y, 1, h, sx, sy, alpha};
    };
    struct rows {
        int32_t x, top, bottom, reach_top, reach_bottom;
    };
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
        std::vector<rows> columns;
        std::vector<picliner_block_reads> reads; // blocks 0 and 1
    } cases[] = {
        {"lines of three columns taking turns, the last lines of two columns merged",
         {line(5, 4, 10, 3, 0, 90), line(20, 0, 16, 30, 2, 90), line(5, 10, 8, 7, 9, 90), line(6, 2, 9, 1, 1, 90),
          line(5, 10, 8, 7, 9, 90), line(20, 0, 16, 30, 2, 90)},
         {{5, 10, 14, 4, 18}, {6, 2, 11, 2, 11}, {20, 0, 16, 0, 16}},
         {{1, 7, -4, -1}, {30, 30, 2, 2}}},
        {"a column's lines ending higher and higher, its block's other column starting lower",
         {line(9, 0, 16, 4, 0, 60), line(9, 1, 12, 4, 1, 60), line(9, 2, 8, 5, 2, 60), line(10, 30, 18, 8, 0, 60)},
         {{9, 2, 10, 0, 16}, {10, 30, H, 30, H}},
         {{4, 8, -30, 0}, {}}},
    };
    picliner_column_work work;
    for (const auto &c : cases) {
        EXPECT_TRUE(draws_every_line(p, c.draws, {}, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
            picliner_draw_columns(frame, *p, c.draws, hidden, picliner_paths_now(), work);
        })) << c.what;
        for (const rows &r : c.columns) {
            const picliner_column_lines &l = work.columns[static_cast<size_t>(r.x)];
            EXPECT_TRUE(l.top == r.top && l.bottom == r.bottom && l.reach_top == r.reach_top &&
                        l.reach_bottom == r.reach_bottom)
                << c.what << ", column " << r.x << ": rows " << l.top << " .. " << l.bottom << ", reached "
                << l.reach_top << " .. " << l.reach_bottom;
        }
        for (size_t b = 0; b < c.reads.size(); ++b) {
            const picliner_block_reads &got = work.reads[b], &want = c.reads[b];
            EXPECT_TRUE(got.sx_lo == want.sx_lo && got.sx_hi == want.sx_hi && got.offset_lo == want.offset_lo &&
                        got.offset_hi == want.offset_hi)
                << c.what << ", block " << b << ": photo columns " << got.sx_lo << " .. " << got.sx_hi << ", offsets "
                << got.offset_lo << " .. " << got.offset_hi;
        }
    }
}

// The runs, and their records made ready for the bands, keep the room of a run a line from the
// first frame on: a later frame with more runs than any before (every line its own) finds them
// where they were, so that it moves nothing to memory not touched before.
TEST_F(PiclinerColumns, MoreRunsThanTheFrameBeforeFindTheirRoomTaken)
{
    const picture *p = photo(false);
    const std::vector<picliner_draw> equal = repeated({5, 0, 1, H, 3, 0, 100}, 300), lagging = lagging_columns(300, 0, H);
    picliner_column_work work;
    const auto draw = [&](const std::vector<picliner_draw> &draws) {
        EXPECT_TRUE(draws_every_line(p, draws, {}, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
            picliner_draw_columns(frame, *p, draws, hidden, picliner_paths_now(), work);
        }));
    };
    draw(equal);
    ASSERT_EQ(work.runs.size(), 1u);
    const picliner_column_run *runs = work.runs.data();
    const picliner_ready_run *ready = work.ready.data();
    const picliner_column_run *ended = work.ended.data();
    draw(lagging);
    ASSERT_EQ(work.runs.size(), 300u);
    EXPECT_EQ(work.runs.data(), runs);
    EXPECT_EQ(work.ended.data(), ended);
    if (vector_lanes::avx512_lanes()) // the ready records are made for the sixteen-lane body
        EXPECT_EQ(work.ready.data(), ready);
}

// Frame after frame over another photo each time, lines that need the whole photo turned read
// that frame's photo, on the block that reads it alone as on the block that reads a few of its
// columns.
TEST_F(PiclinerColumns, EachFrameReadsItsOwnPhotoTurned)
{
    const std::vector<picliner_draw> draws = drifting_across_and_down(300);
    picliner_column_work work;
    for (const picture *p : {photo(false), photo(true, 0, 0), photo(true, 0, 0, true), photo(false)}) {
        EXPECT_TRUE(draws_every_line(p, draws, {}, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
            picliner_draw_columns(frame, *p, draws, hidden, picliner_paths_now(), work);
        }));
    }
}

// Column lines made from their places and drifts give the runs, and the frame, that the same
// lines given as draws give: lines equal again only when photo column, photo row and alpha are
// (alphas read as their low byte), lines off the frame or hidden left out, rows cut at the
// photo's foot or at the draws' last row, drifts at the ends of 32 bits. The cases follow one
// another in the same work, so a column's first line equal to its last run of the case
// before shows too.
TEST_F(PiclinerColumns, LinesMadeFromPlacesAndDriftsRunAsTheirDraws)
{
    const picture *shorter = photo(false), *taller = world.add("taller", "browser", W + 3, H + 20, [](int32_t x, int32_t y) {
        return 255u << 24 | uint32_t(x * 5 + y) << 16 | uint32_t(y * 3) << 8 | uint32_t(x ^ y);
    });
    struct {
        const char *what;
        const picture *p;
        int32_t frame_height; // the draws'
        std::vector<int32_t> places;
        std::vector<picliner_drift> drifts;
        std::vector<uint8_t> hidden;
    } cases[] = {
        {"lines of two columns taking turns, differing in photo column, photo row or alpha", shorter, H,
         {5, 6, 5, 6, 5, 5, 6, 5},
         {{3, 2, 90}, {3, 2, 90}, {3, 2, 90}, {4, 2, 90}, {3, 3, 90}, {3, 3, 90}, {3, 2, 91}, {4, 3, 90}},
         {}},
        {"a column's first line equal to its last run in the case before", shorter, H, {5, 5, 6},
         {{4, 3, 90}, {4, 3, 90}, {3, 2, 91}}, {}},
        {"alphas equal in their low byte", shorter, H, {7, 7, 7, 7}, {{1, 1, 90}, {1, 1, 346}, {1, 1, 90 - 256}, {1, 1, 91}},
         {}},
        {"lines off the frame and hidden lines between equal ones", shorter, H, {9, -1, W, 9, INT32_MIN, INT32_MAX, 9, 9, 0, W - 1},
         {{2, 5, 60}, {2, 5, 60}, {2, 5, 60}, {2, 5, 60}, {2, 5, 60}, {2, 5, 60}, {3, 5, 60}, {2, 5, 60}, {0, 0, 1}, {0, 0, 1}},
         {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"drifts at the ends of 32 bits and whole photos away", shorter, H, {3, 3, 3, 4},
         {{INT32_MIN, INT32_MAX, 200}, {INT32_MIN, INT32_MAX, 200}, {-(W + 10) * 3, -(H - 30), 200}, {INT32_MAX, INT32_MIN, 5}},
         {}},
        {"rows cut at the foot of a photo taller than the frame, or at the frame's", taller, H, {1, 1, 2, 2, 3},
         {{0, 0, 70}, {0, 25, 70}, {0, 19, 70}, {0, 21, 70}, {0, H + 19, 70}}, {}},
        {"rows cut at the draws' last row, above the frame's", taller, H - 10, {1, 2, 2, 3},
         {{0, 0, 70}, {0, 35, 70}, {0, 35, 70}, {0, 27, 70}}, {}},
    };
    picliner_column_work work, by_draws;
    for (auto &c : cases) {
        if (c.hidden.empty())
            c.hidden.assign(c.places.size(), 0);
        const picliner_line_draws lines{true, c.places.data(), c.drifts.data(), c.places.size(),
                                        W, c.frame_height, c.p->width, c.p->height};
        std::vector<picliner_draw> draws;
        for (size_t k = 0; k < lines.size(); ++k)
            draws.push_back(lines[k]);
        EXPECT_TRUE(draws_every_line(c.p, draws, c.hidden, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
            picliner_draw_columns(frame, *c.p, lines, hidden, picliner_paths_now(), work);
        })) << c.what;
        std::vector<uint32_t> frame(W * H);
        picliner_draw_columns(frame.data(), *c.p, draws, c.hidden, picliner_paths_now(), by_draws);
        ASSERT_EQ(work.runs.size(), by_draws.runs.size()) << c.what;
        for (size_t k = 0; k < work.runs.size(); ++k) {
            const picliner_column_run &got = work.runs[k], &want = by_draws.runs[k];
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h && got.sx == want.sx &&
                        got.sy == want.sy && got.alpha == want.alpha && got.count == want.count)
                << c.what << ", run " << k << ": {" << got.x << ", " << got.y << ", " << got.w << ", " << got.h << ", "
                << got.sx << ", " << got.sy << ", " << int{got.alpha} << ", " << got.count << "}, the draws' {" << want.x
                << ", " << want.y << ", " << want.w << ", " << want.h << ", " << want.sx << ", " << want.sy << ", "
                << int{want.alpha} << ", " << want.count << "}";
        }
        for (size_t x = 0; x < static_cast<size_t>(W); ++x)
            EXPECT_TRUE(work.columns[x].first == by_draws.columns[x].first && work.columns[x].end == by_draws.columns[x].end)
                << c.what << ", column " << x;
    }
}

TEST_F(PiclinerColumns, StripRunsDrawWhatEveryStripDraws)
{
    // The strips' photo rows are looked at once a frame for translucent pixels: a photo whose
    // first 9 rows are opaque and the rest not shows a row taken for another.
    const picture *p = photo(), *opaque = photo(false), *lower = photo(true, 9);
    const auto strip = [](int32_t x, int32_t y, int32_t sx, int32_t sy, uint8_t alpha) {
        return picliner_draw{x, y, W, 11, sx, sy, alpha};
    };
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
        std::vector<uint8_t> hidden; // none: every strip drawn
    } cases[] = {
        {"a run of one blending strip that settles", repeated(strip(0, 3, 2, 0, 100), 200), {}},
        {"a settled run, then a strip of another alpha", settled_then(strip(0, 3, 2, 0, 100), strip(0, 3, 2, 0, 101)), {}},
        {"a settled run, then a strip at another row", settled_then(strip(0, 3, 2, 0, 100), strip(0, 4, 2, 0, 100)), {}},
        {"a settled run, then a strip at another column", settled_then(strip(0, 3, 2, 0, 100), strip(1, 3, 2, 0, 100)), {}},
        {"a settled run, then a strip from another source column",
         settled_then(strip(0, 3, 2, 0, 100), strip(0, 3, 3, 0, 100)), {}},
        {"a settled run, then a strip from another source row",
         settled_then(strip(0, 3, 2, 0, 100), strip(0, 3, 2, 1, 100)), {}},
        {"a settled run, then a wider strip", settled_then({0, 3, W - 5, 11, 2, 0, 100}, strip(0, 3, 2, 0, 100)), {}},
        {"a settled run of short strips, then a taller one",
         settled_then({0, 3, W, 5, 2, 0, 100}, strip(0, 3, 2, 0, 100)), {}},
        {"a settled run, then a strip as wide one column to the right",
         settled_then({0, 3, W - 5, 11, 2, 0, 100}, {1, 3, W - 5, 11, 2, 0, 100}), {}},
        {"a settled run, then a strip a row lower over the same photo rows",
         settled_then(strip(0, 3, 2, 0, 100), strip(0, 4, 2, 1, 100)), {}},
        {"strips a row apart over the same photo rows settle row by row", staggered(), {}},
        {"strips spread over the rows, each over the photo rows under it", spread(1000), {}},
        {"strips spread over the rows, the alpha changing every seventh strip", spread(7), {}},
        {"strips over the same photo rows far apart, another between them",
         {strip(0, 20, 2, 0, 60), strip(0, 33, 2, 13, 60), strip(0, 25, 1, 0, 60), strip(0, 20, 2, 0, 60),
          strip(0, 33, 2, 13, 60)}, {}},
        {"strips partly outside the frame and the photo",
         {strip(0, H - 4, 0, 0, 100), strip(0, H - 4, 0, 0, 100), strip(-3, 2, 0, H - 35, 130),
          strip(-3, 2, 0, H - 35, 130), strip(0, H, 0, 0, 100), strip(0, H, 0, 0, 100)}, {}},
        {"strips one row past the frame's bottom and one column past the photo's right edge",
         {strip(0, H - 10, 0, 0, 100), strip(0, H - 10, 0, 0, 100), strip(0, 3, 11, 0, 100), strip(0, 3, 11, 0, 100)},
         {}},
        {"a hidden strip between equal ones", {strip(0, 3, 0, 0, 100), strip(0, 3, 0, 4, 100), strip(0, 3, 0, 0, 100)},
         {0, 1, 0}},
        {"many strips over each row, each of its own photo rows, source column and alpha", lagging(false), {}},
        {"the same starting at columns 0 to 3, so that columns 0 to 2 lie under fewer of them", lagging(true), {}},
        {"some 200 strips over each row, settled from the last of them", lagging(false, 800), {}},
        {"the same starting at columns 0 to 3", lagging(true, 800), {}},
        {"some 450 strips over each row, listed as pieces and put together row by row", lagging(false, 2000), {}},
        {"groups of three strips each cut into two pieces, listed as pieces", grouped(3600), {}},
        {"the same at columns 0 to 4, cut 20 to 29 columns short: each group's pieces over the end columns one blend",
         grouped(3600, 5, 20), {}},
        {"strips at columns 0 to 4, cut 10 to 14 columns short by the photo's right edge", across(800, 5, 20), {}},
        {"the same, listed as pieces", across(2000, 5, 20), {}},
        {"strips all from column 0, cut 10 to 14 columns short: end columns on the right only", across(800, 1, 20), {}},
        {"strips at columns 0 to 12, cut 2 to 6 columns short: more end columns than one register takes",
         across(800, 13, 12), {}},
        {"strips at columns 0 to 19, across a block's edge", across(800, 20, 10), {}},
        {"the same with each strip twice, a row's blends two at a time", each_times(across(400, 5, 20), {2}), {}},
        {"the same with each strip three times", each_times(across(300, 5, 20), {3}), {}},
        {"the same with the strips once and three times by turns, a row's blends of counts 1 and 3 mixed",
         each_times(across(400, 5, 20), {1, 3, 3, 1, 1}), {}},
        {"the same at alphas 255 (the photo's colour taken whole) and 0 to 2 (the colour kept, A raised) among others",
         at_alphas(across(800, 5, 20), {255, 120, 1, 255, 2, 180, 0, 3, 60}), {}},
        {"the same with the strips once, three times and twice by turns",
         each_times(at_alphas(across(300, 5, 20), {255, 1, 150, 2, 255, 90, 0}), {1, 3, 2}), {}},
        {"strips at columns 0 to 4 cut short, then strips over the whole row that settle its first block",
         across_then_whole(800), {}},
        {"strips from column 20 on under them, so that the last strips settle columns the first do not reach",
         narrow_and_lagging(false), {}},
        {"strips of columns 20 to 49 over them, so that the last strips settle some columns of a row but not all",
         narrow_and_lagging(true), {}},
    };
    picliner_strip_work work;
    under_each_table_and_lanes([&](const std::string &note) {
        for (const picture *q : {p, opaque, lower})
            for (const auto &c : cases)
                EXPECT_TRUE(draws_every_line(q, c.draws, c.hidden, [&](uint32_t *frame, const std::vector<uint8_t> &hidden) {
                    picliner_draw_strips(frame, *q, c.draws, hidden, picliner_paths_now(), work);
                })) << c.what << (q == opaque ? ", opaque photo" : q == lower ? ", photo opaque down to row 9" : "")
                    << note;
    });
}

} // namespace
