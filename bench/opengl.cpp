// OpenGL on the context the demo part draws with (Mesa's software driver under a virtual
// display here): the read-back of a 1280 x 720 frame from an offscreen target into memory,
// and one draw of a mesh of 20,000 triangles (a 100 x 100 grid over the whole target, one
// group, positions, texture coordinates and normals from client memory) finished on the
// GPU. Each is timed beside a memcpy of the frame (paired.h). Without an X display, or with
// no OpenGL context to be had, the benchmarks report that and time nothing.
#include "bench/support/paired.h"
#include "demo/toolkit/mesh_model.h"
#include "platform/gl.h"
#include "tests/support/gl_target.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

// A hidden window's context with a 1280 x 720 offscreen target bound, made once.
struct gl_scene {
    gl_test_context gl;
    std::unique_ptr<gl_test_target> target;
    mesh_model grid;
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * H);

    gl_scene()
    {
        if (!gl.ok())
            return;
        target = std::make_unique<gl_test_target>(W, H);
        glEnable(GL_DEPTH_TEST);
        make_grid(100);
    }

    // An n x n grid of quads over the clip square, two triangles each.
    void make_grid(int n)
    {
        mesh_model_construct(&grid);
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) {
                mesh_vertex v{};
                v.position[0] = -1.0f + 2.0f * x / n;
                v.position[1] = -1.0f + 2.0f * y / n;
                v.position[2] = 0.25f * ((x + y) % 3) / 3.0f;
                v.texcoord[0] = static_cast<float>(x) / n;
                v.texcoord[1] = static_cast<float>(y) / n;
                v.normal[2] = 1.0f;
                grid.vertices.push_back(v);
            }
        auto at = [n](int x, int y) { return static_cast<uint32_t>(y * (n + 1) + x); };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (uint32_t i : {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)})
                    grid.faces.push_back(i);
        grid.triangle_count = 2 * n * n;
        grid.group_starts = {0, grid.triangle_count};
        grid.has_positions = grid.has_texcoords = grid.has_normals = true;
        grid.built = true;
    }
};

gl_scene &scene()
{
    static gl_scene s;
    return s;
}

void BM_ReadBackFrame(benchmark::State &state)
{
    gl_scene &s = scene();
    if (!s.gl.ok()) {
        state.SkipWithError(("no OpenGL context: " + s.gl.reason()).c_str());
        return;
    }
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    paired::run(state, [&] {
        glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, s.frame.data());
        benchmark::DoNotOptimize(s.frame.data());
    });
}

void BM_MeshDraw(benchmark::State &state)
{
    gl_scene &s = scene();
    if (!s.gl.ok()) {
        state.SkipWithError(("no OpenGL context: " + s.gl.reason()).c_str());
        return;
    }
    glColor4f(1, 1, 1, 1);
    paired::run(
        state, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); glFinish(); },
        [&] {
            mesh_model_draw(&s.grid, -1);
            glFinish();
        });
}

} // namespace

BENCHMARK(BM_ReadBackFrame)->Name("opengl/read_back_1280x720")->UseManualTime();
BENCHMARK(BM_MeshDraw)->Name("opengl/mesh_draw_20000_triangles")->UseManualTime();
