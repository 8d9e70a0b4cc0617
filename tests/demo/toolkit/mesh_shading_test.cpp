#include "demo/toolkit/mesh_model.h"
#include "tests/demo/toolkit/obj_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

void expect_near3(const float *v, float x, float y, float z)
{
    EXPECT_NEAR(v[0], x, 1e-6f);
    EXPECT_NEAR(v[1], y, 1e-6f);
    EXPECT_NEAR(v[2], z, 1e-6f);
}

const mesh_vertex &corner(const mesh_model &m, size_t triangle, int k)
{
    return m.vertices[m.faces[3 * triangle + k]];
}

} // namespace

TEST(MeshNormals, WindingDecidesTheSide)
{
    temp_folder dir;
    auto ccw = load_obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (const mesh_vertex &v : ccw->vertices)
        expect_near3(v.normal, 0, 0, 1);
    auto cw = load_obj("v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n");
    for (const mesh_vertex &v : cw->vertices)
        expect_near3(v.normal, 0, 0, -1);
    EXPECT_EQ(cw->normal_corners.size(), 3u);
    EXPECT_EQ(cw->normal_corners[1].flag, 1);
    EXPECT_EQ(cw->normal_corners[1].y, 1.0f);
}

TEST(MeshNormals, FacesWeighByTheirArea)
{
    temp_folder dir;
    // At the origin: a triangle of area 0.5 facing +z and one of area 2 facing +x, so the
    // normal is (4, 0, 1)/sqrt(17).
    auto m = load_obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 2 0\nv 0 0 2\nf 1 2 3\nf 1 4 5\n");
    const float r = 1.0f / std::sqrt(17.0f);
    expect_near3(m->vertices[0].normal, 4 * r, 0, r);
    EXPECT_NEAR(m->vertices[0].normal[0], 0.970f, 0.0005f);
    EXPECT_NEAR(m->vertices[0].normal[2], 0.243f, 0.0005f);

    // Running the pass again appends another 3 corners per triangle.
    size_t before = m->normal_corners.size();
    mesh_model_compute_normals(m.get());
    EXPECT_EQ(m->normal_corners.size(), before + 3 * 2);
    expect_near3(m->vertices[0].normal, 4 * r, 0, r);
}

TEST(MeshNormals, SeamsStayWhereVerticesDiffer)
{
    temp_folder dir;
    // Two faces of a roof share an edge, but with different texture coordinates: each keeps
    // its own flat normal instead of an averaged one.
    auto m = load_obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 1\n"
                      "f 1/1 2/1 3/1\nf 1/2 4/2 2/2\n");
    expect_near3(corner(*m, 0, 0).normal, 0, 0, 1);
    expect_near3(corner(*m, 1, 0).normal, 0, 1, 0);
}

TEST(MeshNormals, AVertexWithoutAreaKeepsTheZeroVector)
{
    temp_folder dir;
    auto m = load_obj("v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n");
    for (const mesh_vertex &v : m->vertices)
        expect_near3(v.normal, 0, 0, 0);
}

TEST(MeshTangents, FrameAndHandednessFromTheMapping)
{
    temp_folder dir;
    struct {
        const char *name;
        std::string text;
        float t[3], b[3], handedness;
    } cases[] = {
        {"unmirrored", "vt 0 0\nvt 1 0\nvt 0 1\n", {1, 0, 0}, {0, 1, 0}, -1.0f},
        {"mirrored in u", "vt 0 0\nvt -1 0\nvt 0 1\n", {-1, 0, 0}, {0, -1, 0}, 1.0f},
        {"one shared coordinate", "vt 0.5 0.5\nvt 0.5 0.5\nvt 0.5 0.5\n", {1, 0, 0}, {0, 1, 0}, -1.0f},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = load_obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\n" + c.text + "f 1/1/1 2/2/1 3/3/1\n");
        mesh_model_compute_tangents(m.get());
        EXPECT_TRUE(m->has_tangents);
        for (const mesh_vertex &v : m->vertices) {
            expect_near3(v.tangent, c.t[0], c.t[1], c.t[2]);
            expect_near3(v.bitangent, c.b[0], c.b[1], c.b[2]);
            EXPECT_EQ(v.handedness, c.handedness);
        }
    }
}

TEST(MeshTangents, TheDegenerateMappingTestIsStrict)
{
    temp_folder dir;
    // Corners (0,0,0), (0,1,0), (-1,0,0) facing +z; the regular formula gives a tangent along
    // the first edge (+y), the fallback (1, 0, 0). det = du1 here.
    struct {
        const char *du1;
        float tangent[3];
    } cases[] = {
        {"0.000001", {0, 1, 0}},  // exactly the limit: the regular formula
        {"0.0000009", {1, 0, 0}}, // below it: the fallback
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.du1);
        auto m = load_obj(std::string("v 0 0 0\nv 0 1 0\nv -1 0 0\nvt 0 0\nvt ") + c.du1 +
                          " 0\nvt 0 1\nf 1/1 2/2 3/3\n");
        mesh_model_compute_tangents(m.get());
        expect_near3(corner(*m, 0, 0).tangent, c.tangent[0], c.tangent[1], c.tangent[2]);
    }
}

TEST(MeshTangents, UsesTheFileNormalsAsTheyAre)
{
    temp_folder dir;
    // Summed tangent (1, 0, 1) against the stored normal (0, 0, 2): t - n (n.t) = (1, 0, -3),
    // made unit; bitangent n x t' = (0, 2/sqrt(10), 0).
    auto m = load_obj("v 0 0 0\nv 1 0 1\nv 0 1 0\nvn 0 0 2\nvt 0 0\nvt 1 0\nvt 0 1\n"
                      "f 1/1/1 2/2/1 3/3/1\n");
    mesh_model_compute_tangents(m.get());
    const float r = 1.0f / std::sqrt(10.0f);
    expect_near3(m->vertices[0].tangent, r, 0, -3 * r);
    expect_near3(m->vertices[0].bitangent, 0, 2 * r, 0);
    EXPECT_EQ(m->vertices[0].handedness, -1.0f);
}

TEST(MeshTangents, ATangentAlongTheNormalStaysZero)
{
    temp_folder dir;
    // The fallback tangent (1, 0, 0) on a normal along x vanishes once made perpendicular.
    auto m = load_obj("v 0 0 0\nv 0 1 0\nv 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\n");
    mesh_model_compute_tangents(m.get());
    for (const mesh_vertex &v : m->vertices) {
        expect_near3(v.tangent, 0, 0, 0);
        expect_near3(v.bitangent, 0, 0, 0);
        EXPECT_EQ(v.handedness, -1.0f);
    }
}

TEST(MeshTangents, LoaderBuildsThemForABumpMappedMaterial)
{
    temp_folder dir;
    // Nothing in the loader fills bump_name; a model that has one gets tangents on load.
    temp_folder::write("m.obj", "mtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                "f 1/1 2/2 3/3\n");
    mesh_model m;
    mesh_model_construct(&m);
    m.material_count = 1;
    m.materials.resize(1);
    m.materials[0].bump_name = "bump.tga";
    ASSERT_EQ(mesh_model_load(&m, "m.obj", false), 1);
    EXPECT_TRUE(m.has_tangents);
    expect_near3(m.vertices[0].tangent, 1, 0, 0);
}
