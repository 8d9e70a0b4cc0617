// The walk curve drawn into one byte plane must give every pixel the byte that the curve drawn
// into a grey frame gives each of its colour bytes.
#include "r3d/face_walk.h"

#include "tests/r3d/object_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Camera-space vertices in a box of half width spread around (0, 0, depth): a small box puts
// many samples of a curve on one pixel and many more one pixel from the last, a wide one gives
// long pieces that leave the frame.
void place_in_box(object_fixture &f, float depth, float spread)
{
    uint32_t seed = 917;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f - 0.5f; // -0.5..0.5
    };
    for (obj3d_vertex &v : f.records) {
        v.cam_x = 2.0f * spread * next();
        v.cam_y = 2.0f * spread * next();
        v.cam_z = depth + spread * next();
    }
}

} // namespace

TEST(WalkPathDrawChannel, GivesEachByteWhatTheGreyFrameGetsInEveryChannel)
{
    constexpr int32_t w = 160, h = 120;
    render_size_scope size(w, h);
    struct row {
        const char *what;
        float depth, spread, time;
        int32_t level;
    };
    const row rows[] = {
        {"tiny box: most samples repeat a pixel or move one", 300.0f, 0.4f, 0.0f, 255},
        {"small box, spread out", 300.0f, 1.5f, 3.0f, 96},
        {"small box, spread inwards", 300.0f, 1.5f, -40.0f, 600},
        {"wide box: long pieces, many beyond the frame", 300.0f, 40.0f, 0.0f, -100},
    };
    std::vector<std::array<float, 3>> none(120, {0, 0, 0});
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        object_fixture f(none, {});
        place_in_box(f, r.depth, r.spread);
        // A grey picture of every byte value, so that blends that only keep a byte show.
        std::vector<uint32_t> frame(static_cast<size_t>(w) * (h + 1), 0);
        std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < plane.size(); ++i) {
            plane[i] = static_cast<uint8_t>(i * 7 + i / w);
            frame[i] = plane[i] * 0x010101u;
        }
        for (int walk_start = 0; walk_start < 40; ++walk_start) {
            std::vector<int32_t> walk(16);
            for (size_t i = 0; i < walk.size(); ++i)
                walk[i] = static_cast<int32_t>((walk_start * 13 + i * 29) % none.size());
            obj3d_walk_path_draw(frame.data(), &f.obj, walk.data(), 16, r.level, r.time, 32);
            obj3d_walk_path_draw_channel(plane.data(), &f.obj, walk.data(), 16, r.level, r.time, 32);
        }
        int differ = 0, changed = 0;
        for (size_t i = 0; i < plane.size(); ++i) {
            changed += (frame[i] & 0xFFu) != static_cast<uint8_t>(i * 7 + i / w);
            differ += frame[i] != plane[i] * 0x010101u;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(changed, 50) << "the curves must draw";
    }
}
