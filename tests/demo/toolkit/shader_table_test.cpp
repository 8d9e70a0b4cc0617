// The GLSL shader table on a real OpenGL context (Mesa's software driver in CI).
#include "demo/toolkit/shader_table.h"
#include "platform/gl.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ftransform() applies the fixed-function matrices, so the glRectf below fills the target only
// while those are the identity.
const char vertex_ok[] = "void main(){gl_Position=ftransform();}\n";
// Slider0 feeds the red channel. It has to reach the output: a compiler may drop an unused
// uniform, and glGetUniformLocation would then find nothing.
const char fragment_ok[] = "uniform float Slider0;\n"
                           "void main(){gl_FragColor=vec4(Slider0,0.0,1.0,1.0);}\n";

// std::getline drops the line ends and adds no extra line after a final one: "f.glsl\n\n" gives
// "f.glsl" and "". An empty log therefore shows up as one empty string.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ShaderTable : public gl_test {
protected:
    void SetUp() override
    {
        // This override hides the base set-up, which would not run at all without the explicit
        // call.
        gl_test::SetUp();
        shader_table_construct(table.get());
    }
    // Loads the pair into the slot and returns what it wrote to the standard output.
    std::string load(const std::string &vertex, const std::string &fragment, int32_t slot)
    {
        // gtest allows one capture of the standard output at a time, so each one is closed by
        // GetCapturedStdout before another starts.
        testing::internal::CaptureStdout();
        shader_table_load_pair(table.get(), vertex, fragment, slot);
        return testing::internal::GetCapturedStdout();
    }
    GLint link_status(int32_t slot) const
    {
        // -1 is neither GL_TRUE nor GL_FALSE, so a query that writes nothing cannot pass for
        // either answer.
        GLint linked = -1;
        glGetProgramiv(static_cast<GLuint>(table->program[slot]), GL_LINK_STATUS, &linked);
        return linked;
    }

    temp_folder folder;
    // The zeros that tests expect in unused program slots come from creating the table here;
    // shader_table_construct leaves program alone.
    std::unique_ptr<shader_table> table = std::make_unique<shader_table>();
};

} // namespace

TEST(ShaderSource, ReadsTheWholeFileAsStoredWithAZero)
{
    temp_folder folder;
    struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty.glsl", ""},
        {"crlf.glsl", "void main()\r\n{\r\n}\r\n"},
        {"plain.glsl", "uniform float a;\nvoid main(){}"},
    };
    for (auto &c : cases) {
        temp_folder::write(c.name, c.bytes);
        std::optional<std::vector<char>> got = shader_source_read(c.name);
        ASSERT_TRUE(got.has_value()) << c.name;
        // Comparing whole vectors checks the length too. The empty file must give a vector holding
        // a single zero, which differs from the empty optional of a file that cannot be opened.
        std::vector<char> want(c.bytes.begin(), c.bytes.end());
        want.push_back('\0');
        EXPECT_EQ(*got, want) << c.name;
    }
}

TEST(ShaderSource, AMissingFileGivesNothingAndSaysSo)
{
    temp_folder folder;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(shader_source_read("missing.glsl").has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot open shader source file.\n");
}

TEST_F(ShaderTable, LoadsAPairAndWritesPathsAndLogsInOrder)
{
    temp_folder::write("v.glsl", vertex_ok);
    temp_folder::write("f.glsl", fragment_ok);
    // Each shader writes its path, a line end, its log and another line end, hence two line ends
    // after each name when the logs are empty.
    const std::string out = load("v.glsl", "f.glsl", 2);
    EXPECT_EQ(out, "v.glsl\n\nf.glsl\n\n"); // the compilers' logs are empty
    EXPECT_EQ(table->loaded[2], 1);
    EXPECT_NE(table->vertex[2], 0);
    EXPECT_NE(table->fragment[2], 0);
    EXPECT_EQ(link_status(2), GL_TRUE);
    EXPECT_EQ(table->program[1], 0); // other slots untouched
    EXPECT_EQ(table->loaded[1], 0);
}

// A failed compile does not stop the load: the fragment shader is still compiled and a program is
// still created, and the failure shows in the link status.
TEST_F(ShaderTable, ABrokenVertexShaderStillFillsTheSlot)
{
    temp_folder::write("v.glsl", "void main(){ gl_Position = }\n");
    temp_folder::write("f.glsl", fragment_ok);
    const std::vector<std::string> out = lines_of(load("v.glsl", "f.glsl", 5));
    // Path, at least one log line, path, empty log: four lines at least. The length of the error
    // log is up to the driver, so the fragment shader's lines are counted from the back.
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.front(), "v.glsl");
    EXPECT_NE(out[1].find("error"), std::string::npos) << out[1];
    EXPECT_EQ(out[out.size() - 2], "f.glsl");
    EXPECT_EQ(out.back(), "");
    EXPECT_NE(table->vertex[5], 0);
    EXPECT_NE(table->fragment[5], 0);
    EXPECT_NE(table->program[5], 0);
    EXPECT_EQ(link_status(5), GL_FALSE);
}

TEST_F(ShaderTable, AMissingFileCompilesAnEmptySourceAndThePairCompletes)
{
    temp_folder::write("v.glsl", vertex_ok);
    const std::vector<std::string> out = lines_of(load("v.glsl", "nowhere.glsl", 3));
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0], "v.glsl");
    EXPECT_EQ(out[1], "");
    // The message comes before the path because the file is read before its name is written.
    EXPECT_EQ(out[2], "Cannot open shader source file.");
    EXPECT_EQ(out[3], "nowhere.glsl");
    // Whether an empty source compiles is left to the driver. Either status is accepted, and only
    // the -1 left by a failed query is not.
    GLint compiled = -1;
    glGetShaderiv(static_cast<GLuint>(table->fragment[3]), GL_COMPILE_STATUS, &compiled);
    EXPECT_NE(compiled, -1) << "the fragment shader exists";
    EXPECT_NE(table->program[3], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderTable, KeepsCarriageReturnsThatTheCompilerTakes)
{
    temp_folder::write("v.glsl", "void main()\r\n{\r\n  gl_Position = ftransform();\r\n}\r\n");
    temp_folder::write("f.glsl", "void main()\r\n{\r\n  gl_FragColor = vec4(1.0);\r\n}\r\n");
    load("v.glsl", "f.glsl", 1);
    EXPECT_EQ(link_status(1), GL_TRUE);
}

TEST_F(ShaderTable, BindsSetsUniformsAndDraws)
{
    temp_folder::write("v.glsl", vertex_ok);
    temp_folder::write("f.glsl", fragment_ok);
    load("v.glsl", "f.glsl", 4);
    gl_test_target target(8, 8);

    shader_table_bind(table.get(), 4);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, table->program[4]);
    shader_table_set_uniform1f(table.get(), 4, "Slider0", 1.0f);
    // In GL an unknown name has location -1, and a write to that location is dropped silently.
    shader_table_set_uniform1f(table.get(), 4, "NoSuchName", 0.5f); // ignored, no error
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLfloat value = -1.0f;
    glGetUniformfv(static_cast<GLuint>(table->program[4]),
                   glGetUniformLocation(static_cast<GLuint>(table->program[4]), "Slider0"), &value);
    EXPECT_EQ(value, 1.0f);
    glRectf(-1, -1, 1, 1);
    EXPECT_EQ(target.pixel(3, 3), 0xFFFF00FFu); // (Slider0, 0, 1, 1)

    shader_table_unbind(table.get());
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // fragment_ok ignores glColor, so green pixels can appear only once the program is no longer
    // in use.
    glColor4f(0, 1, 0, 1); // fixed function again
    glRectf(-1, -1, 1, 1);
    EXPECT_EQ(target.pixel(3, 3), 0xFF00FF00u);
}

TEST_F(ShaderTable, InFragmentProgramModeBindsTheAssemblyProgram)
{
    const char text[] = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    GLuint name = 0;
    glGenProgramsARB(1, &name);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name);
    // The length leaves out the terminating zero of the array.
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(sizeof text - 1), text);
    // Unbinding here means that the binding queried below can only come from shader_table_bind.
    // The glGetError check after it also catches a program text that was rejected.
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // In this mode the fragment slot holds the name of an assembly program instead of a GLSL
    // shader, so it is filled by hand, without shader_table_load_pair.
    table->fragment[6] = static_cast<int32_t>(name);
    table->arb_mode = 1;
    shader_table_bind(table.get(), 6);
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    GLint bound = 0;
    glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(name));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << "no GLSL program is made current";

    shader_table_unbind(table.get());
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
}

// Runs without a GL context. The 42 in program survives, so construction alone does not empty the
// slots of a table that was used before.
TEST(ShaderTableConstruct, ClearsTheModeAndLoadedFlagsOnly)
{
    auto table = std::make_unique<shader_table>();
    table->arb_mode = 1;
    table->loaded[7] = 1;
    table->program[7] = 42;
    EXPECT_EQ(shader_table_construct(table.get()), table.get());
    EXPECT_EQ(table->arb_mode, 0);
    EXPECT_EQ(table->loaded[7], 0);
    EXPECT_EQ(table->program[7], 42);
}
