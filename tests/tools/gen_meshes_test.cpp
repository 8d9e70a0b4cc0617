#include "demo/toolkit/mesh_model.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

std::unique_ptr<mesh_model> load(const std::string &path)
{
    auto m = std::make_unique<mesh_model>();
    mesh_model_construct(m.get());
    EXPECT_EQ(mesh_model_load(m.get(), path, false), 1) << path;
    return m;
}

int32_t group_count(const mesh_model &m)
{
    return static_cast<int32_t>(m.group_starts.size()) - 1;
}

int32_t group_triangles(const mesh_model &m, int32_t g)
{
    return m.group_starts[g + 1] - m.group_starts[g];
}

// The box of one group's vertices: lo[3], hi[3].
void group_box(const mesh_model &m, int32_t g, float lo[3], float hi[3])
{
    for (int i = 0; i < 3; ++i)
        lo[i] = INFINITY, hi[i] = -INFINITY;
    for (int32_t t = m.group_starts[g]; t < m.group_starts[g + 1]; ++t)
        for (int k = 0; k < 3; ++k) {
            const float *p = m.vertices[m.faces[3 * t + k]].position;
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
}

} // namespace

TEST(GenMeshes, WritesSixMeshesThatLoadWithOutwardFaces)
{
    temp_folder dir;
    EXPECT_NE(run_tool("gen_meshes", "missing-folder"), 0);
    fs::create_directories("dat/newobjects");
    ASSERT_EQ(run_tool("gen_meshes", "dat/newobjects"), 0);

    for (const char *name : {"human4", "d0", "d1", "dintro2", "dfly", "head"}) {
        SCOPED_TRACE(name);
        auto m = load(std::string("dat//newobjects//") + name + ".obj");
        EXPECT_TRUE(m->built);
        EXPECT_GT(m->triangle_count, 0);
        EXPECT_TRUE(m->has_positions && m->has_texcoords && m->has_normals);
        // Every triangle belongs to a group: drawing the whole mesh draws them all.
        ASSERT_GE(group_count(*m), 1);
        EXPECT_EQ(m->group_starts.front(), 0);
        EXPECT_EQ(m->group_starts.back(), m->triangle_count);
        for (int32_t g = 0; g < group_count(*m); ++g)
            EXPECT_GT(group_triangles(*m, g), 0) << "group " << g;

        // The file's normals are unit and every face runs counter-clockwise seen from the side
        // they point to.
        for (const mesh_vertex &v : m->vertices) {
            float len = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
            ASSERT_NEAR(len, 1.0f, 1e-4f);
        }
        int inward = 0;
        for (int32_t t = 0; t < m->triangle_count; ++t) {
            const mesh_vertex &a = m->vertices[m->faces[3 * t]];
            const mesh_vertex &b = m->vertices[m->faces[3 * t + 1]];
            const mesh_vertex &c = m->vertices[m->faces[3 * t + 2]];
            float e1[3], e2[3], n[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i) {
                e1[i] = b.position[i] - a.position[i];
                e2[i] = c.position[i] - a.position[i];
                n[i] = a.normal[i] + b.normal[i] + c.normal[i];
            }
            float geometric[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                  e1[0] * e2[1] - e1[1] * e2[0]};
            if (geometric[0] * n[0] + geometric[1] * n[1] + geometric[2] * n[2] < 0)
                ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(GenMeshes, FigureMeshHasTheGroupsTheFigureDraws)
{
    temp_folder dir;
    fs::create_directories("out");
    ASSERT_EQ(run_tool("gen_meshes", "out"), 0);
    auto m = load("out/human4.obj");
    ASSERT_EQ(group_count(*m), 19); // groups 0..18 of the figure's part table

    float lo[3], hi[3];
    // Thighs and shins hang from their joint down the body (+y in the part frame).
    for (int32_t g : {3, 4, 5}) {
        group_box(*m, g, lo, hi);
        EXPECT_GT(lo[1], -0.05f) << g;
        EXPECT_GT(hi[1], 0.35f) << g;
    }
    // Upper arms, forearms, hands and collars lie along x, centred on their joint.
    for (int32_t g : {8, 9, 10, 11, 12, 13, 14, 15}) {
        group_box(*m, g, lo, hi);
        EXPECT_GT(hi[0] - lo[0], 1.5f * (hi[1] - lo[1])) << g;
        EXPECT_NEAR(hi[0] + lo[0], 0.0f, 1e-4f) << g;
    }
    // Feet point forward (+z) and the head is taller than it is wide.
    group_box(*m, 0, lo, hi);
    EXPECT_GT(hi[2] - lo[2], 1.5f * (hi[0] - lo[0]));
    group_box(*m, 18, lo, hi);
    EXPECT_GT(hi[1] - lo[1], hi[0] - lo[0]);
}

TEST(GenMeshes, IntroMeshHasThreeStagesFromFullToOutline)
{
    temp_folder dir;
    fs::create_directories("out");
    ASSERT_EQ(run_tool("gen_meshes", "out"), 0);
    auto m = load("out/dintro2.obj");
    ASSERT_GE(group_count(*m), 3);
    EXPECT_GT(group_triangles(*m, 0), group_triangles(*m, 1));
    EXPECT_GT(group_triangles(*m, 1), group_triangles(*m, 2));
    float lo[3], hi[3];
    for (int32_t g = 0; g < 3; ++g) { // flat layers in the horizontal plane
        group_box(*m, g, lo, hi);
        EXPECT_LT(hi[1] - lo[1], 0.2f * (hi[0] - lo[0])) << g;
    }

    auto fly = load("out/dfly.obj");
    EXPECT_NEAR(fly->extent[1], 19.5f, 0.3f); // its copy is drawn 19.5 above it
}
