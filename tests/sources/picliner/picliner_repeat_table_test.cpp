// picliner's tables of a colour byte after a long run of equal opaque blends at a low table
// row: each entry what blending that many times gives, and the lookups of sixteen pixels held
// split.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_column_chain.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_repeat_table.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

class PiclinerRepeatTable : public PiclinerTest {};

// Every entry of the tables of alphas 2 .. 18 (rows 0 .. 8; row 0 takes none) at counts of a
// few binary digits, against the byte d blended count times with the photo byte s through
// picliner_composite: every d, and photo bytes across the range with those at the edges of a
// photo term (t = floor(row s / 127) steps at 127 and at 254 on row 1).
TEST_F(PiclinerRepeatTable, EveryEntryIsTheBlendRepeated)
{
    const uint8_t alphas[] = {2, 3, 4, 7, 10, 16, 18};
    const int32_t counts[] = {16, 17, 78, 1000}; // ascending
    std::vector<uint32_t> photo_bytes = {126, 127, 128, 253, 254, 255};
    for (uint32_t s = 0; s < 256; s += 5)
        photo_bytes.push_back(s);
    for (const uint8_t alpha : alphas) {
        const uint32_t row = (255u * alpha) >> 9;
        ASSERT_EQ(picliner_repeat_table_pays(alpha, 16), row >= 1) << int{alpha};
        if (row == 0)
            continue;
        std::vector<picliner_repeat_table> tables(std::size(counts));
        for (size_t k = 0; k < std::size(counts); ++k)
            picliner_make_repeat_table(tables[k], static_cast<uint8_t>(row), counts[k]);
        int differ = 0;
        for (const uint32_t s : photo_bytes)
            for (uint32_t d = 0; d < 256; ++d) {
                uint32_t v = d; // the B byte; A 0
                for (int32_t n = 0, k = 0; k < static_cast<int32_t>(std::size(counts)); ++n) {
                    for (; k < static_cast<int32_t>(std::size(counts)) && counts[k] == n; ++k)
                        differ += tables[static_cast<size_t>(k)].after[row * s / 127 * 256 + d] != v;
                    v = picliner_composite(v, 0xFF000000u | s, alpha) & 0xFFu;
                }
            }
        EXPECT_EQ(differ, 0) << "alpha " << int{alpha};
    }
}

// Tables pay for long runs at low rows alone; a frame makes a bounded number of them, and the
// ones it made stay where they are, found again, until the next frame begins.
TEST_F(PiclinerRepeatTable, MadeOnceAndBoundedAFrame)
{
    struct {
        uint8_t alpha;
        int32_t count;
        bool pays;
    } cases[] = {
        {4, 16, true},   {4, 15, false}, // too few blends
        {1, 1000, false},                // row 0: the colour bytes as they are
        {18, 20, true},  {19, 20, false}, // rows 8 and 9: the latter settles within a few blends
    };
    for (const auto &c : cases)
        EXPECT_EQ(picliner_repeat_table_pays(c.alpha, c.count), c.pays) << int{c.alpha} << ", " << c.count;

    picliner_repeat_tables tables;
    tables.begin_frame();
    const uint8_t *first = tables.of(4, 78);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tables.of(3, 78), first); // alpha 3 falls on row 1 as well
    EXPECT_EQ(tables.of(4, 15), nullptr);
    const uint8_t *other = tables.of(4, 79);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    for (int32_t count = 100; count < 100 + picliner_repeat_tables::most_made; ++count)
        tables.of(4, count);
    EXPECT_EQ(tables.of(4, 1000), nullptr) << "past the frame's most";
    EXPECT_EQ(tables.of(4, 78), first) << "made earlier this frame";
    EXPECT_EQ(tables.of(4, 79), other);
    tables.begin_frame();
    EXPECT_NE(tables.of(4, 1000), nullptr) << "a new frame makes tables again";
}

// count blends of the opaque photo pixels photo at alpha on the rows of column held split,
// through the chain and the table repeated. (GCC 12 warns of the deliberately undefined
// vectors inside its own AVX-512 intrinsics.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
PICLINER_AVX512 void blended_split(uint32_t column[16], const uint32_t photo[16], __mmask16 rows, uint8_t alpha,
                                 int32_t count, const uint8_t *repeated)
{
    picliner_column_chain::split_column c = picliner_column_chain::split(column);
    picliner_column_chain::blend_opaque(c, _mm512_loadu_si512(photo), rows,
                                        picliner_column_chain::constants_of(alpha, count), count, repeated);
    picliner_column_chain::join(c, column);
}
#pragma GCC diagnostic pop

// Sixteen pixels held split, their colour bytes of every value, after count blends of opaque
// photo pixels at a low row through the chain's table lookups and one by one; the lanes
// outside the run's rows and the A byte's rises as the blends leave them.
TEST_F(PiclinerRepeatTable, SplitPixelsLookedUpAsBlendedInTurn)
{
    if (!vector_lanes::avx512_lanes())
        GTEST_SKIP() << "no AVX-512 lanes";
    const uint8_t alpha = 9; // row 4, A rising by 8 a blend
    const int32_t count = 40;
    picliner_repeat_tables tables;
    tables.begin_frame();
    const uint8_t *repeated = tables.of(alpha, count);
    ASSERT_NE(repeated, nullptr);
    for (uint32_t base = 0; base < 256; base += 16) {
        uint32_t column[16], photo[16], expected[16];
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t v = base + i;
            column[i] = (v * 7 % 256) << 24 | v << 16 | (255 - v) << 8 | (v * 13 % 256);
            photo[i] = 0xFF000000u | (v * 29 % 256) << 16 | (v * 5 % 256) << 8 | (255 - v);
        }
        const __mmask16 rows = 0x3FFC; // rows 2 .. 13
        for (uint32_t i = 0; i < 16; ++i) {
            expected[i] = column[i];
            for (int32_t n = 0; (rows >> i & 1) != 0 && n < count; ++n)
                expected[i] = picliner_composite(expected[i], photo[i], alpha);
        }
        blended_split(column, photo, rows, alpha, count, repeated);
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(column[i], expected[i]) << "pixel " << base + i;
    }
}

} // namespace
