// The bands that a sequence's last blends leave each colour byte in, against the blends run
// one by one; and the composed tables of sequences longer than 256 blends.
#include "sources/picslicer/picslicer_compose_bands.h"
#include "sources/picslicer/picslicer_compose_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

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
    for (const band_case &c : cases) {
        uint8_t bands[512];
        ASSERT_EQ(picslicer_band_table(c.seq, rows_of(c.seq), bands), c.banded) << c.what;
        if (!c.banded)
            continue;
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; ++d)
                ASSERT_EQ(std::clamp<uint32_t>(d, bands[s], bands[256 + s]), run(c.seq, s, d))
                    << c.what << ": s " << s << ", d " << d;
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
    ASSERT_TRUE(picslicer_band_table(seq, rows, bands));
    ASSERT_LT(bands[127], bands[256 + 127]);
    rows.push_back(100);
    EXPECT_FALSE(picslicer_band_table(seq, rows, bands));
}

TEST(PicslicerComposeBands, KeptSearchesAnswerOnlyTheSameSequencesAndRows)
{
    picslicer_band_tables_release();
    picslicer_sequence fading;
    for (int h = 63; h >= 1; h -= 2)
        fading.push_back(static_cast<char>(h));
    const std::vector<picslicer_sequence> seq = {fading + fading, fading + fading + fading};
    std::vector<uint8_t> rows = rows_of(fading), tables;
    ASSERT_TRUE(picslicer_band_tables(seq, rows, tables));
    const std::vector<uint8_t> first = tables;
    ASSERT_EQ(first.size(), 2u * 512);
    for (const uint32_t s : {0u, 127u, 200u, 254u})
        EXPECT_EQ(std::clamp<uint32_t>(100, first[512 + s], first[512 + 256 + s]), run(seq[1], s, 100)) << s;
    // A blend of row 100 elsewhere moves the band of s = 127; other sequences band otherwise.
    rows.push_back(100);
    EXPECT_FALSE(picslicer_band_tables(seq, rows, tables));
    rows.pop_back();
    EXPECT_FALSE(picslicer_band_tables({repeated({{1, 60}})}, rows, tables));
    tables.clear();
    EXPECT_TRUE(picslicer_band_tables(seq, rows, tables));
    EXPECT_EQ(tables, first);
    picslicer_band_tables_release();
}

TEST(PicslicerComposeTables, TableOfASequenceLongerThan256Blends)
{
    picslicer_tables_release();
    picslicer_sequence seq;
    for (int i = 0; i < 400; ++i)
        seq.push_back(static_cast<char>(1 + (i * 37) % 126));
    const int32_t offset = picslicer_table_make(seq);
    const uint8_t *table = picslicer_tables_block() + offset;
    for (uint32_t s = 0; s < 256; s += 5)
        for (uint32_t d = 0; d < 256; d += 3)
            ASSERT_EQ(table[s * 256 + d], run(seq, s, d)) << "s " << s << ", d " << d;
    picslicer_tables_release();
}

} // namespace
