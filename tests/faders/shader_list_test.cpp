// The shader list: loading the list and its shaders into the shell's program slots, and
// selecting by key letter.
#include "core/shell_gl.h"
#include "faders/shader_list.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int32_t, std::string>> builds; // (slot, source) as the shell received them
void record_build(int32_t slot, const char *source)
{
    // Both values are copied into the list, so the expectations can still be checked after the
    // source text passed in is gone.
    builds.emplace_back(slot, source);
}

class ShaderList : public testing::Test {
protected:
    temp_folder folder;

    void SetUp() override
    {
        close_pack();
        // The list is shared by every test in the file, so builds left by an earlier one would
        // break the exact comparisons.
        builds.clear();
        shell_gl_register({nullptr, nullptr, record_build});
        // Selection lives outside the fixture, and a key that matches nothing leaves it as it was,
        // so each test has to start from 0.
        gl_shader_select(0);
    }
    void TearDown() override
    {
        shell_gl_register({});
        gl_shader_select(0);
    }
    static void write(const std::string &name, const std::string &text)
    {
        temp_folder::write("dat/wendarolith/shaders/" + name, text);
    }
};

TEST_F(ShaderList, LoadsEachShaderIntoItsRowsSlot)
{
    // The rows cover lower and upper case keys, a repeated key, a file that is never written and a
    // quoted name containing a blank.
    write("list.txt", "a first.glsl\r\n"
                      "B second.glsl\r\n"
                      "a third.glsl\r\n"
                      "c missing.glsl\r\n"
                      "c \"with blank.glsl\"\r\n");
    write("first.glsl", "void main(){gl_FragColor=vec4(1.0);}");
    write("second.glsl", "second");
    write("third.glsl", "third");
    write("with blank.glsl", "fifth");
    log_capture log;
    shader_list_init();
    EXPECT_TRUE(log.has("> shaders < init"));
    EXPECT_TRUE(log.has("error loading shader: wendarolith\\shaders\\missing.glsl"));
    // Slot 4 is absent because missing.glsl can't be read; its row still uses up the number, so
    // the fifth row builds into slot 5, not 4.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {1, "void main(){gl_FragColor=vec4(1.0);}"}, {2, "second"}, {3, "third"}, {5, "fifth"}};
    EXPECT_EQ(builds, expected);
    ASSERT_EQ(shader_list_count, 5);
    const struct {
        char key;
        uint8_t loaded;
    } rows[] = {{'A', 1}, {'B', 1}, {'A', 1}, {'C', 0}, {'C', 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shader_list[i].key, rows[i].key) << i;
        EXPECT_EQ(shader_list[i].loaded, rows[i].loaded) << i;
        EXPECT_EQ(shader_list[i].slot, i + 1);
    }
}

TEST_F(ShaderList, SelectsTheFirstLoadedRowOfAnUpperCaseKey)
{
    write("list.txt", "a first.glsl\nB second.glsl\na third.glsl\nc missing.glsl\nc other.glsl\n");
    for (const char *name : {"first.glsl", "second.glsl", "third.glsl", "other.glsl"})
        write(name, "text");
    shader_list_init();
    const struct {
        char key;
        int32_t slot; // selected afterwards
    } cases[] = {{'A', 1}, {'B', 2}, {'a', 2}, {'C', 5}, {'Z', 5}, {'\0', 5}, {'A', 1}};
    for (const auto &c : cases) {
        shader_list_select(c.key);
        EXPECT_EQ(gl_shader_selected(), c.slot) << c.key;
    }
}

TEST_F(ShaderList, WithoutAListNothingLoadsOrSelects)
{
    // Were the count not reset, selecting 'A' below could still find this row and move the
    // selection off 0.
    shader_list[0] = {1, 'A', 1}; // what an earlier load left
    shader_list_count = 1;
    shader_list_init();
    EXPECT_EQ(shader_list_count, 0);
    EXPECT_TRUE(builds.empty());
    shader_list_select('A');
    EXPECT_EQ(gl_shader_selected(), 0);
}

TEST_F(ShaderList, AtMost26Shaders)
{
    std::string list;
    // Thirty rows exceed the limit by four; the letters wrap after z, so rows 27 to 30 would
    // repeat a to d.
    for (int i = 0; i < 30; ++i)
        list += std::string(1, char('a' + i % 26)) + " s.glsl\n";
    write("list.txt", list);
    write("s.glsl", "text");
    shader_list_init();
    EXPECT_EQ(shader_list_count, 26);
    ASSERT_EQ(builds.size(), 26u);
    // The last build going to slot 26 shows that the first 26 rows are kept and the surplus is
    // dropped from the end.
    EXPECT_EQ(builds.back().first, 26);
}

TEST_F(ShaderList, WithoutTheShellTheBuildsAreLoggedAsImpossible)
{
    // This takes away the recording callback set in SetUp, so the build request has no receiver
    // and ends in the log.
    shell_gl_register({});
    write("list.txt", "g grey.glsl\n");
    write("grey.glsl", "text");
    log_capture log;
    shader_list_init();
    EXPECT_TRUE(log.has("shader: 1 error: no OpenGL window"));
    EXPECT_EQ(shader_list[0].loaded, 1); // read and handed over
}

} // namespace
