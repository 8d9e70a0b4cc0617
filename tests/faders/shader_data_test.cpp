// The project's own shader list and shaders (data/wendarolith/shaders), built into the
// shell's GPU pass on the X display the tests run on and run over a frame.
#include "app/gl_window.h"
#include "core/shell_gl.h"
#include "faders/shader_list.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr size_t pass_pixels = size_t{gpu_pass_width} * gpu_pass_height;

class ShaderData : public ::testing::Test {
protected:
    temp_folder folder;

    void SetUp() override
    {
        {
            gl_test_context probe;
            if (!probe.ok())
                GTEST_SKIP() << "no OpenGL context can be made here: " << probe.reason();
        }
        // The folder packed as the build packs it.
        std::vector<datapack_source> files;
        const std::filesystem::path from = std::filesystem::path(WL_SOURCE_DIR) / "data/wendarolith/shaders";
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files.push_back({"wendarolith\\shaders\\" + entry.path().filename().string(), bytes_of(text.str())});
        }
        ASSERT_GE(open_separate_pack(files), 0);
        shell_gl_setup();
        ASSERT_EQ(window_init(), 1);
    }
    void TearDown() override
    {
        close_pack();
        gl_shader_select(0);
        shell_gl_register({});
    }

    // The frame the pass hands back for a frame filled with one pixel, with the shader of
    // that key (the pass returns the picture of two passes earlier).
    static uint32_t through(char key, uint32_t pixel)
    {
        shader_list_select(key);
        std::vector<uint32_t> frame;
        for (int pass = 0; pass < 3; ++pass) {
            frame.assign(pass_pixels, pixel);
            gl_gpu_pass(0, frame.data(), 0.0f, 0.0f, false);
        }
        return frame[pass_pixels / 2 + 960];
    }
};

int byte_of(uint32_t p, int c)
{
    return (p >> (8 * c)) & 0xFF;
}

TEST_F(ShaderData, EveryListedShaderBuildsAndDraws)
{
    log_capture log;
    shader_list_init();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"> shaders < init"}) << "no file or compile error";
    ASSERT_EQ(shader_list_count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shader_list[i].loaded, 1);

    const uint32_t colour = 0xFFC86432; // R 200, G 100, B 50
    const uint32_t grey = through('G', colour);
    EXPECT_NEAR(byte_of(grey, 2), (76 * 200 + 151 * 100 + 28 * 50) / 256, 1); // 124
    EXPECT_EQ(byte_of(grey, 1), byte_of(grey, 2));
    EXPECT_EQ(byte_of(grey, 0), byte_of(grey, 2));
    EXPECT_EQ(byte_of(grey, 3), 255);

    EXPECT_EQ(through('I', colour), 0xFF379BCDu);

    const uint32_t sepia = through('S', colour);
    EXPECT_GT(byte_of(sepia, 2), byte_of(sepia, 1));
    EXPECT_GT(byte_of(sepia, 1), byte_of(sepia, 0));

    EXPECT_EQ(through('W', colour), colour); // a plain picture sways into itself
}

} // namespace
