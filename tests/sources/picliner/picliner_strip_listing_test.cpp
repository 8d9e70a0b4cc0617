// picliner's strips listed as pieces by top row: each frame row's count of entries, which
// decides which rows are settled and drawn, is that of the groups with a strip over the row,
// and the entries put together from the pieces, all or the last few, are those that listing
// by row makes.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_records.h"

#include "gfx/alpha.h"
#include "sources/picliner/picliner_strips.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace {

class PiclinerStripListing : public PiclinerTest {};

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

// draws, then 40 strips from top rows 33, 35 and 37, each its own group: five from row 33
// among the later ones, every third from row 35 among the earlier ones, the rest from row 37
// and four rows tall. The rows below 36 lie under them alone, and taken from the back, row
// 33's pieces run out first while the others' go on.
std::vector<picliner_draw> with_few_below(std::vector<picliner_draw> draws)
{
    for (int32_t j = 0; j < 40; ++j) {
        const int32_t y = j >= 20 && j < 30 && j % 2 == 0 ? 33 : j < 20 && j % 3 == 1 ? 35 : 37;
        draws.push_back({0, y, PiclinerTest::W, y == 37 ? 4 : 11, j % 5, 0, static_cast<uint8_t>(60 + j)});
    }
    return draws;
}

// draws, then 40 strips from top row 33, each its own group: the first 20 eleven rows tall,
// the rest three. The row's last pieces end first, so rows 36 to 43 are reached only by pieces
// it lists before them.
std::vector<picliner_draw> with_short_last(std::vector<picliner_draw> draws)
{
    for (int32_t j = 0; j < 40; ++j)
        draws.push_back({0, 33, PiclinerTest::W, j < 20 ? 11 : 3, j % 5, 0, static_cast<uint8_t>(60 + j)});
    return draws;
}

// Each row's entries as listing by row makes them: the groups with a strip over the row, in
// order, each with its strips over it.
std::vector<picliner_strip_work::entry> row_entries(const picliner_strip_work &work, int32_t y)
{
    std::vector<picliner_strip_work::entry> entries;
    for (size_t g = 0; g + 1 < work.group_first.size(); ++g) {
        int32_t count = 0;
        for (int32_t i = work.group_first[g]; i < work.group_first[g + 1]; ++i)
            count += work.strips[static_cast<size_t>(i)].y <= y &&
                     y < work.strips[static_cast<size_t>(i)].y + work.strips[static_cast<size_t>(i)].h;
        if (count > 0)
            entries.push_back({static_cast<int32_t>(g), count});
    }
    return entries;
}

bool same_entries(const std::vector<picliner_strip_work::entry> &a, std::span<const picliner_strip_work::entry> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.group == y.group && x.count == y.count;
    });
}

// The blends put together with the row's entries (the strips listed as pieces): each entry's
// that of its group, field by field.
bool blends_of_groups(const picliner_strip_work &work)
{
    if (work.entry_blends.size() != work.row_entries.size())
        return false;
    for (size_t k = 0; k < work.row_entries.size(); ++k) {
        const picliner_strip_work::piece_blend &b = work.entry_blends[k];
        const picliner_strip_work::group_blend &g = work.group_blends[static_cast<size_t>(work.row_entries[k].group)];
        if (b.x != g.x || b.end != g.end || b.offset != g.offset || b.shift != g.shift || b.alpha != g.alpha)
            return false;
    }
    return true;
}

TEST_F(PiclinerStripListing, EachRowCountsTheGroupsWithAStripOverIt)
{
    const picture *p =
        world.add("photo", "browser", W, H, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 5 + y); });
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
        {"below them a few strips from three top rows, in different numbers, so that rows run out of pieces",
         with_few_below(groups_of(3000, {0}))},
        {"below them strips from one top row, its last ones the shortest", with_short_last(groups_of(3000, {0}))},
    };
    picliner_strip_work work;
    for (const auto &c : cases) {
        picliner_list_strips(*p, c.draws, std::vector<uint8_t>(c.draws.size(), 0), picliner_paths_now(), work);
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
            // The row's entries put together from the pieces: all of them, and the last few.
            const std::vector<picliner_strip_work::entry> want = row_entries(work, y);
            EXPECT_EQ(picliner_row_all_entries(work, y), static_cast<int32_t>(want.size())) << c.what << ", row " << y;
            EXPECT_TRUE(same_entries(want, work.row_entries)) << c.what << ", all of row " << y;
            EXPECT_TRUE(blends_of_groups(work)) << c.what << ", blends of all of row " << y;
            for (const int32_t n : {5, 96}) {
                const int32_t made = picliner_row_last_entries(work, y, n);
                const size_t from = want.size() - std::min(want.size(), static_cast<size_t>(n));
                EXPECT_EQ(made, static_cast<int32_t>(want.size() - from)) << c.what << ", row " << y;
                EXPECT_TRUE(same_entries({want.begin() + static_cast<std::ptrdiff_t>(from), want.end()},
                                         std::span(work.row_entries).first(static_cast<size_t>(made))))
                    << c.what << ", last " << n << " of row " << y;
                EXPECT_TRUE(blends_of_groups(work)) << c.what << ", blends of the last " << n << " of row " << y;
            }
        }
    }
}

// A row's entries are put together from those of rows above it where it follows them closely
// (and a frame asks for the rows from the top down), so they must come out the same whatever
// rows were asked for before, in the strips as listed then: rows skipped, asked twice, asked
// upwards, and rows asked for in strips listed anew between them.
TEST_F(PiclinerStripListing, EntriesOfARowAreTheSameWhateverRowsWereAskedBefore)
{
    const picture *p =
        world.add("photo", "browser", W, H, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 5 + y); });
    const auto every = [](int32_t first, int32_t step) {
        std::vector<int32_t> rows;
        for (int32_t y = first; y >= 0 && y < H; y += step)
            rows.push_back(y);
        return rows;
    };
    const std::vector<picliner_draw> before = groups_of(3000, {0}), after = with_few_below(groups_of(3600, {0, 14, 6}));
    struct {
        const char *what;
        std::vector<int32_t> rows_before, rows_after; // asked for in strips before, then after
    } cases[] = {
        {"every row from the foot up", {}, every(H - 1, -1)},
        {"every other row", {}, every(1, 2)},
        {"every seventh row", {}, every(3, 7)},
        {"rows a piece's height apart and more", {}, {0, 16, 32, 40, 47}},
        {"rows fifteen apart, then back", {}, {5, 20, 35, 36, 21, 6}},
        {"each row twice", {}, {10, 10, 11, 11, 12, 12}},
        {"rows down to the middle in other strips, then on from there", every(0, 1), every(24, 1)},
        {"the last row in other strips, then the first", {H - 1}, every(0, 1)},
    };
    picliner_strip_work work;
    for (const auto &c : cases) {
        for (const auto &[draws, rows] : {std::pair{&before, &c.rows_before}, std::pair{&after, &c.rows_after}}) {
            picliner_list_strips(*p, *draws, std::vector<uint8_t>(draws->size(), 0), picliner_paths_now(), work);
            ASSERT_TRUE(work.by_start) << c.what;
            for (const int32_t y : *rows) {
                const std::vector<picliner_strip_work::entry> want = row_entries(work, y);
                EXPECT_EQ(picliner_row_all_entries(work, y), static_cast<int32_t>(want.size())) << c.what << ", row " << y;
                EXPECT_TRUE(same_entries(want, work.row_entries)) << c.what << ", row " << y;
                EXPECT_TRUE(blends_of_groups(work)) << c.what << ", blends of row " << y;
            }
        }
    }
}

// A later frame with a few more strips than any before lists its rows in the memory the first
// took, so that it touches no new pages.
TEST_F(PiclinerStripListing, AFewMoreStripsRowsAreListedWhereTheFirstWere)
{
    const picture *p =
        world.add("photo", "browser", W, H, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 5 + y); });
    picliner_strip_work work;
    const picliner_strip_work::entry *row_entries = nullptr;
    for (const int32_t n : {100, 110, 120}) {
        const std::vector<picliner_draw> draws = groups_of(n, {0});
        picliner_list_strips(*p, draws, std::vector<uint8_t>(draws.size(), 0), picliner_paths_now(), work);
        ASSERT_FALSE(work.by_start);
        ASSERT_EQ(work.row_entries.size(), static_cast<size_t>(n) * 11);
        if (row_entries)
            EXPECT_EQ(work.row_entries.data(), row_entries) << n << " strips";
        row_entries = work.row_entries.data();
    }
}

// Listed by row (where the entries are few), each row's entries are its groups with a strip
// over it, in the groups' order, each with its strips over the row: one entry, or (a group
// whose strips lie far apart) one a strip. The cases follow one another in the same work,
// the larger first, so that nothing of a case before is taken for the case's own.
TEST_F(PiclinerStripListing, ListedByRowEachRowHoldsItsGroupsInOrder)
{
    const picture *p =
        world.add("photo", "browser", W, H, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 5 + y); });
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
    } cases[] = {
        {"groups of three overlapping strips, counted as steps", groups_of(180, {0, 5, 2})},
        {"groups of two overlapping strips and one far below them, listed strip by strip", groups_of(120, {0, 2, 30})},
        {"groups of one strip", groups_of(100, {0})},
        {"groups of one strip and a few strips below them, each its own group", with_few_below(groups_of(30, {0}))},
        {"the same again", with_few_below(groups_of(30, {0}))},
    };
    picliner_strip_work work;
    for (const auto &c : cases) {
        picliner_list_strips(*p, c.draws, std::vector<uint8_t>(c.draws.size(), 0), picliner_paths_now(), work);
        ASSERT_FALSE(work.by_start) << c.what;
        ASSERT_EQ(work.row_start.size(), static_cast<size_t>(H) + 1) << c.what;
        EXPECT_EQ(static_cast<size_t>(work.row_start[H]), work.row_entries.size()) << c.what;
        for (int32_t y = 0; y < H; ++y) {
            // The row's entries, those of one group after one another added up into one.
            std::vector<picliner_strip_work::entry> groups;
            for (int32_t k = work.row_start[static_cast<size_t>(y)]; k < work.row_start[static_cast<size_t>(y) + 1]; ++k) {
                const picliner_strip_work::entry &e = work.row_entries[static_cast<size_t>(k)];
                if (!groups.empty() && groups.back().group == e.group)
                    groups.back().count += e.count;
                else
                    groups.push_back(e);
            }
            EXPECT_TRUE(same_entries(row_entries(work, y), groups)) << c.what << ", row " << y;
            EXPECT_EQ(picliner_strips_over(work, y), work.row_start[static_cast<size_t>(y) + 1] - work.row_start[static_cast<size_t>(y)])
                << c.what << ", row " << y;
        }
    }
}

// Each strip is listed by the frame rows it blends once clipped, and each group (strips after
// one another that blend alike) by its first strip's blend: columns, photo row less frame row,
// photo column less frame column, alpha. Drawn from those, the rows end as drawing every strip
// in turn gives, also where a row's group blends as one two groups before it (its run goes on)
// or with the same alpha but from other photo columns (it does not).
TEST_F(PiclinerStripListing, StripsListedByTheirRowsBlendAsTheirGroupsFirst)
{
    const picture *p = world.add("photo", "browser", W, H, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 0x030507 + y * 0x110D0B) % 0x01000000u;
    });
    const auto many = [](std::vector<picliner_draw> &draws, int32_t n, picliner_draw d) {
        draws.insert(draws.end(), static_cast<size_t>(n), d);
    };
    std::vector<picliner_draw> draws;
    many(draws, 6, {0, 0, W, 11, 0, 0, 255});   // group 0: settles rows 0 .. 10 at once
    many(draws, 1, {0, 20, W, 11, 3, 20, 255}); // group 1: apart from them
    many(draws, 6, {0, 0, W, 11, 0, 0, 255});   // group 2: group 0's blend again
    many(draws, 6, {0, 2, W, 11, 5, 2, 255});   // group 3: its alpha and rows, other photo columns
    many(draws, 2, {6, 41, W, 11, 0, 30, 120}); // group 4: cut at the frame's foot and at its right
    many(draws, 3, {0, 30, W, 11, 2, -1, 90});  // group 5: its first row above the photo, cut...
    many(draws, 1, {0, 31, W, 11, 2, 0, 90});   // ... and one whole, of the same blend
    struct {
        int32_t first, y, h; // the group's first strip and its rows as listed
        picliner_strip_work::group_blend blend;
    } want[] = {
        // (a strip reading from photo column sx is cut sx columns short of the frame's right)
        {0, 0, 11, {0, W, 0, 0, 255}},          {6, 20, 11, {0, W - 3, 0, 3, 255}},
        {7, 0, 11, {0, W, 0, 0, 255}},          {13, 2, 11, {0, W - 5, 0, 5, 255}},
        {19, 41, 7, {6, W, -11, -6, 120}},      {21, 31, 10, {0, W - 2, -31, 2, 90}},
    };
    picliner_strip_work work;
    std::vector<uint32_t> frame(W * H), expected(W * H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            frame[y * W + x] = expected[y * W + x] = ground(x, y);
    picliner_draw_strips(frame.data(), *p, draws, std::vector<uint8_t>(draws.size(), 0), picliner_paths_now(), work);
    ASSERT_EQ(work.group_first.size(), std::size(want) + 1);
    ASSERT_EQ(work.group_blends.size(), std::size(want));
    for (size_t g = 0; g < std::size(want); ++g) {
        const auto first = static_cast<size_t>(work.group_first[g]);
        EXPECT_EQ(work.group_first[g], want[g].first) << "group " << g;
        EXPECT_EQ(work.strips[first].y, want[g].y) << "group " << g;
        EXPECT_EQ(work.strips[first].h, want[g].h) << "group " << g;
        const picliner_strip_work::group_blend &b = work.group_blends[g];
        EXPECT_TRUE(b == want[g].blend) << "group " << g << ": " << b.x << " " << b.end << " " << b.offset << " "
                                        << b.shift << " " << int{b.alpha};
    }
    // Group 5's strips: three cut to rows 31 .. 40, then one whole.
    ASSERT_EQ(work.strips.size(), draws.size());
    for (size_t i = 21; i < 24; ++i)
        EXPECT_TRUE(work.strips[i].y == 31 && work.strips[i].h == 10) << "strip " << i;
    EXPECT_TRUE(work.strips[24].y == 31 && work.strips[24].h == 11);
    for (const picliner_draw &d : draws)
        img_composite(expected.data(), d.x, d.y, d.w, d.h, p, d.sx, d.sy, 1, 0, d.alpha);
    EXPECT_EQ(frame, expected);
}

} // namespace
