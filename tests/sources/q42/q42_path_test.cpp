// The quad-tree path a reset lays over the frame.
#include "tests/sources/q42/q42_support.h"

#include <utility>

namespace {

// Checks the path that a reset builds by splitting the frame into quarters again and again. Each
// box stores its midpoint and then passes its quarters on, so a parent comes before its children
// in the row's table. The fill count in the state is the next free index and must be 0 before a
// full path is laid. One test reads the path after a real reset, the others call the split
// directly with small boxes.
struct path_case {
    int32_t width, height;
    std::vector<std::pair<int, q42_point>> points; // index, expected point
};

TEST(Q42Path, PointsOfThePathAtTwoRenderSizes)
{
    const path_case cases[] = {
        {640,
         480,
         {{0, {320, 240}}, {1, {160, 120}}, {2, {80, 60}}, {3, {40, 30}}, {4, {20, 15}}, {5, {10, 7}},
          {6, {5, 3}}, {7, {15, 11}}, {8, {15, 3}}, {9, {5, 11}}, {10, {30, 22}}, {11, {25, 18}},
          {1365, {5, 236}}, {1366, {480, 360}}, {2731, {480, 120}}, {4096, {160, 360}}, {5460, {5, 476}}}},
        {1280,
         720,
         {{0, {640, 360}}, {1, {320, 180}}, {2, {160, 90}}, {3, {80, 45}}, {4, {40, 22}}, {5, {20, 11}},
          {6, {10, 5}}, {7, {30, 16}}, {8, {30, 5}}, {9, {10, 16}}, {5460, {10, 714}}}},
    };
    for (const path_case &c : cases) {
        source_env env(c.width, c.height);
        source_deck deck(env, q42_proc, 3);
        deck.reset();
        const q42_state &st = deck.instance_as<q42_state>();
        EXPECT_EQ(st.point_count, 5461) << c.width;
        EXPECT_EQ(st.point_fill, 5461) << c.width;
        const q42_point *path = q42_rows[3].quad_points;
        for (const auto &[k, p] : c.points) {
            EXPECT_EQ(path[k].x, p.x) << c.width << " point " << k;
            EXPECT_EQ(path[k].y, p.y) << c.width << " point " << k;
        }
        // The rest of the table must stay 0, which shows that nothing is written past the last
        // point.
        for (int k = 5461; k < q42_path_capacity; ++k)
            ASSERT_TRUE(path[k].x == 0 && path[k].y == 0) << k;
    }
}

TEST(Q42Path, DepthZeroStoresNothingAndDepthOneItsOwnMidpoint)
{
    q42_state st{};
    static q42_row_data row{};
    // Starting at 7 shows that points are appended at the fill count and not at index 0.
    st.point_fill = 7;
    q42_split_quads(st, row, 0, 0, 100, 50, 0);
    EXPECT_EQ(st.point_fill, 7);
    EXPECT_EQ(row.quad_points[7].x, 0);
    q42_split_quads(st, row, -9, 3, 100, 50, 1);
    EXPECT_EQ(st.point_fill, 8);
    EXPECT_EQ(row.quad_points[7].x, 45); // (-9 + 100) / 2, truncated
    EXPECT_EQ(row.quad_points[7].y, 26);
    EXPECT_EQ(row.quad_points[8].x, 0);
}

TEST(Q42Path, DepthTwoVisitsTheQuartersInTheirOrder)
{
    q42_state st{};
    static q42_row_data row{};
    q42_split_quads(st, row, 0, 0, 8, 8, 2);
    ASSERT_EQ(st.point_fill, 5);
    // After the box's own midpoint the order is upper left, lower right, upper right, lower left.
    const q42_point want[5] = {{4, 4}, {2, 2}, {6, 6}, {6, 2}, {2, 6}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(row.quad_points[k].x, want[k].x) << k;
        EXPECT_EQ(row.quad_points[k].y, want[k].y) << k;
    }
}

} // namespace
