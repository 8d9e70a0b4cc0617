/*
 * Tests how faces are cut at a plane, sorted by depth and handed to a channel's renderer, both
 * through the clipping pipeline and through the draws of wholly inside faces. Small renderers
 * either record what they are given in a global list or fill pixels in a frame passed as the user
 * pointer. The lists and the channel settings outlive a test, so a test clears the list before a
 * draw it checks and takes its renderer off the channel at the end. Clip distances and renderer
 * must be set before the pipeline runs on a channel.
 */
#include "r3d/face_draw.h"

#include "gfx/picture.h"
#include "r3d/geometry.h"
#include "r3d/triangle.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// What a renderer was handed, in call order.
struct seen_face {
    int channel;
    float depth;
    int32_t index;
    std::array<std::array<float, 3>, 3> cam;
    std::array<std::array<int32_t, 2>, 3> screen;
};
// Shared by the tests that use record and not guarded by a lock, so record must not be set on
// channels drawn from several threads at once.
std::vector<seen_face> seen;

void record(void *, int channel, obj3d_face *face)
{
    // Copies the values out instead of keeping the pointer, because a clipped piece and its
    // corners are gone once the draw returns.
    seen_face s{channel, face->depth, face->index, {}, {}};
    for (int i = 0; i < 3; ++i) {
        s.cam[static_cast<size_t>(i)] = {face->corner[i]->cam_x, face->corner[i]->cam_y, face->corner[i]->cam_z};
        s.screen[static_cast<size_t>(i)] = {face->corner[i]->screen_x, face->corner[i]->screen_y};
    }
    seen.push_back(s);
}

// A clip list of one triangle with the given camera positions and texture coordinates u.
struct one_triangle {
    obj3d_vertex v[3]{};
    obj3d_face face{};
    obj3d_clip_list list;

    one_triangle(std::array<std::array<float, 3>, 3> cam, std::array<float, 3> u = {0, 0, 0})
    {
        for (int i = 0; i < 3; ++i) {
            v[i].cam_x = cam[static_cast<size_t>(i)][0];
            v[i].cam_y = cam[static_cast<size_t>(i)][1];
            v[i].cam_z = cam[static_cast<size_t>(i)][2];
            v[i].u = u[static_cast<size_t>(i)];
            // Marks the original corners: x is 9 and the indices are 5, 6 and 7, so a corner made
            // by the clipper, which has zero in both, can be told from a kept one.
            v[i].x = 9;
            v[i].index = 5 + i;
            // The face points into this object's own v, so a one_triangle has to stay where it was
            // built; a copy would still refer to the first one's corners.
            face.corner[i] = &v[i];
        }
        face.index = 42;
        face.visibility = 2;
        obj3d_clip_list_append(&list, &face);
    }
    ~one_triangle() { obj3d_clip_list_free(&list); }
    std::vector<std::array<std::array<float, 3>, 3>> result() const
    {
        // Follows the links from first, so comparing the result checks the order of the triangles
        // as well as their corners.
        std::vector<std::array<std::array<float, 3>, 3>> out;
        for (const obj3d_clip_triangle *t = list.first; t; t = t->next) {
            std::array<std::array<float, 3>, 3> tri;
            for (int i = 0; i < 3; ++i)
                tri[static_cast<size_t>(i)] = {t->face.corner[i]->cam_x, t->face.corner[i]->cam_y,
                                               t->face.corner[i]->cam_z};
            out.push_back(tri);
        }
        return out;
    }
};

using tri = std::array<std::array<float, 3>, 3>;

} // namespace

TEST(ClipListPlane, SplitsShrinksOrRemovesTrianglesInCornerOrder)
{
    // The first three numbers are multiplied by x, y and z and the last is added: depth 1000 gives
    // 500, which is inside, and depth 0 gives -500, which is outside.
    const float near500[4] = {0, 0, 1, -500};
    // Corners at depth 1000 are inside, at 0 outside; crossings lie at depth 500, half way.
    const std::array<float, 3> A{0, 0, 1000}, B{100, 0, 1000}, C{0, 100, 1000};
    const std::array<float, 3> a{0, 0, 0}, b{100, 0, 0}, c{0, 100, 0};
    // Half way is right just because the two distances, 500 and -500, are equal in size. For C and
    // a it gives (0, 50, 500), with no rounding, so the results can be compared exactly.
    auto mid = [](std::array<float, 3> p, std::array<float, 3> q) {
        return std::array<float, 3>{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
    };
    struct row {
        tri in;
        std::vector<tri> out;
        const char *what;
    };
    // Two corners inside leave a four-sided shape, which becomes two triangles. With corner 0
    // outside the shape is mid(a, B), B, C, mid(C, a), cut along the line from mid(C, a) to B. The
    // expected corner order keeps the winding of the input.
    const row rows[] = {
        {{A, B, C}, {{A, B, C}}, "inside: kept"},
        {{a, b, c}, {}, "outside: removed"},
        // One corner outside: the triangle and a new one after it.
        {{a, B, C}, {{mid(C, a), B, C}, {mid(C, a), mid(a, B), B}}, "corner 0 outside"},
        {{A, b, C}, {{A, mid(b, C), C}, {mid(A, b), mid(b, C), A}}, "corner 1 outside"},
        {{A, B, c}, {{A, B, mid(c, A)}, {B, mid(B, c), mid(c, A)}}, "corner 2 outside"},
        // One corner inside: it keeps its place, the crossings take the others.
        {{A, b, c}, {{A, mid(A, b), mid(c, A)}}, "only corner 0 inside"},
        {{a, B, c}, {{mid(a, B), B, mid(B, c)}}, "only corner 1 inside"},
        {{a, b, C}, {{mid(b, C), mid(C, a), C}}, "only corner 2 inside"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        one_triangle t(r.in);
        obj3d_clip_list_plane(&t.list, near500);
        EXPECT_EQ(t.result(), r.out);
        // The count is a field of its own beside the links, so it is checked apart from the walk
        // in result().
        EXPECT_EQ(t.list.count, static_cast<int32_t>(r.out.size()));
        for (const obj3d_clip_triangle *p = t.list.first; p; p = p->next)
            EXPECT_EQ(p->face.index, 42) << "pieces keep the face record";
    }
}

TEST(ClipListPlane, NewCornersInterpolateTextureAndZeroTheRest)
{
    const float near500[4] = {0, 0, 1, -500};
    // Only corner 0 is outside, so the list ends with two triangles. Its u is 0 and that of corner
    // 2 is 1, so the crossing half way between them must get 0.5.
    one_triangle t({{{0, 0, 0}, {100, 0, 1000}, {0, 100, 1000}}}, {0.0f, 0.5f, 1.0f});
    obj3d_clip_list_plane(&t.list, near500);
    ASSERT_EQ(t.list.count, 2);
    const obj3d_vertex &q = *t.list.first->face.corner[0]; // on edge 2 -> 0
    EXPECT_FLOAT_EQ(q.u, 0.5f);
    EXPECT_EQ(q.index, 0);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.kind, 0);
    const obj3d_vertex &kept = *t.list.first->face.corner[1];
    // Corner 1 was inside and keeps its own values: index 5 + 1 and the marker x of 9.
    EXPECT_EQ(kept.index, 6);
    EXPECT_EQ(kept.x, 9.0f);
    // Every triangle owns its corner records.
    const obj3d_clip_triangle *second = t.list.first->next;
    EXPECT_EQ(second->face.corner[0], &second->corners[0]);
    EXPECT_NE(second->face.corner[0], t.list.first->face.corner[0]);
}

TEST(FaceDepthCompare, OrdersFarFirst)
{
    obj3d_face a{}, b{};
    a.depth = 5;
    b.depth = 3;
    // A negative result puts the first argument earlier, so the larger depth comes first.
    EXPECT_EQ(face_depth_compare(&a, &b), -1);
    EXPECT_EQ(face_depth_compare(&b, &a), 1);
    EXPECT_EQ(face_depth_compare(&a, &a), 0);
    // Comparisons with NaN are false, and the function gives 1 whichever way round the pair is
    // passed. The result alone therefore does not say where such a face belongs.
    b.depth = NAN;
    EXPECT_EQ(face_depth_compare(&a, &b), 1);
    EXPECT_EQ(face_depth_compare(&b, &a), 1);
}

namespace {

// Ten small triangles at depths 1000, 1100, ... 1900, in shuffled order, all inside.
struct ten_faces : object_fixture {
    ten_faces() : object_fixture(points(), faces_of()) {}
    static std::vector<std::array<float, 3>> points()
    {
        std::vector<std::array<float, 3>> p;
        // Face i gets depth 1000 + 100 * order[i]. Later tests rely on two of these: face 0 lies
        // at 1300 and face 4 at 1500.
        const int order[10] = {3, 7, 0, 9, 5, 1, 8, 2, 6, 4};
        for (int k : order) {
            const float z = 1000.0f + 100.0f * static_cast<float>(k);
            // The three corners share one depth, so the face's depth is z whichever corner it is
            // taken from.
            p.push_back({0, 0, z});
            p.push_back({10, 0, z});
            p.push_back({0, 10, z});
        }
        return p;
    }
    static std::vector<std::array<int, 3>> faces_of()
    {
        std::vector<std::array<int, 3>> f;
        for (int k = 0; k < 10; ++k)
            f.push_back({3 * k, 3 * k + 1, 3 * k + 2});
        return f;
    }
};

// Marks every face but one wholly inside (the sorted draws draw only those) and projects them.
void project_all_but_one_inside(ten_faces &f)
{
    for (obj3d_face &face : f.faces)
        face.visibility = 1;
    // Face 4, at depth 1500, is marked as partly inside, so the sorted draws must leave it out.
    f.faces[4].visibility = 2;
    obj3d_transform_deform(&f.obj, identity, nullptr);
    obj3d_project_all(&f.obj);
}

void run_clipping_pipeline(int channel, obj3d *obj, int mode, int permyriad)
{
    // The order matters: the cull decides which faces and vertices take part, the next two steps
    // work out camera and screen positions for them, and the draw clips, sorts and calls the
    // renderer. The null frame is harmless with a renderer that ignores its user pointer, as
    // record does.
    obj3d_cull(channel, obj, identity);
    obj3d_transform_lists(obj, identity);
    obj3d_project_lists(obj);
    obj3d_draw_clipped(nullptr, channel, obj, mode, permyriad);
}

} // namespace

TEST(DrawClipped, ModesRenderTheFarthestPart)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(2, 100);
    r3d_set_far_clip(2, 5000);
    r3d_set_face_renderer(2, record);
    struct row {
        int mode, permyriad;
        size_t calls;
    };
    // Mode 0 draws everything and ignores permyriad. Mode 1 draws that share of the ten faces in
    // ten-thousandths, so 5000 gives 5, and values outside 0 to 10000 are held at the nearer end.
    // The largest int shows that the holding must come before any multiplication, which would
    // overflow. Mode 2 draws nothing.
    const row rows[] = {{0, 0, 10}, {1, 5000, 5}, {1, 0, 0}, {1, 10000, 10}, {1, 99999, 10},
                        {1, -5, 0},  {1, 2147483647, 10}, {2, 10000, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " permyriad " << r.permyriad);
        ten_faces f;
        seen.clear();
        run_clipping_pipeline(2, &f.obj, r.mode, r.permyriad);
        ASSERT_EQ(seen.size(), r.calls);
        // With 5 calls the depths must be 1900 down to 1500, so a partial draw takes the far faces
        // and leaves out the near ones.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_FLOAT_EQ(seen[i].depth, 1900.0f - 100.0f * static_cast<float>(i)) << "far to near";
    }
    // Channel settings are global, so a renderer left here would still be called by a later draw
    // on channel 2.
    r3d_set_face_renderer(2, nullptr);
}

TEST(DrawClipped, SplitsAFaceThatCrossesTheNearPlaneAndDrawsBothPieces)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(2, 500);
    r3d_set_far_clip(2, 5000);
    r3d_set_face_renderer(2, record);
    // Corner 0 stands before the near plane; the other two lie inside.
    object_fixture f({{0, -20, 400}, {40, -20, 1000}, {0, 20, 1000}}, {{0, 1, 2}});
    seen.clear();
    run_clipping_pipeline(2, &f.obj, 0, 0);
    // The value 2 marks a face that crosses a clip plane. Two of its corners are inside, so it is
    // cut into two pieces.
    EXPECT_EQ(f.faces[0].visibility, 2);
    ASSERT_EQ(seen.size(), 2u);
    for (const seen_face &s : seen) {
        // The pieces have corner depths 500, 1000, 1000 and 500, 500, 1000. The expected value is
        // the farthest corner, not a mean, which would be about 833 and 667.
        EXPECT_FLOAT_EQ(s.depth, 1000.0f);
        for (int i = 0; i < 3; ++i) {
            // The small allowance is for float rounding where the new corners are interpolated
            // onto the plane.
            EXPECT_GE(s.cam[static_cast<size_t>(i)][2], 500.0f - 0.01f);
            // Re-projected from the clipped camera position.
            const auto &c = s.cam[static_cast<size_t>(i)];
            // The position is x * 4096 / depth plus half the width of 640, cut to a whole number.
            // The kept corner at x 40 and depth 1000 gives 163.84 + 320, so 483.
            EXPECT_EQ(s.screen[static_cast<size_t>(i)][0], static_cast<int32_t>(c[0] * 4096.0f / c[2] + 320.0));
        }
    }
    // The clipped pieces were temporary: the model's face is unchanged.
    EXPECT_EQ(f.faces[0].corner[0], &f.records[0]);
    r3d_set_face_renderer(2, nullptr);
}

TEST(DrawClipped, ChannelsWithoutRenderersStillSortButCallNothing)
{
    render_size_scope size(640, 480);
    seen.clear();
    r3d_set_face_renderer(4, record);
    // Channel 4 does not take a renderer: the call above has no effect and the pointer stays null.
    EXPECT_EQ(r3d_channels[4].face_renderer, nullptr);
    r3d_set_near_clip(4, 100);
    r3d_set_far_clip(4, 5000);
    ten_faces f;
    run_clipping_pipeline(4, &f.obj, 0, 0);
    EXPECT_TRUE(seen.empty());
    // The depth of face 0 shows that the draw went through its depth step although it had no
    // renderer to call.
    EXPECT_FLOAT_EQ(f.faces[0].depth, 1300.0f) << "depths are written";
    // A null renderer draws nothing either; a channel outside 0..9 does nothing at all.
    r3d_set_face_renderer(3, nullptr);
    r3d_set_near_clip(3, 100);
    r3d_set_far_clip(3, 5000);
    run_clipping_pipeline(3, &f.obj, 0, 0);
    obj3d_draw_clipped(nullptr, 12, &f.obj, 0, 0);
    EXPECT_TRUE(seen.empty());
}

// The sort list made ahead is the one the draws then use; channels outside 0..9 have none.
TEST(DrawClipped, TheSortListMadeAheadIsMadeOnceAndKept)
{
    // Both values lie just outside the range, one at each end.
    for (int channel : {-1, r3d_channel_count})
        EXPECT_FALSE(obj3d_sort_list_prepare(channel)) << channel;
    ASSERT_TRUE(obj3d_sort_list_prepare(6));
    obj3d_face **made = r3d_channels[6].sort_list;
    ASSERT_NE(made, nullptr);
    // A repeated call must report success and leave the list where it is. The pipeline run below
    // checks the same for a draw, by comparing the pointer once more.
    EXPECT_TRUE(obj3d_sort_list_prepare(6));
    render_size_scope size(640, 480);
    r3d_set_near_clip(6, 100);
    r3d_set_far_clip(6, 5000);
    ten_faces f;
    run_clipping_pipeline(6, &f.obj, 0, 0);
    EXPECT_EQ(r3d_channels[6].sort_list, made);
    r3d_set_near_clip(6, 0); // as the channel starts
    r3d_set_far_clip(6, 0);
}

TEST(DrawSorted, KeepsCornersWithinEightScreensAndSortsFarToNear)
{
    render_size_scope size(640, 480);
    r3d_set_face_renderer(1, record);
    struct row {
        int32_t x, y;
        bool drawn;
    };
    // Eight screens are 8 * 640 = 5120 across and 8 * 480 = 3840 down. The lower bound belongs to
    // the range and the upper does not, so -5120 is drawn and 5120 is not.
    const row rows[] = {{5120, 100, false}, {5119, 100, true}, {-5120, 100, true}, {-5121, 100, false},
                        {100, 3840, false}, {100, -3840, true}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
        object_fixture f({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
        f.faces[0].visibility = 1;
        // Screen positions are written by hand, with no projection step, so that corner 2 can sit
        // exactly on a bound while the other two stay well within.
        f.records[0].screen_x = 10;
        f.records[1].screen_x = 20;
        f.records[1].screen_y = 20;
        f.records[2].screen_x = r.x;
        f.records[2].screen_y = r.y;
        seen.clear();
        obj3d_draw_sorted(nullptr, 1, &f.obj);
        EXPECT_EQ(seen.size(), r.drawn ? 1u : 0u);
    }

    ten_faces f;
    project_all_but_one_inside(f);
    seen.clear();
    obj3d_draw_sorted(nullptr, 1, &f.obj);
    // Nine of the ten, because face 4 is not wholly inside.
    ASSERT_EQ(seen.size(), 9u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i - 1].depth, seen[i].depth);
    r3d_set_face_renderer(1, nullptr);
}

TEST(DrawSorted, DepthsThatAreNotNumbersGoLastAndEqualDepthsAreAllDrawn)
{
    render_size_scope size(640, 480);
    r3d_set_face_renderer(1, record);
    // Faces 0 and 2 share the first three vertices and faces 1 and 3 the last three, so two faces
    // get a NaN depth and two get 700, alternating in the input.
    object_fixture f({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                     {{0, 1, 2}, {3, 4, 5}, {0, 1, 2}, {3, 4, 5}});
    for (obj3d_face &face : f.faces)
        face.visibility = 1;
    for (int i = 0; i < 3; ++i) {
        f.records[static_cast<size_t>(i)].cam_z = NAN;
        f.records[static_cast<size_t>(3 + i)].cam_z = 700;
    }
    seen.clear();
    obj3d_draw_sorted(nullptr, 1, &f.obj);
    ASSERT_EQ(seen.size(), 4u);
    // Both faces at 700 must appear: equal depths may not make one replace the other.
    EXPECT_EQ(seen[0].depth, 700.0f);
    EXPECT_EQ(seen[1].depth, 700.0f);
    EXPECT_TRUE(std::isnan(seen[2].depth));
    r3d_set_face_renderer(1, nullptr);
}

namespace {

// The calls of the two renderers of a sequence of passes: which renderer, its user pointer and
// the face's depth.
struct pass_call {
    int renderer;
    void *user;
    float depth;
};
std::vector<pass_call> pass_calls;

void first_renderer(void *user, int, obj3d_face *face)
{
    // The number tells the two renderers apart in the list, as the second one writes 2 in its
    // place.
    pass_calls.push_back({1, user, face->depth});
}

void second_renderer(void *user, int, obj3d_face *face)
{
    pass_calls.push_back({2, user, face->depth});
}

} // namespace

TEST(DrawSortedPasses, EachPassDrawsEveryFaceFarToNearWithItsUserAndItsRendererStaysSet)
{
    render_size_scope size(640, 480);
    ten_faces f;
    project_all_but_one_inside(f);
    int a = 0, b = 0;
    // The first and third passes share a renderer and the last two share a user pointer, so a pass
    // is recognised by the pair, and a mix-up of either part shows.
    const obj3d_face_pass passes[] = {{first_renderer, &a}, {second_renderer, &b}, {first_renderer, &b}};
    pass_calls.clear();
    obj3d_draw_sorted_passes(1, &f.obj, passes);
    // Three passes of nine faces. A pass finishes before the next begins, so calls 0 to 8 belong
    // to the first, 9 to 17 to the second and 18 to 26 to the third.
    ASSERT_EQ(pass_calls.size(), 27u);
    const float depths[9] = {1900, 1800, 1700, 1600, 1400, 1300, 1200, 1100, 1000}; // 1500 is partly inside
    for (size_t i = 0; i < pass_calls.size(); ++i) {
        const size_t pass = i / 9;
        EXPECT_EQ(pass_calls[i].renderer, pass == 1 ? 2 : 1) << i;
        EXPECT_EQ(pass_calls[i].user, pass == 0 ? static_cast<void *>(&a) : static_cast<void *>(&b)) << i;
        EXPECT_EQ(pass_calls[i].depth, depths[i % 9]) << i;
    }
    // The renderer of the last pass is left on the channel although this test did not set it, so
    // it has to be taken off here too.
    EXPECT_EQ(r3d_channels[1].face_renderer, first_renderer);
    r3d_set_face_renderer(1, nullptr);
}

namespace {

// Fills each face with a colour from its index, into the frame given as user pointer.
void fill_by_index(void *user, int channel, obj3d_face *face)
{
    // For the cube's twelve faces the first two values run from 40 to 227 and from 200 down to
    // 101, so none wraps in a byte. The third depends on the channel, 60 on channel 1 and 120 on
    // channel 2, so a face drawn for the wrong channel changes the picture.
    const uint8_t rgb[3] = {static_cast<uint8_t>(40 + 17 * face->index), static_cast<uint8_t>(200 - 9 * face->index),
                            static_cast<uint8_t>(channel * 60)};
    tri_fill(static_cast<uint32_t *>(user), channel, face, rgb);
}

// Renders a turning cube on the channel through the clipping pipeline.
std::vector<uint32_t> render_cube(int channel, float angle)
{
    // The frame and the fixture are local, so two calls on different threads share neither. The
    // size is read from the global render_size, which must not change while they run.
    std::vector<uint32_t> frame(static_cast<size_t>(render_size.width * render_size.height), 0);
    object_fixture f(cube_points(0, 0, 0, 60), cube_faces());
    matrix_translate(f.obj.matrix, 0, 0, 900);
    matrix_rotate_x(f.obj.matrix, angle * 0.5f);
    matrix_rotate_y(f.obj.matrix, angle);
    r3d_set_near_clip(channel, 100);
    r3d_set_far_clip(channel, 3000);
    r3d_set_face_renderer(channel, fill_by_index);
    // The pose stays the same from step to step. The repeats lengthen the time in which two
    // threads are inside the pipeline together.
    for (int step = 0; step < 20; ++step) {
        obj3d_cull(channel, &f.obj, identity);
        obj3d_transform_lists(&f.obj, identity);
        obj3d_project_lists(&f.obj);
        obj3d_draw_clipped(frame.data(), channel, &f.obj, 0, 0);
    }
    r3d_set_face_renderer(channel, nullptr);
    return frame;
}

} // namespace

TEST(RenderChannels, DecksOnTwoThreadsDrawAsTheyDoAlone)
{
    render_size_scope size(320, 240);
    // These are the references, drawn one after the other before any thread starts.
    const std::vector<uint32_t> alone1 = render_cube(1, 0.4f);
    const std::vector<uint32_t> alone2 = render_cube(2, 1.1f);
    // If the two pictures were alike, the comparisons below could not notice one channel drawing
    // the other's.
    EXPECT_NE(alone1, alone2);
    std::vector<uint32_t> together1, together2;
    std::thread a([&] { together1 = render_cube(1, 0.4f); });
    std::thread b([&] { together2 = render_cube(2, 1.1f); });
    // Both threads must have ended before their frames are read, and before the locals they
    // capture by reference go away.
    a.join();
    b.join();
    EXPECT_EQ(together1, alone1);
    EXPECT_EQ(together2, alone2);
}

namespace {

// Red for face 0, green for face 1.
void fill_red_green(void *user, int channel, obj3d_face *face)
{
    const uint8_t rgb[3] = {static_cast<uint8_t>(face->index == 0 ? 255 : 0),
                            static_cast<uint8_t>(face->index == 1 ? 255 : 0), 0};
    tri_fill(static_cast<uint32_t *>(user), channel, face, rgb);
}

} // namespace

TEST(DrawClipped, TheNearerOfTwoOverlappingFacesEndsOnTop)
{
    render_size_scope size(160, 120);
    r3d_set_near_clip(3, 100);
    r3d_set_far_clip(3, 5000);
    r3d_set_face_renderer(3, fill_red_green);
    // The second depth is 2000 minus the first, so face 0 is nearer in one round and farther in
    // the other. Drawing in face order would therefore fail one of them.
    for (const float first_depth : {800.0f, 1200.0f}) {
        SCOPED_TRACE(first_depth);
        const float second_depth = 2000.0f - first_depth;
        // Two triangles that both cover the screen centre, scaled so they look alike.
        auto corners = [](float z) {
            // Scaling by depth cancels the perspective: the left corner is -8 at depth 800 and -12
            // at depth 1200, and both project to 40.96 pixels left of the centre.
            const float s = z / 1000.0f;
            return std::vector<std::array<float, 3>>{{-10 * s, -8 * s, z}, {10 * s, -8 * s, z}, {0, 10 * s, z}};
        };
        std::vector<std::array<float, 3>> points = corners(first_depth);
        for (const auto &p : corners(second_depth))
            points.push_back(p);
        object_fixture f(points, {{0, 1, 2}, {3, 4, 5}});
        std::vector<uint32_t> frame(160 * 120, 0);
        obj3d_cull(3, &f.obj, identity);
        obj3d_transform_lists(&f.obj, identity);
        obj3d_project_lists(&f.obj);
        obj3d_draw_clipped(frame.data(), 3, &f.obj, 0, 0);
        const uint32_t nearer = first_depth < second_depth ? 0xFF0000u : 0x00FF00u;
        // Row 60, column 80 is the centre of the 160 by 120 frame, which both triangles cover, so
        // its colour is that of the face filled last.
        EXPECT_EQ(frame[60 * 160 + 80], nearer);
    }
    r3d_set_face_renderer(3, nullptr);
}
