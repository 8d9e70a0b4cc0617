#include "r3d/face_walk.h"

#include "gfx/vector_lanes.h"
#include "platform/platform.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

TEST(FaceWalks, OneStepGivesTheCornersInFaceOrder)
{
    object_fixture f(cube_points(0, 0, 0, 1), cube_faces());
    std::vector<int32_t> out(36, -1);
    obj3d_face_walks(out.data(), &f.obj, 1);
    std::vector<int32_t> corners;
    for (const auto &face : cube_faces())
        corners.insert(corners.end(), face.begin(), face.end());
    EXPECT_EQ(out, corners);
    // steps 0 and below write one index per walk as well.
    std::fill(out.begin(), out.end(), -1);
    obj3d_face_walks(out.data(), &f.obj, -3);
    EXPECT_EQ(out, corners);
}

TEST(FaceWalks, StepsMoveAlongEdgesAndRepeatForASeed)
{
    object_fixture f(cube_points(0, 0, 0, 1), cube_faces());
    const int steps = 4;
    std::vector<int32_t> out(36 * steps + 1, -1);
    sys_srand(622);
    obj3d_face_walks(out.data(), &f.obj, steps);
    EXPECT_EQ(out.back(), -1) << "writes exactly 3 * faces * steps entries";
    for (size_t w = 0; w < 36; ++w) {
        const int32_t *walk = &out[w * steps];
        EXPECT_EQ(walk[0], cube_faces()[w / 3][w % 3]);
        for (int i = 1; i < steps; ++i) {
            ASSERT_NE(walk[i], walk[i - 1]);
            // Neighbours of a walk share a face.
            bool shared = false;
            for (const auto &face : cube_faces())
                shared |= std::count(face.begin(), face.end(), walk[i]) && std::count(face.begin(), face.end(), walk[i - 1]);
            EXPECT_TRUE(shared);
        }
    }
    std::vector<int32_t> again(out.size(), -1);
    sys_srand(622);
    obj3d_face_walks(again.data(), &f.obj, steps);
    EXPECT_EQ(again, out);
}

TEST(FaceWalks, NoFacesWriteNothingAndADegenerateFaceRepeatsItsVertex)
{
    object_fixture empty(cube_points(0, 0, 0, 1), {});
    int32_t marker = -7;
    obj3d_face_walks(&marker, &empty.obj, 5);
    EXPECT_EQ(marker, -7);

    object_fixture point({{0, 0, 0}}, {{0, 0, 0}});
    std::vector<int32_t> out(9, -1);
    obj3d_face_walks(out.data(), &point.obj, 3);
    EXPECT_EQ(out, std::vector<int32_t>(9, 0));
}

namespace {

// The walks as the rule states them, scanning every face at every step: the reference for
// the walker's face index. start_previous: the starting face counts as the one just crossed.
std::vector<int32_t> scanned_walks(const obj3d &o, int steps, bool start_previous, uint32_t seed)
{
    uint32_t state = seed;
    std::vector<int32_t> out;
    for (int32_t k = 0; k < o.face_count; ++k)
        for (int c = 0; c < 3; ++c) {
            const obj3d_vertex *v = o.faces[k].corner[c];
            const obj3d_face *previous = start_previous ? &o.faces[k] : nullptr;
            out.push_back(v->index);
            for (int i = 1; i < steps; ++i) {
                std::vector<const obj3d_face *> found;
                for (int32_t f = 0; f < o.face_count; ++f) {
                    const obj3d_face &face = o.faces[f];
                    if (found.size() < 8 && (face.corner[0] == v || face.corner[1] == v || face.corner[2] == v))
                        found.push_back(&face);
                }
                const int n = static_cast<int>(found.size());
                const obj3d_face *g = found[sys_rand_next(&state) % n];
                for (int again = 0; again < 7 && g == previous; ++again)
                    g = found[sys_rand_next(&state) % n];
                const obj3d_vertex *w = v;
                while (w == v)
                    w = g->corner[sys_rand_next(&state) % 3];
                v = w;
                previous = g;
                out.push_back(v->index);
            }
        }
    return out;
}

// A fan of 12 triangles around vertex 0 (so only its 8 lowest faces can be entered from
// it), closed into a cone by a ring of outer triangles to a tip.
object_fixture *fan_cone()
{
    std::vector<std::array<float, 3>> p{{0, 0, 0}};
    std::vector<std::array<int, 3>> f;
    for (int i = 0; i < 12; ++i)
        p.push_back({std::cos(i * 0.5236f), std::sin(i * 0.5236f), 0});
    p.push_back({0, 0, 3});
    for (int i = 0; i < 12; ++i)
        f.push_back({0, 1 + i, 1 + (i + 1) % 12});
    for (int i = 0; i < 12; ++i)
        f.push_back({13, 1 + (i + 1) % 12, 1 + i});
    return new object_fixture(p, f);
}

} // namespace

TEST(FaceWalks, EqualTheWalksOfAFullScanOfTheFacesInBothStartRules)
{
    std::unique_ptr<object_fixture> cone(fan_cone());
    for (const bool start_previous : {true, false}) {
        std::vector<int32_t> out(24 * 3 * 32, -1);
        sys_srand(4919);
        if (start_previous)
            obj3d_face_walks(out.data(), &cone->obj, 32);
        else
            obj3d_face_walks_free_start(out.data(), &cone->obj, 32);
        EXPECT_EQ(out, scanned_walks(cone->obj, 32, start_previous, 4919)) << start_previous;
    }
    // From the hub only faces 0..7 can be entered: a step from vertex 0 reaches vertices
    // 1..9 only, never 10..12, which only faces 8..11 join to it.
    std::vector<int32_t> out(24 * 3 * 32);
    sys_srand(1);
    obj3d_face_walks_free_start(out.data(), &cone->obj, 32);
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (i % 32 != 31 && out[i] == 0) {
            EXPECT_LE(out[i + 1], 9) << i;
        }
    }
}

TEST(FaceWalks, AFreeStartTakesOneDrawForALoneFaceWhereTheOtherRuleTakesEight)
{
    // One triangle: every step has the one face as its only candidate.
    object_fixture tri({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (const bool start_previous : {true, false}) {
        std::vector<int32_t> out(3 * 2);
        sys_srand(77);
        if (start_previous)
            obj3d_face_walks(out.data(), &tri.obj, 2);
        else
            obj3d_face_walks_free_start(out.data(), &tri.obj, 2);
        // Count the draws by hand: per walk, the face draws (8 when the start face counts as
        // crossed, else 1) and then corner draws until one differs from the start corner.
        uint32_t state = 77;
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < (start_previous ? 8 : 1); ++d)
                sys_rand_next(&state);
            int corner = c;
            while (corner == c)
                corner = sys_rand_next(&state) % 3;
            EXPECT_EQ(out[static_cast<size_t>(c) * 2], c);
            EXPECT_EQ(out[static_cast<size_t>(c) * 2 + 1], corner) << start_previous << c;
        }
        EXPECT_EQ(sys_rand_state(), state) << start_previous;
    }
}

TEST(FaceWalks, StridedWalksStartAtEveryNthFaceAsIfFromFaceZero)
{
    // A cube's 12 faces, every fourth face's corner 0: faces 0, 4 and 8.
    object_fixture f(cube_points(0, 0, 0, 1), cube_faces());
    std::vector<int32_t> out(3 * 5 + 1, -7);
    obj3d_face_walks_strided(out.data(), &f.obj, 5, 4, 3);
    for (int w = 0; w < 3; ++w)
        EXPECT_EQ(out[static_cast<size_t>(w) * 5], cube_faces()[static_cast<size_t>(w) * 4][0]) << w;
    EXPECT_EQ(out.back(), -7);
    // Strides below 1 write nothing.
    std::fill(out.begin(), out.end(), -7);
    obj3d_face_walks_strided(out.data(), &f.obj, 5, 0, 3);
    obj3d_face_walks_strided(out.data(), &f.obj, 5, 4, 0);
    EXPECT_EQ(out[0], -7);

    // A lone triangle walked from corners 0 and 2: face 0 counts as crossed, so each face
    // pick takes eight draws.
    object_fixture tri({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    std::vector<int32_t> one(4);
    sys_srand(91);
    obj3d_face_walks_strided(one.data(), &tri.obj, 2, 1, 2);
    uint32_t state = 91;
    for (int start : {0, 2}) {
        for (int d = 0; d < 8; ++d)
            sys_rand_next(&state);
        int corner = start;
        while (corner == start)
            corner = sys_rand_next(&state) % 3;
        EXPECT_EQ(one[static_cast<size_t>(start)], start);
        EXPECT_EQ(one[static_cast<size_t>(start) + 1], corner);
    }
    EXPECT_EQ(sys_rand_state(), state);
}

namespace {

// A straight row of vertices across the screen at the given depth, in camera space.
struct path_row : object_fixture {
    explicit path_row(float depth) : object_fixture(points(), {})
    {
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].cam_x = -60.0f + 12.0f * static_cast<float>(i) * depth / 400.0f;
            records[i].cam_y = (i % 2 ? 5.0f : -5.0f) * depth / 400.0f;
            records[i].cam_z = depth;
        }
    }
    static std::vector<std::array<float, 3>> points() { return std::vector<std::array<float, 3>>(12, {0, 0, 0}); }
};

int changed(const std::vector<uint32_t> &frame)
{
    return static_cast<int>(std::count_if(frame.begin(), frame.end(), [](uint32_t p) { return p != 0; }));
}

} // namespace

TEST(WalkPathDraw, DrawsAWhiteCurveOnlyWhenThePathFits)
{
    render_size_scope size(320, 240);
    const int32_t walk[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct row {
        const char *what;
        int32_t m, n;
        int clip;
        bool drawn;
    };
    const row rows[] = {
        {"a long path", 12, 8, -1, true},
        {"n = 256", 12, 256, -1, true},
        {"n = 257", 12, 257, -1, false},
        {"second vertex clipped", 12, 8, 1, false},
        {"three vertices: two segments are needed", 3, 8, -1, false},
        {"index beyond the vertices", 12, 8, 99, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        path_row p(400);
        std::vector<int32_t> w(walk, walk + 12);
        if (r.clip == 1)
            p.records[1].clipped = 1;
        if (r.clip == 99)
            w[1] = 99;
        std::vector<uint32_t> frame(320 * 240, 0);
        obj3d_walk_path_draw(frame.data(), &p.obj, w.data(), r.m, 255, 0.0f, r.n);
        EXPECT_EQ(changed(frame) > 0, r.drawn);
        if (r.drawn) {
            const uint32_t brightest = *std::max_element(frame.begin(), frame.end());
            EXPECT_EQ(brightest & 0xFF, (brightest >> 8) & 0xFF) << "white";
        }
    }
}

TEST(WalkPathDraw, TimeSpreadsThePathAndLevelSetsItsAlpha)
{
    render_size_scope size(320, 240);
    const int32_t walk[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    path_row p(400);
    std::vector<uint32_t> still(320 * 240, 0), spread(320 * 240, 0), faint(320 * 240, 0);
    obj3d_walk_path_draw(still.data(), &p.obj, walk, 12, 255, 0.0f, 8);
    obj3d_walk_path_draw(spread.data(), &p.obj, walk, 12, 255, 500.0f, 8);
    obj3d_walk_path_draw(faint.data(), &p.obj, walk, 12, 64, 0.0f, 8);
    EXPECT_NE(still, spread);
    EXPECT_LT(*std::max_element(faint.begin(), faint.end()) & 0xFF, *std::max_element(still.begin(), still.end()) & 0xFF);
    // Samples at a depth of 40 or less are never joined.
    path_row near(30);
    std::vector<uint32_t> none(320 * 240, 0);
    obj3d_walk_path_draw(none.data(), &near.obj, walk, 12, 255, 0.0f, 8);
    EXPECT_EQ(changed(none), 0);
}

namespace {

using strip_points = std::vector<std::pair<int32_t, int32_t>>;

// The strips a path drawer hands over, in order.
std::vector<strip_points> handed_strips;

void record_strip(uint32_t *, std::span<const line_point> points, const uint8_t *rgb, uint8_t alpha)
{
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
    EXPECT_EQ(alpha, 127);
    strip_points strip;
    for (const line_point &p : points)
        strip.emplace_back(p.x, p.y);
    handed_strips.push_back(strip);
}

// The strips of a path worked out one sample at a time by the drawing rule: the control
// points fanned out by time, the quadratic segments sampled at u = 0, step, 2 step, ...
// (summed in float), each sample by bezier_quad and project_point, screen positions truncated
// and held within +-2^30, and runs of samples deeper than 40 handed over in parts of at most
// 256 points that share their end points.
std::vector<strip_points> strips_by_rule(const obj3d &object, const int32_t *walk, int32_t m, float time, int32_t n)
{
    struct point {
        float x, y, z;
    };
    std::vector<point> p;
    auto at = [&](int32_t i) { return object.vertices[walk[i]]; };
    p.push_back({at(0).cam_x, at(0).cam_y, at(0).cam_z});
    for (int32_t i = 1; i < m - 1 && static_cast<int32_t>(p.size()) < 2 * n && !at(i).clipped; ++i) {
        p.push_back({at(i).cam_x, at(i).cam_y, at(i).cam_z});
        p.push_back({(at(i).cam_x + at(i + 1).cam_x) * 0.5f, (at(i).cam_y + at(i + 1).cam_y) * 0.5f,
                     (at(i).cam_z + at(i + 1).cam_z) * 0.5f});
    }
    const int count = static_cast<int>(p.size());
    float depth = 0.0f;
    for (const point &q : p)
        depth += q.z;
    depth /= static_cast<float>(count + 1);
    const point origin = p[0];
    float f = 1.0f;
    for (int k = 0; k < count; ++k) {
        p[k] = {origin.x + (p[k].x - origin.x) * f, origin.y + (p[k].y - origin.y) * f,
                origin.z + (p[k].z - origin.z) * f};
        f = static_cast<float>(f + (k >> 3) * static_cast<double>(time) * 0.001);
        f = static_cast<float>(f + (k >> 4) * static_cast<double>(time) * 0.005);
    }
    auto pixel = [](float v) {
        return v != v || v <= -1073741824.0f ? -1073741824 : v >= 1073741824.0f ? 1073741824 : static_cast<int32_t>(v);
    };
    std::vector<strip_points> strips;
    strip_points run;
    auto end_run = [&] {
        if (run.size() > 1)
            strips.push_back(run);
        run.clear();
    };
    const int segments = (count - 2) / 2;
    const float step = depth < 1000.0f ? 0.05f : depth < 5000.0f ? 0.1f : 0.2f;
    for (float u = 0.0f; u < static_cast<float>(segments); u += step) {
        const int j = static_cast<int>(u);
        const float t = u - std::floor(u);
        float x = bezier_quad(p[2 * j].x, p[2 * j + 1].x, p[2 * j + 2].x, t);
        float y = bezier_quad(p[2 * j].y, p[2 * j + 1].y, p[2 * j + 2].y, t);
        float z = bezier_quad(p[2 * j].z, p[2 * j + 1].z, p[2 * j + 2].z, t);
        project_point(&x, &y, &z, 4096.0f);
        if (!(z > 40.0f)) {
            end_run();
            continue;
        }
        if (run.size() == 256) {
            strips.push_back(run);
            run.erase(run.begin(), run.end() - 1);
        }
        run.emplace_back(pixel(x), pixel(y));
    }
    end_run();
    return strips;
}

// Camera-space vertices wandering in depth around depth, a few of them at or behind the
// camera and a few nearly on its plane, some so far off to the side that their screen
// positions are held at 2^30.
void place_wandering(object_fixture &f, float depth)
{
    uint32_t seed = 4071;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f; // 0..1
    };
    for (size_t i = 0; i < f.records.size(); ++i) {
        obj3d_vertex &v = f.records[i];
        v.cam_x = (next() - 0.5f) * depth * (i % 17 == 3 ? 1.0e6f : 0.4f);
        v.cam_y = (next() - 0.5f) * depth * 0.3f;
        v.cam_z = depth * (0.6f + 0.8f * next());
        if (i % 23 == 5)
            v.cam_z = -depth * next();
        if (i % 29 == 7)
            v.cam_z = 0.00001f * next();
    }
}

// A walk of m entries spread over the vertices.
std::vector<int32_t> spaced_walk(int32_t m, size_t vertices)
{
    std::vector<int32_t> walk(static_cast<size_t>(m));
    for (size_t i = 0; i < walk.size(); ++i)
        walk[i] = static_cast<int32_t>((i * 37 + 11) % vertices);
    return walk;
}

} // namespace

TEST(WalkPathDraw, EverySampleLandsWhereTheRuleOneSampleAtATimePutsIt)
{
    render_size_scope size(320, 240);
    // 200 vertices wandering in depth around the row's depth, a few of them at or behind the
    // camera and a few nearly on its plane, some so far off to the side that their screen
    // positions are held at 2^30.
    struct row {
        const char *what;
        float depth, time;
        int32_t m, n;
    };
    const row rows[] = {
        {"near: step 0.05", 300.0f, 0.0f, 32, 16},
        {"near, spread out", 300.0f, 3.5f, 32, 16},
        {"spread inwards past the start", 300.0f, -600.0f, 32, 16},
        {"middle: step 0.1", 2500.0f, 1.25f, 32, 16},
        {"far: step 0.2", 9000.0f, 0.0f, 32, 16},
        {"long, in several strips", 300.0f, 0.0f, 200, 99},
        {"the longest, at n = 256", 250.0f, 0.5f, 200, 256},
    };
    // Each row with the samples summed two at a time and projected four at a time, and where the
    // processor has them, summed four at a time and projected eight at a time.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    for (const vector_lanes::lanes most :
         {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2, vector_lanes::lanes::avx512}) {
        vector_lanes::set_widest_lanes(most);
        for (const row &r : rows) {
            SCOPED_TRACE(testing::Message() << r.what << ", lanes " << static_cast<int>(most));
            std::vector<std::array<float, 3>> none(200, {0, 0, 0});
            object_fixture f(none, {});
            place_wandering(f, r.depth);
            const std::vector<int32_t> walk = spaced_walk(r.m, f.records.size());
            handed_strips.clear();
            std::vector<uint32_t> frame(320 * 240, 0);
            obj3d_walk_path_draw(frame.data(), &f.obj, walk.data(), r.m, 255, r.time, r.n, record_strip);
            const auto expected = strips_by_rule(f.obj, walk.data(), r.m, r.time, r.n);
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(handed_strips, expected);
        }
    }
}

TEST(WalkPathDraw, APathTakesTheFanOutOfItsOwnSpreadWhateverWasDrawnBefore)
{
    // The fan-out of a spread is kept from one path to the next. A path must still fan out by
    // its own spread when the last path with that spread was shorter, when hundreds of other
    // spreads came in between, and when a spread differs from an earlier one only in sign.
    render_size_scope size(320, 240);
    std::vector<std::array<float, 3>> none(200, {0, 0, 0});
    object_fixture f(none, {});
    place_wandering(f, 300.0f);
    struct path {
        float time;
        int32_t m;
    };
    std::vector<path> paths = {{2.75f, 6}, {2.75f, 32}, {-2.75f, 32}};
    for (int i = 1; i <= 300; ++i)
        paths.push_back({0.125f * static_cast<float>(i), 32});
    paths.push_back({2.75f, 32});
    paths.push_back({-2.75f, 20});
    for (const path &p : paths) {
        SCOPED_TRACE(testing::Message() << "spread " << p.time << ", " << p.m << " entries");
        const std::vector<int32_t> walk = spaced_walk(p.m, f.records.size());
        handed_strips.clear();
        std::vector<uint32_t> frame(320 * 240, 0);
        obj3d_walk_path_draw(frame.data(), &f.obj, walk.data(), p.m, 255, p.time, 16, record_strip);
        ASSERT_EQ(handed_strips, strips_by_rule(f.obj, walk.data(), p.m, p.time, 16));
    }
}

TEST(FaceSetters, StampEveryFace)
{
    object_fixture f(cube_points(0, 0, 0, 1), cube_faces());
    const uint8_t rgb[3] = {1, 2, 3};
    obj3d_set_face_colour(&f.obj, rgb);
    obj3d_set_face_value(&f.obj, -9);
    for (const obj3d_face &face : f.faces) {
        EXPECT_EQ(face.colour[0], 1);
        EXPECT_EQ(face.colour[2], 3);
        EXPECT_EQ(face.value, -9);
    }
}

namespace {

// The engine keeps face lists for the whole run; the tests hand them back.
void free_vertex_faces(object_fixture &f)
{
    for (obj3d_vertex &v : f.records)
        for (obj3d_face_node *n = v.face_list; n;) {
            obj3d_face_node *next = n->next;
            std::free(n);
            n = next;
        }
}

} // namespace

TEST(VertexFaces, ListsTheFacesOfEachVertexInFaceOrder)
{
    object_fixture tri({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    obj3d_build_vertex_faces(&tri.obj);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tri.records[static_cast<size_t>(i)].face_list_count, 1);
        ASSERT_NE(tri.records[static_cast<size_t>(i)].face_list, nullptr);
        EXPECT_EQ(tri.records[static_cast<size_t>(i)].face_list->face, &tri.faces[0]);
        EXPECT_EQ(tri.records[static_cast<size_t>(i)].face_list->next, nullptr);
    }
    EXPECT_EQ(tri.records[3].face_list_count, 0) << "the normal record holds no face";
    free_vertex_faces(tri);

    // A face that names one vertex twice appears twice in its list.
    object_fixture f({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 1, 2}, {2, 0, 1}});
    obj3d_build_vertex_faces(&f.obj);
    free_vertex_faces(f);
    obj3d_build_vertex_faces(&f.obj); // a second build starts the lists afresh
    std::vector<const obj3d_face *> of1;
    for (const obj3d_face_node *n = f.records[1].face_list; n; n = n->next)
        of1.push_back(n->face);
    EXPECT_EQ(of1, (std::vector<const obj3d_face *>{&f.faces[0], &f.faces[1], &f.faces[1], &f.faces[2]}));
    EXPECT_EQ(f.records[1].face_list_count, 4);
    free_vertex_faces(f);
}

TEST(ObjectStats, LogsCountsOfTheLastCull)
{
    object_fixture f(cube_points(0, 0, 0, 1), cube_faces());
    f.obj.inside_face_count = 5;
    f.faces[3].visibility = 2;
    f.faces[4].visibility = 2;
    f.obj.listed_vertex_count = 6;
    f.obj.listed_normal_count = 7;
    log_capture cap;
    obj3d_print_stats(&f.obj);
    EXPECT_TRUE(cap.contains("face_num: 12 vertex_num: 20"));
    EXPECT_TRUE(cap.contains("face_paint: 5 face_clip: 2 vertex_rot: 13"));
}

TEST(WireEdges, KeepsOrderedPairsOnceUpToTheCapacity)
{
    const int32_t start = wire_edge_set.count;
    wire_edge_add(3, 7);
    wire_edge_add(3, 7);
    wire_edge_add(7, 3);
    ASSERT_EQ(wire_edge_set.count, start + 2);
    EXPECT_EQ(wire_edge_set.pairs[start].first, 3);
    EXPECT_EQ(wire_edge_set.pairs[start + 1].first, 7);
    // Nearly full (the slots below are taken as they are): one more fits, then none.
    wire_edge_set.count = wire_edge_capacity - 1;
    wire_edge_add(-2, -2);
    wire_edge_add(-1, -1);
    EXPECT_EQ(wire_edge_set.count, wire_edge_capacity);
    EXPECT_EQ(wire_edge_set.pairs[wire_edge_capacity - 1].first, -2);
}
