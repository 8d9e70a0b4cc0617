// The about screen's render: the logo, its glow, the fire trail, the blurred logo, the
// row-shift wave, the credits layer and the luma-keyed composite.
//
// Three frames take part: X and Y, the module's scratch frames, and Z, the frame the render
// draws (the block's frame). X holds the sharp logo, then the scaled layer; Y the blurred
// logo, then the credits layer; Z the zoomed lines, then the composite. The glow is made row
// by row where it is added (kormel_trail.cpp).
#include "sources/kormel/kormel_internal.h"

#include "core/frames.h"
#include "gfx/scale.h"
#include "kernels/luma.h"
#include "r3d/face_draw.h"
#include "r3d/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The layer the credits are drawn on, scaled to the frame.
constexpr int32_t layer_width = 640, layer_height = 360;
// The column whose brightness drives the row-shift wave.
constexpr int32_t wave_column = 320;

// a / b rounded down (b > 0).
int64_t floor_div(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Places the logo and projects it on channel ch; false when there is no model.
obj3d *place_logo(const kormel_state &st, int ch)
{
    model3d &model = kormel_data.model;
    if (model.object_count <= 0 || !model.objects)
        return nullptr;
    obj3d &object = model.objects[0];
    float *m = object.matrix;
    matrix_identity(m);
    matrix_rotate_z(m, st.logo_angle_z);
    matrix_scale_w(m, 0.1f);
    matrix_translate(m, 0, 0, 100.0f);
    matrix_rotate_x(m, st.logo_angle_x);
    r3d_set_near_clip(ch, 100);
    r3d_set_far_clip(ch, 1000);
    obj3d_cull(ch, &object, st.logo_camera);
    obj3d_transform_lists(&object, st.logo_camera);
    obj3d_project_lists(&object);
    return &object;
}

void draw_logo(uint32_t *frame, int ch, obj3d *logo, obj3d_face_renderer renderer)
{
    if (!logo)
        return;
    r3d_set_face_renderer(ch, renderer);
    obj3d_draw_clipped(frame, ch, logo, 0, 0);
}

// Row src moved sideways by n as row_channel_rotate moves each of B, G and R, into the
// first columns pixels of dst, whose alpha stays: a positive shift moves it left.
void shift_row(const uint32_t *src, uint32_t *dst, int32_t n, int32_t w, int32_t columns)
{
    n = (n % w + w) % w;
    const int32_t from = w - n > n ? n : n - w; // where dst[0] is read
    // dst[i] reads src[i + from] for begin <= i < end; the others get 0.
    const int32_t begin = std::clamp(-from, 0, columns), end = std::clamp(w - from, begin, columns);
    for (int32_t i = 0; i < begin; ++i)
        dst[i] &= 0xFF000000u;
    for (int32_t i = begin; i < end; ++i)
        dst[i] = (dst[i] & 0xFF000000u) | (src[i + from] & 0x00FFFFFFu);
    for (int32_t i = end; i < columns; ++i)
        dst[i] &= 0xFF000000u;
}

// Rows of x copied into y moved sideways by the wave. Only what is read later is written:
// the layer's top-left 640 x 360, which is scaled to the frame, and for an odd height the
// last row, the glow of the next render's last row.
void row_shift(const kormel_state &st, const uint32_t *z, const uint32_t *x, uint32_t *y, int32_t w, int32_t h)
{
    const int64_t amp = 256 - std::llabs(static_cast<int64_t>(256 * std::sin(st.wave_phase)));
    const int32_t column = std::min(wave_column, w - 1);
    const int32_t layer_rows = std::min(layer_height, h), layer_columns = std::min(layer_width, w);
    const int32_t rows = h % 2 == 1 ? h : layer_rows;
    int64_t acc = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const size_t row = static_cast<size_t>(r) * static_cast<size_t>(w);
        const uint32_t p = z[row + static_cast<size_t>(column)];
        const int64_t s = ((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) / 16;
        acc = (acc - s + 24) / 2;
        // Held inside the row, as the shift takes it (it stays within 6 pixels at any size).
        const auto n = static_cast<int32_t>(std::clamp<int64_t>(floor_div(amp * acc, 1024), -(w - 1), w - 1));
        if (r < layer_rows)
            shift_row(x + row, y + row, n, w, layer_columns);
        else if (r == h - 1)
            shift_row(x + row, y + row, n, w, w);
    }
}

} // namespace

void kormel_render(uint32_t **holder, uint32_t row)
{
    uint32_t *z = *holder;
    const int32_t w = render_size.width, h = render_size.height;
    if (!z || !kormel_frames_fit())
        return;
    const kormel_state &st = kormel_working;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    const int ch = static_cast<int>(row);
    uint32_t *x = kormel_buffers.a, *y = kormel_buffers.b;
    kormel_faces_prepare(st);

    // The logo, textured and outlined.
    std::memset(x, 0, pixels * 4);
    obj3d *logo = place_logo(st, ch);
    draw_logo(x, ch, logo, kormel_face_textured);
    draw_logo(x, ch, logo, kormel_face_outline);

    // The zoomed edge lines, which feed the fire trail.
    std::memset(z, 0, pixels * 4);
    draw_logo(z, ch, logo, kormel_face_zoom_lines);

    // The logo blurred by a breathing amount into y. The glow is worked out row by row where
    // it is added; but for an odd height its last row is what y held there, which the blur
    // is about to write over.
    uint32_t *old_glow = kormel_buffers.rows + static_cast<size_t>(kormel_row_old_glow) * static_cast<size_t>(w);
    if (h % 2 == 1)
        std::memcpy(old_glow, y + static_cast<size_t>(h - 1) * static_cast<size_t>(w), static_cast<size_t>(w) * 4);
    const auto amount = static_cast<int>((0.5 + 0.5 * std::sin(st.wave_phase)) * 64 + 32);
    uint32_t *sharp = x, *blurred = y;
    luma_blur(&sharp, &blurred, 0, amount);
    std::swap(sharp, blurred); // luma_blur left the blurred logo in sharp's place

    // The fire trail, which then becomes the picture, the glow and both logos.
    kormel_trail_compose(z, sharp, blurred, old_glow);

    // The credits layer: the sharp logo shifted row by row, the credits and the logo picture.
    row_shift(st, z, sharp, blurred, w, h);
    uint32_t *layer = blurred;
    kormel_credits_draw(layer);

    // The layer's top-left 640 x 360 scaled to the frame, keyed over the composite with a
    // black outline.
    uint32_t *scaled = sharp;
    img_scale_bilinear(scaled, w, h, layer, std::min(layer_width, w), std::min(layer_height, h), w, 0);
    kormel_key_over(z, scaled);
}
