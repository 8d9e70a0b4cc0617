// The about screen's three face renderers: the textured logo, its pulsing outlines and the
// zoomed dotted edge lines.
#include "sources/kormel/kormel_internal.h"

#include "platform/platform.h"
#include "r3d/tri_outline.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

// Set by kormel_faces_prepare for the render under way (the module's lock keeps renders
// apart).
const kormel_state *drawing = nullptr;
picture window = {};

} // namespace

picture kormel_texture_window(const picture &texture, int32_t texture_row)
{
    if (texture.type != 2 || !texture.pixels || texture.width <= 0 || texture.height <= 0)
        return {};
    const int32_t rows = std::min(texture.height, 128);
    const int32_t room = texture.height - rows + 1; // first rows that keep the window inside
    const int32_t first = (texture_row % room + room) % room;
    picture w{};
    w.type = 2;
    w.width = texture.width;
    w.height = rows;
    w.pixels = texture.pixels + static_cast<size_t>(first) * static_cast<size_t>(texture.width) * 4;
    w.alpha_kind = texture.alpha_kind;
    return w;
}

void kormel_faces_prepare(const kormel_state &st)
{
    drawing = &st;
    window = kormel_texture_window(kormel_data.texture, st.texture_row);
}

void kormel_face_textured(void *user, int channel, obj3d_face *face)
{
    if (!window.pixels)
        return;
    face->texture = &window;
    tri_textured(static_cast<uint32_t *>(user), channel, face);
}

void kormel_face_outline(void *user, int, obj3d_face *face)
{
    static constexpr uint8_t red[3] = {200, 0, 0};
    const auto f = static_cast<float>(0.5 + 0.5 * std::sin(drawing->pulse_phase));
    tri_outline(static_cast<uint32_t *>(user), tri_face_shrink(face, f), red);
}

void kormel_face_zoom_lines(void *user, int, obj3d_face *face)
{
    uint8_t rgb[3];
    rgb[0] = static_cast<uint8_t>(sys_rand() % 32);
    rgb[1] = static_cast<uint8_t>(sys_rand() % 128);
    rgb[2] = static_cast<uint8_t>(sys_rand() % 192);
    // The corners move in the vertex records themselves: a corner of k faces moves k times.
    const double z = std::sin(drawing->pulse_phase) / 6 + 1.2;
    for (obj3d_vertex *v : face->corner) {
        v->screen_x = source_trunc((static_cast<double>(v->screen_x) - 320) * z + 320);
        v->screen_y = source_trunc((static_cast<double>(v->screen_y) - 240) * z + 240);
    }
    const int32_t step = kormel_dot_step(drawing->dot_phase);
    auto *frame = static_cast<uint32_t *>(user);
    const obj3d_vertex &a = *face->corner[0], &b = *face->corner[1], &c = *face->corner[2];
    source_draw.line_solid_dotted(frame, a.screen_x, a.screen_y, b.screen_x, b.screen_y, step, rgb);
    source_draw.line_solid_dotted(frame, a.screen_x, a.screen_y, c.screen_x, c.screen_y, step, rgb);
    source_draw.line_solid_dotted(frame, c.screen_x, c.screen_y, b.screen_x, b.screen_y, step, rgb);
}
