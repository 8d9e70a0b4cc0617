// gen_3dview: the mk-3d model list and its models, read back by the engine's model readers
// and by mk-3d itself.
#include "core/frames.h"
#include "r3d/model3d_read.h"
#include "r3d/model3ds_read.h"
#include "sources/mk3d/mk3d.h"
#include "sources/module_procs.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Checks the generator's output twice. The first test writes each kind into a temporary folder,
// parses the models through read_model, and compares counts, sizes and face corners with figures
// that follow from each shape's construction. The second writes the same kinds into a source data
// tree under fixed file names, lets mk-3d load them, and inspects its model and keyframe tables.
// In both, the tool has to finish with status 0 before anything reads its files.
std::vector<uint8_t> bytes_of(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Owns one parsed model and releases it at the end of its scope. The studio flag picks the 3DS
// reader instead of the .3d one. object() takes the first object unchecked, so the file has to
// hold at least one.
struct read_model {
    model3d model{};
    explicit read_model(const std::string &path, bool studio = false)
    {
        const std::vector<uint8_t> b = bytes_of(path);
        const int ok = studio ? model3ds_read(&model, b.data(), b.size()) : model3d_read(&model, b.data(), b.size());
        // A constructor can't use ASSERT, which returns from the function, so a failed read is
        // recorded and the test goes on.
        EXPECT_EQ(ok, 1) << path;
    }
    ~read_model() { model3d_release(&model); }
    const obj3d &object() const { return model.objects[0]; }
    // The records hold the points plus one record for each face. For the cube, 36 records less 12
    // faces leave 24 points.
    int32_t points() const { return object().record_count - object().face_count; }
};

float length(const obj3d_vertex &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(Gen3dview, WritesTheListAndModelsThatTheReadersTake)
{
    temp_folder dir;
    EXPECT_EQ(run_tool("gen_3dview", "x.3d teapot"), 2);
    for (const char *kind : {"list", "cube", "icosphere", "torus", "blob0", "blob1", "blob2", "blob3"})
        ASSERT_EQ(run_tool("gen_3dview", std::string(kind) + ".out " + kind), 0) << kind;

    {
        read_model cube("cube.out");
        ASSERT_EQ(cube.model.object_count, 1);
        // Six sides with four corners of their own make 24 points, and two triangles a side make
        // 12 faces.
        EXPECT_EQ(cube.points(), 24);
        EXPECT_EQ(cube.object().face_count, 12);
        for (int i = 0; i < 24; ++i) {
            const obj3d_vertex &v = cube.object().vertices[i];
            EXPECT_FLOAT_EQ(std::fabs(v.x), 30.0f);
            EXPECT_FLOAT_EQ(std::fabs(v.y), 30.0f);
            EXPECT_FLOAT_EQ(std::fabs(v.z), 30.0f);
            EXPECT_TRUE(v.u == 0.0f || v.u == 1.0f);
        }
        // Every face has area: its normal has unit length.
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(length(*cube.object().faces[k].normal), 1.0f, 1e-5f) << k;
    }
    {
        read_model ball("icosphere.out", true);
        EXPECT_EQ(ball.points(), 162); // 10 x 4^2 + 2
        // Two rounds of splitting each triangle into four: 20 x 4 x 4 = 320.
        EXPECT_EQ(ball.object().face_count, 320);
        for (int i = 0; i < ball.points(); ++i)
            EXPECT_NEAR(length(ball.object().vertices[i]), 40.0f, 1e-3f);
    }
    {
        // The ring lies around the vertical axis: y stays within the tube's radius.
        read_model ring("torus.out");
        // 24 steps around the ring and 12 around the tube, each with one extra point to close the
        // seam: 25 x 13 = 325.
        EXPECT_EQ(ring.points(), 25 * 13);
        EXPECT_EQ(ring.object().face_count, 24 * 12 * 2);
        float y_max = 0, xz_max = 0;
        for (int i = 0; i < ring.points(); ++i) {
            const obj3d_vertex &v = ring.object().vertices[i];
            y_max = std::fmax(y_max, std::fabs(v.y));
            xz_max = std::fmax(xz_max, std::sqrt(v.x * v.x + v.z * v.z));
        }
        EXPECT_NEAR(y_max, 12.0f, 1e-3f);
        // The tube's centre runs 32 units from the axis, and its radius of 12 brings the outer
        // edge to 44.
        EXPECT_NEAR(xz_max, 44.0f, 1e-3f);
    }
    {
        // The keyframe family: one grid, so the same points and the same corners of every face.
        read_model pose0("blob0.out");
        EXPECT_EQ(pose0.points(), 17 * 13);
        // The bands at the two poles have one triangle per step, the ten between them two: 32 +
        // 320 = 352.
        EXPECT_EQ(pose0.object().face_count, 16 * 2 + 16 * 10 * 2);
        EXPECT_NEAR(length(pose0.object().vertices[40]), 36.0f, 1e-3f);
        for (const char *name : {"blob1.out", "blob2.out", "blob3.out"}) {
            read_model pose(name);
            ASSERT_EQ(pose.points(), pose0.points()) << name;
            ASSERT_EQ(pose.object().face_count, pose0.object().face_count) << name;
            // Corners point into each model's own vertices, so their indices are compared, not
            // their addresses.
            for (int k = 0; k < pose0.object().face_count; ++k)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(pose.object().faces[k].corner[c]->index, pose0.object().faces[k].corner[c]->index);
            int moved = 0;
            // Each comparison adds 0 or 1. More than 50 of the 221 points must shift in x, or the
            // poses would hardly differ.
            for (int i = 0; i < pose0.points(); ++i)
                moved += std::fabs(pose.object().vertices[i].x - pose0.object().vertices[i].x) > 0.5f;
            EXPECT_GT(moved, 50) << name;
        }
    }
}

TEST(Gen3dview, MkThreeDLoadsTheGeneratedListWithItsFamily)
{
    source_env env(32, 24);
    source_data_tree tree;
    const std::string folder = (tree.path() / "dat" / "3dview").string();
    std::filesystem::create_directories(folder);
    const struct {
        const char *kind, *file;
    } files[] = {{"list", "list.txt"},   {"cube", "cube.3d"},   {"icosphere", "icosphere.3ds"}, {"torus", "torus.3d"},
                 {"blob0", "blob0.3d"}, {"blob1", "blob1.3d"}, {"blob2", "blob2.3d"},          {"blob3", "blob3.3d"}};
    for (const auto &f : files)
        ASSERT_EQ(run_tool("gen_3dview", folder + "/" + f.file + " " + f.kind), 0) << f.kind;
    source_deck deck(env, mk3d_proc, 0);
    ASSERT_TRUE(deck.load("mk-3d"));
    // Eight files less the list itself.
    ASSERT_EQ(mk3d_model_count, 7);
    for (int32_t m = 0; m < 7; ++m)
        for (int c = 0; c < 4; ++c)
            EXPECT_NE(mk3d_model_object(2, m, c), nullptr) << m;
    EXPECT_STREQ(mk3d_model_name(1), "3dview\\icosphere.3ds");
    // This is the index of the last family, so 0 means there is exactly one.
    EXPECT_EQ(mk3d_interpol_last, 0);
    EXPECT_EQ(mk3d_interpol[0].count, 4);
    EXPECT_EQ(mk3d_interpol[0].loop, 1);
    // The blobs follow the cube, icosphere and torus, which take models 0 to 2, so the family
    // starts at 3.
    EXPECT_EQ(mk3d_interpol[0].model[0], 3);
    EXPECT_EQ(mk3d_interpol[0].step_ms[1], 900);
    // Models outside a family carry -1.
    for (int32_t m : {0, 1, 2})
        EXPECT_EQ(mk3d_model_interpol[m], -1);
}

} // namespace
