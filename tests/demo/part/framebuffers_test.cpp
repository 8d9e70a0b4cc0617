// The part's offscreen framebuffers and read-back on a real OpenGL context.
#include "demo/part/framebuffers.h"
#include "platform/gl.h"
#include "tests/demo/part/fake_part.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr int W = 32, H = 18;

class Framebuffers : public gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        if (IsSkipped())
            return;
        part.width = W;
        part.height = H;
        ASSERT_TRUE(part_create_fbos(&part));
    }
    // Clears attachment 0 of the bound render framebuffer (or the rows from y on) to a colour.
    static void clear_rows(float r, float g, float b, float a, int from_row = 0)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, from_row, W, H - from_row);
        glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // Pixel (x, y) of a read-back buffer, counted in memory order.
    static const int8_t *pixel(const std::vector<uint8_t> &buffer, int x, int y)
    {
        return reinterpret_cast<const int8_t *>(buffer.data()) + (y * W + x) * 4;
    }

    recording_part part;
};

} // namespace

TEST_F(Framebuffers, CreationMakesACompleteRenderTargetAndTwoBuffers)
{
    EXPECT_NE(part.render_framebuffer, 0u);
    EXPECT_NE(part.copy_framebuffer, 0u);
    EXPECT_NE(part.texture, 0u);
    EXPECT_NE(part.colour_renderbuffer[0], part.colour_renderbuffer[1]);
    EXPECT_NE(part.depth_renderbuffer, 0u);
    EXPECT_EQ(part.readback[0].size(), static_cast<size_t>(W * H * 4));
    EXPECT_EQ(part.readback[1].size(), static_cast<size_t>(W * H * 4));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(part.copy_framebuffer)); // stays bound

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, part.render_framebuffer);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, part.copy_framebuffer);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
}

TEST_F(Framebuffers, BindingPreparesTheRenderTarget)
{
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glScalef(2, 2, 2);
    glViewport(1, 1, 5, 5);
    glEnable(GL_TEXTURE_2D);
    part_bind_fbo(&part);

    GLint value = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &value);
    EXPECT_EQ(value, static_cast<GLint>(part.render_framebuffer));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], W);
    EXPECT_EQ(viewport[3], H);
    glGetIntegerv(GL_DRAW_BUFFER0, &value);
    EXPECT_EQ(value, GL_COLOR_ATTACHMENT0_EXT);
    glGetIntegerv(GL_DRAW_BUFFER1, &value);
    EXPECT_EQ(value, GL_COLOR_ATTACHMENT1_EXT);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    for (GLenum matrix : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX}) {
        float m[16];
        glGetFloatv(matrix, m);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << matrix << " " << i;
    }
}

TEST_F(Framebuffers, ChannelsReadBackAsSignedBytes)
{
    struct {
        float r, g, b, a;
        int8_t expect[4];
    } cases[] = {
        {1, 1, 1, 1, {127, 127, 127, 127}},
        {0, 0, 0, 0, {0, 0, 0, 0}},
        {1, 0, 0, 1, {127, 0, 0, 127}}, // red stays first
        {0, 0, 1, 0, {0, 0, 127, 0}},
    };
    for (const auto &c : cases) {
        part_bind_fbo(&part);
        clear_rows(c.r, c.g, c.b, c.a);
        part_resolve_readback(&part, false);
        for (int y : {0, H - 1})
            for (int x : {0, W - 1})
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(pixel(part.readback[0], x, y)[k], c.expect[k]) << c.r << c.g << c.b << c.a << " " << k;
    }
    GLint value = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(Framebuffers, EveryChannelValueReadsBackAsTheNearestSignedByte)
{
    // Each of the 256 stored values u once in every channel: u / 255 reads back as the whole
    // number nearest to u * 127 / 255, which is also what the driver's own GL_BYTE read-back
    // of the same pixels gives (the picture is the same whichever way it is read).
    std::vector<uint8_t> stored(W * H * 4);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<uint8_t>((i * 7 + i / 256) % 256);
    part_bind_fbo(&part);
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glWindowPos2i(0, 0);
    glDrawPixels(W, H, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
    part_resolve_readback(&part, false);

    std::vector<int8_t> driver(W * H * 4);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, part.render_framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_BYTE, driver.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    int seen[256] = {};
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto got = static_cast<int8_t>(part.readback[0][i]);
        ASSERT_EQ(got, std::lround(stored[i] * 127.0 / 255.0)) << "stored " << int{stored[i]};
        ASSERT_EQ(got, driver[i]) << "stored " << int{stored[i]};
        ++seen[stored[i]];
    }
    for (int u = 0; u < 256; ++u)
        EXPECT_GT(seen[u], 0) << u;
}

TEST(SignedBytes, EveryValueAtEveryPlaceOfBuffersOfAnyLength)
{
    // Lengths below, at and past the 16 bytes converted at once, so that every value passes
    // through every lane and through the byte-wise rest; the bytes around the span stay.
    for (size_t length : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{31}, size_t{256 + 16 + 5}}) {
        for (int shift = 0; shift < 256; shift += 17) {
            std::vector<uint8_t> bytes(length + 2, 0xEE);
            for (size_t i = 0; i < length; ++i)
                bytes[i + 1] = static_cast<uint8_t>(i * 13 + shift);
            part_signed_bytes(std::span(bytes).subspan(1, length));
            ASSERT_EQ(bytes.front(), 0xEE);
            ASSERT_EQ(bytes.back(), 0xEE);
            for (size_t i = 0; i < length; ++i) {
                const int u = static_cast<uint8_t>(i * 13 + shift);
                ASSERT_EQ(bytes[i + 1], std::lround(u * 127.0 / 255.0)) << "length " << length << " value " << u;
            }
        }
    }
}

TEST_F(Framebuffers, TheTopRowsComeLastAndStayWhenNothingIsDrawn)
{
    part_bind_fbo(&part);
    clear_rows(0, 0, 0, 0);
    clear_rows(1, 0, 0, 1, H / 2); // the upper half of the picture
    part_resolve_readback(&part, false);
    EXPECT_EQ(pixel(part.readback[0], 3, 0)[0], 0);
    EXPECT_EQ(pixel(part.readback[0], 3, H / 2 - 1)[0], 0);
    EXPECT_EQ(pixel(part.readback[0], 3, H / 2)[0], 127);
    EXPECT_EQ(pixel(part.readback[0], W - 1, H - 1)[0], 127);

    // A frame that draws nothing reads back what the render target still holds.
    std::fill(part.readback[0].begin(), part.readback[0].end(), 9);
    part_bind_fbo(&part);
    part_resolve_readback(&part, false);
    EXPECT_EQ(pixel(part.readback[0], 3, 0)[0], 0);
    EXPECT_EQ(pixel(part.readback[0], 3, H - 1)[0], 127);

    // The copy framebuffer's texture holds the same picture.
    std::vector<uint8_t> texture(W * H * 4);
    glBindTexture(GL_TEXTURE_2D, part.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.data());
    EXPECT_EQ(texture[(2 * W + 3) * 4], 0);
    EXPECT_EQ(texture[((H - 2) * W + 3) * 4], 255);
}

TEST_F(Framebuffers, TheSecondAttachmentIsReadOnlyWhenAsked)
{
    part_bind_fbo(&part);
    clear_rows(1, 1, 1, 1);
    glDrawBuffer(GL_COLOR_ATTACHMENT1_EXT);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    part_resolve_readback(&part, false);
    EXPECT_EQ(pixel(part.readback[1], 0, 0)[1], 0); // untouched (zero-filled)
    part_resolve_readback(&part, true);
    EXPECT_EQ(pixel(part.readback[0], 0, 0)[0], 127);
    EXPECT_EQ(pixel(part.readback[1], 0, 0)[0], 0);
    EXPECT_EQ(pixel(part.readback[1], 0, 0)[1], 127);
}

TEST_F(Framebuffers, TheQuadShowsTheFirstRowAtTheTop)
{
    part_bind_fbo(&part);
    clear_rows(0, 0, 0, 0);
    clear_rows(1, 0, 0, 1, H / 2);
    part_resolve_readback(&part, false);

    demo_runtime rt;
    rt.viewport_width = W;
    rt.viewport_height = H;
    part_draw_fullscreen_quad(&part, &rt, false);
    glFinish();
    std::vector<uint32_t> shown(W * H);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, shown.data());
    // Memory's first rows (black) at the top of the window, its last rows (red) at the bottom.
    EXPECT_EQ(shown[(H - 2) * W + W / 2] & 0xFFFFFF, 0u);
    EXPECT_EQ(shown[1 * W + W / 2] & 0xFFFFFF, 0xFF0000u);
}
