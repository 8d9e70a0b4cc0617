// Rows whose blends come round again and again, through the whole row or stretch by stretch:
// the round that leaves the most blends to pass over is found, and a row run from the frame's
// pixels ends as every blend in turn, however soon or late its blocks stop changing from round
// to round.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_strip_parts.h"
#include "tests/sources/picliner/picliner_stretch_model.h"

#include "gfx/alpha.h"
#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_blend_stretches.h"
#include "sources/picliner/picliner_find_cycle.h"
#include "sources/picliner/picliner_strip_suffix.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Blends named by letters: each letter another photo place, one blend alike per letter.
std::vector<picliner_row_blend> lettered(const std::string &letters)
{
    std::vector<picliner_row_blend> out;
    for (const char c : letters)
        out.push_back({int64_t{c - 'A'} * 7, 1 + (c - 'A') % 3, 100, 1});
    return out;
}

std::string times(const std::string &s, int n)
{
    std::string out;
    for (int k = 0; k < n; ++k)
        out += s;
    return out;
}

TEST(PiclinerBlendCycle, BlendsAlikeOnlyWhereEveryFieldIs)
{
    const picliner_row_blend base{1000, 3, 100, 1};
    struct {
        const char *what;
        picliner_row_blend other;
        bool same;
    } cases[] = {
        {"the same", {1000, 3, 100, 1}, true},
        {"other photo pixels", {1001, 3, 100, 1}, false},
        {"another count", {1000, 4, 100, 1}, false},
        {"another alpha", {1000, 3, 101, 1}, false},
        {"translucent photo pixels", {1000, 3, 100, 0}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picliner_same_blend(base, c.other), c.same) << c.what;
}

TEST(PiclinerBlendCycle, TheRoundLeavingTheMostBlendsToPassOverIsFound)
{
    struct {
        const char *what;
        std::string letters;
        int32_t start, end, period; // period 0: none
    } cases[] = {
        {"two blends by turns", times("AB", 5), 0, 10, 2},
        {"three by turns, then one other at the end", times("ABC", 5) + "x", 0, 15, 3},
        {"two others before and after", "qr" + times("ABC", 5) + "st", 2, 17, 3},
        {"three others at the end: too many to cut", times("ABC", 5) + "xyz", 0, 0, 0},
        {"fewer than three rounds", "ABCABCAB", 0, 0, 0},
        {"exactly three rounds: nothing past them", "ABCABCABC", 0, 0, 0},
        {"a long round of short rounds: the long one covers all",
         times("ABABABABC", 4) + "ABABABAB", 0, 44, 9},
        {"short rounds after many other blends: too few to pass over", "ABCDEFGHIJKLMNOPQRSTUVWX" + times("YZ", 4), 0, 0,
         0},
        {"every blend another", "ABCDEFGHIJKLMNOP", 0, 0, 0},
        {"one blend", "A", 0, 0, 0},
        {"none", "", 0, 0, 0},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = lettered(c.letters);
        const picliner_blend_cycle found = picliner_find_blend_cycle(blends, picliner_paths_now().lanes);
        EXPECT_EQ(found.period, c.period) << c.what;
        if (c.period == 0)
            continue;
        EXPECT_EQ(found.start, c.start) << c.what;
        EXPECT_EQ(found.end, c.end) << c.what;
        ASSERT_LE(found.end, static_cast<int32_t>(blends.size())) << c.what;
        for (int32_t i = found.start; i + found.period < found.end; ++i)
            EXPECT_TRUE(picliner_same_blend(blends[static_cast<size_t>(i)], blends[static_cast<size_t>(i + found.period)]))
                << c.what << ", blend " << i;
    }
}

// The search first looks for an equal of each blend a round may end at, four blends at a
// time; rows without one have no round. Rounds of every length up to the longest, ending at
// each of the last blends and lying at every place in the list, are found as by the whole
// search, also where equal blends differ in their padding bytes.
TEST(PiclinerBlendCycle, RoundsOfEveryLengthAndPlaceAreFoundAsByTheWholeSearch)
{
    constexpr picliner_cycle::search rules{picliner_settling_rounds, picliner_longest_round, picliner_cycle_cut,
                                           picliner_least_share};
    int32_t found = 0;
    // Four rounds alone are lists short enough to be looked at blend by blend.
    for (const int32_t rounds : {4, 6}) {
        for (int32_t period = 1; period <= picliner_longest_round + 2; ++period)
            for (int32_t before = 0; before < 4; ++before)
                for (int32_t after = 0; after <= picliner_cycle_cut + 1; ++after) {
                    // Blends all apart, then the rounds of period blends, then others all apart.
                    std::vector<picliner_row_blend> blends;
                    for (int32_t k = 0; k < before; ++k)
                        blends.push_back({5000 + k, 1, 100, 1});
                    for (int32_t k = 0; k < rounds * period; ++k)
                        blends.push_back({k % period * 3, 1 + k % period % 2, 100, 1});
                    for (int32_t k = 0; k < after; ++k)
                        blends.push_back({9000 + k, 1, 100, 1});
                    for (size_t k = 0; k < blends.size(); ++k) {
                        auto *bytes = reinterpret_cast<unsigned char *>(&blends[k]);
                        bytes[14] = static_cast<unsigned char>(k), bytes[15] = static_cast<unsigned char>(~k);
                    }
                    const picliner_blend_cycle whole =
                        picliner_cycle::find_cycle(std::span<const picliner_row_blend>(blends), rules,
                                                   [](const picliner_row_blend &a, const picliner_row_blend &b) {
                                                       return picliner_same_blend(a, b);
                                                   });
                    const picliner_blend_cycle quick = picliner_find_blend_cycle(blends, picliner_paths_now().lanes);
                    const std::string what = std::to_string(rounds) + " rounds of " + std::to_string(period) + ", " +
                                             std::to_string(before) + " before, " + std::to_string(after) + " after";
                    EXPECT_EQ(quick.period, whole.period) << what;
                    EXPECT_EQ(quick.start, whole.start) << what;
                    EXPECT_EQ(quick.end, whole.end) << what;
                    found += whole.period != 0;
                }
    }
    // Six rounds are found at every length up to the longest, whatever lies before them,
    // ending up to the cut before the end; four only where nothing else is in the list.
    EXPECT_EQ(found, (4 * (picliner_cycle_cut + 1) + 1) * picliner_longest_round);
}

TEST(PiclinerBlendStretches, EveryStretchThatComesRoundIsFoundWithItsOwnRound)
{
    static_assert(picliner_stretch_lead == 10, "the starts below are ten blends into their stretches at most");
    // 65 blends all apart, four times: a round longer than any looked for.
    std::vector<picliner_row_blend> long_rounds;
    for (int k = 0; k < 4 * 65; ++k)
        long_rounds.push_back({k % 65, 1, 100, 1});
    struct {
        const char *what;
        std::vector<picliner_row_blend> blends;
        // start, end, period; each start a lead on from where its stretch begins, of at most
        // the blends left past three rounds
        std::vector<picliner_blend_cycle> stretches;
    } cases[] = {
        {"two stretches, each its own round", lettered(times("ABC", 5) + times("DEFG", 5)), {{6, 15, 3}, {23, 35, 4}}},
        {"others first: the stretch reaches back before the blend looked at", lettered("WXYZ" + times("AB", 12)),
         {{14, 28, 2}}},
        {"a stretch, others, then a stretch starting between the blends looked at",
         lettered(times("AB", 4) + "PQRSTU" + times("CDE", 4)), {{2, 8, 2}, {17, 26, 3}}},
        {"a stretch whose last blends would also fit the next one's round",
         lettered(times("ABCD", 3) + "AB" + times("AB", 10)), {{2, 14, 4}, {24, 34, 2}}},
        {"exactly three rounds: nothing past them", lettered("ABCABCABC"), {}},
        {"rounds longer than any looked for", long_rounds, {}},
        {"every blend another", lettered("ABCDEFGHIJKLMNOP"), {}},
        {"one blend", lettered("A"), {}},
        {"none", {}, {}},
    };
    for (const auto &c : cases) {
        std::vector<picliner_blend_cycle> found;
        picliner_find_blend_stretches(c.blends, picliner_paths_now().lanes, found);
        ASSERT_EQ(found.size(), c.stretches.size()) << c.what;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].start, c.stretches[k].start) << c.what << ", stretch " << k;
            EXPECT_EQ(found[k].end, c.stretches[k].end) << c.what << ", stretch " << k;
            EXPECT_EQ(found[k].period, c.stretches[k].period) << c.what << ", stretch " << k;
            for (int32_t i = found[k].start; i + found[k].period < found[k].end; ++i)
                EXPECT_TRUE(picliner_same_blend(c.blends[static_cast<size_t>(i)],
                                                c.blends[static_cast<size_t>(i + found[k].period)]))
                    << c.what << ", blend " << i;
        }
    }
}

// rounds rounds of period blends at photo place base + step k, then the same with blend `at`
// of the second round changed by change.
template <class Change>
std::vector<picliner_row_blend> rounds_with(int32_t period, int rounds, int64_t base, int32_t at, Change change,
                                            int64_t step = 7)
{
    std::vector<picliner_row_blend> out;
    for (int r = 0; r < rounds; ++r)
        for (int32_t k = 0; k < period; ++k)
            out.push_back({base + k * step, 1 + k % 3, static_cast<uint8_t>(100 + k % 5), 1});
    change(out[static_cast<size_t>(period + at)]);
    return out;
}

// The first n of rounds_with(period, rounds, 0, 0, none).
std::vector<picliner_row_blend> first_of_rounds(int32_t period, int rounds, size_t n)
{
    std::vector<picliner_row_blend> out = rounds_with(period, rounds, 0, 0, [](picliner_row_blend &) {});
    out.resize(n);
    return out;
}

// Rounds of 5 blends alike but for their places, 2^36 apart.
std::vector<picliner_row_blend> far_places()
{
    std::vector<picliner_row_blend> out;
    for (int32_t k = 0; k < 60; ++k)
        out.push_back({int64_t{k % 5} << 36, 1, 100, 1});
    return out;
}

TEST(PiclinerBlendStretches, BlendsComeRoundOnlyWhereEveryFieldDoesWhereverTheyLie)
{
    const auto none = [](picliner_row_blend &) {};
    struct {
        const char *what;
        std::vector<picliner_row_blend> blends;
    } cases[] = {
        {"rounds of 5", rounds_with(5, 12, 0, 0, none)},
        {"rounds of 5, one blend of another place", rounds_with(5, 12, 0, 2, [](picliner_row_blend &b) { b.at += 1; })},
        {"rounds of 5, one blend of another count", rounds_with(5, 12, 0, 2, [](picliner_row_blend &b) { b.count += 1; })},
        {"rounds of 5, one blend of another alpha", rounds_with(5, 12, 0, 2, [](picliner_row_blend &b) { b.alpha += 1; })},
        {"rounds of 5, one blend not opaque", rounds_with(5, 12, 0, 2, [](picliner_row_blend &b) { b.opaque = 0; })},
        {"rounds of 5 before the photo's first pixel (places below 0)", rounds_with(5, 12, -90, 1, none)},
        {"rounds of 5 at places far past 2^35", rounds_with(5, 12, int64_t{1} << 40, 3, none)},
        {"rounds of 5 at places 2^36 apart, far past 2^35", rounds_with(5, 12, 0, 3, none, int64_t{1} << 36)},
        {"rounds of 5 blends alike but for places 2^36 apart", far_places()},
        {"190 blends in rounds of 64: one longer than the 63 looked for", first_of_rounds(64, 3, 190)},
        {"rounds of 5 whose counts run past 2^19",
         rounds_with(5, 12, 0, 3, [](picliner_row_blend &b) { b.count = 1 << 20; })},
        {"rounds of 64, the longest looked for", rounds_with(64, 5, 0, 10, none)},
        {"rounds of 63, a blend changed in the second", rounds_with(63, 6, 0, 40, [](picliner_row_blend &b) { b.alpha = 7; })},
        {"rounds of 9, the last blends' rounds running past the end", rounds_with(9, 7, 0, 0, none)},
        {"rounds of 61, a few blends short of the rounds looked for", rounds_with(61, 4, 0, 60, none)},
    };
    for (const auto &c : cases) {
        std::vector<picliner_blend_cycle> found;
        picliner_find_blend_stretches(c.blends, picliner_paths_now().lanes, found);
        const std::vector<picliner_blend_cycle> expected = stretches_blend_by_blend(c.blends);
        ASSERT_EQ(found.size(), expected.size()) << c.what;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].start, expected[k].start) << c.what << ", stretch " << k;
            EXPECT_EQ(found[k].end, expected[k].end) << c.what << ", stretch " << k;
            EXPECT_EQ(found[k].period, expected[k].period) << c.what << ", stretch " << k;
        }
    }
}

constexpr int32_t photo_width = 90;

// Rows 0 and 1 opaque with bytes of every value; row 2 opaque white in columns 0 to 39 and
// black from there on; row 3 opaque green (B and R 0, G 255); row 4 translucent colours.
uint32_t photo_pixel(int32_t x, int32_t y)
{
    if (y == 2)
        return x < 40 ? 0xFFFFFFFFu : 0xFF000000u;
    if (y == 3)
        return 0xFF00FF00u;
    const auto v = static_cast<uint32_t>(x * 53 + y * 97);
    const uint32_t a = y < 2 ? 255u : 40 + v * 7 % 200;
    return a << 24 | (v * 0x00030507u & 0x00FFFFFFu);
}

// n parts of round, from its first on and round again as often as it takes.
std::vector<strip_part> round_of(const std::vector<strip_part> &round, int n)
{
    std::vector<strip_part> out;
    for (int k = 0; k < n; ++k)
        out.push_back(round[static_cast<size_t>(k) % round.size()]);
    return out;
}

std::vector<strip_part> joined(std::initializer_list<std::vector<strip_part>> stretches)
{
    std::vector<strip_part> out;
    for (const std::vector<strip_part> &s : stretches)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

std::vector<strip_part> rounds(const std::vector<strip_part> &before, const std::vector<strip_part> &round, int n,
                               const std::vector<strip_part> &after)
{
    std::vector<strip_part> out = before;
    for (int k = 0; k < n; ++k)
        out.insert(out.end(), round.begin(), round.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

class PiclinerBlendCycleRows : public PiclinerTest {
protected:
    const picture *photo = nullptr;
    void SetUp() override
    {
        PiclinerTest::SetUp();
        photo = world.add("photo", "browser", photo_width, 5, photo_pixel);
    }

    std::vector<picliner_row_blend> blends_of(const std::vector<strip_part> &parts) const
    {
        return row_blends_of(parts, photo_width, photo_pixel);
    }

    // Pixel x after every part in turn from start, through img_composite.
    uint32_t every_blend(uint32_t start, int32_t x, const std::vector<strip_part> &parts) const
    {
        for (const strip_part &s : parts)
            for (int32_t c = 0; c < s.count; ++c)
                img_composite(&start, 0, 0, 1, 1, photo, x + s.shift, s.photo_row, 1, 0, s.alpha);
        return start;
    }
};

enum class frame_start { ground, green_free, white };

TEST_F(PiclinerBlendCycleRows, RowsWhoseBlendsComeRoundEndAsEveryBlendInTurn)
{
    const std::vector<strip_part> others{{0, 5, 30}, {1, 6, 220}, {4, 2, 150}};
    struct {
        const char *what;
        std::vector<strip_part> parts;
        frame_start from;
    } cases[] = {
        // One table row: the blends read the photo's terms.
        {"two photo rows by turns at alpha 100, the last strip short",
         rounds({}, {{0, 0, 100, 6}, {1, 0, 100, 6}}, 12, {{0, 0, 100, 5}}), frame_start::ground},
        {"a round of five after three others at other alphas",
         rounds({{1, 3, 150, 2}, {0, 1, 120}, {4, 2, 90, 3}}, {{0, 0, 100, 3}, {1, 2, 100}, {0, 1, 100, 2}, {1, 0, 100, 4}, {0, 3, 100}},
                8, {}),
         frame_start::ground},
        // B and R stay 0 while G climbs for some six rounds.
        {"green under two shifts by turns: G alone moving", rounds({}, {{3, 0, 100}, {3, 1, 100}}, 20, {}), frame_start::green_free},
        // The white block settles in a round; the black ones take several more.
        {"white over the first blocks, black over the rest, alphas 100 and 200 by turns",
         rounds({}, {{2, 0, 100}, {2, 1, 200}}, 12, {}), frame_start::white},
        {"faint: alpha 4 on two photo rows by turns, some hundred rounds to settle",
         rounds({}, {{0, 0, 4, 2}, {1, 5, 4, 3}}, 120, {{0, 0, 4}}), frame_start::ground},
        {"translucent photo pixels by turns with opaque ones", rounds({}, {{4, 0, 150, 2}, {0, 1, 100}, {4, 3, 60}}, 10, {}),
         frame_start::ground},
        {"rounds that end before the row's last two strips",
         rounds({}, {{1, 0, 100, 2}, {0, 2, 100}}, 10, {{1, 1, 30}, {0, 4, 220}}), frame_start::ground},
        // Photo rows in turn, each for a stretch of rounds at alphas that lag: no one round runs
        // through the row. The stretches end part-way through their rounds.
        {"stretches on two photo rows by turns, alphas lagging",
         joined({round_of({{0, 0, 100}, {0, 0, 150, 2}, {0, 0, 200}, {0, 1, 120}}, 22),
                 round_of({{1, 0, 100}, {1, 2, 130}, {1, 0, 170, 3}}, 17),
                 round_of({{0, 0, 100}, {0, 0, 150, 2}, {0, 0, 200}, {0, 1, 120}}, 13)}),
         frame_start::ground},
        // One table row: the blends read the photo's terms.
        {"stretches on two photo rows by turns at alpha 100",
         joined({round_of({{0, 0, 100}, {0, 3, 100, 2}, {0, 1, 100}}, 20), round_of({{1, 0, 100, 2}, {1, 2, 100}}, 13),
                 round_of({{0, 0, 100}, {0, 3, 100, 2}, {0, 1, 100}}, 16)}),
         frame_start::ground},
        // The last three strips fit no round, so that no round is cut to the row's end.
        {"stretches of green under shifts by turns and of white and black: G alone moving, then blocks settling apart",
         joined({round_of({{3, 0, 100}, {3, 1, 100}}, 41), round_of({{2, 0, 100}, {2, 1, 200}, {2, 2, 150}}, 38), others}),
         frame_start::green_free},
        // Rounds too faint to leave the runs as they were: every blend, before the rounds too,
        // tells in the end.
        {"faint stretches at alpha 4",
         joined({round_of({{0, 0, 4, 2}, {1, 5, 4, 3}}, 9), round_of({{1, 1, 4}, {0, 2, 4, 2}, {0, 4, 4}}, 11)}),
         frame_start::ground},
        {"a stretch too short to pass over between two that come round",
         joined({round_of({{1, 0, 120}, {1, 4, 160}}, 15), round_of({{0, 0, 100}, {0, 2, 140}}, 5),
                 round_of({{1, 1, 180}, {1, 3, 90}, {1, 0, 60}}, 19), others}),
         frame_start::white},
        {"no round: every strip another", rounds({}, {{0, 0, 100}, {1, 1, 120}, {0, 2, 140}, {1, 3, 160}, {0, 4, 180}}, 1, {}),
         frame_start::ground},
    };
    const auto first = [](frame_start from, int32_t x) -> uint32_t {
        switch (from) {
        case frame_start::green_free:
            return static_cast<uint32_t>(x * 37 % 256) << 24 | static_cast<uint32_t>(x % 3) << 8;
        case frame_start::white:
            return 0x20FFFFFFu;
        default:
            return ground(x, 5);
        }
    };
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = blends_of(c.parts);
        for (const auto &[lo, hi] : {std::pair{0, W}, std::pair{3, 45}}) {
            std::vector<uint32_t> row(W);
            for (int32_t x = 0; x < W; ++x)
                row[x] = first(c.from, x);
            uint8_t done[W / 16] = {};
            picliner_row_suffix_avx512(row.data(), W, reinterpret_cast<const uint32_t *>(photo->pixels),
                                            {blends, lo, hi}, 0, false, done);
            for (int32_t x = 0; x < W; ++x)
                EXPECT_EQ(row[x], x >= lo && x < hi ? every_blend(first(c.from, x), x, c.parts) : first(c.from, x))
                    << c.what << ", columns " << lo << " to " << hi - 1 << ", column " << x;
        }
    }
}

} // namespace
