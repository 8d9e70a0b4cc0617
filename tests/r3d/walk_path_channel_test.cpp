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

// Draws each walk of 16 entries (vertex indices) into a grey frame and into its plane, each
// compared when drawn, and returns how many bytes differed; changed counts the plane's bytes
// the walks changed.
int differing_bytes(object_fixture &f, const std::vector<std::vector<int32_t>> &walks, int32_t level, float time,
                    int &changed)
{
    const size_t n = static_cast<size_t>(render_size.width) * render_size.height;
    std::vector<uint32_t> frame(n + static_cast<size_t>(render_size.width), 0);
    std::vector<uint8_t> plane(n), start(n);
    for (size_t i = 0; i < n; ++i) {
        start[i] = plane[i] = static_cast<uint8_t>(i * 7 + i / static_cast<size_t>(render_size.width));
        frame[i] = plane[i] * 0x010101u;
    }
    int differ = 0;
    for (const std::vector<int32_t> &walk : walks) {
        obj3d_walk_path_draw(frame.data(), &f.obj, walk.data(), 16, level, time, 32);
        obj3d_walk_path_draw_channel(plane.data(), &f.obj, walk.data(), 16, level, time, 32);
        for (size_t i = 0; i < n; ++i) {
            differ += frame[i] != plane[i] * 0x010101u;
            frame[i] = plane[i] * 0x010101u;
        }
    }
    changed = 0;
    for (size_t i = 0; i < n; ++i)
        changed += plane[i] != start[i];
    return differ;
}

} // namespace

TEST(WalkPathDrawChannel, CurvesAlongAndAcrossEachSideOfTheFrameGiveTheGreyFrameBytes)
{
    // The segments of a curve that lie beyond one side of the frame are left out of the plane's
    // strips but for their ends: curves along each side, their samples on the last pixels
    // inside it and the first ones beyond it, curves that swing across it and back, and curves
    // that pass behind the camera.
    constexpr int32_t w = 160, h = 120;
    render_size_scope size(w, h);
    struct row {
        const char *what;
        float out[4];             // vertex i this many pixels past the side's edge: out[i % 4]
        float along;              // the odd vertices this many pixels further along the side
        float depth, depth_swing; // the odd vertices this much deeper, the even ones this much nearer
        float time;
    };
    const row rows[] = {
        {"on the last pixel inside", {-0.5f, -0.5f, -0.5f, -0.5f}, 0.0f, 300.0f, 0.0f, 0.0f},
        {"on the last two pixels inside", {-1.5f, -0.6f, -1.5f, -0.6f}, 0.0f, 300.0f, 0.0f, 0.0f},
        {"on the first pixel beyond", {0.5f, 0.5f, 0.5f, 0.5f}, 0.0f, 300.0f, 0.0f, 0.0f},
        {"just across the edge and back", {-0.3f, 0.3f, -0.3f, 0.3f}, 0.0f, 300.0f, 0.0f, 0.0f},
        {"two pixels beyond, close to the camera", {2.0f, 2.0f, 2.0f, 2.0f}, 0.0f, 45.0f, 3.0f, 0.0f},
        {"far beyond", {40.0f, 70.0f, 40.0f, 70.0f}, 0.0f, 300.0f, 100.0f, 0.0f},
        {"far beyond and back inside", {60.0f, 60.0f, 60.0f, -140.0f}, 12.0f, 300.0f, 0.0f, 0.0f},
        {"far beyond and back inside, spread", {60.0f, 60.0f, 60.0f, -140.0f}, 12.0f, 300.0f, 0.0f, -20.0f},
        {"just beyond, reached fast from far inside", {-1000.0f, 1004.0f, 3.0f, 3.0f}, 30.0f, 300.0f, 0.0f, 0.0f},
        {"beyond, at the depth where curves break", {3.0f, 3.0f, 3.0f, 3.0f}, 0.0f, 40.5f, 1.0f, 0.0f},
        {"beyond, in front of the camera and behind it", {5.0f, 5.0f, 5.0f, -15.0f}, 0.0f, 20.0f, 60.0f, 0.0f},
        {"beyond, very deep", {3.0f, 3.0f, 3.0f, 3.0f}, 0.0f, 1e31f, 1e30f, 0.0f},
    };
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    for (const auto most : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2, vector_lanes::lanes::avx512}) {
        vector_lanes::set_widest_lanes(most);
        int changed = 0; // by all the rows' curves
        for (const row &r : rows)
            for (int side = 0; side < 4; ++side) { // left, right, top, bottom
                SCOPED_TRACE(testing::Message() << r.what << ", side " << side << ", lanes " << static_cast<int>(most));
                // Walks of 16 vertices each, running along the side from one end of it to the
                // other, a little apart from one another.
                std::vector<std::array<float, 3>> none(16 * 8, {0, 0, 0});
                object_fixture f(none, {});
                std::vector<std::vector<int32_t>> walks;
                for (int k = 0; k < 8; ++k) {
                    walks.emplace_back();
                    for (int i = 0; i < 16; ++i) {
                        const int v = 16 * k + i;
                        const float along = (side < 2 ? h : w) * (0.05f + 0.8f * static_cast<float>(i) / 15.0f) +
                                            (i % 2 ? r.along : 0.0f);
                        const float out = r.out[i % 4] + 0.13f * static_cast<float>(k);
                        const float sx = side == 0 ? -out : side == 1 ? w + out : along;
                        const float sy = side == 2 ? -out : side == 3 ? h + out : along;
                        const float z = r.depth + (i % 2 ? r.depth_swing : -r.depth_swing);
                        obj3d_vertex &p = f.records[static_cast<size_t>(v)];
                        p.cam_x = (sx - static_cast<float>(w / 2)) * z / 4096.0f;
                        p.cam_y = (static_cast<float>(h / 2) - sy) * z / 4096.0f;
                        p.cam_z = z;
                        walks.back().push_back(v);
                    }
                }
                int changed_here = 0;
                EXPECT_EQ(differing_bytes(f, walks, 255, r.time, changed_here), 0);
                changed += changed_here;
            }
        EXPECT_GT(changed, 2000) << "the curves inside the frame must draw";
    }
}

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

TEST(WalkPathDrawChannel, PathsOfEveryLengthAcrossEachSideGiveTheGreyFrameBytesAtEveryLaneWidth)
{
    // Paths of 3 to 61 points, whose points are fanned out and tested against the sides of the
    // frame eight or sixteen at a time: their last points fill any part of a vector. Four
    // vertices of every five lie a few pixels beyond one side and the fifth far inside, in each
    // of the five places in turn, so that segments lie wholly beyond the side at every place in
    // the path, across each vector's end too, and no vector's points lie as those of the vector
    // before them do. Each curve on the plane must
    // give the grey frame's bytes, and each frame the bytes that the frame drawn one point at a
    // time gets.
    constexpr int32_t w = 160, h = 120;
    render_size_scope size(w, h);
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    const size_t n = static_cast<size_t>(w) * h;
    int changed = 0; // bytes of the planes the curves changed
    for (const float time : {0.0f, -1.5f})
        for (int inside = 0; inside < 5; ++inside)
            for (int side = 0; side < 4; ++side) { // left, right, top, bottom
                std::vector<std::array<float, 3>> none(32, {0, 0, 0});
                object_fixture f(none, {});
                for (int i = 0; i < 32; ++i) {
                    const float out = i % 5 == inside ? -30.0f : 4.0f + static_cast<float>(i % 3);
                    const float along = (side < 2 ? h : w) * (0.1f + 0.025f * static_cast<float>(i));
                    const float sx = side == 0 ? -out : side == 1 ? w + out : along;
                    const float sy = side == 2 ? -out : side == 3 ? h + out : along;
                    const float z = 300.0f + static_cast<float>(i % 5);
                    obj3d_vertex &p = f.records[static_cast<size_t>(i)];
                    p.cam_x = (sx - static_cast<float>(w / 2)) * z / 4096.0f;
                    p.cam_y = (static_cast<float>(h / 2) - sy) * z / 4096.0f;
                    p.cam_z = z;
                }
                for (int32_t m = 3; m <= 32; ++m) {
                    std::vector<int32_t> walk(static_cast<size_t>(m));
                    for (int32_t i = 0; i < m; ++i)
                        walk[static_cast<size_t>(i)] = i;
                    std::vector<uint32_t> one_at_a_time;
                    for (const auto most :
                         {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2, vector_lanes::lanes::avx512}) {
                        SCOPED_TRACE(testing::Message() << "side " << side << ", inside " << inside << ", spread "
                                                        << time << ", " << m << " entries, lanes "
                                                        << static_cast<int>(most));
                        vector_lanes::set_widest_lanes(most);
                        std::vector<uint32_t> frame(n + static_cast<size_t>(w));
                        std::vector<uint8_t> plane(n);
                        for (size_t i = 0; i < n; ++i) {
                            plane[i] = static_cast<uint8_t>(i * 7 + i / static_cast<size_t>(w));
                            frame[i] = plane[i] * 0x010101u;
                        }
                        obj3d_walk_path_draw(frame.data(), &f.obj, walk.data(), m, 255, time, 32);
                        obj3d_walk_path_draw_channel(plane.data(), &f.obj, walk.data(), m, 255, time, 32);
                        int differ = 0;
                        for (size_t i = 0; i < n; ++i) {
                            differ += frame[i] != plane[i] * 0x010101u;
                            changed += plane[i] != static_cast<uint8_t>(i * 7 + i / static_cast<size_t>(w));
                        }
                        EXPECT_EQ(differ, 0);
                        if (one_at_a_time.empty())
                            one_at_a_time = frame;
                        EXPECT_TRUE(frame == one_at_a_time);
                    }
                }
            }
    EXPECT_GT(changed, 100000) << "the curves must draw";
}
