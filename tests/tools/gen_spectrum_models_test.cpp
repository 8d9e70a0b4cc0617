// gen_spectrum_models: the spectrum source's five models, read back by the engine's model
// reader and drawn by the spectrum source.
#include "r3d/model3d_read.h"
#include "sources/module_procs.h"
#include "sources/spectrum/spectrum.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(GenSpectrumModels, WritesFiveModelsOfTheirShapesAndSizes)
{
    temp_folder dir;
    EXPECT_EQ(run_tool("gen_spectrum_models", "x.3d teapot"), 2);
    // The counts follow from the shapes. An icosahedron split twice has 20 * 16 = 320 faces and
    // 162 points. A strip of 128 squares has 129 pairs of points, 258, and two triangles a square,
    // 256. The plane's 16 by 16 squares need 17 by 17 points.
    const struct {
        const char *kind;
        int32_t points, faces; // -1: not pinned
        float radius;          // every point at this distance from the centre; 0: not a sphere
        float y_min, y_max;
    } models[] = {
        {"sphere", -1, -1, 6.0f, -6.0f, 6.0f},
        {"geosph", 162, 320, 6.0f, -6.0f, 6.0f},
        {"pyramid", 5, 6, 0.0f, -6.0f, 6.0f},
        {"line_128", 258, 256, 0.0f, -6.0f, 6.0f},
        {"plane", 17 * 17, 16 * 16 * 2, 0.0f, 0.0f, 0.0f},
    };
    for (const auto &m : models) {
        const std::string file = std::string(m.kind) + ".3d";
        ASSERT_EQ(run_tool("gen_spectrum_models", file + " " + m.kind), 0) << m.kind;
        std::ifstream f(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        model3d model{};
        ASSERT_EQ(model3d_read(&model, bytes.data(), bytes.size()), 1) << m.kind;
        ASSERT_EQ(model.object_count, 1) << m.kind;
        const obj3d &o = model.objects[0];
        // The records hold the points first and then one normal for each face, so the points are
        // what is left after taking off the faces. The geosphere, for example, has 482 records,
        // and 482 - 320 = 162. The loop below must stop there, or it would measure normals as
        // points.
        const int32_t points = o.record_count - o.face_count;
        if (m.points >= 0) {
            EXPECT_EQ(points, m.points) << m.kind;
            EXPECT_EQ(o.face_count, m.faces) << m.kind;
        }
        // The sphere's counts are not pinned, so this is what keeps a model without faces from
        // passing.
        EXPECT_GT(o.face_count, 0) << m.kind;
        // The limits start far outside the models, so the first point replaces both. For the plane
        // both must end at 0, which shows that it is flat.
        float lo = 1e9f, hi = -1e9f;
        for (int32_t i = 0; i < points; ++i) {
            const obj3d_vertex &v = o.vertices[i];
            lo = std::fmin(lo, v.y);
            hi = std::fmax(hi, v.y);
            if (m.radius > 0) {
                EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), m.radius, 1e-3f) << m.kind << " " << i;
            }
        }
        EXPECT_NEAR(lo, m.y_min, 1e-3f) << m.kind;
        EXPECT_NEAR(hi, m.y_max, 1e-3f) << m.kind;
        // Every face has area: its normal has unit length.
        for (int32_t k = 0; k < o.face_count; ++k) {
            const obj3d_vertex &n = *o.faces[k].normal;
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-4f) << m.kind << " face " << k;
        }
        // The model is read afresh in each round, so it is released here before the next one. The
        // object and its vertices must not be used after this.
        model3d_release(&model);
    }
}

TEST(GenSpectrumModels, TheSpectrumSourceDrawsEachGeneratedObjectInTheFrame)
{
    source_env env(1280, 720);
    source_data_tree tree;
    const std::string folder = (tree.path() / "dat" / "spectrum").string();
    std::filesystem::create_directories(folder);
    // All five files are written before the deck loads, since the check after the load expects one
    // object in each of the five kept models.
    for (const char *kind : {"sphere", "geosph", "pyramid", "line_128", "plane"})
        ASSERT_EQ(run_tool("gen_spectrum_models", folder + "/" + kind + ".3d " + kind), 0) << kind;
    source_deck deck(env, spectrum_proc, 0);
    ASSERT_TRUE(deck.load("spectrum"));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(spectrum_kept[k].object_count, 1) << k;
    // Sphere, geosphere, pyramid: each drawn whole within the frame, away from its edges.
    for (const std::vector<uint8_t> &keys : std::vector<std::vector<uint8_t>>{{}, {'O'}, {'P'}}) {
        // The models are loaded once, before the loop; a reset and the keys alone choose the shape
        // for each round. With no extra key it is the sphere, with O the geosphere and with P the
        // pyramid.
        deck.reset();
        deck.key_down('5');
        for (uint8_t k : keys)
            deck.key_down(k);
        // The frame is cleared to 0 so that each pixel that is not 0 afterwards comes from this
        // render and not from the shape before.
        deck.fill(0);
        deck.render();
        // The box starts inside out, so the first lit pixel sets all four sides. A frame with
        // nothing drawn would keep these values and pass the four edge checks, so the count of lit
        // pixels is what catches it.
        int32_t lit = 0, x_min = 1280, x_max = -1, y_min = 720, y_max = -1;
        for (int32_t y = 0; y < 720; ++y)
            for (int32_t x = 0; x < 1280; ++x)
                if (deck.pixel(x, y) != 0) {
                    ++lit;
                    x_min = std::min(x_min, x);
                    x_max = std::max(x_max, x);
                    y_min = std::min(y_min, y);
                    y_max = std::max(y_max, y);
                }
        const int shape = keys.empty() ? 0 : keys[0] == 'O' ? 1 : 2;
        EXPECT_GT(lit, 500) << shape;
        // The margins are 100 pixels at the left and right (1280 - 100 = 1180) and 50 at the top
        // and bottom (720 - 50 = 670). A shape cut off by the frame would have lit pixels right at
        // an edge.
        EXPECT_GT(x_min, 100) << shape;
        EXPECT_LT(x_max, 1180) << shape;
        EXPECT_GT(y_min, 50) << shape;
        EXPECT_LT(y_max, 670) << shape;
    }
}

} // namespace
