/*
 * Checks how mesh_model_sort_by_material splits a model's triangles into runs of one material and
 * orders them by opacity. model_of prepares a model without loading a file or setting any
 * geometry, the sort fills runs and run_count, and expect_runs compares both in order.
 */
#include "demo/toolkit/mesh_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// first_index counts index entries, three per triangle, while count is in triangles: {6, 2, 1}
// starts at triangle 2 and covers triangles 2 and 3 with material 1.
struct expected_run {
    int32_t first_index;
    int32_t count;
    int material;
};

// A model with the given material opacities and one material index per triangle.
mesh_model model_of(const std::vector<float> &opacities, const std::vector<int32_t> &face_materials)
{
    mesh_model m;
    mesh_model_construct(&m);
    for (float o : opacities) {
        mesh_material mat;
        mat.opacity = o;
        m.materials.push_back(mat);
    }
    m.face_materials = face_materials;
    m.triangle_count = static_cast<int32_t>(face_materials.size());
    // Returned before sorting, since runs point into the materials of the model that was sorted,
    // and a copy's runs would still point there.
    return m;
}

void expect_runs(const mesh_model &m, const std::vector<expected_run> &runs)
{
    // Stops this helper before the loop could index past the shorter list.
    ASSERT_EQ(m.run_count, static_cast<int32_t>(runs.size()));
    ASSERT_EQ(m.runs.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.runs[i].first_index, runs[i].first_index);
        EXPECT_EQ(m.runs[i].count, runs[i].count);
        EXPECT_EQ(m.runs[i].material, &m.materials[runs[i].material]);
    }
}

} // namespace

TEST(MeshRuns, ConsecutiveTrianglesOfOneMaterial)
{
    struct {
        const char *name;
        std::vector<float> opacities;
        std::vector<int32_t> faces;
        std::vector<expected_run> runs;
    } cases[] = {
        {"no triangles", {1}, {}, {}},
        {"one material", {1}, {0, 0, 0, 0}, {{0, 4, 0}}},
        {"equal runs are not merged", {1, 1}, {0, 0, 1, 1, 0}, {{0, 2, 0}, {6, 2, 1}, {12, 1, 0}}},
        {"most opaque first", {0.5f, 1.0f}, {0, 0, 1}, {{6, 1, 1}, {0, 2, 0}}},
        {"three levels", {0.0f, 0.25f, 0.75f}, {0, 1, 2}, {{6, 1, 2}, {3, 1, 1}, {0, 1, 0}}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        mesh_model m = model_of(c.opacities, c.faces);
        mesh_model_sort_by_material(&m);
        expect_runs(m, c.runs);
        // Whatever the order, the runs cover every triangle once.
        int32_t covered = 0;
        for (const mesh_material_run &r : m.runs)
            covered += r.count;
        EXPECT_EQ(covered, static_cast<int32_t>(c.faces.size()));
    }
}
