// Drawing OBJ meshes into an offscreen target on a real OpenGL context (Mesa's software
// driver in CI). Positions are given in clip coordinates and drawn with identity matrices.
#include "demo/toolkit/mesh_model.h"
#include "platform/gl.h"
#include "tests/demo/toolkit/obj_fixture.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

namespace {

// Three groups side by side: a with one triangle on the left, b with two (a quad) in the
// middle, c with three (a pentagon) on the right. Every corner has texture coordinate (1, 0)
// and normal (0, 0, 1).
const char three_groups[] = "v -0.9 -0.5 0\nv -0.5 -0.5 0\nv -0.7 0.5 0\n"
                            "v -0.2 -0.5 0\nv 0.2 -0.5 0\nv 0.2 0.5 0\nv -0.2 0.5 0\n"
                            "v 0.5 -0.5 0\nv 0.9 -0.5 0\nv 0.9 0.5 0\nv 0.7 0.8 0\nv 0.5 0.5 0\n"
                            "vt 1 0\nvn 0 0 1\n"
                            "o a\nf 1/1/1 2/1/1 3/1/1\n"
                            "o b\nf 4/1/1 5/1/1 6/1/1 7/1/1\n"
                            "o c\nf 8/1/1 9/1/1 10/1/1 11/1/1 12/1/1\n";

// Shows each fragment's texture coordinate in red and green and its normal's z in blue.
const char show_vertex[] = "varying vec3 c;"
                           "void main(){c=vec3(gl_MultiTexCoord0.xy,abs(gl_Normal.z));"
                           "gl_Position=gl_Vertex;}";
const char show_fragment[] = "varying vec3 c; void main(){gl_FragColor=vec4(c,1.0);}";

constexpr int side = 64;
// Pixels inside groups a, b and c.
struct spot {
    int x, y;
};
constexpr spot in_a{side * 15 / 100, side / 2}, in_b{side / 2, side / 2}, in_c{side * 85 / 100, side / 2};

class MeshDraw : public gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        if (IsSkipped())
            return;
        target = std::make_unique<gl_test_target>(side, side);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Triangles that the draw of group makes.
    GLuint triangles_drawn(const mesh_model &m, int32_t group)
    {
        GLuint query = 0, count = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        mesh_model_draw(&m, group);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        return count;
    }

    temp_folder folder;
    std::unique_ptr<gl_test_target> target;
};

} // namespace

TEST_F(MeshDraw, DrawsEveryGroupOrTheOneChosen)
{
    auto m = load_obj(three_groups);
    ASSERT_EQ(m->group_starts, (std::vector<int32_t>{0, 1, 3, 6}));
    struct {
        int32_t group;
        GLuint triangles;
    } cases[] = {{-1, 6}, {-7, 6}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {99, 0}};
    for (auto &c : cases)
        EXPECT_EQ(triangles_drawn(*m, c.group), c.triangles) << "group " << c.group;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshDraw, HandsOverPositionsTextureCoordinatesAndNormals)
{
    auto m = load_obj(three_groups);
    GLuint program = gl_test_program(show_vertex, show_fragment);
    ASSERT_NE(program, 0u);
    glUseProgram(program);

    mesh_model_draw(m.get(), 1);
    EXPECT_EQ(target->pixel(in_b.x, in_b.y), 0xFFFF00FFu); // texture (1, 0), normal z 1
    EXPECT_EQ(target->pixel(in_a.x, in_a.y), 0u);
    EXPECT_EQ(target->pixel(in_c.x, in_c.y), 0u);

    mesh_model_draw(m.get(), -1);
    EXPECT_EQ(target->pixel(in_a.x, in_a.y), 0xFFFF00FFu);
    EXPECT_EQ(target->pixel(in_c.x, in_c.y), 0xFFFF00FFu);
    glUseProgram(0);
    glDeleteProgram(program);
}

TEST_F(MeshDraw, LeavesTheArraysItUsedDisabledAndTheOthersAsTheyWere)
{
    // No texture coordinates in this file; the caller's texture-coordinate array stays on.
    auto m = load_obj("v -1 -1 0\nv 1 -1 0\nv 0 1 0\nvn 0 0 1\no a\nf 1//1 2//1 3//1\n");
    ASSERT_TRUE(m->has_positions && m->has_normals && !m->has_texcoords);
    static const float coordinates[2 * 8] = {};
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    mesh_model_draw(m.get(), -1);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    EXPECT_NE(target->pixel(side / 2, side / 2), 0u);
}

TEST_F(MeshDraw, TheCallersClientArraysStillWorkAndAChangedMeshIsDrawnAsChanged)
{
    auto m = load_obj(three_groups);
    GLuint program = gl_test_program(show_vertex, show_fragment);
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    mesh_model_draw(m.get(), 1);
    EXPECT_EQ(target->pixel(in_b.x, in_b.y), 0xFFFF00FFu);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    // The caller's triangle over group a's place, from its own memory.
    static const float corners[] = {-0.95f, -0.9f, 0.0f, -0.45f, -0.9f, 0.0f, -0.7f, 0.9f, 0.0f};
    glTexCoord2f(1.0f, 0.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(target->pixel(in_a.x, in_a.y), 0xFFFF00FFu);

    // Group b moved 0.7 to the right lands on group c's place; its old place stays dark.
    glClear(GL_COLOR_BUFFER_BIT);
    const vec3 right{0.7f, 0.0f, 0.0f};
    mesh_model_translate_scale(m.get(), 1.0f, &right);
    mesh_model_draw(m.get(), 1);
    EXPECT_EQ(target->pixel(in_c.x, in_c.y), 0xFFFF00FFu);
    EXPECT_EQ(target->pixel(in_b.x, in_b.y), 0u);
    glUseProgram(0);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshDraw, DrawsNothingWithoutGroupsOrWithoutAFile)
{
    struct {
        const char *what;
        const char *obj; // null: never loaded
        int32_t group;
    } cases[] = {
        {"no o statement", "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n", -1},
        {"no o statement, group 0", "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n", 0},
        {"an empty group", "v -1 -1 0\nv 1 -1 0\nv 0 1 0\no a\no b\nf 1 2 3\n", 0},
        {"never loaded", nullptr, -1},
    };
    for (auto &c : cases) {
        std::unique_ptr<mesh_model> m;
        if (c.obj) {
            m = load_obj(c.obj);
        } else {
            m = std::make_unique<mesh_model>();
            mesh_model_construct(m.get());
        }
        EXPECT_EQ(triangles_drawn(*m, c.group), 0u) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << c.what;
    }
    EXPECT_EQ(target->pixel(side / 2, side / 2), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
