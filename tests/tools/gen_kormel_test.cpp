// gen_kormel and gen_gridconnect: the about screen's model, texture, font strip and logo
// picture, and gridconnect's grid, read back by the engine's own readers.
#include "gfx/fontstrip.h"
#include "gfx/picture_load.h"
#include "r3d/model3d_read.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char *dejavu_mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

model3d read_model(const std::string &file)
{
    std::ifstream f(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    model3d model{};
    EXPECT_EQ(model3d_read(&model, bytes.data(), bytes.size()), 1) << file;
    return model;
}

picture read_picture(const temp_folder &dir, const std::string &file)
{
    picture pic{};
    EXPECT_EQ(picture_load((dir.path() / file).string().c_str(), &pic, -1, -1), 0) << file;
    return pic;
}

TEST(GenKormel, WritesTheAboutScreensFourFiles)
{
    temp_folder dir;
    EXPECT_EQ(run_tool("gen_kormel", "x.tga teapot"), 2);
    EXPECT_EQ(run_tool("gen_kormel", "x.tga font"), 2); // the TrueType file is missing
    EXPECT_EQ(run_tool("gen_kormel", "x.tga font /nonexistent.ttf"), 1);
    ASSERT_EQ(run_tool("gen_kormel", "kormel.3d model"), 0);
    ASSERT_EQ(run_tool("gen_kormel", "txt3.tga texture"), 0);
    ASSERT_EQ(run_tool("gen_kormel", std::string("font.tga font ") + dejavu_mono), 0);
    ASSERT_EQ(run_tool("gen_kormel", "logo.tga logo"), 0);

    // The ring: 12 units across, with texture coordinates and no face without area.
    model3d model = read_model("kormel.3d");
    ASSERT_EQ(model.object_count, 1);
    const obj3d &o = model.objects[0];
    EXPECT_EQ(o.record_count - o.face_count, 192);
    EXPECT_EQ(o.face_count, 384);
    for (int32_t i = 0; i < o.record_count - o.face_count; ++i) {
        const obj3d_vertex &v = o.vertices[i];
        EXPECT_LE(std::hypot(v.x, v.y), 6.0f + 1e-4f);
        EXPECT_TRUE(v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1) << i;
    }
    for (int32_t k = 0; k < o.face_count; ++k) {
        const obj3d_vertex &n = *o.faces[k].normal;
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-4f) << k;
    }
    model3d_release(&model);

    // The texture window needs 32 bits, 256 pixels across and at least 255 rows.
    picture texture = read_picture(dir, "txt3.tga");
    EXPECT_EQ(texture.type, 2);
    EXPECT_EQ(texture.width, 256);
    EXPECT_GE(texture.height, 255);
    picture_free(&texture);

    // The font strip: 8-bit, 95 glyphs closed by markers in row 0, 12 rows high, only blank,
    // ink and marker bytes; "A" draws ink.
    picture font = read_picture(dir, "font.tga");
    ASSERT_EQ(font.type, 1);
    ASSERT_EQ(font.height, 13);
    int markers = 0;
    for (int32_t x = 0; x < font.width; ++x)
        markers += font.pixels[x] == 127;
    EXPECT_EQ(markers, 95);
    EXPECT_EQ(font.pixels[12 * font.width], 127);
    for (int32_t i = 0; i < font.width * font.height; ++i) {
        const uint8_t b = font.pixels[i];
        ASSERT_TRUE(b == 0 || b == 127 || b == 255) << i;
    }
    render_size_scope size(16, 16);
    std::vector<uint32_t> frame(16 * 17, 0);
    const uint8_t white[3] = {255, 255, 255};
    text_fontstrip_draw(frame.data(), &font, 0, 0, "A", white);
    int ink = 0;
    for (uint32_t p : frame)
        ink += p == 0x00FFFFFFu;
    EXPECT_GT(ink, 10);
    picture_free(&font);

    picture logo = read_picture(dir, "logo.tga");
    EXPECT_EQ(logo.type, 2);
    EXPECT_EQ(logo.width, 176);
    EXPECT_EQ(logo.height, 40);
    picture_free(&logo);
}

TEST(GenGridconnect, WritesAFlatGridReachingAHundredUnits)
{
    temp_folder dir;
    EXPECT_EQ(run_tool("gen_gridconnect", "x.3d teapot"), 2);
    ASSERT_EQ(run_tool("gen_gridconnect", "grid.3d grid"), 0);
    model3d model = read_model("grid.3d");
    ASSERT_EQ(model.object_count, 1);
    const obj3d &o = model.objects[0];
    const int32_t points = o.record_count - o.face_count;
    EXPECT_EQ(points, 81);
    EXPECT_LE(points, 1024); // the source joins at most 1024
    float reach = 0;
    for (int32_t i = 0; i < points; ++i) {
        const obj3d_vertex &v = o.vertices[i];
        EXPECT_EQ(v.y, 0.0f) << i; // in its own x-z plane
        reach = std::fmax(reach, std::fmax(std::fabs(v.x), std::fabs(v.z)));
    }
    EXPECT_EQ(reach, 100.0f);
    model3d_release(&model);
}

} // namespace
