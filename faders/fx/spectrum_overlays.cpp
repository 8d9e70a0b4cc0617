// The overlays that draw the sound spectrum: "fft_osci", "fft_hex" and "fft_lines".
//
// Their scale is a division by the level, so they draw nothing at level 0 (every fade-in from
// start level 0 begins there). Spectrum values are any floats: every conversion to a pixel
// position is held where it is defined, and shapes that cannot touch the frame are skipped.
#include "faders/fx/fx.h"
#include "faders/scene_fx.h"

#include "core/fields.h"
#include "gfx/disc.h"
#include "gfx/line.h"
#include "gfx/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t white[3] = {255, 255, 255};
constexpr int32_t option_bars = 1 << 24;
constexpr int32_t option_rings = 1 << 25;

const float *spectrum()
{
    return fx_sound_spectrum ? fx_sound_spectrum() : nullptr;
}

// Truncated to an integer; values past a billion (and NaN) are held.
int32_t truncated(float v)
{
    constexpr float far_off = 1.0e9f;
    if (v != v)
        return 0;
    if (v <= -far_off)
        return -1000000000;
    if (v >= far_off)
        return 1000000000;
    return static_cast<int32_t>(v);
}

// value * scale / level in single precision, truncated.
int32_t scaled(float value, float scale, int32_t level)
{
    return truncated(value * scale / static_cast<float>(level));
}

// The x and y held to 0..1023 of a packed position.
int32_t packed_x(int32_t parameter)
{
    return parameter & 1023;
}
int32_t packed_y(int32_t parameter)
{
    return (parameter >> 10) & 1023;
}

// True when a circle of radius r about (cx, cy) cannot touch the frame.
bool circle_off_frame(int32_t cx, int32_t cy, int64_t r)
{
    const int64_t dx = std::max<int64_t>(cx, int64_t{render_size.width} - cx);
    const int64_t dy = std::max<int64_t>(cy, int64_t{render_size.height} - cy);
    return r * r > dx * dx + dy * dy + 2 * (dx + dy) + 2;
}

struct arm_walk {
    uint32_t *frame;
    const float *values;
    int32_t level;
    uint8_t alpha;

    // One walk over the spectrum from (x, y) along angle g, points scaled by scale; at the
    // values 128, 256 and 384 it sends a branch of size branch_size and depth branch_depth off
    // at an angle that alternates sides, when branches is set.
    void walk(int32_t x, int32_t y, float g, float scale, int32_t branch_size, int32_t branch_depth,
              bool branches) const
    {
        const float sin_g = std::sin(g), cos_g = std::cos(g);
        float sign = 1.0f;
        for (int i = 0; i <= 510; i += 2) {
            const float p = static_cast<float>(scaled(values[i], scale, level));
            const float q = static_cast<float>(scaled(values[i + 1], scale, level));
            const int32_t nx = truncated(static_cast<float>(x) + p * sin_g + q * cos_g);
            const int32_t ny = truncated(static_cast<float>(y) + p * cos_g - q * sin_g);
            if (i > 0 && alpha != 0)
                line_aa(frame, x, y, nx, ny, white, alpha, 1);
            x = nx;
            y = ny;
            if (branches && (i == 128 || i == 256 || i == 384)) {
                branch(x, y, sign * (g + 0.392699081625f), branch_size, branch_depth);
                sign = -sign;
            }
        }
    }

    void branch(int32_t x, int32_t y, float h, int32_t size, int32_t depth) const
    {
        walk(x, y, h, static_cast<float>(size) * 2047.0f, size * 80 / 100, depth - 1, depth != 0);
    }
};

} // namespace

int32_t fx_fft_position_setup(const char *text)
{
    return field_nth_int(text, 0, '-') | field_nth_int(text, 1, '-') << 10;
}

int32_t fx_fft_osci_setup(const char *text)
{
    int32_t options = 0;
    for (int n = 2; n <= 3; ++n) {
        char word[16];
        field_nth(text, word, n, '-', 1);
        if (std::strcmp(word, "velm") == 0)
            options |= option_rings;
        else if (std::strcmp(word, "line") == 0)
            options |= option_bars;
    }
    return fx_fft_position_setup(text) | options;
}

void fx_overlay_fft_osci(uint32_t *frame, uint32_t *, int32_t level, int32_t parameter)
{
    const float *values = spectrum();
    if (!values || level <= 0)
        return;
    level = std::min(level, 2047);
    const int32_t alpha = level * 255 / 2047;
    int32_t cx = render_size.width / 2, cy = render_size.height / 2;
    bool bars = true, rings = false;
    if (parameter != 0) {
        cx = packed_x(parameter);
        cy = packed_y(parameter);
        bars = (parameter & option_bars) != 0;
        rings = (parameter & option_rings) != 0;
    }
    if (bars)
        for (int32_t i = 0; i < 128; ++i) {
            const int32_t v = scaled(values[i], 2047000.0f, level);
            const uint8_t a = static_cast<uint8_t>((alpha * (127 - i)) >> 7);
            const int32_t x = cx + 4 * i;
            line_aa(frame, x, cy, x, cy - v, white, a, 0);
            line_aa(frame, x, cy - v, x + 4, cy, white, a, 0);
            line_aa(frame, x, cy, x, cy + v, white, a, 0);
            line_aa(frame, x, cy + v, x + 4, cy, white, a, 0);
            const int32_t m = cx - 4 * i - 1;
            line_aa(frame, m, cy, m, cy - v + 1, white, a, 0);
            line_aa(frame, m, cy - v + 1, m - 4, cy + 1, white, a, 0);
            line_aa(frame, m, cy, m, cy + v + 1, white, a, 0);
            line_aa(frame, m, cy + v + 1, m - 4, cy + 1, white, a, 0);
        }
    if (rings)
        for (int32_t i = 0; i < 512; ++i) {
            const int32_t r = scaled(values[i], 2047000.0f, level);
            if (circle_off_frame(cx, cy, r))
                continue;
            draw_circle(frame, cx, cy, r, white, (std::min(r, 255) * alpha) >> 8);
        }
}

void fx_overlay_fft_hex(uint32_t *frame, uint32_t *, int32_t level, int32_t parameter)
{
    const float *values = spectrum();
    if (!values || level <= 0)
        return;
    const int32_t x0 = packed_x(parameter), y0 = packed_y(parameter);
    const int32_t n = std::min(level, 2047) * 512 / 2047;
    for (int32_t i = 0; i < n; ++i)
        text_printf(frame, x0 + (i / 48) * 128, y0 + (i % 48) * 8, 1, "%.7f", static_cast<double>(values[i]));
}

void fx_overlay_fft_lines(uint32_t *frame, uint32_t *, int32_t level, int32_t parameter)
{
    const float *values = spectrum();
    if (!values || level <= 0)
        return;
    int32_t cx = packed_x(parameter), cy = packed_y(parameter);
    if (parameter == 0) {
        cx = 640;
        cy = 360;
    }
    level = std::min(level, 2047);
    const arm_walk arms{frame, values, level, static_cast<uint8_t>(level * 255 / 2047)};
    // Eight arms a quarter of a half turn apart (the angle added up in single precision).
    float g = 0.0f;
    for (int arm = 0; arm < 8; ++arm, g += 0.78539816325f)
        arms.walk(cx, cy, g, 81880.0f, 32, 1, true);
}
