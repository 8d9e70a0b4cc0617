#include "demo/toolkit/spline_path.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

spline_path path_of(const std::vector<vec4f> &points, bool looped)
{
    spline_path p;
    spline_path_construct(&p);
    p.looped = looped;
    for (const vec4f &v : points) {
        p.points.push_back(v);
        ++p.point_count;
    }
    return p;
}

// Points along x only, with the given x values.
spline_path line_of(const std::vector<float> &xs, bool looped)
{
    std::vector<vec4f> pts;
    for (float x : xs)
        pts.push_back({1, x, 0, 0});
    return path_of(pts, looped);
}

vec4f eval(const spline_path &p, float t, int32_t flag = 1)
{
    vec4f out{flag, -99, -99, -99};
    spline_path_eval(&p, t, &out);
    return out;
}

std::string text_of(const std::string &name)
{
    std::vector<uint8_t> bytes = temp_folder::read(name);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(SplinePath, ConstructedEmpty)
{
    spline_path p;
    p.track_count = 7;
    p.looped = false;
    p.length = 3;
    p.points.push_back({1, 1, 1, 1});
    spline_path_construct(&p);
    EXPECT_TRUE(p.points.empty() && p.radii.empty() && p.extras.empty());
    EXPECT_EQ(p.track_count, 3);
    EXPECT_TRUE(p.looped);
    EXPECT_EQ(p.point_count, 0);
    EXPECT_EQ(p.length, 0.0);
    vec4f untouched = eval(p, 0.5f);
    EXPECT_EQ(untouched.x, -99.0f); // no curve: nothing written
}

TEST(SplinePath, LoopedCurveWrapsAtTheSeam)
{
    spline_path p = line_of({0, 10, 0, -10, 5}, true);
    EXPECT_EQ(eval(p, 5).x, 0.0f);   // point 0 again
    EXPECT_EQ(eval(p, -1).x, 5.0f);  // point 4
    EXPECT_EQ(eval(p, 2).x, 0.0f);   // the control points themselves
    EXPECT_EQ(eval(p, 3).x, -10.0f);
    // Between points 0 and 1 with point 4 before and point 2 after: p0 = 5, p1 = 0, p2 = 10,
    // p3 = 0, so m1 = 2.5, m2 = 0 and at f = 0.5:
    // 0 + 1.25 + 0.25*(30 - 5) + 0.125*(-20 + 2.5) = 5.3125.
    EXPECT_EQ(eval(p, 0.5f).x, 5.3125f);
}

TEST(SplinePath, LoopedFractionIsCoarseNearTheSeamOnly)
{
    std::vector<float> xs;
    for (int i = 0; i < 100; ++i)
        xs.push_back(static_cast<float>(i * i));
    spline_path p = line_of(xs, true);
    // Near the seam 0.53 + 1,000,000 rounds to 1,000,000.5: the same as 0.5. With points 99,
    // 0, 1, 2 (x = 9801, 0, 1, 4): m1 = -4900, m2 = 2 and at f = 0.5:
    // -2450 + 0.25*(3 + 9800 - 2) + 0.125*(-2 - 4900 + 2) = -612.25.
    EXPECT_EQ(eval(p, 0.53f).x, -612.25f);
    EXPECT_EQ(eval(p, 0.5f).x, -612.25f);
    // Away from it the fraction keeps its resolution. For x = i^2 the segment from 50 gives
    // 2500 + 100 f + f^2, with f = 50.53f - 50.
    float f = 50.53f - 50.0f;
    EXPECT_NEAR(eval(p, 50.53f).x, 2500.0f + 100.0f * f + f * f, 0.001f);
    EXPECT_GT(eval(p, 50.53f).x, eval(p, 50.5f).x + 2.0f);
}

TEST(SplinePath, ClampedCurveKeepsToItsEnds)
{
    spline_path p = line_of({0, 1, 3, 7}, false);
    p.points[3].flag = 7;
    p.points[0].flag = 5;
    vec4f beyond = eval(p, 4.5f);
    EXPECT_EQ(beyond.flag, 7); // the whole last point, flag word included
    EXPECT_EQ(beyond.x, 7.0f);
    vec4f before = eval(p, -0.5f);
    EXPECT_EQ(before.flag, 5);
    EXPECT_EQ(before.x, 0.0f);
    // In the last segment the curve leaves the last point and comes back:
    // p3 + 0.0625*(p3 - p2) at t = 3.5.
    EXPECT_EQ(eval(p, 3.5f).x, 7.0f + 0.0625f * 4.0f);
    EXPECT_EQ(eval(p, 4.0f).x, 7.0f);
    // Within the curve the output's flag word is the caller's.
    vec4f inside = eval(p, 1.5f, 0);
    EXPECT_EQ(inside.flag, 0);
    EXPECT_EQ(inside.y, 0.0f);
}

TEST(SplinePath, TracksUseTheLoopedSelection)
{
    vec4f pos{9, -1, -1, -1}, rad{9, -1, -1, -1}, ext{9, -1, -1, -1};
    spline_path empty;
    spline_path_eval_tracks(&empty, 0.5f, &pos, &rad, &ext);
    for (const vec4f &v : {pos, rad, ext}) {
        EXPECT_EQ(v.flag, 1);
        EXPECT_EQ(v.x, 100.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
    }

    spline_path one = line_of({4}, false);
    vec4f untouched{9, -1, -1, -1};
    pos = rad = ext = untouched;
    spline_path_eval_tracks(&one, 0.0f, &pos, &rad, &ext);
    EXPECT_EQ(pos.x, -1.0f);
    EXPECT_EQ(rad.x, -1.0f);

    // An open path: eval clamps, the tracks wrap (point 4 is p0 at t = 0.5).
    spline_path open = line_of({0, 10, 0, -10, 5}, false);
    spline_path closed = line_of({0, 10, 0, -10, 5}, true);
    for (int i = 0; i < 5; ++i) {
        open.radii.push_back({1, static_cast<float>(i), 0.5f, 0});
        open.extras.push_back({1, 0, 0, static_cast<float>(2 * i)});
    }
    pos = rad = ext = untouched;
    spline_path_eval_tracks(&open, 0.5f, &pos, &rad, &ext);
    EXPECT_EQ(pos.x, eval(closed, 0.5f).x);
    EXPECT_NE(pos.x, eval(open, 0.5f).x);
    EXPECT_EQ(pos.flag, 9); // only x, y, z are written
    EXPECT_EQ(rad.y, 0.5f);
    EXPECT_EQ(ext.x, 0.0f);

    // Radii 0..4 at t = 1.5 (p0..p3 = 0, 1, 2, 3, a straight line): 1.5.
    open.track_count = 2;
    ext = untouched;
    spline_path_eval_tracks(&open, 1.5f, &pos, &rad, &ext);
    EXPECT_EQ(rad.x, 1.5f);
    EXPECT_EQ(ext.z, -1.0f); // extras only above 2
    open.track_count = 3;
    spline_path_eval_tracks(&open, 1.5f, &pos, &rad, &ext);
    EXPECT_EQ(ext.z, 3.0f);
}

TEST(SplinePath, LengthOfTheOpenPolyline)
{
    for (bool looped : {true, false}) {
        spline_path p = path_of({{1, 0, 0, 0}, {1, 3, 4, 0}, {1, 3, 4, 12}}, looped);
        spline_path_length(&p);
        EXPECT_EQ(p.length, 17.0); // 5 + 12, no closing chord
    }
    spline_path single = line_of({3}, true);
    single.length = 4;
    spline_path_length(&single);
    EXPECT_EQ(single.length, 0.0);
}

TEST(SplinePath, ResampleSmallPathsAndNothingAsked)
{
    spline_path three = line_of({0, 1, 2}, true);
    spline_path_resample(&three, 10, 1);
    EXPECT_EQ(three.point_count, 3);

    spline_path four = line_of({0, 1, 2, 3}, true);
    spline_path_resample(&four, 10, 0);
    EXPECT_EQ(four.point_count, 4);
    four.radii.push_back({1, 1, 0, 0});
    spline_path_resample(&four, 0, 1);
    EXPECT_EQ(four.point_count, 0);
    EXPECT_TRUE(four.points.empty() && four.radii.empty());
}

TEST(SplinePath, ResampleALoopedSquareByChords)
{
    spline_path sq = path_of({{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 0, 1, 0}}, true);
    sq.radii.assign(4, {1, 1, 0.5f, 0});
    sq.track_count = 2;
    sq.length = 9;
    spline_path_resample(&sq, 8, 1);
    ASSERT_EQ(sq.point_count, 8);
    ASSERT_EQ(sq.points.size(), 8u);
    EXPECT_TRUE(sq.radii.empty() && sq.extras.empty());
    EXPECT_EQ(sq.track_count, 3);
    EXPECT_EQ(sq.length, 0.0);
    EXPECT_TRUE(sq.looped);
    // The curve at 0, 0.5, ..., 3.5: the corners, and between them points that bulge out of
    // the square by 0.125 (worked from the Hermite formula at f = 0.5), not chord midpoints.
    const float expected[8][2] = {{0, 0},   {0.5f, -0.125f}, {1, 0},  {1.125f, 0.5f},
                                  {1, 1},   {0.5f, 1.125f},  {0, 1},  {-0.125f, 0.5f}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(sq.points[k].flag, 1);
        EXPECT_NEAR(sq.points[k].x, expected[k][0], 1e-6f) << k;
        EXPECT_NEAR(sq.points[k].y, expected[k][1], 1e-6f) << k;
    }
}

TEST(SplinePath, ResampleAnOpenPathSpendsTheClosingChordNearTheEnd)
{
    spline_path p = line_of({0, 1, 2, 3}, false);
    // Chords 1, 1, 1 and the closing chord 3: total 6. Targets 3, 4, 5 fall on the closing
    // chord, at parameters 3, 3 1/3, 3 2/3, where the open curve is 3 + 0.5 f (1 - f)^2.
    spline_path_resample(&p, 6, 1);
    ASSERT_EQ(p.point_count, 6);
    const float expected[6] = {0, 1, 2, 3, 3.0f + 0.5f / 3 * 4 / 9, 3.0f + 0.5f * 2 / 3 / 9};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(p.points[k].x, expected[k], 1e-5f) << k;
}

TEST(SplinePath, ResampleWithSubdivisionsSpacesPointsEvenlyAlongTheCurve)
{
    // Eight points on a circle of radius 10, the second half crowded: the curve through them
    // wobbles, yet the new points must lie at equal arc lengths along it.
    std::vector<vec4f> pts;
    const float angles[8] = {0, 1.2f, 2.2f, 3.0f, 3.6f, 4.3f, 5.0f, 5.7f};
    for (float a : angles)
        pts.push_back({1, 10 * std::cos(a), 10 * std::sin(a), 0});
    spline_path old_path = path_of(pts, true);
    spline_path p = path_of(pts, true);
    spline_path_resample(&p, 20, 64);
    ASSERT_EQ(p.point_count, 20);
    EXPECT_EQ(p.points[0].x, 10.0f); // starts at the curve's start

    // Arc length along the old curve, sampled densely, at the sample nearest each new point.
    const int per_point = 4000;
    std::vector<double> arc(8 * per_point + 1, 0.0);
    std::vector<vec4f> dense(arc.size());
    for (size_t j = 0; j < dense.size(); ++j) {
        dense[j] = eval(old_path, static_cast<float>(j) / per_point);
        if (j > 0)
            arc[j] = arc[j - 1] + std::hypot(dense[j].x - dense[j - 1].x, dense[j].y - dense[j - 1].y);
    }
    const double gap = arc.back() / 20;
    size_t j = 0;
    for (int k = 0; k < 20; ++k) {
        auto d = [&](size_t i) { return std::hypot(dense[i].x - p.points[k].x, dense[i].y - p.points[k].y); };
        while (j + 1 < dense.size() && d(j + 1) <= d(j))
            ++j;
        // Near the seam (parameters below 2 or above 6) the curve is evaluated at parameters
        // rounded to 1/128 of a segment, which moves a point by up to a few hundredths.
        bool fine = j > 2 * per_point && j < 6 * per_point;
        EXPECT_NEAR(arc[j], k * gap, (fine ? 0.005 : 0.03) * gap) << k;
    }
}

TEST(SplinePath, SmoothTenPassesOfTheHeights)
{
    spline_path p = path_of({{1, 1, 0, 5}, {3, 2, 10, 6}, {1, 3, 0, 7}}, true);
    spline_path_smooth(&p);
    EXPECT_NEAR(p.points[1].y, 10.0f * std::pow(0.8f, 10.0f), 1e-5f); // 1.0737
    EXPECT_EQ(p.points[0].y, 0.0f);
    EXPECT_EQ(p.points[2].y, 0.0f);
    EXPECT_EQ(p.points[1].x, 2.0f);
    EXPECT_EQ(p.points[1].z, 6.0f);
    EXPECT_EQ(p.points[1].flag, 3);

    // In place: each point already sees its smoothed left neighbour. One pass over
    // y = 0, 10, 10, 0: y1 = 1 + 8 = 9, y2 = 0.1*9 + 8 = 8.9; ten passes are worked below.
    spline_path q = line_of({0, 0, 0, 0}, true);
    q.points[1].y = q.points[2].y = 10;
    double y[4] = {0, 10, 10, 0};
    for (int pass = 0; pass < 10; ++pass)
        for (int i = 1; i < 3; ++i)
            y[i] = static_cast<float>(0.1 * (y[i - 1] + y[i + 1]) + 0.8 * y[i]);
    spline_path_smooth(&q);
    EXPECT_EQ(q.points[1].y, static_cast<float>(y[1]));
    EXPECT_EQ(q.points[2].y, static_cast<float>(y[2]));
    EXPECT_NE(q.points[1].y, q.points[2].y);

    spline_path two = path_of({{1, 0, 5, 0}, {1, 0, 7, 0}}, true);
    spline_path_smooth(&two);
    EXPECT_EQ(two.points[0].y, 5.0f);
    EXPECT_EQ(two.points[1].y, 7.0f);
}

TEST(SplinePath, LoadControlPointFiles)
{
    temp_folder dir;
    struct {
        const char *text;
        std::vector<vec4f> points;
    } cases[] = {
        {"2\n1 2 3\n4 5 6\n", {{1, 1, 2, 3}, {1, 4, 5, 6}}},
        {"2\r\n1\t2\t3\r\n  4 5\r\n6\r\n", {{1, 1, 2, 3}, {1, 4, 5, 6}}}, // any white space
        {"2\n1 2 3\n4 5", {{1, 1, 2, 3}, {1, 4, 5, 0}}},                  // short: zeros
        {"3\n1 2 x 4", {{1, 1, 2, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}},       // unreadable: zeros
        {"0\n", {}},
        {"-2\n1 2 3\n", {}},
        {"two\n1 2 3\n", {}},
        {"", {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        temp_folder::write("path.txt", c.text);
        spline_path p = line_of({9, 9, 9}, false);
        p.radii.assign(3, {1, 1, 0, 0});
        p.length = 5;
        p.track_count = 1;
        spline_path_load(&p, "path.txt");
        EXPECT_EQ(p.point_count, static_cast<int32_t>(c.points.size()));
        ASSERT_EQ(p.points.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(p.points[i].flag, 1);
            EXPECT_EQ(p.points[i].x, c.points[i].x);
            EXPECT_EQ(p.points[i].y, c.points[i].y);
            EXPECT_EQ(p.points[i].z, c.points[i].z);
        }
        EXPECT_TRUE(p.radii.empty());
        EXPECT_EQ(p.track_count, 3);
        EXPECT_EQ(p.length, 0.0);
        EXPECT_FALSE(p.looped); // kept
    }

    spline_path missing = line_of({1, 2}, true);
    spline_path_load(&missing, "no-such-file.txt");
    EXPECT_EQ(missing.point_count, 0);
    EXPECT_TRUE(missing.points.empty());
}

TEST(SplinePath, LoadCapsTheAnnouncedCount)
{
    temp_folder dir;
    temp_folder::write("huge.txt", "2000000000\n1 2 3\n");
    spline_path p;
    spline_path_load(&p, "huge.txt");
    EXPECT_EQ(p.point_count, spline_path_max_points);
    ASSERT_EQ(p.points.size(), 32767u);
    EXPECT_EQ(p.points[0].z, 3.0f);
    EXPECT_EQ(p.points[32766].x, 0.0f);
}

TEST(SplinePath, SaveWritesSixSignificantDigits)
{
    temp_folder dir;
    spline_path p = path_of({{1, 1, 2, 3}, {0, 1e7f, 0.0001f, 1.5f}, {2, 1e-5f, -2, 123456.7f}}, true);
    p.points.push_back({1, 8, 8, 8}); // beyond point_count: not written
    spline_path_save(&p, "out.txt");
    EXPECT_EQ(text_of("out.txt"), "3\n1 2 3\n1e+07 0.0001 1.5\n1e-05 -2 123457\n");

    spline_path back;
    spline_path_load(&back, "out.txt");
    ASSERT_EQ(back.point_count, 3);
    EXPECT_EQ(back.points[1].x, 1e7f);
    EXPECT_EQ(back.points[2].z, 123457.0f);

    spline_path_save(&p, "no-such-folder/out.txt"); // cannot be created: nothing happens
    EXPECT_TRUE(temp_folder::read("no-such-folder/out.txt").empty());
}

TEST(SplinePath, AssignCopiesAllButTheLength)
{
    spline_path src = line_of({1, 2, 3}, false);
    src.radii.assign(3, {1, 0.5f, 0, 0});
    src.extras.assign(3, {1, 0, 0, 1});
    src.track_count = 2;
    src.length = 12.5;
    spline_path copy = line_of({7}, true);
    copy.length = 3;
    EXPECT_EQ(spline_path_assign(&copy, src), &copy);
    EXPECT_EQ(copy.length, 0.0);
    EXPECT_EQ(copy.point_count, 3);
    EXPECT_EQ(copy.track_count, 2);
    EXPECT_FALSE(copy.looped);
    ASSERT_EQ(copy.points.size(), 3u);
    EXPECT_EQ(copy.points[2].x, 3.0f);
    EXPECT_EQ(copy.radii.size(), 3u);
    EXPECT_EQ(copy.extras.size(), 3u);

    spline_path_destroy(&copy);
    EXPECT_TRUE(copy.points.empty() && copy.radii.empty() && copy.extras.empty());
}
