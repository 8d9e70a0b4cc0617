// picliner's strips listed as pieces by top row: each frame row's count of entries, which
// decides which rows are settled and drawn, is that of the groups with a strip over the row.
#include "tests/sources/picliner/picliner_fixture.h"

#include "sources/picliner/picliner_strips.h"

#include <vector>

namespace {

class PiclinerStripPieces : public PiclinerTest {};

// n strips in groups of `group` (one source column and alpha a group, each strip over the
// photo rows under it), the k-th strip of a group at top + offsets[k]; groups start five rows
// apart, wrapping within the frame's first 30 rows.
std::vector<picliner_draw> groups_of(int32_t n, std::vector<int32_t> offsets)
{
    std::vector<picliner_draw> draws;
    const auto group = static_cast<int32_t>(offsets.size());
    for (int32_t j = 0; j < n; ++j) {
        const int32_t g = j / group, y = g * 5 % 30 + offsets[static_cast<size_t>(j % group)];
        draws.push_back({0, y, PiclinerTest::W, 11, g % 7, y, static_cast<uint8_t>(100 + g % 2)});
    }
    return draws;
}

TEST_F(PiclinerStripPieces, EachRowCountsTheGroupsWithAStripOverIt)
{
    const picture *p = world.add("photo", "browser", W, H, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 5 + y); });
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
    } cases[] = {
        {"groups of one strip", groups_of(3000, {0})},
        {"groups of three overlapping strips, more rows than a piece", groups_of(3600, {0, 5, 2})},
        {"groups of two strips with one row between them, the second below", groups_of(3000, {0, 12})},
        {"groups of two strips with one row between them, the second above", groups_of(3000, {12, 0})},
        {"groups of two strips touching, the second above", groups_of(3000, {11, 0})},
        {"groups whose third strip fills the rows between the first two", groups_of(3600, {0, 14, 6})},
    };
    picliner_strip_work work;
    for (const auto &c : cases) {
        picliner_list_strips(*p, c.draws, std::vector<uint8_t>(c.draws.size(), 0), work);
        ASSERT_TRUE(work.by_start) << c.what;
        for (int32_t y = 0; y < H; ++y) {
            int32_t groups = 0;
            for (size_t g = 0; g + 1 < work.group_first.size(); ++g) {
                bool over = false;
                for (int32_t i = work.group_first[g]; i < work.group_first[g + 1]; ++i)
                    over = over || (work.strips[static_cast<size_t>(i)].y <= y &&
                                    y < work.strips[static_cast<size_t>(i)].y + work.strips[static_cast<size_t>(i)].h);
                groups += over;
            }
            EXPECT_EQ(picliner_strips_over(work, y), groups) << c.what << ", row " << y;
        }
    }
}

} // namespace
