// The software rasteriser on a 1280 x 720 frame: opaque, blended and perspective-textured
// fills of 256 triangles a time, small (edges up to 16 pixels), medium (up to 100), large
// (up to 600) and a mix of 70 % small, 25 % medium and 5 % large. Triangles lie mostly
// inside the frame; about one in ten crosses its border. Each batch is timed beside a memcpy
// of the frame (paired.h).
#include "bench/support/paired.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "r3d/triangle.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;
// A batch draws 256 triangles, so 16 batches pass through a set before it repeats.
constexpr int set_size = 4096;

// face.corner points into the v of the same element, so a copied or relocated corner_set would
// still refer to the old corners.
struct corner_set {
    obj3d_vertex v[3];
    obj3d_face face;
};

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    std::vector<uint32_t> texels = std::vector<uint32_t>(256 * 256);
    picture texture{};
    std::vector<corner_set> sets[4]; // small, medium, large, mix

    scene()
    {
        render_size = {W, H};
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<uint32_t>(i) * 2654435761u;
        texture.type = 2;
        texture.width = 256;
        texture.height = 256;
        texture.pixels = reinterpret_cast<uint8_t *>(texels.data());
        // The fixed seed gives the same triangles in every run; adding, removing or reordering a
        // draw from rng changes all that follow.
        std::mt19937 rng(622);
        const int reach[3] = {16, 100, 600};
        for (int kind = 0; kind < 4; ++kind) {
            // Sized before filling, since growing the vector later would move the corners that the
            // faces point to.
            sets[kind].resize(set_size);
            for (corner_set &s : sets[kind]) {
                int r = reach[kind];
                if (kind == 3) {
                    // p runs from 0 to 99: 0 to 69 picks small, 70 to 94 medium, 95 to 99 large.
                    int p = static_cast<int>(rng() % 100);
                    r = reach[p < 70 ? 0 : p < 95 ? 1 : 2];
                }
                int cx = static_cast<int>(rng() % W), cy = static_cast<int>(rng() % H);
                for (int i = 0; i < 3; ++i) {
                    obj3d_vertex &v = s.v[i];
                    v = {};
                    // Each offset lies in -r to r: with r = 16, rng() % 33 gives 0 to 32, less 16.
                    // A centre at x = 3 can thus put a corner at -13, outside the frame.
                    v.screen_x = cx + static_cast<int>(rng() % (2 * r + 1)) - r;
                    v.screen_y = cy + static_cast<int>(rng() % (2 * r + 1)) - r;
                    // Dividing by 999 makes both ends reachable, 0.0 and 1.0.
                    v.u = static_cast<float>(rng() % 1000) / 999.0f;
                    v.v = static_cast<float>(rng() % 1000) / 999.0f;
                    // Depth differs from corner to corner, from 100 to 499, and is never zero.
                    v.cam_z = 100.0f + static_cast<float>(rng() % 400);
                    s.face.corner[i] = &v;
                }
                s.face.texture = &texture;
            }
        }
    }
};

scene &the_scene()
{
    // Built in place on first use and shared by all the benchmarks; faces hold the address of its
    // texture, so it must not be copied or moved.
    static scene s;
    return s;
}

const char *const kind_names[4] = {"small", "medium", "large", "mix"};

template <typename Draw>
void run(benchmark::State &state, Draw draw)
{
    // Fetched before the timed part, so that building the scene is not measured.
    scene &s = the_scene();
    const int kind = static_cast<int>(state.range(0));
    const std::vector<corner_set> &set = s.sets[kind];
    size_t i = 0;
    paired::run(state, [&] {
        for (int k = 0; k < 256; ++k) {
            draw(s.frame.data(), &set[i].face);
            // i lives outside the lambda, so each batch goes on where the last one stopped.
            i = (i + 1) % set.size();
        }
    });
    state.SetLabel(kind_names[kind]);
}

const uint8_t colour[3] = {200, 120, 40};

void tri_fill_opaque(benchmark::State &state)
{
    run(state, [](uint32_t *dst, const obj3d_face *f) { tri_fill(dst, 0, f, colour); });
}

void tri_fill_blended(benchmark::State &state)
{
    run(state, [](uint32_t *dst, const obj3d_face *f) { tri_fill_alpha(dst, 0, f, colour, 128); });
}

void tri_fill_textured(benchmark::State &state)
{
    run(state, [](uint32_t *dst, const obj3d_face *f) { tri_textured(dst, 0, f); });
}

// The arguments 0 to 3 index both sets and kind_names, whose orders must agree.
PAIRED_BENCHMARK(tri_fill_opaque)->DenseRange(0, 3);
PAIRED_BENCHMARK(tri_fill_blended)->DenseRange(0, 3);
PAIRED_BENCHMARK(tri_fill_textured)->DenseRange(0, 3);

} // namespace
