// The starfield source's births and renders: the star field with its trails and the dot
// spiral.
#include "sources/starfield/starfield.h"

#include "core/frames.h"
#include "gfx/fill.h"
#include "kernels/blur.h"
#include "kernels/border.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <cmath>
#include <cstdlib>

namespace {

// The engine time of each deck row's latest star-field render, -1 at start (so a first
// render before 1000 ms fades); only the row's own render reads and writes its entry.
constexpr uint32_t row_count = 7;
int32_t last_star_render[row_count] = {-1, -1, -1, -1, -1, -1, -1};

// Draws per axis before a birth keeps what it drew last.
constexpr int birth_draws = 64;

// One axis of a birth: the offset r - centre + 8 from the centre of a place r + 8 drawn in
// 8 .. extent - 9, drawn again while it lies within 8 pixels of the centre.
float birth_offset(int32_t extent, int32_t centre)
{
    const int32_t range = extent > 16 ? extent - 16 : 1;
    int64_t offset = 0;
    for (int k = 0; k < birth_draws; ++k) {
        offset = int64_t{sys_rand() % range} + 8 - centre;
        if (std::llabs(offset) >= 8)
            break;
    }
    return static_cast<float>(offset);
}

// Every pixel's blue, green and red times 220 / 256, rounded down; the fourth byte stays.
void fade(uint32_t *frame, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = frame[i];
        const uint32_t b = (p & 0xFF) * 220 >> 8, g = (p >> 8 & 0xFF) * 220 >> 8, r = (p >> 16 & 0xFF) * 220 >> 8;
        frame[i] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
    }
}

void star_field(starfield_state &st, uint32_t *frame, uint32_t row, int32_t now)
{
    const int32_t w = render_size.width, h = render_size.height;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const bool recent = row < row_count && int64_t{now} - last_star_render[row] <= 1000;
    if (recent)
        fade(frame, count);
    else
        frame_clear(frame);

    const auto cx = static_cast<float>(st.centre_x), cy = static_cast<float>(st.centre_y);
    for (starfield_star &s : st.stars) {
        const auto age = static_cast<float>(int64_t{now} - s.birth);
        const float k = age * age / 100000.0f;
        const float fx = s.dx * k + s.x + cx, fy = s.dy * k + s.y + cy;
        // Held to the 64-bit range, so a star that flew far off stays off the frame.
        const double px = std::trunc(static_cast<double>(fx)), py = std::trunc(static_cast<double>(fy));
        if (!(px >= 0 && px < w && py >= 0 && py < h)) {
            starfield_birth(s, st, now, w, h);
            continue;
        }
        const int64_t m = static_cast<int64_t>(k * 510.0f / 100.0f) % 510;
        const auto c = static_cast<uint32_t>(m <= 255 ? m : 509 - m);
        uint32_t &p = frame[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)];
        p = (p & 0xFF000000u) | c << 16 | c << 8 | c;
    }
    if (row < row_count)
        last_star_render[row] = now;
}

// Subtracts, then adds the extent until v lies in 0 .. extent.
float wrap(float v, int32_t extent)
{
    const auto e = static_cast<float>(extent);
    while (v >= e)
        v -= e;
    while (v < 0)
        v += e;
    return v;
}

void dot_spiral(uint32_t **holder, uint32_t row, int32_t now)
{
    const int32_t w = render_size.width, h = render_size.height;
    uint32_t *frame = *holder;
    frame_clear(frame);
    const auto t_now = static_cast<float>(now);
    const float a = 1000.0f + 9.0f * std::sin(t_now / 777000000.0f);
    const float b = 100.0f + 10.0f * std::sin(t_now / 100000.0f);
    float x = 100.0f, y = 100.0f;
    for (float t = 0.0f; t < 5000.0f; t = static_cast<float>(static_cast<double>(t) + 0.1)) {
        const float s = std::sin(t / a);
        const float tt = t * t;
        x = wrap(x + std::cos(tt) * s * b, w);
        y = wrap(y + std::sin(tt) * s * b, h);
        draw_pixel(frame, source_trunc(x), source_trunc(y), 0x00FFFFFFu);
    }
    if (row < 6 && channel_work_frames[row]) {
        blur_ring8(holder, &channel_work_frames[row]);
        frame_border_mirror(*holder, 1);
    }
}

} // namespace

void starfield_birth(starfield_star &star, const starfield_state &st, int32_t now, int32_t width, int32_t height)
{
    star.x = birth_offset(width, st.centre_x);
    star.y = birth_offset(height, st.centre_y);
    star.birth = now;
    const float len = std::sqrt(star.x * star.x + star.y * star.y);
    // Only a frame too small for the 8-pixel rule can give a birth at the centre itself.
    star.dx = len > 0 ? star.x / len : 1.0f;
    star.dy = len > 0 ? star.y / len : 0.0f;
}

void starfield_render(starfield_state &st, uint32_t **holder, uint32_t row, int32_t now)
{
    if (!*holder || render_size.width <= 0 || render_size.height <= 0)
        return;
    if (st.type == 0)
        star_field(st, *holder, row, now);
    else
        dot_spiral(holder, row, now);
}

void starfield_rows_forget()
{
    for (int32_t &t : last_star_render)
        t = -1;
}
