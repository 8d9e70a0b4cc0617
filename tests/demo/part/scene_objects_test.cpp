// The scene objects: the base with its boxes, the camera's modes and the light.
#include "demo/part/camera.h"
#include "demo/part/light.h"
#include "demo/part/movable.h"
#include "platform/gl.h"
#include "tests/demo/part/expect_vec.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The eight corners of the box (x0, y0, z0) .. (x1, y1, z1) in corner order.
void set_local_box(movable *m, float x0, float y0, float z0, float x1, float y1, float z1)
{
    const vec3 c[8] = {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0},
                       {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}};
    for (int i = 0; i < 8; ++i)
        m->local_corners[i] = c[i];
}

// The matrix with the given elements set and every other element 0.
mat4 matrix_of(std::initializer_list<std::pair<int, float>> elements)
{
    mat4 m;
    for (const auto &[i, v] : elements)
        m.m[i] = v;
    return m;
}

void expect_matrix(const mat4 &got, const mat4 &want, const std::string &what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], 1e-6) << what << " element " << i;
}

// The identity mirrored in z, as every object starts.
const mat4 fresh = matrix_of({{0, 1}, {5, 1}, {10, -1}, {15, 1}});

// Built on the same rounded pi as the angle limits in the orbit tests: half of 3.141593 is
// 1.5707965 and twice it is 6.283186.
const double one_degree = 3.141593 / 180.0;

} // namespace

// The world matrix starts as all zeros and not as the identity, so it has to be filled before
// anything is placed with it.
TEST(Movable, StartsMirroredInZWithEverythingElseEmpty)
{
    movable m;
    expect_matrix(m.local_matrix, fresh, "local");
    expect_matrix(m.world_matrix, mat4{}, "world");
    EXPECT_TRUE(m.name.empty());
    EXPECT_FALSE(m.show_box);
    EXPECT_FALSE(m.selected);
    for (int i = 0; i < 8; ++i) {
        expect_vec(m.local_corners[i], 0, 0, 0, "local corner");
        expect_vec(m.world_corners[i], 0, 0, 0, "world corner");
    }
}

// The corners are transformed one by one and a new box along the axes is put around the results.
// The quarter turn takes (1, 2, 3) to (-2, 1, 3), so the box becomes -2..0 by 0..1 by 0..3. The
// mirror turns z from 1..2 into -1..-2, so low and high must be found anew and cannot be carried
// over.
TEST(Movable, WorldBoxSurroundsTheTransformedCorners)
{
    struct {
        const char *what;
        mat4 world;
        float box[6];
        float lo[3], hi[3];
    } cases[] = {
        {"zero matrix", mat4{}, {1, 2, 3, 4, 5, 6}, {0, 0, 0}, {0, 0, 0}},
        {"translation", matrix_of({{0, 1}, {5, 1}, {10, 1}, {15, 1}, {12, 10}, {13, -1}, {14, 0.5f}}),
         {-1, -2, -3, 1, 2, 3}, {9, -3, -2.5f}, {11, 1, 3.5f}},
        {"quarter turn", matrix_of({{1, 1}, {4, -1}, {10, 1}, {15, 1}}), {0, 0, 0, 1, 2, 3}, {-2, 0, 0}, {0, 1, 3}},
        {"mirror", fresh, {0, 0, 1, 1, 1, 2}, {0, 0, -2}, {1, 1, -1}},
    };
    for (const auto &c : cases) {
        movable m;
        // The update reads the matrix as it stands. Left at its initial zeros, as in the first
        // row, it would pull the box together into a point at the origin.
        m.world_matrix = c.world;
        set_local_box(&m, c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
        movable_update_world_bbox(&m);
        const vec3 centre = {(c.lo[0] + c.hi[0]) / 2, (c.lo[1] + c.hi[1]) / 2, (c.lo[2] + c.hi[2]) / 2};
        expect_vec(m.world_centre, centre.x, centre.y, centre.z, c.what);
        // The extent is half the size, measured from the centre to the high side.
        expect_vec(m.world_extent, c.hi[0] - centre.x, c.hi[1] - centre.y, c.hi[2] - centre.z, c.what);
        expect_vec(m.world_corners[0], c.lo[0], c.lo[1], c.lo[2], c.what);
        expect_vec(m.world_corners[1], c.lo[0], c.lo[1], c.hi[2], c.what);
        expect_vec(m.world_corners[3], c.lo[0], c.hi[1], c.lo[2], c.what);
        expect_vec(m.world_corners[5], c.hi[0], c.lo[1], c.hi[2], c.what);
        expect_vec(m.world_corners[6], c.hi[0], c.hi[1], c.hi[2], c.what);
        expect_vec(m.world_corners[7], c.hi[0], c.hi[1], c.lo[2], c.what);
    }
}

namespace {

class BoxDrawing : public gl_test {
protected:
    // at() divides by 32, half of this size, so the two must change together.
    static constexpr int size = 64;
    // Window x or y of pixel column or row p's centre on the 64-pixel target.
    static float at(int p) { return (p + 0.5f) / 32.0f - 1.0f; }
    uint32_t rgb(int x, int y) const { return target.pixel(x, y) & 0xFFFFFF; }
    // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. The tolerance of 1
    // covers rounding: 0.3 and 0.7 of 255 are 76.5 and 178.5, which may become either neighbour.
    static void expect_colour(uint32_t got, int r, int g, int b)
    {
        EXPECT_NEAR(static_cast<int>(got >> 16 & 255), r, 1) << std::hex << got;
        EXPECT_NEAR(static_cast<int>(got >> 8 & 255), g, 1) << std::hex << got;
        EXPECT_NEAR(static_cast<int>(got & 255), b, 1) << std::hex << got;
    }
    void clear()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    gl_test_target target{size, size};
};

} // namespace

// Drawing a box switches lighting on and leaves it so, which callers have to reckon with. Its
// colour depends on the selection and on which of the two boxes is drawn, and the modelview matrix
// is the same before and after.
TEST_F(BoxDrawing, BoxesDrawAsLinesInTheirColoursAndLeaveLightingOn)
{
    struct {
        bool world, selected;
        int r, g, b;
    } cases[] = {
        {false, false, 51, 102, 51}, {false, true, 230, 77, 51},
        {true, false, 102, 77, 179}, {true, true, 179, 77, 102},
    };
    for (const auto &c : cases) {
        movable m;
        m.selected = c.selected;
        // The edges run through pixel centres, so each line falls on one known column or row:
        // at(16) is 16.5 / 32 - 1 = -0.484375 and at(47) is 0.484375. The box is symmetric in z,
        // so the mirrored local matrix does not change its picture.
        set_local_box(&m, at(16), at(16), -0.5f, at(47), at(47), 0.5f);
        // Both boxes get the same corners, so one set of pixel checks serves both drawing
        // functions.
        for (int i = 0; i < 8; ++i)
            m.world_corners[i] = m.local_corners[i];
        clear();
        // Off before the draw, so that finding lighting on afterwards is the draw's doing.
        glDisable(GL_LIGHTING);
        float before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        if (c.world)
            movable_draw_world_bbox(&m);
        else
            movable_draw_local_bbox(&m);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        glDisable(GL_LIGHTING);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(before[i], after[i]);
        expect_colour(rgb(16, 30), c.r, c.g, c.b); // the left edge
        expect_colour(rgb(47, 30), c.r, c.g, c.b); // the right edge
        expect_colour(rgb(30, 47), c.r, c.g, c.b); // the top edge
        EXPECT_EQ(rgb(30, 30), 0u);                // inside
    }
}

// With its corners all at 0 the box shrinks to a point, and whether that lights a middle pixel is
// left open. The pixels checked lie well away from it.
TEST_F(BoxDrawing, AFreshBoxIsAPointAtTheOrigin)
{
    movable m;
    clear();
    movable_draw_local_bbox(&m);
    glDisable(GL_LIGHTING);
    EXPECT_EQ(rgb(10, 10), 0u);
    EXPECT_EQ(rgb(60, 3), 0u);
}

// The mouse deltas are divided by 8 as integers, so 7 and -7 both give 0 degrees and the remainder
// is lost. dx and dy turn against their sign and dz with it. The world matrix receives a copy of
// the result in the same call.
TEST(Camera, DirectTurnsByWholeEighthsAndMoves)
{
    const float c1 = static_cast<float>(std::cos(one_degree)), s1 = static_cast<float>(std::sin(one_degree));
    const float c2 = static_cast<float>(std::cos(2 * one_degree)), s2 = static_cast<float>(std::sin(2 * one_degree));
    struct {
        const char *what;
        int32_t dx, dy, dz;
        float tx, ty, tz;
        mat4 expect;
    } cases[] = {
        {"below eight turns nothing", 7, -7, 7, 0, 0, 0, fresh},
        {"dx -8: +1 degree about x", -8, 0, 0, 0, 0, 0,
         matrix_of({{0, 1}, {5, c1}, {6, s1}, {9, s1}, {10, -c1}, {15, 1}})},
        {"dx 8: -1 degree about x", 8, 0, 0, 0, 0, 0,
         matrix_of({{0, 1}, {5, c1}, {6, -s1}, {9, -s1}, {10, -c1}, {15, 1}})},
        {"dz 8: +1 degree about z", 0, 0, 8, 0, 0, 0,
         matrix_of({{0, c1}, {1, -s1}, {4, s1}, {5, c1}, {10, -1}, {15, 1}})},
        {"dy -16: +2 degrees about y", 0, -16, 0, 0, 0, 0,
         matrix_of({{0, c2}, {2, -s2}, {8, -s2}, {5, 1}, {10, -c2}, {15, 1}})},
        {"a move in the mirrored frame", 0, 0, 0, 1, 2, 3,
         matrix_of({{0, 1}, {5, 1}, {10, -1}, {15, 1}, {12, 1}, {13, 2}, {14, -3}})},
    };
    // A new camera for each row, because mode 0 adds each turn and move to the matrix it finds.
    for (const auto &c : cases) {
        camera cam;
        camera_update(&cam, c.dx, c.dy, c.dz, c.tx, c.ty, c.tz);
        expect_matrix(cam.local_matrix, c.expect, c.what);
        expect_matrix(cam.world_matrix, c.expect, c.what);
    }
}

// In mode 1 the x and z angles are held between -90 and +90 degrees while y wraps round. A step of
// 100 degrees already exceeds the limit, so x and z sit on it from the first call. y reaches 300
// after three steps and 400 - 360 = 40 after the fourth.
TEST(Camera, OrbitClampsAndWrapsItsAngles)
{
    camera cam;
    cam.mode = 1;
    for (int i = 1; i <= 12; ++i) {
        camera_update(&cam, -800, -800, -800, 0, 0, 0); // +100, +100, -100 degrees a step
        EXPECT_EQ(cam.angles.x, 1.5707965f);
        EXPECT_EQ(cam.angles.z, -1.5707965f);
        EXPECT_GE(cam.angles.y, 0.0f);
        EXPECT_LE(cam.angles.y, 6.283186f);
        // The tolerance is wider than elsewhere because float errors add up over twelve steps.
        EXPECT_NEAR(cam.angles.y, std::fmod(100.0 * i, 360.0) * one_degree, 1e-4) << i;
    }
    cam.angles = {};
    camera_update(&cam, 0, 80, 0, 0, 0, 0); // -10 degrees wraps up
    EXPECT_NEAR(cam.angles.y, 6.283186 - 10 * one_degree, 1e-5);
}

// Mode 1 builds the rotation from the stored angles and not from the matrix it finds. The turns
// made in mode 0 went into the matrix alone, so they vanish with the first mode 1 call, even one
// with no movement, while elements 12 to 14 are kept.
TEST(Camera, OrbitRebuildsFromItsAnglesAndKeepsTheTranslation)
{
    camera cam;
    camera_update(&cam, -80, 40, 16, 0, 0, 0); // mode 0 turns
    cam.local_matrix.m[12] = 5;
    cam.local_matrix.m[13] = 6;
    cam.local_matrix.m[14] = 7;
    cam.mode = 1;
    camera_update(&cam, 0, 0, 0, 0, 0, 0);
    expect_matrix(cam.local_matrix, matrix_of({{0, 1}, {5, 1}, {10, -1}, {15, 1}, {12, 5}, {13, 6}, {14, 7}}), "rebuilt");

    // With a turn about y (dy -720: +90 degrees) the move goes along the turned axes.
    camera_update(&cam, 0, -720, 0, 1, 0, 0);
    EXPECT_NEAR(cam.local_matrix.m[12], 5.0, 1e-5);
    EXPECT_NEAR(cam.local_matrix.m[13], 6.0, 1e-5);
    // Column 0 of the mirrored matrix turned by +90 degrees about y is (0, 0, -1).
    EXPECT_NEAR(cam.local_matrix.m[14], 6.0, 1e-5);
}

TEST(Camera, RotateAndDollyMovesBackFromTheOrbitCentre)
{
    camera cam;
    cam.mode = 2;
    // Mode 2 ignores the sideways moves of 7 and takes the last argument off the distance: 10 - 1
    // = 9. The camera then stands 9 back along the mirrored z column (0, 0, -1), which gives z =
    // +9.
    camera_update(&cam, 0, 0, 0, 7, 7, 1.0f);
    EXPECT_EQ(cam.distance, 9.0f);
    expect_matrix(cam.local_matrix, matrix_of({{0, 1}, {5, 1}, {10, -1}, {15, 1}, {14, 9}}), "dolly");

    camera turned;
    turned.mode = 2;
    turned.orbit_centre = {1, 2, 3};
    // The deltas count double in this mode, so a dx of -4, which would turn nothing in mode 0,
    // makes a whole degree. The move of -2 lengthens the distance to 12.
    camera_update(&turned, -4, 0, 0, 0, 0, -2.0f); // (-2 * -4) / 8 = +1 degree about x
    EXPECT_EQ(turned.distance, 12.0f);
    const float c1 = static_cast<float>(std::cos(one_degree)), s1 = static_cast<float>(std::sin(one_degree));
    // The translation: the centre plus column 2 (0, s, -c) times -12.
    EXPECT_NEAR(turned.local_matrix.m[12], 1.0, 1e-5);
    EXPECT_NEAR(turned.local_matrix.m[13], 2.0 - 12 * s1, 1e-5);
    EXPECT_NEAR(turned.local_matrix.m[14], 3.0 + 12 * c1, 1e-5);
    expect_matrix(turned.world_matrix, turned.local_matrix, "world");
}

// An unknown mode is no error: the movement is dropped, but the world matrix, zero until then,
// still receives the local one.
TEST(Camera, OtherModesOnlyCopyTheWorldMatrix)
{
    camera cam;
    cam.mode = 3;
    camera_update(&cam, -80, -80, 80, 1, 2, 3);
    expect_matrix(cam.local_matrix, fresh, "local");
    expect_matrix(cam.world_matrix, fresh, "world");
}

// The reset puts back the distance and the angles and leaves the mode and the orbit centre alone,
// so a camera goes on circling the same point.
TEST(Camera, NamedConstructionSaysTheModeAndResetKeepsIt)
{
    testing::internal::CaptureStdout();
    camera cam("view", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2\n");
    EXPECT_EQ(cam.name, "view");
    EXPECT_EQ(cam.mode, 2);
    EXPECT_EQ(cam.distance, 10.0f);
    cam.distance = 3.0f;
    cam.angles = {1, 2, 3};
    cam.orbit_centre = {4, 5, 6};
    camera_reset(&cam);
    EXPECT_EQ(cam.distance, 10.0f);
    expect_vec(cam.angles, 0, 0, 0, "angles");
    expect_vec(cam.orbit_centre, 4, 5, 6, "centre");
    EXPECT_EQ(cam.mode, 2);
}

// Between the radii the factor is intensity * (outer² - d²) / (outer² - inner²). For radii 2 and 1
// and d² = 2.5 that is 1.5 / 3 = 0.5. Up to the inner radius the full intensity holds, and beyond
// the outer one it is 0. An outer radius of 0 gives 1 whatever the intensity, as the row with
// intensity 3 shows.
TEST(Light, AttenuationFallsLinearlyInTheSquaredDistance)
{
    struct {
        float outer, inner, intensity, d2, factor;
    } cases[] = {
        {2, 1, 1, 2.5f, 0.5f},
        {2, 1, 1, 0.5f, 1.0f},
        {2, 1, 1, 1.0f, 1.0f}, // on the inner radius: the full intensity
        {2, 1, 1, 4.0f, 0.0f},
        {2, 1, 1, 9.0f, 0.0f},
        {2, 1, 2, 2.5f, 1.0f},
        {2, 1, 2, 1.0f, 2.0f},
        {0, 1, 3, 100.0f, 1.0f}, // outer radius 0: no attenuation
        {0, 0, 0, 0.0f, 1.0f},
        {2, 2, 0.7f, 3.9f, 0.7f}, // equal radii: no fall-off, no division
        {2, 2, 0.7f, 4.0f, 0.7f},
        {2, 2, 0.7f, 4.1f, 0.0f},
    };
    for (const auto &c : cases) {
        // The test runs without the OpenGL fixture, so a light named 0 must get by without OpenGL
        // calls. The squared radii are worked out at construction, so the distance can stay
        // squared and needs no root.
        light l(0, 0, c.outer, c.inner, c.intensity); // no OpenGL light
        EXPECT_EQ(l.outer_radius_sq, c.outer * c.outer);
        EXPECT_EQ(l.inner_radius_sq, c.inner * c.inner);
        EXPECT_FLOAT_EQ(light_attenuation(&l, c.d2), c.factor) << c.outer << " " << c.inner << " " << c.d2;
    }
}

namespace {

struct light_values {
    float position[4], ambient[4], diffuse[4], specular[4];
};

// OpenGL hands back the position in eye coordinates, as transformed by the modelview matrix
// current when it was set.
light_values read_light(GLenum name)
{
    light_values v;
    glGetLightfv(name, GL_POSITION, v.position);
    glGetLightfv(name, GL_AMBIENT, v.ambient);
    glGetLightfv(name, GL_DIFFUSE, v.diffuse);
    glGetLightfv(name, GL_SPECULAR, v.specular);
    return v;
}

void expect_rgba(const float *got, float r, float g, float b, float a, const char *what)
{
    EXPECT_FLOAT_EQ(got[0], r) << what;
    EXPECT_FLOAT_EQ(got[1], g) << what;
    EXPECT_FLOAT_EQ(got[2], b) << what;
    EXPECT_FLOAT_EQ(got[3], a) << what;
}

class Lights : public gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        // A skip in the base SetUp() returns from that function only, so it has to be asked for
        // here before any OpenGL call is made.
        if (IsSkipped())
            return;
        // With the identity loaded, the light positions read back equal the ones the lights were
        // given.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

} // namespace

TEST_F(Lights, ConstructionSetsTheLightWithItsColours)
{
    // The colours arrive unattenuated, since no point to light is known yet. The fourth position
    // value of 1 makes it a light at a place and not a direction.
    light l(5, GL_LIGHT3, 2, 1, 1);
    EXPECT_EQ(l.tag, 5);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    const light_values v = read_light(GL_LIGHT3);
    expect_rgba(v.position, 0, 0, 0, 1, "position");
    expect_rgba(v.ambient, 0.3f, 0.3f, 0.3f, 1, "ambient");
    expect_rgba(v.diffuse, 0.5f, 0.5f, 0.5f, 1, "diffuse");
    expect_rgba(v.specular, 0.3f, 0.3f, 0.3f, 1, "specular");
}

TEST_F(Lights, PlacingAttenuatesTheColoursForThePoint)
{
    light l(0, GL_LIGHT1, 2, 1, 1);
    // The light now stands at (1, 0, 0), so the point below is 0.5 and 1.5 away from it: 0.25 +
    // 2.25 = 2.5. The factor is (4 - 2.5) / (4 - 1) = 0.5.
    l.local_matrix.m[12] = 1.0f;
    light_place(&l, {1.5f, 1.5f, 0.0f}); // squared distance 2.5: half
    const light_values v = read_light(GL_LIGHT1);
    expect_rgba(v.position, 1, 0, 0, 1, "position");
    expect_rgba(v.ambient, 0.15f, 0.15f, 0.15f, 1, "ambient");
    expect_rgba(v.diffuse, 0.25f, 0.25f, 0.25f, 1, "diffuse");
    expect_rgba(v.specular, 0.15f, 0.15f, 0.15f, 1, "specular");
    EXPECT_EQ(l.diffuse[0], 0.5f); // the stored colours stay
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    // A squared distance of 64 exceeds 4, so the colours drop to 0 while alpha stays 1. Each
    // placement starts from the stored colours, so factors do not pile up from call to call.
    light_place(&l, {9.0f, 0.0f, 0.0f}); // beyond the outer radius
    expect_rgba(read_light(GL_LIGHT1).diffuse, 0, 0, 0, 1, "far");
}

TEST_F(Lights, DrawingSetsTheLightAndLeavesLightingOff)
{
    glEnable(GL_LIGHTING);
    light l(0, GL_LIGHT2, 0, 0, 1);
    // Switched off behind the object's back, to show that draw() turns the light on again and does
    // not rely on construction.
    glDisable(GL_LIGHT2);
    l.local_matrix.m[13] = 4.0f;
    l.draw();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    expect_rgba(read_light(GL_LIGHT2).position, 0, 4, 0, 1, "position");

    light outside(0, GL_LIGHT7 + 1, 0, 0, 1); // no light calls, lighting still toggled
    glEnable(GL_LIGHTING);
    outside.draw();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// The light shines for as long as its object lives, so an object must outlast the drawing it is to
// light. The inner block ends its life before the check.
TEST_F(Lights, DestructionDisablesTheLight)
{
    {
        light l(0, GL_LIGHT4, 0, 0, 1);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT4));
    }
    EXPECT_FALSE(glIsEnabled(GL_LIGHT4));
}
