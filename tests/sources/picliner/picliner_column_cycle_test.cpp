// Columns whose runs come round again and again: the round that leaves the most runs past its
// first two is found, and a band run from its own pixels ends as every run in turn, however
// soon or late its rows stop changing from round to round.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_column_suffix.h"
#include "sources/picliner/picliner_composite.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// Named apart from the strips' round tests, which share its helpers' names in a unity batch.
namespace picliner_column_cycle_test {
namespace {

// Runs named by letters: each letter another photo column, one run alike per letter.
std::vector<picliner_column_run> lettered(const std::string &letters)
{
    std::vector<picliner_column_run> out;
    for (const char c : letters)
        out.push_back({0, 0, 1, 16, c - 'A', 0, 100, 1 + (c - 'A') % 3});
    return out;
}

std::string times(const std::string &s, int n)
{
    std::string out;
    for (int k = 0; k < n; ++k)
        out += s;
    return out;
}

TEST(PiclinerRunCycle, RunsAlikeOnlyWhereEveryFieldIs)
{
    const picliner_column_run base{4, 2, 1, 30, 7, 3, 100, 2};
    struct {
        const char *what;
        picliner_column_run other;
        bool same;
    } cases[] = {
        {"the same", {4, 2, 1, 30, 7, 3, 100, 2}, true},
        {"another frame column", {5, 2, 1, 30, 7, 3, 100, 2}, false},
        {"starting lower", {4, 3, 1, 30, 7, 3, 100, 2}, false},
        {"longer", {4, 2, 1, 31, 7, 3, 100, 2}, false},
        {"another photo column", {4, 2, 1, 30, 8, 3, 100, 2}, false},
        {"another photo row", {4, 2, 1, 30, 7, 4, 100, 2}, false},
        {"another alpha", {4, 2, 1, 30, 7, 3, 101, 2}, false},
        {"another count", {4, 2, 1, 30, 7, 3, 100, 1}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picliner_same_run(base, c.other), c.same) << c.what;
}

TEST(PiclinerRunCycle, TheRoundLeavingTheMostRunsPastTwoRoundsIsFound)
{
    struct {
        const char *what;
        std::string letters;
        int32_t start, end, period; // period 0: none
    } cases[] = {
        {"two runs by turns", times("AB", 5), 0, 10, 2},
        {"a round of fourteen some three times, the last wrap short, then one other",
         times("ABCDEFGHIJKLMN", 3) + "ABx", 0, 44, 14},
        {"two others before and after", "qr" + times("ABC", 4) + "st", 2, 14, 3},
        {"three others at the end: too many to cut", times("ABC", 5) + "xyz", 0, 0, 0},
        {"two rounds and a part: the part passed over", "ABCABCAB", 0, 8, 3},
        {"exactly two rounds: nothing past them", "ABCABC", 0, 0, 0},
        {"short rounds after many other runs: too few to pass over", "ABCDEFGHIJKLMNOPQRST" + times("YZ", 3), 0, 0, 0},
        {"every run another", "ABCDEFGHIJKL", 0, 0, 0},
        {"one run", "A", 0, 0, 0},
        {"none", "", 0, 0, 0},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_column_run> runs = lettered(c.letters);
        const picliner_blend_cycle found = picliner_find_run_cycle(runs);
        EXPECT_EQ(found.period, c.period) << c.what;
        if (c.period == 0)
            continue;
        EXPECT_EQ(found.start, c.start) << c.what;
        EXPECT_EQ(found.end, c.end) << c.what;
        ASSERT_LE(found.end, static_cast<int32_t>(runs.size())) << c.what;
        for (int32_t i = found.start; i + found.period < found.end; ++i)
            EXPECT_TRUE(picliner_same_run(runs[static_cast<size_t>(i)], runs[static_cast<size_t>(i + found.period)]))
                << c.what << ", run " << i;
    }
}

// The cycle the rules ask for, every end, period and run tried in full (letters alike where
// the runs are): the best round of each end at most cut runs before the last, the first end
// and period of the most runs past settling rounds, the ends after a round from run 0 or 1 not
// tried, none where those runs are fewer than one in least_share.
picliner_blend_cycle cycle_of_letters(const std::string &s, int32_t settling_rounds, int32_t longest_round, int32_t cut,
                                      int32_t least_share)
{
    const auto m = static_cast<int32_t>(s.size());
    picliner_blend_cycle best;
    int32_t best_gain = 0;
    for (int32_t c = 0; c <= cut && c < m; ++c) {
        const int32_t end = m - c;
        picliner_blend_cycle end_best;
        int32_t end_gain = 0;
        for (int32_t p = 1; p <= std::min(longest_round, end / settling_rounds); ++p) {
            int32_t n = 0;
            while (p + n < end && s[static_cast<size_t>(end - 1 - n)] == s[static_cast<size_t>(end - 1 - p - n)])
                ++n;
            if (n + p - settling_rounds * p > end_gain)
                end_best = {end - n - p, end, p}, end_gain = n + p - settling_rounds * p;
        }
        if (end_gain > best_gain)
            best = end_best, best_gain = end_gain;
        if (best.period > 0 && best.start <= 1)
            break;
    }
    return best_gain * least_share < m ? picliner_blend_cycle{} : best;
}

// Lists made of a round some times over (rounds of 1 .. 30 of a few letters, with other runs
// before, after and in between, or none), through both finders (column runs past two rounds,
// row blends past three), against every end and period tried in full: the round of the most
// runs to pass over is found, however many periods could be left untried.
TEST(PiclinerRunCycle, TheFoundRoundIsTheOneEveryEndAndPeriodTriedInFullGives)
{
    std::mt19937 random(31);
    const auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    int32_t failures = 0;
    for (int32_t trial = 0; trial < 4000 && failures < 5; ++trial) {
        const int32_t kinds = 1 + below(6), period = 1 + below(30), rounds = below(8);
        const auto letter = [&] { return static_cast<char>('A' + below(kinds)); };
        std::string round, s;
        for (int32_t k = 0; k < period; ++k)
            round += letter();
        for (int32_t k = below(4); k > 0; --k)
            s += static_cast<char>('a' + below(3));
        s += times(round, rounds);
        for (int32_t k = below(4); k > 0; --k)
            s += static_cast<char>('a' + below(3));
        for (int32_t k = below(3); k > 0 && !s.empty(); --k)
            s[static_cast<size_t>(below(static_cast<int32_t>(s.size())))] = letter();
        std::vector<picliner_row_blend> blends;
        for (const char c : s)
            blends.push_back({int64_t{c - 'A'} * 7, 1 + (c - 'A') % 3, 100, 1});
        const picliner_blend_cycle runs_found = picliner_find_run_cycle(lettered(s));
        const picliner_blend_cycle runs_want = cycle_of_letters(s, 2, picliner_longest_round, picliner_cycle_cut,
                                                                picliner_least_share);
        const picliner_blend_cycle blends_found = picliner_find_blend_cycle(blends, picliner_paths_now().lanes);
        const picliner_blend_cycle blends_want = cycle_of_letters(s, picliner_settling_rounds, picliner_longest_round,
                                                                  picliner_cycle_cut, picliner_least_share);
        const bool same = runs_found.start == runs_want.start && runs_found.end == runs_want.end &&
                          runs_found.period == runs_want.period && blends_found.start == blends_want.start &&
                          blends_found.end == blends_want.end && blends_found.period == blends_want.period;
        EXPECT_TRUE(same) << s << ": runs " << runs_found.start << ".." << runs_found.end << " every "
                          << runs_found.period << ", wanted " << runs_want.start << ".." << runs_want.end << " every "
                          << runs_want.period << "; blends " << blends_found.start << ".." << blends_found.end
                          << " every " << blends_found.period << ", wanted " << blends_want.start << ".."
                          << blends_want.end << " every " << blends_want.period;
        failures += same ? 0 : 1;
    }
}

// The cycle is looked for only where the column is run from its own pixels in every band.
TEST(PiclinerRunCycle, LookedForWhereTheColumnRunsFromItsOwnPixels)
{
    std::vector<picliner_column_run> one_row = lettered(times("ABC", 8)), two_rows = one_row;
    two_rows[5].alpha = 200; // another table row, in the first round
    const int32_t m = static_cast<int32_t>(one_row.size());
    struct {
        const char *what;
        const std::vector<picliner_column_run> *runs;
        int32_t window;
        bool found;
    } cases[] = {
        {"a window of all the runs", &two_rows, m, true},
        {"runs of one table row, a shorter window", &one_row, 6, true},
        {"runs of two table rows, a shorter window", &two_rows, 6, false},
        {"not worked out from its last runs", &one_row, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picliner_column_suffix_cycle(*c.runs, c.window).period > 0, c.found) << c.what;
}

constexpr int32_t photo_width = 12, photo_height = 40;

// Columns 0 to 3 opaque with bytes of every value; column 4 opaque green (B and R 0, G 255);
// column 5 opaque white down to row 7 and black below; column 6 translucent colours.
uint32_t photo_pixel(int32_t x, int32_t y)
{
    if (x == 4)
        return 0xFF00FF00u;
    if (x == 5)
        return y < 8 ? 0xFFFFFFFFu : 0xFF000000u;
    const auto v = static_cast<uint32_t>(x * 53 + y * 97);
    const uint32_t a = x == 6 ? 40 + v * 7 % 200 : 255u;
    return a << 24 | (v * 0x00030507u & 0x00FFFFFFu);
}

// One run of a column over photo column sx, its rows photo row offset below the frame's, at
// alpha, count times.
struct column_part {
    int32_t sx, offset;
    uint8_t alpha;
    int32_t count = 1;
};

std::vector<column_part> rounds(const std::vector<column_part> &before, const std::vector<column_part> &round, int n,
                                const std::vector<column_part> &after)
{
    std::vector<column_part> out = before;
    for (int k = 0; k < n; ++k)
        out.insert(out.end(), round.begin(), round.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

enum class band_start { ground, green_free, white };

class PiclinerColumnCycle : public PiclinerTest {
protected:
    std::vector<uint32_t> photo;

    void SetUp() override
    {
        PiclinerTest::SetUp();
        if (!vector_lanes::avx512_lanes())
            GTEST_SKIP() << "no AVX-512 lanes";
        for (int32_t y = 0; y < photo_height; ++y)
            for (int32_t x = 0; x < photo_width; ++x)
                photo.push_back(photo_pixel(x, y));
    }

    // The column's pixel of band row r before the runs.
    static uint32_t first(band_start from, int32_t r)
    {
        switch (from) {
        case band_start::green_free:
            return static_cast<uint32_t>(r * 37 % 256) << 24 | static_cast<uint32_t>(r % 3) << 8;
        case band_start::white:
            return 0x20FFFFFFu;
        default:
            return ground(3, r);
        }
    }
};

// Bands of 16 rows and of 5 (the lanes past those rows left as they are), from frame row 0 and
// frame row 9, run from their own pixels through every run with the round that
// picliner_find_run_cycle finds, against picliner_composite applied for every run in turn.
TEST_F(PiclinerColumnCycle, BandsWhoseRunsComeRoundEndAsEveryRunInTurn)
{
    struct {
        const char *what;
        std::vector<column_part> parts;
        band_start from;
        bool round; // whether a round is found to pass over
    } cases[] = {
        {"two photo columns by turns at alpha 100, counts 2 and 1, the last run short",
         rounds({}, {{0, 0, 100, 2}, {1, 0, 100}}, 14, {{0, 0, 100}}), band_start::ground, true},
        {"a round of seven after three others at other alphas",
         rounds({{1, 3, 150, 2}, {0, 1, 120}, {3, 2, 90, 3}},
                {{0, 0, 100, 2}, {1, 2, 100}, {0, 1, 100, 2}, {1, 0, 100}, {2, 3, 100}, {0, 0, 100}, {3, 1, 100, 2}}, 4,
                {}),
         band_start::ground, true},
        // B and R stay 0 while G climbs for some rounds.
        {"green photo pixels under two offsets by turns: G alone moving", rounds({}, {{4, 0, 100}, {4, 1, 100}}, 16, {}),
         band_start::green_free, true},
        // Rows under white photo pixels settle in a round; those under black ones take more.
        {"white over the first rows, black below, alphas 100 and 200 by turns",
         rounds({}, {{5, 0, 100}, {5, 0, 200}}, 12, {}), band_start::white, true},
        // The first two runs of a round leave the band alike (green rows alike, each settling
        // within its run): the colours before the second and third runs equal, but a round
        // apart they are only before runs of the same place in it.
        {"two runs alike and a third, by turns",
         rounds({}, {{4, 0, 100, 20}, {4, 1, 100, 20}, {5, 0, 200}}, 10, {{4, 0, 100}}), band_start::green_free, true},
        {"faint: alpha 4 on two photo columns by turns, never settling within the rounds",
         rounds({}, {{0, 0, 4, 2}, {1, 5, 4, 3}}, 12, {{0, 0, 4}}), band_start::ground, true},
        {"translucent photo pixels by turns with opaque ones", rounds({}, {{6, 0, 150, 2}, {0, 1, 100}, {6, 3, 60}}, 8, {}),
         band_start::ground, true},
        {"rounds that end two runs before the column's last",
         rounds({}, {{1, 0, 100, 2}, {0, 2, 100}, {2, 1, 100}}, 8, {{1, 1, 30}, {0, 4, 220}}), band_start::ground, true},
        {"no round: every run another",
         {{0, 0, 100}, {1, 1, 120}, {0, 2, 140}, {1, 3, 160}, {0, 4, 180}, {2, 0, 100}, {3, 1, 120}, {2, 2, 140}},
         band_start::ground, false},
    };
    for (const auto &c : cases)
        for (const int32_t band : {16, 5})
            for (const int32_t y0 : {0, 9}) {
                std::vector<picliner_column_run> runs;
                for (const column_part &p : c.parts)
                    runs.push_back({0, 0, 1, 30, p.sx, p.offset, p.alpha, p.count});
                const picliner_blend_cycle cycle = picliner_find_run_cycle(runs);
                EXPECT_EQ(cycle.period > 0, c.round) << c.what;
                uint32_t column[16], expected[16];
                for (int32_t r = 0; r < 16; ++r)
                    column[r] = expected[r] = first(c.from, y0 + r);
                for (int32_t r = 0; r < band; ++r)
                    for (const column_part &p : c.parts)
                        for (int32_t n = 0; n < p.count; ++n)
                            expected[r] = picliner_composite(expected[r], photo_pixel(p.sx, p.offset + y0 + r), p.alpha);
                picliner_column_suffix(column, runs, y0, band, photo.data(), photo_width,
                                       static_cast<int32_t>(runs.size()), nullptr, cycle);
                for (int32_t r = 0; r < 16; ++r)
                    EXPECT_EQ(column[r], expected[r]) << c.what << ", band of " << band << " from row " << y0 << ", row " << r;
            }
}

} // namespace
} // namespace picliner_column_cycle_test
