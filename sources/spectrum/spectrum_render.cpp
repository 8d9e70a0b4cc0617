// The spectrum source's render: the row's band store, then the bars, the graphs or the 3D
// object.
#include "sources/spectrum/spectrum.h"

#include "core/frames.h"
#include "kernels/small.h"
#include "platform/platform.h"
#include "r3d/face_draw.h"
#include "r3d/geometry.h"
#include "r3d/tri_outline.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Copies the current spectrum into the deck row's band store and draws from that copy as bars,
// graphs or a deformed 3D object. spectrum_render is the way in: it checks frame, row and size,
// fills the store and then calls the drawing for the mode. The drawings rely on those checks and
// read bands through a clamped lookup. Stores and deformed models are separate per row, and the
// bar list is separate per thread.
constexpr int32_t store_size = spectrum_store_rows * spectrum_store_bands;
constexpr uint8_t white[3] = {255, 255, 255};

// Band i of the store, held to the store.
float band(const float *bands, int64_t i)
{
    // Wide frames ask for more than 1024 bands, so an index can run on into the older rows: index
    // 1024 is band 0 of row 1. The clamp keeps still larger or negative indices inside the store.
    return bands[std::clamp<int64_t>(i, 0, store_size - 1)];
}

// The bars of a frame, drawn in one batch once all are known (the deck rows render at once,
// each on its own thread).
thread_local std::vector<line_segment> bars;

void bar_line(float x0, float y0, float x1, float y1)
{
    bars.push_back({source_trunc(x0), source_trunc(y0), source_trunc(x1), source_trunc(y1)});
}

// A band's graph value: min(255, trunc(sqrt(v) x 2000)), 0 for a negative band.
uint8_t graph_value(float v)
{
    // Written as a negated comparison so that a NaN also gives 0. Above it, 0.01 gives 200, and
    // from about 0.0163 upwards the value stays at 255.
    if (!(v > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::min(255, source_trunc(std::sqrt(v) * 2000.0f)));
}

// A colour that is switched off keeps what the frame already held, as does the fourth byte.
void graph_pixel(const spectrum_state &st, uint32_t &pixel, uint8_t v)
{
    uint8_t *b = reinterpret_cast<uint8_t *>(&pixel);
    if (st.blue)
        b[0] = v;
    if (st.green)
        b[1] = v;
    if (st.red)
        b[2] = v;
}

} // namespace

void spectrum_bars_draw(spectrum_state &st, uint32_t *frame, const float *bands)
{
    const int32_t w = render_size.width, h = render_size.height;
    // The random choice is written back to the state, so the last one stays when random styles
    // end. Without clear, the styles may combine and new bars go over the earlier frames.
    if (st.random_styles) {
        if (st.clear) {
            st.bar_styles = static_cast<uint8_t>(1 << (sys_rand() % 8));
            frame_clear(frame);
        } else {
            st.bar_styles = static_cast<uint8_t>(sys_rand() % 128);
        }
    } else if (st.clear) {
        frame_clear(frame);
    }
    const auto X = static_cast<float>(st.centre_x), Y = static_cast<float>(st.centre_y);
    const auto height = static_cast<float>(st.bar_height);
    const float s = sin_f(st.phase), c = cos_f(st.phase);
    // With this complementary angle s2 equals the cosine of the phase and c2 its sine, which puts
    // the axis of style 64 at a right angle to that of style 32.
    const auto other = static_cast<float>(1.5707963265 - st.phase);
    const float s2 = sin_f(other), c2 = cos_f(other);
    const uint8_t styles = st.bar_styles;
    // The list outlives the call on its thread, so the bars of the last frame must go first.
    bars.clear();
    // Negative bands count as 0 to keep the root valid. A band of 0.04 at height 500 gives 0.2 x
    // 500 = 100 pixels.
    auto length = [&](int32_t k, int32_t shift) { return std::sqrt(std::max(0.0f, band(bands, k + shift))) * height; };
    // Going w steps to both sides reaches both frame edges wherever the centre is. The upper bars
    // start at Y - 1 and the lower at Y, so the halves do not share a row.
    for (int32_t k = 0; (styles & 1) && k < w; ++k) {
        const float a = length(k, 16), fk = static_cast<float>(k);
        bar_line(X + fk, Y - 1, X + fk, Y - 1 - a);
        bar_line(X + fk, Y, X + fk, Y + a);
        bar_line(X - fk - 1, Y - 1, X - fk - 1, Y - 1 - a);
        bar_line(X - fk - 1, Y, X - fk - 1, Y + a);
    }
    // The same figure on the vertical axis, with bars growing left and right.
    for (int32_t k = 0; (styles & 2) && k < h; ++k) {
        const float a = length(k, 16), fk = static_cast<float>(k);
        bar_line(X, Y - fk - 1, X + a, Y - fk - 1);
        bar_line(X, Y - fk - 1, X - a, Y - fk - 1);
        bar_line(X, Y + fk, X + a, Y + fk);
        bar_line(X, Y + fk, X - a, Y + fk);
    }
    // The feet run along the falling diagonal and the bars stand across it: with centre (320,
    // 240), k = 10 and a = 5, the foot (330, 250) gets ends at (335, 245) and (325, 255).
    for (int32_t k = 0; (styles & 4) && k < w; ++k) {
        const float a = length(k, 16), fk = static_cast<float>(k);
        bar_line(X + fk, Y + fk, X + fk + a, Y + fk - a);
        bar_line(X + fk, Y + fk, X + fk - a, Y + fk + a);
        bar_line(X - fk - 1, Y - fk - 1, X - fk - 1 + a, Y - fk - 1 - a);
        bar_line(X - fk - 1, Y - fk - 1, X - fk - 1 - a, Y - fk - 1 + a);
    }
    // The feet follow the rising diagonal. The horizontal reach comes from band k and the vertical
    // from band k + 16, so a bar's slope changes with the sound.
    for (int32_t k = 0; (styles & 8) && k < w; ++k) {
        const float a = length(k, 16), b = length(k, 0), fk = static_cast<float>(k);
        bar_line(X + fk, Y - fk, X + fk + b, Y - fk + a);
        bar_line(X + fk, Y - fk, X + fk - b, Y - fk - a);
        bar_line(X - fk, Y + fk, X - fk + b, Y + fk + a);
        bar_line(X - fk, Y + fk, X - fk - b, Y + fk - a);
    }
    // The second pair starts on the opposite side but ends at the first pair's end points, giving
    // long lines across the middle.
    for (int32_t k = 0; (styles & 16) && k < w; ++k) {
        const float a = length(k, 16), fk = static_cast<float>(k);
        bar_line(X + fk, Y - fk, X + fk + a, Y - fk + a);
        bar_line(X + fk, Y - fk, X + fk - a, Y - fk - a);
        bar_line(X - fk - 1, Y + fk + 1, X + fk + a, Y - fk + a);
        bar_line(X - fk - 1, Y + fk + 1, X + fk - a, Y - fk - a);
    }
    // The axis direction is (s, c) and the bars follow (-c, s), at a right angle to it. At phase 0
    // the axis is vertical and the bars horizontal. Both halves start from one truncated foot and
    // so meet in the same pixel.
    for (int32_t k = 0; (styles & 32) && k < w; ++k) {
        const auto A = static_cast<float>(source_trunc(length(k, 16))), fk = static_cast<float>(k);
        const auto px = static_cast<float>(source_trunc(X + fk * s)), py = static_cast<float>(source_trunc(Y + fk * c));
        bar_line(px, py, X + fk * s - A * c, Y + fk * c + A * s);
        bar_line(px, py, X + fk * s + A * c, Y + fk * c - A * s);
        const auto qx = static_cast<float>(source_trunc(X - fk * s)), qy = static_cast<float>(source_trunc(Y - fk * c));
        bar_line(qx, qy, X - fk * s - A * c, Y - fk * c + A * s);
        bar_line(qx, qy, X - fk * s + A * c, Y - fk * c - A * s);
    }
    // At phase 0 this axis is horizontal and its bars vertical; it turns together with style 32.
    for (int32_t k = 0; (styles & 64) && k < w; ++k) {
        const auto A = static_cast<float>(source_trunc(length(k, 16))), fk = static_cast<float>(k);
        const auto px = static_cast<float>(source_trunc(X - fk * s2)), py = static_cast<float>(source_trunc(Y + fk * c2));
        bar_line(px, py, X - fk * s2 + A * c2, Y + fk * c2 + A * s2);
        bar_line(px, py, X - fk * s2 - A * c2, Y + fk * c2 - A * s2);
        const auto qx = static_cast<float>(source_trunc(X + fk * s2)), qy = static_cast<float>(source_trunc(Y - fk * c2));
        bar_line(qx, qy, X + fk * s2 + A * c2, Y - fk * c2 + A * s2);
        bar_line(qx, qy, X + fk * s2 - A * c2, Y - fk * c2 - A * s2);
    }
    // White at full alpha, in order: the same bytes as drawing each bar as it comes. Then the
    // widening pass: every pixel whose left neighbour is not 0 turns white with alpha 0.
    source_draw.line_aa_batch_widened(frame, bars, white, 255);
}

void spectrum_graphs_draw(const spectrum_state &st, uint32_t *frame, const float *bands)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (st.clear)
        frame_clear(frame);
    // The centre may have been set for a larger render size, and an unclamped one would index
    // outside the frame.
    const int32_t cx = std::clamp(st.centre_x, 0, w - 1), cy = std::clamp(st.centre_y, 0, h - 1);
    // Distance from the centre picks the band: the centre pixel and its two neighbours show band
    // 0, the next ones out band 1.
    if (st.graphs & 1)
        for (int32_t r = 0; r < h; ++r)
            graph_pixel(st, frame[static_cast<size_t>(r) * w + cx],
                        graph_value(band(bands, std::max(0, std::abs(r - cy) - 1))));
    if (st.graphs & 2)
        for (int32_t p = 0; p < w; ++p)
            graph_pixel(st, frame[static_cast<size_t>(cy) * w + p],
                        graph_value(band(bands, std::max(0, std::abs(p - cx) - 1))));
}

void spectrum_face_outline_cb(void *user, int, obj3d_face *face)
{
    // The alpha comes from the working state and not from the deck's instance, which this callback
    // does not receive.
    tri_outline_alpha(static_cast<uint32_t *>(user), face, white, static_cast<uint8_t>(spectrum_working.outline_alpha));
}

void spectrum_object_draw(const spectrum_state &st, uint32_t *frame, uint32_t row, const float *bands)
{
    if (st.clear)
        frame_clear(frame);
    // Rows 4 to 6 have no deformed models, so they get at most the clearing.
    if (row >= spectrum_draw_rows)
        return;
    // The pyramid switch wins over the geosphere switch when both are on.
    const int shape = st.pyramid ? 2 : st.geosphere ? 1 : 0;
    const model3d &kept_model = spectrum_kept[shape];
    model3d &drawn_model = spectrum_drawn[row][shape];
    if (kept_model.object_count < 1 || drawn_model.object_count < 1)
        return;
    const obj3d &kept = kept_model.objects[0];
    obj3d &object = drawn_model.objects[0];

    float mn = 1.0f, mx = 0.0f;
    for (int i = 0; i < spectrum_store_bands; ++i) {
        mn = std::min(mn, bands[i]);
        mx = std::max(mx, bands[i]);
    }
    // Equal extremes, as in silence, make the range 0. The deformation is then skipped, which
    // avoids dividing by zero and leaves the shape of the last frame.
    const float mn1000 = mn * 1000.0f, range = mx * 1000.0f - mn1000;
    const int32_t records = std::min(kept.record_count, object.record_count);
    if (range != 0.0f) {
        for (int32_t v = 0; v < records; ++v) {
            obj3d_vertex &p = object.vertices[v];
            // A vertex's height picks its bands: y = 50 gives 610, or 200 with mirror, where both
            // halves share bands. Flip turns 610 into 210. Only x and z are written below, so y
            // keeps giving the same index.
            int32_t i = st.mirror ? source_trunc(std::fabs(p.y) * 4) : source_trunc(p.y * 4 + 410);
            if (st.flip)
                i = (st.mirror ? 410 : 820) - i;
            i = std::max(i, -20);
            const float sum = band(bands, int64_t{i} + 40) + band(bands, int64_t{i} + 41) + band(bands, int64_t{i} + 42) +
                              band(bands, int64_t{i} + 43) + band(bands, int64_t{i} + 44);
            // The mean of five bands is placed between the frame's extremes and scaled. With
            // extremes 0 and 0.04, mean 0.02 and scale 3, d is 1.5, and a vertex at x 10, z 4
            // moves to 15 and 6. With twist, d is instead an angle in radians about the y axis,
            // which keeps the radius.
            const float d = (sum / 5 * 1000.0f - mn1000) * st.object_scale / range;
            const float x0 = kept.vertices[v].x, z0 = kept.vertices[v].z;
            if (st.twist) {
                const float cs = std::cos(d), sn = std::sin(d);
                p.x = x0 * cs - z0 * sn;
                p.z = x0 * sn + z0 * cs;
            } else {
                p.x = x0 * d;
                p.z = z0 * d;
            }
        }
    }

    // Turned and clipped by the centre's place in a 640 x 480 frame of the render's proportions.
    const double cx = st.centre_x * 640.0 / std::max(render_size.width, 1);
    const double cy = st.centre_y * 480.0 / std::max(render_size.height, 1);
    // The matrix lives in the model copy, so without this reset the moves and turns of earlier
    // frames would add up.
    matrix_identity(object.matrix);
    matrix_translate(object.matrix, 0, 0, -175);
    // A centre in the middle of the frame gives no turn; the left and right edges give about a
    // quarter turn each way.
    if (st.rotate_x)
        matrix_rotate_z(object.matrix, static_cast<float>((cx - 320) * -1.5707963265 / 320));
    if (st.rotate_y)
        matrix_rotate_x(object.matrix, static_cast<float>((cy - 240) * 3.141592653 / 240));
    const int ch = static_cast<int>(row);
    // The far plane stays beyond the near one because cy is not negative: cy = 240 gives 250 and
    // 530, cy = 0 gives 10 and 50.
    if (st.depth_from_y) {
        r3d_set_near_clip(ch, static_cast<int>(cy) + 10);
        r3d_set_far_clip(ch, 2 * static_cast<int>(cy) + 50);
    } else {
        r3d_set_near_clip(ch, 50);
        r3d_set_far_clip(ch, 500);
    }
    float camera[16];
    matrix_identity(camera);
    matrix_translate(camera, 0, 0, -300);
    r3d_set_face_renderer(ch, spectrum_face_outline_cb);
    obj3d_cull(ch, &object, camera);
    obj3d_transform_lists(&object, camera);
    obj3d_project_lists(&object);
    obj3d_draw_clipped(frame, ch, &object, 0, 0);
}

void spectrum_render(spectrum_state &st, uint32_t *frame, uint32_t row)
{
    if (!frame || row >= spectrum_deck_rows || render_size.width <= 0 || render_size.height <= 0)
        return;
    float *store = spectrum_band_store[row];
    const float *spectrum = source_spectrum();
    // The second remainder brings a negative offset into range, so -7 reads from band 1017.
    const int64_t offset = ((st.band_offset % spectrum_store_bands) + spectrum_store_bands) % spectrum_store_bands;
    for (int i = 0; i < spectrum_store_bands; ++i) {
        float v = spectrum[(i + offset) % spectrum_store_bands];
        // A threshold of 0 passes bands unchanged, negative ones included; any other value also
        // floors them at 0.
        if (st.threshold != 0.0f)
            v = std::max(0.0f, v - st.threshold);
        store[i] = v;
    }
    // Moves rows 0..30 down one place and drops the oldest. The ranges overlap, which memmove
    // allows and memcpy does not.
    if (st.history)
        std::memmove(store + spectrum_store_bands, store, sizeof(float) * spectrum_store_bands * (spectrum_store_rows - 1));
    switch (st.mode) {
    case 0: spectrum_bars_draw(st, frame, store); break;
    case 1: spectrum_graphs_draw(st, frame, store); break;
    case 4: spectrum_object_draw(st, frame, row, store); break;
    default: break;
    }
    // Every completed render, even in a mode that draws nothing, lets the next samples start at
    // the front of the buffer.
    spectrum_sample_position = 0;
}
