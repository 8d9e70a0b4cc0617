// The bands that a sequence's last blends leave each colour byte in, against the blends run
// one by one; and the composed tables of sequences longer than 256 blends.
#include "sources/picslicer/picslicer_compose_bands.h"
#include "sources/picslicer/picslicer_work.h"
#include "sources/picslicer/picslicer_compose_tables.h"

#include "gfx/picture.h"
#include "tests/sources/picslicer/picslicer_widths.h"
#include "tests/sources/picslicer/picslicer_photo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// The widest lanes here, for the steps not run in each.
const picslicer_width widest = picslicer_widths_here().back();

// One sequence's bands into out (512 bytes), searched as the render searches a list of them.
bool band_table(picslicer_width lanes, const picslicer_sequence &seq, std::span<const uint8_t> rows, uint8_t *out)
{
    std::vector<uint8_t> tables;
    if (!picslicer_band_tables(lanes, {seq}, rows, tables))
        return false;
    std::copy_n(tables.begin(), 512, out);
    return true;
}

// d run through the blend rows of seq for the source byte s, one by one.
uint32_t run(const picslicer_sequence &seq, uint32_t s, uint32_t d)
{
    for (const char c : seq) {
        const uint32_t h = static_cast<uint8_t>(c);
        d = h * s / 127 + (127 - h) * d / 127;
    }
    return d;
}

picslicer_sequence repeated(std::initializer_list<std::pair<uint8_t, int>> runs)
{
    picslicer_sequence out;
    for (const auto &[h, n] : runs)
        out.append(static_cast<size_t>(n), static_cast<char>(h));
    return out;
}

// The rows of a sequence, each once, as the blends anywhere over the pixels.
std::vector<uint8_t> rows_of(const picslicer_sequence &seq)
{
    std::vector<uint8_t> rows(seq.begin(), seq.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

struct band_case {
    const char *what;
    picslicer_sequence seq;
    bool banded;
};

TEST(PicslicerComposeBands, EveryByteEndsAsItsBandClampsIt)
{
    // Fading edges as the strips give them: rows 63 down to 1.
    picslicer_sequence fading;
    for (int h = 63; h >= 1; h -= 2)
        fading.push_back(static_cast<char>(h));
    const band_case cases[] = {
        {"strong rows: every byte forgotten in the last 16", repeated({{90, 40}}), true},
        {"fading rows twice: bands at s = 127 and 254", fading + fading, true},
        {"row 127 then 40 faint rows: only the whole sequence forgets", repeated({{127, 1}, {2, 40}}), true},
        {"60 faint rows of 1 leave bytes far apart", repeated({{1, 60}}), false},
        {"no rows", "", false},
    };
    for (const picslicer_width lanes : picslicer_widths_here())
        for (const band_case &c : cases) {
            uint8_t bands[512];
            ASSERT_EQ(band_table(lanes, c.seq, rows_of(c.seq), bands), c.banded)
                << c.what << ", " << picslicer_width_name(lanes);
            if (!c.banded)
                continue;
            for (uint32_t s = 0; s < 256; ++s)
                for (uint32_t d = 0; d < 256; ++d)
                    ASSERT_EQ(std::clamp<uint32_t>(d, bands[s], bands[256 + s]), run(c.seq, s, d))
                        << c.what << ", " << picslicer_width_name(lanes) << ": s " << s << ", d " << d;
        }
}

TEST(PicslicerComposeBands, BandsMovedByOtherBlendsOverThePixelAreNotTaken)
{
    // Alone, the fading rows leave s = 127's bytes 125 .. 127 as they are; a blend of row 100
    // elsewhere over the pixel moves 125, so the band would not hold for it.
    picslicer_sequence fading;
    for (int h = 63; h >= 1; h -= 2)
        fading.push_back(static_cast<char>(h));
    const picslicer_sequence seq = fading + fading;
    std::vector<uint8_t> rows = rows_of(seq);
    uint8_t bands[512];
    ASSERT_TRUE(band_table(widest, seq, rows, bands));
    ASSERT_LT(bands[127], bands[256 + 127]);
    rows.push_back(100);
    EXPECT_FALSE(band_table(widest, seq, rows, bands));
}

TEST(PicslicerComposeBands, KeptSearchesAnswerOnlyTheSameSequencesAndRows)
{
    picslicer_work_release();
    picslicer_sequence fading;
    for (int h = 63; h >= 1; h -= 2)
        fading.push_back(static_cast<char>(h));
    const std::vector<picslicer_sequence> seq = {fading + fading, fading + fading + fading};
    std::vector<uint8_t> rows = rows_of(fading), tables;
    ASSERT_TRUE(picslicer_band_tables(widest, seq, rows, tables));
    const std::vector<uint8_t> first = tables;
    ASSERT_EQ(first.size(), 2u * 512);
    for (const uint32_t s : {0u, 127u, 200u, 254u})
        EXPECT_EQ(std::clamp<uint32_t>(100, first[512 + s], first[512 + 256 + s]), run(seq[1], s, 100)) << s;
    // A blend of row 100 elsewhere moves the band of s = 127; other sequences band otherwise.
    rows.push_back(100);
    EXPECT_FALSE(picslicer_band_tables(widest, seq, rows, tables));
    rows.pop_back();
    EXPECT_FALSE(picslicer_band_tables(widest, {repeated({{1, 60}})}, rows, tables));
    tables.clear();
    EXPECT_TRUE(picslicer_band_tables(widest, seq, rows, tables));
    EXPECT_EQ(tables, first);
    picslicer_work_release();
}

// A search kept for a key (the layout that gives the sequences) is taken again for that key
// alone, whatever sequences come with it; another key is searched for its own.
TEST(PicslicerComposeBands, KeptSearchesByKeyAnswerOnlyTheSameKey)
{
    picslicer_work_release();
    picslicer_sequence fading;
    for (int h = 63; h >= 1; h -= 2)
        fading.push_back(static_cast<char>(h));
    const std::vector<picslicer_sequence> banded = {fading + fading}, apart = {repeated({{1, 60}})};
    const std::vector<uint8_t> rows = rows_of(fading);
    const uint8_t first_key[] = {1, 2, 3}, second_key[] = {1, 2, 4};
    std::vector<uint8_t> tables;
    ASSERT_TRUE(picslicer_band_tables(widest, banded, rows, tables, nullptr, 0, {}, {}, first_key));
    const std::vector<uint8_t> first = tables;
    EXPECT_FALSE(picslicer_band_tables(widest, apart, rows, tables, nullptr, 0, {}, {}, second_key));
    tables.clear();
    EXPECT_TRUE(picslicer_band_tables(widest, apart, rows, tables, nullptr, 0, {}, {}, first_key));
    EXPECT_EQ(tables, first);
    // Without a key the sequences themselves are compared: an empty list is searched for
    // itself, not taken for a keyed search.
    EXPECT_FALSE(picslicer_band_tables(widest, apart, rows, tables));
    EXPECT_TRUE(picslicer_band_tables(widest, {}, rows, tables));
    EXPECT_TRUE(tables.empty());
    picslicer_work_release();
}

TEST(PicslicerComposeBands, LeastByteReachingALevelAgainstTheBlendsRunForward)
{
    const band_case cases[] = {
        {"no rows: the level itself", "", false},
        {"one strong row", repeated({{100, 1}}), false},
        {"row 127 takes s whatever the byte", repeated({{127, 1}}), false},
        {"faint rows", repeated({{1, 30}}), false},
        {"mixed rows", repeated({{63, 5}, {1, 7}, {120, 1}, {28, 9}}), false},
    };
    for (const band_case &c : cases) {
        const auto *rows = reinterpret_cast<const uint8_t *>(c.seq.data());
        for (uint32_t s = 0; s < 256; s += 3)
            for (uint32_t u = 0; u <= 256; ++u) {
                uint32_t least = 0;
                while (least < 256 && run(c.seq, s, least) < u)
                    ++least;
                ASSERT_EQ(picslicer_least_reaching(rows, c.seq.size(), s, u), least)
                    << c.what << ": s " << s << ", level " << u;
            }
    }
}

// Fading edges as wide as the frame (at alfa 128 rows 63 down to 28, as 720 edges fade), as the
// strips lay them: strip `at` of count takes the rows rising to 63 from the strips before it,
// its own strip's row when drawn, then those falling from the strips after it.
picslicer_sequence edges_around(int32_t at, int32_t count, bool strip, int32_t alfa = 128)
{
    auto row = [alfa](int32_t j) { return static_cast<char>(255 * (alfa - j * alfa / 720) >> 9); };
    picslicer_sequence out;
    for (int32_t j = at - 1; j >= 0; --j)
        out.push_back(row(j));
    if (strip)
        out.push_back(row(0));
    for (int32_t j = 0; at + j < count; ++j)
        out.push_back(row(j));
    return out;
}

TEST(PicslicerComposeBands, UnkeptBytesTakeTheExactEndsOfTheirColumnsAndRows)
{
    // Rows 90 .. 101 of 200 and 16 columns: each row's whole run leaves a few bytes unkept.
    constexpr int32_t width = 16, height = 12;
    std::vector<picslicer_sequence> rows, columns;
    for (int32_t y = 0; y < height; ++y)
        rows.push_back(edges_around(90 + y, 200, true));
    for (int32_t x = 0; x < width; ++x)
        columns.push_back(edges_around(x, width, false));
    std::string all;
    for (const auto *seq : {&rows, &columns})
        for (const picslicer_sequence &s : *seq)
            all += s;
    const std::vector<uint8_t> all_rows = rows_of(all);
    // Each row's map of every byte, for every s.
    std::vector<uint8_t> row_map(static_cast<size_t>(height) * 256 * 256);
    for (int32_t y = 0; y < height; ++y)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t v = 0; v < 256; ++v)
                row_map[(static_cast<size_t>(y) * 256 + s) * 256 + v] =
                    static_cast<uint8_t>(run(rows[static_cast<size_t>(y)], s, v));
    for (const picslicer_width lanes : picslicer_widths_here()) {
        for (const bool with_columns : {true, false}) {
            picslicer_work_release();
            std::vector<uint8_t> tables;
            picslicer_band_fixes fixes;
            const uint8_t key[] = {1};
            ASSERT_TRUE(picslicer_band_tables(lanes, rows, all_rows, tables, &fixes, width,
                                              with_columns ? std::span<const uint8_t>(key) : std::span<const uint8_t>(),
                                              [&](std::vector<picslicer_sequence> &out) {
                                                  out = with_columns ? columns : std::vector<picslicer_sequence>{};
                                              }));
            ASSERT_TRUE(fixes.any());
            for (int32_t y = 0; y < height; ++y) {
                const uint8_t *band = tables.data() + static_cast<size_t>(y) * 512;
                const int32_t slot = fixes.row_slot[static_cast<size_t>(y)];
                for (int32_t x = 0; x < width; ++x)
                    for (uint32_t s = 0; s < 256; ++s)
                        for (uint32_t d = 0; d < 256; ++d) {
                            const uint32_t before = with_columns ? run(columns[static_cast<size_t>(x)], s, d) : d;
                            const uint8_t which = slot < 0 ? 0 : fixes.which[static_cast<size_t>(slot) * 256 + s];
                            const size_t first =
                                slot < 0 ? 0 : static_cast<size_t>(fixes.slot_first[static_cast<size_t>(slot)]);
                            const uint32_t got =
                                which == 0 ? std::clamp<uint32_t>(d, band[s], band[256 + s])
                                           : picslicer_fixed_byte(fixes, fixes.fixes[first + which - 1u], x, d);
                            ASSERT_EQ(got, row_map[(static_cast<size_t>(y) * 256 + s) * 256 + before])
                                << picslicer_width_name(lanes) << (with_columns ? ": " : ", no columns: ") << "row "
                                << y << ", column " << x << ", s " << s << ", d " << d;
                        }
            }
        }
    }
    picslicer_work_release();
}

// The least bytes of the fixes, each walked back blend by blend: the rows' levels (those of a
// row walked together) and the columns' (every pair at once), in each lanes.
// A kept search answers only for the columns its fixes were kept for: the same sequences asked
// for one column (the vertical strips alone) after 16 get fixes of one column's thresholds.
TEST(PicslicerComposeBands, KeptFixesAnswerOnlyForTheColumnsTheyWereKeptFor)
{
    picslicer_work_release();
    // The rows of the test above, each leaving a few bytes unkept.
    std::vector<picslicer_sequence> seq;
    for (int32_t y = 0; y < 12; ++y)
        seq.push_back(edges_around(90 + y, 200, true));
    std::string all;
    for (const picslicer_sequence &s : seq)
        all += s;
    for (int32_t x = 0; x < 16; ++x)
        all += edges_around(x, 16, false);
    const std::vector<uint8_t> all_rows = rows_of(all);
    std::vector<uint8_t> tables;
    for (const int32_t width : {16, 1}) {
        picslicer_band_fixes fixes;
        ASSERT_TRUE(picslicer_band_tables(widest, seq, all_rows, tables, &fixes, width));
        ASSERT_TRUE(fixes.any());
        EXPECT_EQ(fixes.width, width);
    }
    picslicer_work_release();
}

// Every fix against its byte's levels walked back by themselves: from the frame's byte d in
// column x, the fix of unkept byte u gives u.lo and a level for each L of u.lo + 1 .. u.hi that
// d reaches through the column's run, d at least the column's least byte reaching the row's
// least byte reaching L.
void expect_fixes_as_walked(const std::vector<picslicer_sequence> &rows, const std::vector<picslicer_sequence> &columns,
                            const std::vector<picslicer_unkept> &unkept, const picslicer_band_fixes &fixes)
{
    ASSERT_EQ(fixes.fixes.size(), unkept.size());
    auto least = [](const picslicer_sequence &seq, uint32_t s, uint32_t u) {
        return picslicer_least_reaching(reinterpret_cast<const uint8_t *>(seq.data()), seq.size(), s, u);
    };
    for (size_t k = 0; k < unkept.size(); ++k) {
        const picslicer_unkept &u = unkept[k];
        for (size_t x = 0; x < columns.size(); ++x) {
            std::vector<uint32_t> reaching;
            for (uint32_t level = u.lo + 1u; level <= u.hi; ++level)
                reaching.push_back(least(columns[x], u.s, least(rows[static_cast<size_t>(u.row)], u.s, level)));
            for (uint32_t d = 0; d < 256; ++d) {
                uint32_t expected = u.lo;
                for (const uint32_t r : reaching)
                    expected += d >= r;
                ASSERT_EQ(picslicer_fixed_byte(fixes, fixes.fixes[k], static_cast<int32_t>(x), d), expected)
                    << "row " << u.row << ", s " << int{u.s} << ", column " << x << ", d " << d;
            }
        }
    }
}

TEST(PicslicerComposeBands, FixesLeastBytesAgainstEachRunWalkedBackByItself)
{
    // 50 unkept bytes of one row, 100 levels and as many pairs or nearly: several vectors of
    // lanes; then rows of a few levels, walked together, longer ones after shorter: one of no
    // blends, whose levels are their own least bytes, and one of row 127 alone, to which every
    // byte reaches the levels up to s (level s among them).
    const std::vector<picslicer_sequence> rows = {edges_around(95, 200, true), repeated({{90, 2}, {3, 40}}), "",
                                                  repeated({{127, 1}}), edges_around(30, 100, true)};
    std::vector<picslicer_unkept> unkept;
    for (uint32_t s = 0; s < 250; s += 5)
        unkept.push_back({0, static_cast<uint8_t>(s), static_cast<uint8_t>(s / 2), static_cast<uint8_t>(s / 2 + 2)});
    unkept.push_back({1, 77, 60, 63});
    unkept.push_back({2, 100, 99, 101});
    unkept.push_back({3, 30, 29, 31});
    unkept.push_back({4, 127, 120, 123});
    unkept.push_back({4, 254, 240, 241});
    // As many levels as a fix takes.
    unkept.push_back({4, 200, 180, 188});
    // Columns of rows 127 (which takes s whatever the byte, every byte reaching the levels up
    // to s) and 126 among others, runs of equal rows, every row once, a fading ramp, and none.
    picslicer_sequence every_row;
    for (int h = 1; h < 128; ++h)
        every_row.push_back(static_cast<char>(h));
    const std::vector<picslicer_sequence> columns = {
        repeated({{127, 2}, {1, 30}}),
        repeated({{3, 5}, {127, 1}}),
        repeated({{5, 3}, {127, 1}, {126, 4}, {1, 200}}),
        repeated({{126, 1}, {40, 2}, {126, 3}}),
        every_row,
        edges_around(40, 300, false),
        "",
    };
    const auto width = static_cast<int32_t>(columns.size());
    for (const picslicer_width lanes : picslicer_widths_here()) {
        picslicer_band_fixes fixes;
        ASSERT_TRUE(picslicer_band_fixes_make(lanes, rows, columns, width, unkept, fixes));
        expect_fixes_as_walked(rows, columns, unkept, fixes);
        // Columns that all take every byte to s (row 127) reach each level from every byte or
        // from none: every level is taken into the fixes' low ends or left out, and no pair
        // keeps thresholds.
        const std::vector<picslicer_sequence> to_s(3, repeated({{127, 1}}));
        ASSERT_TRUE(picslicer_band_fixes_make(lanes, rows, to_s, 3, unkept, fixes));
        expect_fixes_as_walked(rows, to_s, unkept, fixes);
        EXPECT_EQ(fixes.thresholds.size(), 1u);
        for (const picslicer_band_fix &f : fixes.fixes)
            EXPECT_EQ(f.levels, 0);
        // A byte whose ends lie more levels apart than a fix takes has none.
        std::vector<picslicer_unkept> too_far = unkept;
        too_far.push_back({4, 100, 80, 89});
        EXPECT_FALSE(picslicer_band_fixes_make(lanes, rows, columns, width, too_far, fixes));
    }
}

// Wide shade edges over a tall frame leave hundreds of rows each a few unkept bytes, which
// make more than 256 pairs of source byte and least byte. With the AVX-512 lanes the fixes
// take up to 16 pairs for each row of the frame, each pair's least bytes walked through every
// column in vectors of 32 pairs; without them, or with more pairs than 256 and than 16 a row,
// there are no fixes (the strips are then drawn another way).
TEST(PicslicerComposeBands, FixesTakeAsManyPairsAsRowsInVectors)
{
    // Rows of 8 to 13 blends at rows 30 to 69, whose runs from 0 and from 255 end 1 to 3
    // apart for many source bytes; each row's first `per_row` such bytes, looked for from
    // (7 r) mod 256 in steps of 37, with the pairs they make.
    auto unkept_of = [](int32_t count, int32_t per_row, std::vector<picslicer_sequence> &rows,
                        std::vector<picslicer_unkept> &unkept) {
        std::vector<uint32_t> pairs;
        for (int32_t r = 0; r < count; ++r) {
            rows.push_back(repeated({{static_cast<uint8_t>(30 + r % 40), 8 + r % 6}}));
            const picslicer_sequence &row = rows.back();
            int32_t taken = 0;
            for (uint32_t k = 0; k < 256 && taken < per_row; ++k) {
                const uint32_t s = (7u * static_cast<uint32_t>(r) + 37u * k) % 256;
                const uint32_t lo = run(row, s, 0), hi = run(row, s, 255);
                if (hi == lo || hi - lo > 3)
                    continue;
                unkept.push_back({r, static_cast<uint8_t>(s), static_cast<uint8_t>(lo), static_cast<uint8_t>(hi)});
                ++taken;
                for (uint32_t level = lo + 1; level <= hi; ++level)
                    pairs.push_back(s * 256 + picslicer_least_reaching(reinterpret_cast<const uint8_t *>(row.data()),
                                                                      row.size(), s, level));
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return static_cast<size_t>(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
    };
    const std::vector<picslicer_sequence> columns = {repeated({{127, 2}, {1, 30}}), repeated({{60, 40}}), "",
                                                     repeated({{5, 3}, {126, 4}, {1, 200}}),
                                                     edges_around(40, 300, false)};
    const auto width = static_cast<int32_t>(columns.size());
    std::vector<picslicer_sequence> rows;
    std::vector<picslicer_unkept> unkept;
    const size_t pairs = unkept_of(400, 1, rows, unkept);
    // Below them, rows whose bands are all kept (row 127 takes every byte to s).
    rows.resize(800, repeated({{127, 1}}));
    ASSERT_GT(pairs, 256u);
    ASSERT_LE(pairs, rows.size());
    for (const picslicer_width lanes : picslicer_widths_here()) {
        picslicer_band_fixes fixes;
        const bool made = picslicer_band_fixes_make(lanes, rows, columns, width, unkept, fixes);
        ASSERT_EQ(made, lanes == picslicer_width::avx512);
        if (!made)
            continue;
        expect_fixes_as_walked(rows, columns, unkept, fixes);
    }
    // Fewer rows, each with more unkept bytes: more pairs than 256 and than the rows, taken in
    // vectors, up to 16 a row.
    std::vector<picslicer_sequence> few;
    std::vector<picslicer_unkept> crowded;
    const size_t crowded_pairs = unkept_of(200, 8, few, crowded);
    ASSERT_GT(crowded_pairs, few.size());
    ASSERT_GT(crowded_pairs, 256u);
    ASSERT_LE(crowded_pairs, picslicer_pairs_a_row * few.size());
    for (const picslicer_width lanes : picslicer_widths_here()) {
        picslicer_band_fixes fixes;
        const bool made = picslicer_band_fixes_make(lanes, few, columns, width, crowded, fixes);
        ASSERT_EQ(made, lanes == picslicer_width::avx512);
        if (made)
            expect_fixes_as_walked(few, columns, crowded, fixes);
    }
    // Past 16 pairs a row they are too many: rows with up to 40 unkept bytes each.
    std::vector<picslicer_sequence> packed;
    std::vector<picslicer_unkept> packed_unkept;
    const size_t packed_pairs = unkept_of(20, 40, packed, packed_unkept);
    ASSERT_GT(packed_pairs, picslicer_pairs_a_row * packed.size());
    picslicer_band_fixes fixes;
    EXPECT_FALSE(picslicer_band_fixes_make(widest, packed, columns, width, packed_unkept, fixes));
    // An unkept byte naming a row past the sequences is refused, not read.
    few.resize(crowded_pairs / picslicer_pairs_a_row - 1, few.back());
    EXPECT_FALSE(picslicer_band_fixes_make(widest, few, columns, width, crowded, fixes));
}

// Faint edges (alfa 48) as tall as 300 rows leave many of each row's source bytes unkept, up
// to four levels apart, in more pairs than the rows: the first search of those sequences has
// their fixes, each byte ending as its column's and row's runs take it, and the same sequences
// asked again (the layout held) take the kept ones.
TEST(PicslicerComposeBands, FaintRowsTakeTheirFixesAtTheFirstSearch)
{
    if (widest != picslicer_width::avx512)
        GTEST_SKIP() << "the fixes of many pairs are walked in AVX-512 lanes";
    picslicer_work_release();
    constexpr int32_t width = 16, height = 300;
    std::vector<picslicer_sequence> rows, columns;
    for (int32_t y = 0; y < height; ++y)
        rows.push_back(edges_around(y, height, true, 48));
    for (int32_t x = 0; x < width; ++x)
        columns.push_back(edges_around(x, width, false, 48));
    std::string all;
    for (const auto *seq : {&rows, &columns})
        for (const picslicer_sequence &s : *seq)
            all += s;
    const std::vector<uint8_t> all_rows = rows_of(all);
    const uint8_t key[] = {1};
    auto before = [&](std::vector<picslicer_sequence> &out) { out = columns; };
    std::vector<uint8_t> tables;
    picslicer_band_fixes fixes;
    ASSERT_TRUE(picslicer_band_tables(widest, rows, all_rows, tables, &fixes, width, key, before));
    ASSERT_TRUE(fixes.any());
    {
        std::vector<uint8_t> kept_tables;
        picslicer_band_fixes kept;
        ASSERT_TRUE(picslicer_band_tables(widest, rows, all_rows, kept_tables, &kept, width, key, before));
        EXPECT_EQ(kept_tables, tables);
        EXPECT_EQ(kept.thresholds, fixes.thresholds);
    }
    uint32_t most_levels = 0;
    for (const picslicer_band_fix &f : fixes.fixes)
        most_levels = std::max<uint32_t>(most_levels, f.levels);
    EXPECT_GT(most_levels, 3u);
    // The drawing ends a byte's count at the first level it misses: each fix's thresholds in a
    // column never fall from one level to the next.
    for (const picslicer_band_fix &f : fixes.fixes)
        for (uint32_t l = 1; l < f.levels; ++l)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_LE(fixes.thresholds[static_cast<size_t>(f.pair[l - 1]) * width + static_cast<size_t>(x)],
                          fixes.thresholds[static_cast<size_t>(f.pair[l]) * width + static_cast<size_t>(x)])
                    << "level " << l << ", column " << x;
    EXPECT_GT(fixes.thresholds.size() / width, static_cast<size_t>(height));
    for (int32_t y = 0; y < height; y += 13) {
        const uint8_t *band = tables.data() + static_cast<size_t>(y) * 512;
        const int32_t slot = fixes.row_slot[static_cast<size_t>(y)];
        for (int32_t x = 0; x < width; x += 5)
            for (uint32_t s = 0; s < 256; s += 3)
                for (uint32_t d = 0; d < 256; d += 17) {
                    const uint8_t which = slot < 0 ? 0 : fixes.which[static_cast<size_t>(slot) * 256 + s];
                    const size_t first = slot < 0 ? 0 : static_cast<size_t>(fixes.slot_first[static_cast<size_t>(slot)]);
                    const uint32_t got = which == 0 ? std::clamp<uint32_t>(d, band[s], band[256 + s])
                                                    : picslicer_fixed_byte(fixes, fixes.fixes[first + which - 1u], x, d);
                    ASSERT_EQ(got, run(rows[static_cast<size_t>(y)], s, run(columns[static_cast<size_t>(x)], s, d)))
                        << "row " << y << ", column " << x << ", s " << s << ", d " << d;
                }
    }
    // The drawing, sixteen pixels at a time, against those ends byte by byte: each colour byte
    // of the frame taken through every value in turn, so that each reaches its thresholds
    // exactly; the A byte stays.
    picture photo{};
    ASSERT_TRUE(photo_from(photo, width, height, [](int32_t x, int32_t y) {
        return static_cast<uint32_t>(x * 7 + y * 3) << 24 | static_cast<uint32_t>(x * 13 + y * 5) << 16 |
               (static_cast<uint32_t>(x * 29 + y * 11) & 255) << 8 | (static_cast<uint32_t>(x * 3 + y * 41) & 255);
    }));
    const auto *src = reinterpret_cast<const uint32_t *>(photo.pixels);
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    for (uint32_t k = 0; k < 256; ++k) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint32_t>(i * 0x01030507u + k * 0x00010101u);
        const std::vector<uint32_t> before = frame;
        picslicer_draw_banded(widest, frame.data(), width, height, photo, 0, 0, tables, true, &fixes);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *band = tables.data() + static_cast<size_t>(y) * 512;
            const int32_t slot = fixes.row_slot[static_cast<size_t>(y)];
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                uint32_t expected = before[i] & 0xFF000000u;
                for (int32_t shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = src[i] >> shift & 255, d = before[i] >> shift & 255;
                    const uint8_t which = slot < 0 ? 0 : fixes.which[static_cast<size_t>(slot) * 256 + s];
                    const size_t first = slot < 0 ? 0 : static_cast<size_t>(fixes.slot_first[static_cast<size_t>(slot)]);
                    expected |= (which == 0 ? std::clamp<uint32_t>(d, band[s], band[256 + s])
                                            : picslicer_fixed_byte(fixes, fixes.fixes[first + which - 1u], x, d))
                                << shift;
                }
                ASSERT_EQ(frame[i], expected) << "row " << y << ", column " << x << ", frame bytes from " << k;
            }
        }
    }
    picture_free(&photo);
    picslicer_work_release();
}

// Row 127 then faint rows: only each whole sequence forgets the frame's byte, and
// forgetting_count of them take more steps than one search may the first time (some 3 million).
constexpr int32_t forgetting_count = 1000;
std::vector<picslicer_sequence> forgetting_only_whole(int32_t count)
{
    std::vector<picslicer_sequence> seq;
    for (int32_t i = 0; i < count; ++i)
        seq.push_back(repeated({{127, 1}, {2, 1000 + i}}));
    return seq;
}

TEST(PicslicerComposeBands, ASearchOutOfStepsIsRunAgainLongerForTheSameSequences)
{
    picslicer_work_release();
    const std::vector<picslicer_sequence> seq = forgetting_only_whole(forgetting_count);
    const std::vector<uint8_t> rows = {2, 127};
    std::vector<uint8_t> tables;
    EXPECT_FALSE(picslicer_band_tables(widest, seq, rows, tables));
    ASSERT_TRUE(picslicer_band_tables(widest, seq, rows, tables));
    const size_t last = seq.size() - 1;
    for (const uint32_t s : {0u, 90u, 255u})
        EXPECT_EQ(std::clamp<uint32_t>(17, tables[last * 512 + s], tables[last * 512 + 256 + s]), run(seq[last], s, 17))
            << s;
    picslicer_work_release();
}

// The longer search goes on where the first ran out of steps: rows leaving a few bytes unkept
// before it ran out, their equals after it (whose unkept bytes are those found before), and a
// row of its own at the end all end every byte as their runs after a column's row 127 do
// (row 127 keeps no band, so every unkept byte takes its fix), with the tables handed in
// emptied. The fading rows leave few bytes to their whole runs, which are run several at
// once; the short rows of 118 leave theirs to their first try, found while those still run.
TEST(PicslicerComposeBands, ASearchOutOfStepsGoesOnWhereItStopped)
{
    picslicer_work_release();
    const picslicer_sequence fading[] = {edges_around(90, 200, true), edges_around(91, 200, true),
                                         edges_around(92, 200, true)};
    const picslicer_sequence short_rows = repeated({{118, 6}});
    std::vector<picslicer_sequence> seq = {fading[0], short_rows, fading[0], fading[1], short_rows, fading[2]};
    for (const picslicer_sequence &s : forgetting_only_whole(forgetting_count))
        seq.push_back(s);
    for (const picslicer_sequence &s : {fading[0], fading[1], short_rows, fading[2], edges_around(100, 200, true)})
        seq.push_back(s);
    const picslicer_sequence column = repeated({{127, 1}});
    std::string all = column;
    for (const picslicer_sequence &s : seq)
        all += s;
    const std::vector<uint8_t> all_rows = rows_of(all);
    const uint8_t key[] = {1};
    auto columns = [&](std::vector<picslicer_sequence> &out) { out = {column}; };
    std::vector<uint8_t> tables;
    picslicer_band_fixes fixes;
    EXPECT_FALSE(picslicer_band_tables(widest, seq, all_rows, tables, &fixes, 1, key, columns));
    tables.clear();
    ASSERT_TRUE(picslicer_band_tables(widest, seq, all_rows, tables, &fixes, 1, key, columns));
    ASSERT_TRUE(fixes.any());
    for (size_t i = 0; i < seq.size(); ++i) {
        const uint8_t *band = tables.data() + i * 512;
        const int32_t slot = fixes.row_slot[i];
        // The faint rows after row 127 end every byte alike: a few bytes tell their bands.
        const bool faint = i >= 6 && i < 6 + forgetting_count;
        for (uint32_t s = 0; s < 256; s += faint ? 7 : 1)
            for (uint32_t d = 0; d < 256; d += faint ? 255 : 85) {
                const uint8_t which = slot < 0 ? 0 : fixes.which[static_cast<size_t>(slot) * 256 + s];
                const size_t first = slot < 0 ? 0 : static_cast<size_t>(fixes.slot_first[static_cast<size_t>(slot)]);
                const uint32_t got = which == 0 ? std::clamp<uint32_t>(d, band[s], band[256 + s])
                                                : picslicer_fixed_byte(fixes, fixes.fixes[first + which - 1u], 0, d);
                ASSERT_EQ(got, run(seq[i], s, run(column, s, d))) << "sequence " << i << ", s " << s << ", d " << d;
            }
    }
    picslicer_work_release();
}

TEST(PicslicerComposeTables, TableOfASequenceLongerThan256Blends)
{
    picslicer_work_release();
    picslicer_sequence seq;
    for (int i = 0; i < 400; ++i)
        seq.push_back(static_cast<char>(1 + (i * 37) % 126));
    const int32_t offset = picslicer_table_make(widest, seq);
    const uint8_t *table = picslicer_tables_block() + offset;
    for (uint32_t s = 0; s < 256; s += 5)
        for (uint32_t d = 0; d < 256; d += 3)
            ASSERT_EQ(table[s * 256 + d], run(seq, s, d)) << "s " << s << ", d " << d;
    picslicer_work_release();
}

} // namespace
