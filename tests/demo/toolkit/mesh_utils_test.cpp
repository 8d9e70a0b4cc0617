/*
 * Checks the functions that measure, resize, move and flip a mesh_model, and the one that finds
 * the centre of a group. Tests of plain geometry fill the vertices by hand through with_positions,
 * while those that need faces, normals or groups load OBJ text inside a temp_folder. Several
 * expectations are about what must stay unchanged, such as stored bounds or normals.
 */
#include "demo/toolkit/mesh_model.h"
#include "tests/demo/toolkit/obj_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An unbuilt model holding just these vertex positions.
mesh_model with_positions(const std::vector<vec3> &points)
{
    mesh_model m;
    mesh_model_construct(&m);
    for (const vec3 &p : points) {
        // The braces zero the fields that are not set below, so a test can rely on normals and
        // tangents of 0.
        mesh_vertex v{};
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
        m.vertices.push_back(v);
    }
    return m;
}

} // namespace

TEST(MeshUtils, MeasureTheBox)
{
    mesh_model m = with_positions({{-3, 0, 5}, {-1, 2, 5}, {-2, 1, 5}});
    vec3 centre;
    float ex, ey, ez, largest;
    // The centre comes back twice, through the pointer and as the return value.
    vec3 returned = mesh_model_measure_bounds(&m, &centre, &ex, &ey, &ez, &largest);
    EXPECT_EQ(centre.x, -2.0f);
    EXPECT_EQ(centre.y, 1.0f);
    EXPECT_EQ(centre.z, 5.0f);
    EXPECT_EQ(returned.x, -2.0f);
    EXPECT_EQ(ex, 2.0f);
    EXPECT_EQ(ey, 2.0f);
    EXPECT_EQ(ez, 0.0f);
    EXPECT_EQ(largest, 2.0f);
    EXPECT_EQ(m.centre[0], 0.0f); // the stored bounds are not written

    mesh_model empty = with_positions({});
    mesh_model_measure_bounds(&empty, &centre, &ex, &ey, &ez, &largest);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
    EXPECT_EQ(ex, -INFINITY);
    EXPECT_EQ(largest, -INFINITY);
}

TEST(MeshUtils, FitToSize)
{
    // The box is 4 x 2 x 1, so fitting it to 2 scales by 0.5. With centring, (2, 1, 0.5) is
    // subtracted first: (0 - 2) * 0.5 = -1 and (4 - 2) * 0.5 = 1. Without it, the corner at the
    // origin stays.
    struct {
        bool centre;
        float lo[3], hi[3];
        float stored_centre[3];
    } cases[] = {
        {true, {-1, -0.5f, -0.25f}, {1, 0.5f, 0.25f}, {0, 0, 0}},
        {false, {0, 0, 0}, {2, 1, 0.5f}, {1, 0.5f, 0.25f}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.centre);
        mesh_model m = with_positions({{0, 0, 0}, {4, 2, 1}, {1, 1, 0.5f}});
        m.vertices[1].normal[0] = 0.5f;
        mesh_model_fit_to_size(&m, 2.0f, c.centre);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m.vertices[0].position[i], c.lo[i]);
            EXPECT_EQ(m.vertices[1].position[i], c.hi[i]);
            EXPECT_EQ(m.centre[i], c.stored_centre[i]);
        }
        EXPECT_EQ(m.extent[0], 2.0f);
        EXPECT_EQ(m.extent[1], 1.0f);
        EXPECT_EQ(m.extent[2], 0.5f);
        EXPECT_EQ(m.max_extent, 2.0f);
        EXPECT_EQ(m.vertices[1].normal[0], 0.5f); // normals untouched
    }

    mesh_model empty = with_positions({});
    mesh_model_fit_to_size(&empty, 2.0f, true);
    EXPECT_EQ(empty.centre[0], 0.0f);
    EXPECT_EQ(empty.max_extent, -INFINITY);

    // All on one point: nothing to scale, only moved to the origin.
    mesh_model point = with_positions({{3, 4, 5}, {3, 4, 5}});
    // A largest extent of 0 gives no usable factor: 2 / 0 is infinite, and infinity times 0 is
    // NaN, so the zeros below show that no such scaling took place.
    mesh_model_fit_to_size(&point, 2.0f, true);
    EXPECT_EQ(point.vertices[1].position[0], 0.0f);
    EXPECT_EQ(point.vertices[1].position[2], 0.0f);
    EXPECT_EQ(point.max_extent, 0.0f);
}

TEST(MeshUtils, TranslateThenScale)
{
    mesh_model m = with_positions({{1, 1, 1}});
    m.centre[0] = 9;
    vec3 offset{1, 0, 0};
    mesh_model_translate_scale(&m, 2.0f, &offset);
    // (1 + 1) * 2 = 4; scaling first would give 3.
    EXPECT_EQ(m.vertices[0].position[0], 4.0f);
    EXPECT_EQ(m.vertices[0].position[1], 2.0f);
    EXPECT_EQ(m.vertices[0].position[2], 2.0f);
    // The stored centre is not updated, so after this call it no longer describes the vertices.
    EXPECT_EQ(m.centre[0], 9.0f);
}

TEST(MeshUtils, FlipFacesTwiceRestores)
{
    temp_folder dir;
    auto m = load_obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                      "f 1/1 2/2 3/3\nf 2/2 4/1 3/3\n");
    // The plain load leaves no tangents to negate, so they are built before the copies are taken.
    mesh_model_compute_tangents(m.get());
    std::vector<uint32_t> faces = m->faces;
    std::vector<mesh_vertex> vertices = m->vertices;
    mesh_model_flip_faces(m.get());
    // Swapping the last two corners of each triangle reverses its winding and keeps its first
    // corner.
    EXPECT_EQ(m->faces, (std::vector<uint32_t>{faces[0], faces[2], faces[1], faces[3], faces[5], faces[4]}));
    for (size_t i = 0; i < vertices.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m->vertices[i].normal[k], -vertices[i].normal[k]);
            EXPECT_EQ(m->vertices[i].tangent[k], -vertices[i].tangent[k]);
            // The bitangent goes with n x t, which is unchanged when both n and t are negated;
            // handedness stays for the same reason.
            EXPECT_EQ(m->vertices[i].bitangent[k], vertices[i].bitangent[k]);
        }
    EXPECT_EQ(m->vertices[0].handedness, vertices[0].handedness);
    mesh_model_flip_faces(m.get());
    EXPECT_EQ(m->faces, faces);
    // Comparing bytes also catches a 0 that came back as -0.
    EXPECT_EQ(std::memcmp(m->vertices.data(), vertices.data(), vertices.size() * sizeof(mesh_vertex)), 0);
}

TEST(MeshUtils, GroupCentroid)
{
    temp_folder dir;
    auto m = load_obj("v 0 0 0\nv 3 0 0\nv 0 3 0\nv 0 0 3\nv 3 0 3\nv 0 3 3\n"
                      "f 1 2 3\no pair\nf 1 2 3\nf 4 5 6\no none\no last\nf 4 5 6\n");
    // Triangle 0 comes before the first "o" and is in no group. Group 0 is triangles 1 and 2,
    // group 1 is empty, and group 2 is triangle 3.
    ASSERT_EQ(m->group_starts, (std::vector<int32_t>{1, 3, 3, 4}));
    vec4f c = mesh_model_group_centroid(m.get(), 0);
    EXPECT_EQ(c.flag, 1);
    // The two triangle centres are (1, 1, 0) and (1, 1, 3), each taken with 0.33333 for 1/3.
    EXPECT_FLOAT_EQ(c.x, 0.99999f);
    EXPECT_FLOAT_EQ(c.y, 0.99999f);
    EXPECT_FLOAT_EQ(c.z, 1.499985f);
    EXPECT_LT(c.x, 1.0f);
    vec4f last = mesh_model_group_centroid(m.get(), 2);
    // 9 * 0.33333 = 2.99997.
    EXPECT_FLOAT_EQ(last.z, 2.99997f);

    // Four entries bound three groups, so 3 is already out of range: it has a start but no end.
    for (int32_t g : {1, 3, -1, 100}) { // an empty group, and groups that do not exist
        vec4f zero = mesh_model_group_centroid(m.get(), g);
        EXPECT_EQ(zero.flag, 1);
        EXPECT_EQ(zero.x, 0.0f);
        EXPECT_EQ(zero.z, 0.0f);
    }

    mesh_model unbuilt;
    mesh_model_construct(&unbuilt);
    unbuilt.group_starts = {0, 0};
    vec4f none = mesh_model_group_centroid(&unbuilt, 0);
    EXPECT_EQ(none.flag, 1);
    EXPECT_EQ(none.y, 0.0f);
}
