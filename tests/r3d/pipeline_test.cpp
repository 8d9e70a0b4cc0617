/*
 * Checks the steps an object passes through: culling against a channel's frustum, moving records
 * into camera space, and projecting them to the screen. Culling writes the clipped flags, the face
 * visibility and the work lists, and the list versions of the later steps visit what those lists
 * hold, so a test either culls first or fills the lists by hand. Channel distances are global and
 * outlast a test, which is why tests set the channel they use. The last test compares culling in
 * model space with the same frustum applied in camera space.
 */
#include "r3d/pipeline.h"

#include "gfx/picture.h"
#include "r3d/geometry.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// As a camera this stands at the origin and looks along +z, so for an object with an identity
// matrix the model position is also the camera position.
const float identity_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

// No test sets the distances of channels 0, 5, 6, 7 and 8.
TEST(RenderChannel, StartsWithChannelZeroAtFiveHundredToTwoThousandAndTheRestAtZero)
{
    EXPECT_EQ(r3d_channels[0].near_clip, 500);
    EXPECT_EQ(r3d_channels[0].far_clip, 2000);
    // Channels 1, 2 and 9 are left out because tests in this program set them, and their start
    // values would depend on the order of the run.
    for (int c : {5, 6, 7, 8}) {
        EXPECT_EQ(r3d_channels[c].near_clip, 0) << c;
        EXPECT_EQ(r3d_channels[c].far_clip, 0) << c;
    }
    EXPECT_EQ(r3d_channels[0].face_renderer, nullptr);
}

TEST(RenderChannel, SettersIgnoreChannelsOutOfRange)
{
    // 9 is the last channel, so it must accept the values; 10 and -1 lie just outside on either
    // side. Channel 9 goes back to 0 at the end.
    r3d_set_near_clip(9, 7);
    r3d_set_far_clip(9, 8);
    EXPECT_EQ(r3d_channels[9].near_clip, 7);
    EXPECT_EQ(r3d_channels[9].far_clip, 8);
    r3d_set_near_clip(10, 1);
    r3d_set_far_clip(-1, 1);
    r3d_set_near_clip(9, 0);
    r3d_set_far_clip(9, 0);
}

TEST(ObjectCull, FlagsVerticesAgainstTheSixPlanes)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(1, 500);
    r3d_set_far_clip(1, 2000);
    struct row {
        float x, y, z;
        uint8_t clipped;
        const char *what;
    };
    // Points on the near or far plane count as inside. The side planes lie a few pixels within the
    // 640 x 480 screen: at depth 1000 an x of 76.9 projects to 320 + 76.9 * 4.096 = 635 and
    // passes, while 77.4 gives 637 and is clipped.
    const row rows[] = {
        {0, 0, 1000, 0, "centre"},
        {0, 0, 500, 0, "exactly on the near plane"},
        {0, 0, 499, 1, "before the near plane"},
        {0, 0, 2000, 0, "exactly on the far plane"},
        {0, 0, 2001, 1, "beyond the far plane"},
        {76.9f, 0, 1000, 0, "projects to x = 635"},
        {77.4f, 0, 1000, 1, "projects to x = 637"},
        {-76.9f, 0, 1000, 0, "projects to x = 5"},
        {-77.4f, 0, 1000, 1, "projects to x = 3"},
        {0, 57.5f, 1000, 0, "projects to y = 4.5"},
        {0, 58.2f, 1000, 1, "projects to y = 1.6"},
        {0, -58.2f, 1000, 1, "projects to y = 478.4"},
    };
    std::vector<std::array<float, 3>> points;
    for (const row &r : rows)
        points.push_back({r.x, r.y, r.z});
    object_fixture f(points, {});
    obj3d_cull(1, &f.obj, identity_matrix);
    int listed = 0;
    // With no faces the list holds just the unclipped vertices in record order, so one running
    // index can follow it. The assertion stops the test before it reads past the listed entries.
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(f.records[i].clipped, rows[i].clipped) << rows[i].what;
        if (!rows[i].clipped) {
            ASSERT_LT(listed, f.obj.listed_vertex_count);
            EXPECT_EQ(f.obj.vertex_list[listed++], &f.records[i]) << rows[i].what;
        }
    }
    EXPECT_EQ(f.obj.listed_vertex_count, listed);
}

TEST(ObjectCull, ChannelsWithoutDistancesCullEverything)
{
    object_fixture f({{0, 0, 1000}, {0, 0, 0}}, {});
    // Relies on channel 5 still having near = far = 0, so no test may set it.
    obj3d_cull(5, &f.obj, identity_matrix);
    EXPECT_EQ(f.records[0].clipped, 1);
    EXPECT_EQ(f.records[1].clipped, 0) << "only depth 0 passes near = far = 0";
}

TEST(ObjectCull, ClassifiesFacesAndListsTheirRecords)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(1, 100);
    r3d_set_far_clip(1, 5000);
    // 0..2 inside; 3 and 4 far left and right; 5 shared outside corner (behind the camera).
    object_fixture f({{0, 0, 1000}, {10, 0, 1000}, {0, 10, 1000}, {-5000, 0, 1000}, {5000, 0, 1000},
                      {0, 0, -10}},
                     {{0, 1, 2}, {3, 4, 5}, {0, 1, 5}, {1, 2, 5}, {5, 2, 0}});
    // Face 0 has three inside corners and gets 1, face 1 has none and gets 0, and faces 2 to 4 mix
    // both and get 2. Records 3 and 4 belong to face 1 alone and so reach no list.
    obj3d_cull(1, &f.obj, identity_matrix);
    EXPECT_EQ(f.faces[0].visibility, 1);
    EXPECT_EQ(f.faces[1].visibility, 0) << "all corners outside, although it crosses the view";
    for (int k = 2; k < 5; ++k)
        EXPECT_EQ(f.faces[k].visibility, 2);
    ASSERT_EQ(f.obj.inside_face_count, 1);
    EXPECT_EQ(f.obj.inside_face_list[0], &f.faces[0]);
    // Inside vertices 0, 1, 2, then the shared clipped corner once per partly inside face.
    ASSERT_EQ(f.obj.listed_vertex_count, 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.obj.vertex_list[i], &f.records[static_cast<size_t>(i)]);
    // Record 5 is listed three times, so a step that walks the list can meet a record again and
    // must give the same result each time.
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(f.obj.vertex_list[i], &f.records[5]);
    // One normal for each face that is not 0: faces 0, 2, 3 and 4.
    ASSERT_EQ(f.obj.listed_normal_count, 4);
    EXPECT_EQ(f.obj.normal_list[0], f.faces[0].normal);
    EXPECT_EQ(f.obj.normal_list[3], f.faces[4].normal);
    // The normal records themselves are never flagged.
    EXPECT_EQ(f.faces[1].normal->clipped, 0);
}

TEST(ObjectCull, FlagPipelineKeepsOnlyWhollyInsideFacesAndNoLists)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(1, 100);
    r3d_set_far_clip(1, 5000);
    object_fixture f({{0, 0, 1000}, {10, 0, 1000}, {0, 10, 1000}, {0, 0, -10}}, {{0, 1, 2}, {0, 1, 3}});
    // A marker value: if the flag version touched the list count, 77 would be gone.
    f.obj.listed_vertex_count = 77;
    obj3d_cull_flags(1, &f.obj, identity_matrix);
    EXPECT_EQ(f.faces[0].visibility, 1);
    // Two inside corners and one outside would give 2 in the list version; here a partly inside
    // face is dropped.
    EXPECT_EQ(f.faces[1].visibility, 0);
    EXPECT_EQ(f.records[3].clipped, 1);
    EXPECT_EQ(f.obj.listed_vertex_count, 77);
}

TEST(ObjectCull, FullListsTakeNoMoreEntries)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(1, 100);
    r3d_set_far_clip(1, 5000);
    // Five points more than a list holds, all of them inside. The fixture's lists have exactly
    // this capacity, so one entry too many would be written past the vector. The last point is
    // still flagged as inside, though it is not listed.
    std::vector<std::array<float, 3>> points(obj3d_list_capacity + 5, {0, 0, 1000});
    object_fixture f(points, {});
    obj3d_cull(1, &f.obj, identity_matrix);
    EXPECT_EQ(f.obj.listed_vertex_count, obj3d_list_capacity);
    EXPECT_EQ(f.records.back().clipped, 0);
}

TEST(ObjectCull, MovesTheFrustumIntoModelSpace)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(1, 100);
    r3d_set_far_clip(1, 2000);
    // The object sits 1000 ahead of a camera that stands at z = -500 and looks along +z.
    object_fixture f({{0, 0, 0}, {0, 0, 1200}}, {});
    matrix_translate(f.obj.matrix, 0, 0, 1000);
    float camera[16];
    matrix_identity(camera);
    matrix_translate(camera, 0, 0, -500);
    // Depth is model z plus the object's 1000 minus the camera's -500: 0 gives 1500 and 1200 gives
    // 2700, beyond the far plane at 2000. With the camera's sign reversed the second would be 1700
    // and wrongly pass.
    obj3d_cull(1, &f.obj, camera);
    EXPECT_EQ(f.records[0].clipped, 0) << "depth 1500";
    EXPECT_EQ(f.records[1].clipped, 1) << "depth 2700";
}

TEST(ObjectTransform, MovesListedRecordsByTheObjectAndTheCameraInverse)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(1, 100);
    r3d_set_far_clip(1, 5000);
    object_fixture f({{10, 20, 0}, {20, 20, 0}, {10, 30, 0}}, {{0, 1, 2}});
    matrix_translate(f.obj.matrix, 0, 0, 1000);
    float camera[16];
    matrix_identity(camera);
    matrix_translate(camera, -5, 0, -500);
    // The cull has to come first, since obj3d_transform_lists moves the listed records and nothing
    // else.
    obj3d_cull(1, &f.obj, camera);
    ASSERT_EQ(f.obj.listed_vertex_count, 3);
    obj3d_transform_lists(&f.obj, camera);
    // x is 10 - (-5) = 15 and z is 0 + 1000 - (-500) = 1500.
    EXPECT_FLOAT_EQ(f.records[0].cam_x, 15);
    EXPECT_FLOAT_EQ(f.records[0].cam_y, 20);
    EXPECT_FLOAT_EQ(f.records[0].cam_z, 1500);
    // The normal is rotated only: the translation does not reach it.
    const obj3d_vertex &n = *f.faces[0].normal;
    // Neither matrix holds a rotation, so the normal must come out exactly as it went in.
    EXPECT_FLOAT_EQ(n.cam_x, n.x);
    EXPECT_FLOAT_EQ(n.cam_y, n.y);
    EXPECT_FLOAT_EQ(n.cam_z, n.z);
}

TEST(ObjectTransform, SingularCameraFallsBackToTheIdentity)
{
    log_capture cap;
    object_fixture f({{1, 2, 3}}, {});
    // The list is filled by hand because no cull runs in this test.
    f.obj.vertex_list[0] = &f.records[0];
    f.obj.listed_vertex_count = 1;
    // All zeros, so the determinant is 0 and there is no inverse. With the identity in its place
    // the record keeps its position.
    const float singular[16] = {};
    obj3d_transform_lists(&f.obj, singular);
    EXPECT_TRUE(cap.has("invert_matrix: det = 0 !"));
    EXPECT_FLOAT_EQ(f.records[0].cam_x, 1);
    EXPECT_FLOAT_EQ(f.records[0].cam_z, 3);
}

TEST(ObjectTransform, DeformSeesUnclippedVerticesAndNormalsAreRotated)
{
    object_fixture f({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}});
    f.records[1].clipped = 1;
    // Marker value: a clipped vertex must still hold it after the transform.
    f.records[1].cam_x = -99;
    static int calls;
    // The lambda captures nothing, so it can only count in a static, and a static keeps its value
    // if the test is repeated in one run.
    calls = 0;
    auto deform = [](int index, float *x, float *, float *, float mx, float, float) {
        ++calls;
        *x = mx + 100.0f * static_cast<float>(index + 1);
    };
    matrix_translate(f.obj.matrix, 0, 0, 10);
    obj3d_transform_deform(&f.obj, identity_matrix, deform);
    // Three vertices less the clipped one. The normal record is rotated without a call to deform.
    EXPECT_EQ(calls, 2);
    // Index 0 gives 1 + 100 * 1 = 101 and, further down, index 2 gives 7 + 100 * 3 = 307.
    EXPECT_FLOAT_EQ(f.records[0].cam_x, 101);
    EXPECT_FLOAT_EQ(f.records[0].cam_z, 13);
    EXPECT_FLOAT_EQ(f.records[0].x, 1) << "the record keeps its model position";
    EXPECT_FLOAT_EQ(f.records[1].cam_x, -99) << "clipped vertices are skipped";
    EXPECT_FLOAT_EQ(f.records[2].cam_x, 307);
    EXPECT_FLOAT_EQ(f.faces[0].normal->cam_z, f.faces[0].normal->z);
}

TEST(ObjectProject, TruncatesTowardZeroAndCentresDepthZero)
{
    render_size_scope size(640, 480);
    struct row {
        float x, y, z;
        int32_t sx, sy;
    };
    // The first row is 320 + 100 * 4096 / 1000 = 729.6, cut to 729, and 240 - 204.8 = 35.2, cut to
    // 35. The second is -89.6, which becomes -89 where rounding down would give -90. Depth 0 and
    // NAN give the centre, and values too large for the screen type stop at 1073741824.
    const row rows[] = {
        {100, 50, 1000, 729, 35},
        {-100, 50, 1000, -89, 35},
        {0, 0, 1000, 320, 240},
        {5, 5, 0, 320, 240},
        {1e30f, -1e30f, 1e-30f, 1073741824, 1073741824},
        {NAN, 0, 1, 320, 240},
    };
    std::vector<std::array<float, 3>> points(std::size(rows), {0, 0, 0});
    object_fixture f(points, {});
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Camera coordinates are written directly, so the projection is tested without a cull or
        // transform before it.
        f.records[i].cam_x = rows[i].x;
        f.records[i].cam_y = rows[i].y;
        f.records[i].cam_z = rows[i].z;
    }
    obj3d_project_all(&f.obj);
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(f.records[i].screen_x, rows[i].sx) << i;
        EXPECT_EQ(f.records[i].screen_y, rows[i].sy) << i;
    }
    // The listed projection visits only the list.
    f.records[0].screen_x = 0;
    // Both results are cleared and only record 1 is listed, so -89 must come back there while
    // record 0 stays 0.
    f.records[1].screen_x = 0;
    f.obj.vertex_list[0] = &f.records[1];
    f.obj.listed_vertex_count = 1;
    obj3d_project_lists(&f.obj);
    EXPECT_EQ(f.records[0].screen_x, 0);
    EXPECT_EQ(f.records[1].screen_x, -89);
}

TEST(ObjectTexture, SetsEveryFace)
{
    object_fixture f(cube_points(0, 0, 0, 1), cube_faces());
    picture p{};
    // The picture is compared by address alone, and a null pointer takes the texture off again.
    obj3d_set_texture(&f.obj, &p);
    for (const obj3d_face &face : f.faces)
        EXPECT_EQ(face.texture, &p);
    obj3d_set_texture(&f.obj, nullptr);
    EXPECT_EQ(f.faces[11].texture, nullptr);
}

TEST(ObjectCull, AgreesWithTheCameraSpaceFrustumForTurnedObjectsAndCameras)
{
    render_size_scope size(640, 480);
    r3d_set_near_clip(2, 300);
    r3d_set_far_clip(2, 1500);
    std::vector<std::array<float, 3>> points;
    // A grid of 13 * 13 * 13 = 2197 points, spread widely enough that some fall inside the frustum
    // and others outside.
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j)
            for (int k = -6; k <= 6; ++k)
                points.push_back({45.0f * static_cast<float>(i) + 3, 41.0f * static_cast<float>(j) + 1,
                                  130.0f * static_cast<float>(k) + 7});
    object_fixture f(points, {});
    matrix_translate(f.obj.matrix, 40, -30, 900);
    matrix_rotate_y(f.obj.matrix, 0.7f);
    matrix_rotate_x(f.obj.matrix, -0.3f);
    float camera[16];
    matrix_identity(camera);
    matrix_translate(camera, 60, 20, -100);
    matrix_rotate_z(camera, 0.2f);
    matrix_rotate_y(camera, -0.15f);
    obj3d_cull(2, &f.obj, camera);
    std::vector<uint8_t> flags;
    for (size_t i = 0; i < points.size(); ++i)
        flags.push_back(f.records[i].clipped);
    // The transform skips clipped vertices, so without this reset the outside points would have no
    // camera position to compare. The flags from the cull were saved above.
    for (obj3d_vertex &v : f.records)
        v.clipped = 0;
    obj3d_transform_deform(&f.obj, camera, nullptr);
    // The planes built here are tested against camera positions, while the cull worked on model
    // positions. Both ways must agree for each point that is not close to a plane.
    r3d_build_frustum(2, nullptr);
    const auto &planes = r3d_channels[2].frustum;
    int inside = 0, compared = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const obj3d_vertex &v = f.records[i];
        float nearest = 1e30f;
        bool out = false;
        for (const auto &p : planes) {
            const float d = p[0] * v.cam_x + p[1] * v.cam_y + p[2] * v.cam_z + p[3];
            nearest = std::min(nearest, std::fabs(d));
            // A negative distance to a single plane is enough to put the point outside.
            out |= d < 0;
        }
        if (nearest < 0.5f)
            continue; // too close to a plane for rounding to settle it
        ++compared;
        inside += !out;
        EXPECT_EQ(flags[i], out ? 1 : 0) << v.cam_x << ", " << v.cam_y << ", " << v.cam_z;
    }
    // Guards against an empty comparison: both inside and outside points must be well represented
    // among those compared.
    EXPECT_GT(inside, 20);
    EXPECT_GT(compared - inside, 50);
}
