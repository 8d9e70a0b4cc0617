/*
 * Copies a fixture object, runs the cull, transform and projection steps on the copy, and checks
 * that the original's records did not change. What matters is that corner and normal pointers are
 * rebased: they keep their index but lead into the copy's own records. An object whose pointers
 * cannot be rebased is refused.
 */
#include "r3d/object_copy.h"

#include "r3d/pipeline.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

TEST(ObjectCopy, TheCopyHasItsOwnRecordsAndThePipelineOnItLeavesTheOriginalAlone)
{
    render_size_scope size(320, 240);
    object_fixture cube(cube_points(0, 0, 0, 5), cube_faces());
    obj3d_copy copy;
    ASSERT_TRUE(obj3d_copy_make(copy, cube.obj));
    ASSERT_EQ(copy.obj.face_count, 12);
    ASSERT_EQ(copy.obj.record_count, 8 + 12);
    for (int k = 0; k < 12; ++k) {
        const obj3d_face &f = copy.obj.faces[k];
        for (int c = 0; c < 3; ++c) {
            // Same vertex as the original's corner, but the copy's record of it.
            EXPECT_EQ(f.corner[c] - copy.obj.vertices, cube.faces[k].corner[c] - cube.obj.vertices);
            EXPECT_NE(f.corner[c], cube.faces[k].corner[c]);
        }
        EXPECT_EQ(f.normal - copy.obj.vertices, 8 + k);
    }
    float camera[16];
    matrix_identity(camera);
    matrix_translate(camera, 0, 0, -1000);
    r3d_set_near_clip(1, 1);
    r3d_set_far_clip(1, 2000);
    obj3d_cull_flags(1, &copy.obj, camera);
    obj3d_transform_deform(&copy.obj, camera, nullptr);
    obj3d_project_all(&copy.obj);
    // The camera stands at z = -1000 and vertex 0 at z = -5, so its depth is -5 + 1000 = 995.
    EXPECT_FLOAT_EQ(copy.obj.vertices[0].cam_z, 995.0f);
    EXPECT_EQ(copy.obj.vertices[0].screen_x, 139); // 160 - 5 * 4096 / 995
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cube.records[static_cast<size_t>(i)].cam_z, 0.0f);
        EXPECT_EQ(cube.records[static_cast<size_t>(i)].screen_x, 0);
    }
    // A moved copy keeps pointing into its own records.
    obj3d_copy moved = std::move(copy);
    EXPECT_EQ(moved.obj.faces[3].corner[1], &moved.records[static_cast<size_t>(cube_faces()[3][1])]);
}

TEST(ObjectCopy, AFacePointingOutsideTheRecordsIsRefused)
{
    object_fixture tri({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    obj3d_vertex stray{};
    // stray lies outside tri.records, so it has no index to carry over to the copy. The refusal
    // must leave the copy empty, not half filled.
    tri.faces[0].corner[2] = &stray;
    obj3d_copy copy;
    EXPECT_FALSE(obj3d_copy_make(copy, tri.obj));
    EXPECT_EQ(copy.obj.face_count, 0);
    EXPECT_TRUE(copy.faces.empty());
}
