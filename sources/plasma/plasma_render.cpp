// The plasma source's render: rebuilds on request, the gradient, the two windows and the
// per-pixel sum.
#include "sources/plasma/plasma.h"
#include "sources/plasma/plasma_internal.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The swing's angle 2 pi (t rem period) / period, the remainder in single precision. A
// period of 0 (only a state line sets one) holds the angle at 0.
double swing_angle(int32_t t, int32_t period)
{
    if (period == 0)
        return 0.0;
    const auto r = static_cast<float>(source_rem(t, period));
    return r * 6.283185306 / period;
}

// The table column or row of a window position, wrapped into the table.
int32_t wrapped(int64_t v)
{
    const int64_t m = v % plasma_table_size;
    return static_cast<int32_t>(m < 0 ? m + plasma_table_size : m);
}

// One frame row from the table rows r1 and r2, starting at columns x1 and x2; the columns
// wrap at the table's width, which only frames wider than the table reach.
void draw_row(uint32_t *out, int32_t width, const uint8_t *r1, const uint8_t *r2, int32_t x1, int32_t x2,
              const uint32_t (&gradient)[plasma_gradient_size])
{
    int32_t x = 0;
    while (x < width) {
        const int32_t c1 = wrapped(int64_t{x1} + x), c2 = wrapped(int64_t{x2} + x);
        const int32_t run = std::min({width - x, plasma_table_size - c1, plasma_table_size - c2});
        const uint8_t *a = r1 + c1, *b = r2 + c2;
        uint32_t *o = out + x;
        for (int32_t k = 0; k < run; ++k)
            o[k] = gradient[a[k] + b[k]];
        x += run;
    }
}

} // namespace

plasma_windows plasma_windows_at(const plasma_state &st, int32_t t, int32_t width, int32_t height)
{
    const int32_t cx = (plasma_table_size - width) / 2, cy = (plasma_table_size - height) / 2;
    const int32_t ax = cx / 2, ay = cy / 2;
    plasma_windows w{};
    w.x1 = source_trunc(cx + ax + ax * std::sin(swing_angle(t, st.plasma1_tx)));
    w.y1 = source_trunc(cy + ay + ay * std::cos(swing_angle(t, st.plasma1_ty)));
    w.x2 = source_trunc(cx + ax + ax * std::cos(swing_angle(t, st.plasma2_tx)));
    w.y2 = source_trunc(cy + ay + ay * std::sin(swing_angle(t, st.plasma2_ty)));
    return w;
}

void plasma_gradient_fill(const plasma_state &st, uint32_t (&gradient)[plasma_gradient_size])
{
    // Each channel: (from + ((to - from) i >> 8)) mod 256, the shift arithmetic and both terms
    // cut to their low byte first.
    auto channel = [](int32_t from, int32_t to, int32_t i) {
        const int64_t step = ((int64_t{to} - from) * i) >> 8;
        return static_cast<uint32_t>(((from & 0xFF) + (step & 0xFF)) & 0xFF);
    };
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t r = channel(st.colour1[2], st.colour2[2], i);
        const uint32_t g = channel(st.colour1[1], st.colour2[1], i);
        const uint32_t b = channel(st.colour1[0], st.colour2[0], i);
        gradient[i] = r << 16 | g << 8 | b;
    }
    std::fill(gradient + 256, gradient + plasma_gradient_size, gradient[255]);
}

void plasma_render(plasma_state &inst, uint32_t *frame)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;

    // A rebuild takes the tables from every other deck's render for its duration.
    for (int n = 0; n < 2; ++n) {
        uint8_t &flag = n == 0 ? inst.rebuild1 : inst.rebuild2;
        if (flag) {
            plasma_table_rebuild(n, plasma_params_of(plasma_working, n));
            flag = 0;
        }
    }

    const plasma_state &st = plasma_working;
    uint32_t gradient[plasma_gradient_size];
    plasma_gradient_fill(st, gradient);
    const plasma_windows w = plasma_windows_at(st, source_now_ms(), width, height);

    const std::shared_lock<std::shared_mutex> reading(plasma_tables_lock());
    const uint8_t *t1 = plasma_tables[0].pixels, *t2 = plasma_tables[1].pixels;
    if (!t1 || !t2) {
        frame_clear(frame);
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *r1 = t1 + static_cast<size_t>(wrapped(int64_t{w.y1} + y)) * plasma_table_size;
        const uint8_t *r2 = t2 + static_cast<size_t>(wrapped(int64_t{w.y2} + y)) * plasma_table_size;
        draw_row(frame + static_cast<size_t>(y) * width, width, r1, r2, w.x1, w.x2, gradient);
    }
}
