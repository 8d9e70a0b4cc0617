// The black masks of scenes 1 and 4 are left out where their layer is black already: which
// pixels a mask can reach, and the scenes' frames against masks always drawn.
#include "r3d/triangle.h"
#include "sources/kit/kit.h"
#include "tests/r3d/object_fixture.h"
#include "tests/sources/extra3d/extra3d_fixture.h"
#include "tests/support/picture_world.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

using namespace extra3d_test;

constexpr int32_t layer_w = 320, layer_h = 240;

// Two triangles: the first drawn (visibility 1), the second culled.
struct two_faces : object_fixture {
    two_faces()
        : object_fixture({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}, {3, 4, 5}})
    {
        faces[0].visibility = 1;
        faces[1].visibility = 0;
    }
    void screen(int k, std::array<int32_t, 2> a, std::array<int32_t, 2> b, std::array<int32_t, 2> c)
    {
        const std::array<int32_t, 2> p[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            faces[static_cast<size_t>(k)].corner[i]->screen_x = p[i][0];
            faces[static_cast<size_t>(k)].corner[i]->screen_y = p[i][1];
        }
    }
};

class Extra3dMasks : public ::testing::Test {
protected:
    source_env env{layer_w, layer_h};
    std::vector<uint32_t> layer = std::vector<uint32_t>(static_cast<size_t>(layer_w) * layer_h);
    two_faces f;

    // extra3d_layer_dark_under with the one pixel (x, y) lit.
    bool dark_with_lit(int32_t x, int32_t y)
    {
        std::fill(layer.begin(), layer.end(), 0u);
        layer[static_cast<size_t>(y) * layer_w + static_cast<size_t>(x)] = 0x01000000; // byte 3 alone
        return extra3d_layer_dark_under(&f.obj, layer.data());
    }
};

TEST_F(Extra3dMasks, AMaskMattersWhereAnyPixelOfItsFacesBoxWithTwoPixelsAroundIsLit)
{
    f.screen(0, {100, 100}, {140, 100}, {100, 130});
    f.screen(1, {200, 200}, {230, 200}, {200, 230}); // culled: never filled
    std::fill(layer.begin(), layer.end(), 0u);
    EXPECT_TRUE(extra3d_layer_dark_under(&f.obj, layer.data()));
    struct lit_case {
        int32_t x, y;
        bool dark;
    };
    const lit_case cases[] = {
        {110, 105, false}, // inside the triangle
        {139, 129, false}, // in the box, beyond the slanted edge
        {98, 98, false},   {142, 132, false}, // the margin's far corners
        {97, 100, true},   {100, 97, true},   {143, 110, true}, {120, 133, true},
        {210, 210, true},  // under the culled face only
    };
    for (const lit_case &c : cases)
        EXPECT_EQ(dark_with_lit(c.x, c.y), c.dark) << c.x << "," << c.y;

    // Corners off the frame: the box is held to it, its edges included.
    f.screen(0, {-500, 230}, {900, 239}, {160, 900});
    for (const lit_case &c : {lit_case{0, 228, false}, {319, 239, false}, {0, 227, true}})
        EXPECT_EQ(dark_with_lit(c.x, c.y), c.dark) << c.x << "," << c.y;
    // A face wholly off the frame, or none drawn at all, reaches nothing.
    f.screen(0, {-100, -100}, {-50, -100}, {-100, -60});
    EXPECT_TRUE(dark_with_lit(0, 0));
    f.faces[0].visibility = 0;
    f.screen(0, {100, 100}, {140, 100}, {100, 130});
    EXPECT_TRUE(dark_with_lit(110, 105));
}

TEST_F(Extra3dMasks, TheEnginesFillNeverReachesALitPixelOfALayerCalledDark)
{
    // Random triangles, some reaching far off the frame, filled black over a layer with one lit
    // pixel: where the layer was called dark under the face, the fill leaves the pixel lit.
    std::mt19937 rng(14);
    std::uniform_int_distribution<int32_t> x_of(-2 * layer_w + 1, 3 * layer_w - 1);
    std::uniform_int_distribution<int32_t> y_of(-2 * layer_h + 1, 3 * layer_h - 1);
    std::uniform_int_distribution<int32_t> near(-6, 6), px(0, layer_w - 1), py(0, layer_h - 1);
    const uint8_t black[3] = {0, 0, 0};
    int reached = 0, kept = 0;
    for (int i = 0; i < 4000; ++i) {
        const int32_t x = px(rng), y = py(rng);
        // The corners are drawn one by one, so the triangles do not depend on the order a
        // compiler gives a call's arguments.
        std::array<std::array<int32_t, 2>, 3> corner{};
        for (auto &c : corner) {
            if (i % 2 == 0) { // small triangles about the lit pixel
                c[0] = x + near(rng);
                c[1] = y + near(rng);
            } else {
                c[0] = x_of(rng);
                c[1] = y_of(rng);
            }
        }
        f.screen(0, corner[0], corner[1], corner[2]);
        const bool dark = dark_with_lit(x, y);
        tri_fill(layer.data(), 0, &f.faces[0], black);
        const bool lit = layer[static_cast<size_t>(y) * layer_w + static_cast<size_t>(x)] != 0;
        if (dark) {
            EXPECT_TRUE(lit) << i;
            ++kept;
        }
        reached += !lit;
    }
    EXPECT_GT(reached, 100); // the fills do reach lit pixels, and masks are left out too
    EXPECT_GT(kept, 100);
}

// tri_fill under another name: with it in source_draw, every black mask is drawn.
void fill_always(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3])
{
    tri_fill(dst, channel, face, rgb);
}

// tri_fill that leaves black out: the scenes as if no mask were drawn.
void fill_without_masks(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3])
{
    if (rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0)
        tri_fill(dst, channel, face, rgb);
}

TEST(Extra3dMaskedScenes, ScenesOneAndFourGiveTheFramesOfMasksAlwaysDrawn)
{
    // The heads' field of view is that of the full render size.
    constexpr int32_t w = 1280, h = 720;
    source_env env{w, h};
    // Heads small enough to stand apart, and large enough for the copies to hide their
    // neighbours' outlines: the first leaves the masks nothing to do, the second needs them.
    for (const float half : {0.5f, 2.0f}) {
        source_data_tree tree;
        put_models(tree);
        tree.put(model_names[extra3d_head], cubes3ds(2, half));
        source_deck deck(env, extra3d_proc, 1);
        deck.load("extra3d");
        deck.reset();
        picture_world world;
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
            world.deck_frame(0)[i] = static_cast<uint32_t>(i * 2654435761u);
        for (const char *type : {"type,1", "type,4"}) {
            deck.read_line(type);
            auto frame_with = [&](decltype(&::tri_fill) fill) {
                const auto saved = source_draw.tri_fill;
                source_draw.tri_fill = fill;
                deck.fill(0x00808080);
                deck.instance_as<extra3d_state>().frame_count = 1;
                deck.render();
                source_draw.tri_fill = saved;
                return std::vector<uint32_t>(deck.frame(), deck.frame() + w * h);
            };
            for (int32_t age : {500, 3000}) {
                env.set_clock(deck.instance_as<extra3d_state>().start_ms + age);
                const std::vector<uint32_t> skipped = frame_with(tri_fill);
                EXPECT_EQ(skipped, frame_with(fill_always)) << half << " " << type << " " << age;
                // The small heads' masks draw over black alone; the large ones' hide outlines.
                EXPECT_EQ(skipped == frame_with(fill_without_masks), half < 1.0f) << half << " " << type << " " << age;
            }
        }
    }
}

} // namespace
