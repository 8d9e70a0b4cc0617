// The walk curve drawn into one byte plane must give every pixel the byte that the curve drawn
// into a grey frame gives each of its colour bytes.
#include "r3d/face_walk.h"

#include "gfx/vector_lanes.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Camera-space vertices in a box around (0, 0, depth), spread wide in x and y and deep in
// depth: a small box puts many samples of a curve on one pixel and many more one pixel from the
// last, a wide one gives long pieces that leave the frame, and one deep across depth 40 breaks
// the curve into runs.
void place_in_box(object_fixture &f, float depth, float wide, float deep)
{
    uint32_t seed = 917;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f - 0.5f; // -0.5..0.5
    };
    for (obj3d_vertex &v : f.records) {
        v.cam_x = wide * next();
        v.cam_y = wide * next();
        v.cam_z = depth + deep * next();
    }
}

} // namespace

TEST(WalkPathDrawChannel, GivesEachByteWhatTheGreyFrameGetsInEveryChannel)
{
    constexpr int32_t w = 160, h = 120;
    render_size_scope size(w, h);
    struct row {
        const char *what;
        float depth, wide, deep, time;
        int32_t level;
    };
    const row rows[] = {
        {"tiny box: most samples repeat a pixel or move one", 300.0f, 0.8f, 0.4f, 0.0f, 255},
        {"small box, spread out", 300.0f, 3.0f, 1.5f, 3.0f, 96},
        {"small box, spread inwards", 300.0f, 3.0f, 1.5f, -40.0f, 600},
        {"wide box: long pieces, many beyond the frame", 300.0f, 80.0f, 40.0f, 0.0f, -100},
        {"runs broken at depth 40 that start again on the pixel they left", 45.0f, 0.1f, 20.0f, 0.0f, 255},
    };
    // Each row with the samples joined one at a time and, where the processor has them, four
    // and eight at a time.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    std::vector<std::array<float, 3>> none(120, {0, 0, 0});
    for (const auto most : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2, vector_lanes::lanes::avx512}) {
        vector_lanes::set_widest_lanes(most);
        for (const row &r : rows) {
            SCOPED_TRACE(testing::Message() << r.what << ", lanes " << static_cast<int>(most));
            object_fixture f(none, {});
            place_in_box(f, r.depth, r.wide, r.deep);
            // A grey picture of every byte value, so that blends that only keep a byte show. The
            // curves are drawn one after another over it, each compared when drawn, before later
            // curves can cover what it did.
            std::vector<uint32_t> frame(static_cast<size_t>(w) * (h + 1), 0);
            std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
            for (size_t i = 0; i < plane.size(); ++i) {
                plane[i] = static_cast<uint8_t>(i * 7 + i / w);
                frame[i] = plane[i] * 0x010101u;
            }
            int differ = 0;
            // Walks of 16 entries as the face callbacks draw them, and of 32, whose curves of up
            // to 580 samples are handed over in several runs.
            for (const int32_t m : {16, 32})
                for (int walk_start = 0; walk_start < 100; ++walk_start) {
                    std::vector<int32_t> walk(static_cast<size_t>(m));
                    for (size_t i = 0; i < walk.size(); ++i)
                        walk[i] = static_cast<int32_t>((walk_start * 13 + i * 29) % none.size());
                    obj3d_walk_path_draw(frame.data(), &f.obj, walk.data(), m, r.level, r.time, 32);
                    obj3d_walk_path_draw_channel(plane.data(), &f.obj, walk.data(), m, r.level, r.time, 32);
                    for (size_t i = 0; i < plane.size(); ++i) {
                        differ += frame[i] != plane[i] * 0x010101u;
                        frame[i] = plane[i] * 0x010101u; // the next curve from the same picture
                    }
                }
            int changed = 0;
            for (size_t i = 0; i < plane.size(); ++i)
                changed += plane[i] != static_cast<uint8_t>(i * 7 + i / w);
            EXPECT_EQ(differ, 0);
            EXPECT_GT(changed, 50) << "the curves must draw";
        }
    }
}
