#include "demo/part/framebuffers.h"

#include "platform/gl.h"

#include <array>
#include <cstdio>
#include <emmintrin.h>

namespace {

// The signed byte of each unsigned colour byte u (the channel u / 255): the whole number
// nearest to u * 127 / 255, as OpenGL's conversion of a channel to GL_BYTE gives it (no u
// falls half way between two). (254 u + 255) / 510 is that number in integers.
constexpr std::array<uint8_t, 256> signed_bytes = [] {
    std::array<uint8_t, 256> table{};
    for (int u = 0; u < 256; ++u)
        table[u] = static_cast<uint8_t>((254 * u + 255) / 510);
    return table;
}();

// The same number as x * 32897 >> 24 for x = 254 u + 255 (below 2^16): the 16-bit lanes'
// high product shifted by 8 more. Checked for every byte here, so a change of the constants
// cannot slip through.
constexpr bool lanes_match_table = [] {
    for (uint32_t u = 0; u < 256; ++u)
        if (((254 * u + 255) * 32897 >> 24) != signed_bytes[u])
            return false;
    return true;
}();
static_assert(lanes_match_table);

// Reads the colour attachment of the read framebuffer into buffer as signed bytes R, G, B,
// A. The driver reads unsigned bytes as they are stored; its own conversion to signed bytes
// goes through floating point and takes several times as long as this does.
void read_signed(const Prototype_Part *part, GLenum attachment, std::vector<uint8_t> &buffer)
{
    glReadBuffer(attachment);
    glReadPixels(0, 0, part->width, part->height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    part_signed_bytes(buffer);
}

bool framebuffer_calls_present()
{
    return glGenRenderbuffersEXT && glBindRenderbufferEXT && glRenderbufferStorageMultisampleEXT &&
           glGenFramebuffersEXT && glBindFramebufferEXT && glFramebufferRenderbufferEXT &&
           glFramebufferTexture2DEXT && glCheckFramebufferStatusEXT && glBlitFramebufferEXT &&
           glDrawBuffers && glActiveTextureARB;
}

void set_texture_sampling()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void identity_matrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Blits colour attachment `attachment` of the render framebuffer into the texture.
void blit_into_texture(const Prototype_Part *part, GLenum attachment)
{
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, part->render_framebuffer);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, part->copy_framebuffer);
    glDrawBuffer(attachment);
    glReadBuffer(attachment);
    glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    glBlitFramebufferEXT(0, 0, part->width, part->height, 0, 0, part->width, part->height,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
}

} // namespace

void part_signed_bytes(std::span<uint8_t> bytes)
{
    // Sixteen bytes at a time in 16-bit lanes (SSE2, which every x86-64 processor has): a
    // table look-up a byte took longer than the driver's read itself.
    const __m128i zero = _mm_setzero_si128();
    const __m128i times = _mm_set1_epi16(254);
    const __m128i plus = _mm_set1_epi16(255);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(32897));
    auto convert = [&](__m128i half) {
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(half, times), plus);
        return _mm_srli_epi16(_mm_mulhi_epu16(x, reciprocal), 8);
    };
    uint8_t *p = bytes.data();
    size_t i = 0;
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i low = convert(_mm_unpacklo_epi8(v, zero));
        const __m128i high = convert(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), _mm_packus_epi16(low, high));
    }
    for (; i < bytes.size(); ++i)
        p[i] = signed_bytes[p[i]];
}

bool part_create_fbos(Prototype_Part *part)
{
    const int32_t w = part->width, h = part->height;
    const size_t bytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(h);
    if (!framebuffer_calls_present()) {
        part->readback[0].assign(bytes, 0);
        part->readback[1].assign(bytes, 0);
        std::puts("framebuffer objects are not available");
        return false;
    }

    const GLenum formats[3] = {GL_RGBA, GL_RGBA, GL_DEPTH_COMPONENT24};
    uint32_t *names[3] = {&part->colour_renderbuffer[0], &part->colour_renderbuffer[1],
                          &part->depth_renderbuffer};
    for (int i = 0; i < 3; ++i) {
        glGenRenderbuffersEXT(1, names[i]);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, *names[i]);
        // A sample count of 0 gives single-sample storage.
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, 0, formats[i], w, h);
    }

    glGenFramebuffersEXT(1, &part->render_framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, part->render_framebuffer);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 part->colour_renderbuffer[0]);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_RENDERBUFFER_EXT,
                                 part->colour_renderbuffer[1]);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 part->depth_renderbuffer);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
        std::printf("render framebuffer incomplete: 0x%x\n", status);

    glGenFramebuffersEXT(1, &part->copy_framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, part->copy_framebuffer);

    part->readback[0].assign(bytes, 0);
    part->readback[1].assign(bytes, 0);

    glGenTextures(1, &part->texture);
    glBindTexture(GL_TEXTURE_2D, part->texture);
    set_texture_sampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_BYTE, nullptr);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, part->copy_framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              part->texture, 0);
    return true;
}

void part_bind_fbo(Prototype_Part *part)
{
    if (!part->render_framebuffer)
        return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, part->render_framebuffer);
    const GLenum targets[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT};
    glDrawBuffers(2, targets);
    glViewport(0, 0, part->width, part->height);
    identity_matrices();
    glDisable(GL_TEXTURE_2D);
}

void part_resolve_readback(Prototype_Part *part, bool both)
{
    if (!part->render_framebuffer)
        return;
    blit_into_texture(part, GL_COLOR_ATTACHMENT0_EXT);
    if (both)
        blit_into_texture(part, GL_COLOR_ATTACHMENT1_EXT);

    read_signed(part, GL_COLOR_ATTACHMENT0_EXT, part->readback[0]);
    if (both)
        read_signed(part, GL_COLOR_ATTACHMENT1_EXT, part->readback[1]);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    shader_table_unbind(&part->shaders);
}

void part_draw_fullscreen_quad(Prototype_Part *part, const demo_runtime *rt, bool second)
{
    if (!part->render_framebuffer)
        return;
    glBindTexture(GL_TEXTURE_2D, part->texture);
    set_texture_sampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, part->width, part->height, 0, GL_RGBA, GL_BYTE,
                 part->readback[second ? 1 : 0].data());

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shader_table_unbind(&part->shaders);

    glViewport(0, 0, rt->viewport_width, rt->viewport_height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, part->texture);
    identity_matrices();

    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}
