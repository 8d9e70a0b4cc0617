#include "kernels/rotate_scale.h"

#include "gfx/picture.h"

#include <cmath>
#include <cstdlib>

namespace {

// One wrap into 0 .. period - 1.
inline int32_t wrap_once(int32_t v, int32_t period)
{
    if (v < 0)
        return v + period;
    return v >= period ? v - period : v;
}

// True modulo into 0 .. period - 1.
inline int32_t wrap_any(int64_t v, int64_t period)
{
    int64_t r = v % period;
    return static_cast<int32_t>(r < 0 ? r + period : r);
}

} // namespace

void rotate_scale_blit(uint32_t *dst, const picture *pic, int32_t cx, int32_t cy, float angle, float scale)
{
    const int32_t pw = pic->width, ph = pic->height;
    if (!pic->pixels || pw < 1 || ph < 1 || pw >= 16384 || ph >= 16384)
        return;
    const int32_t A = static_cast<int32_t>(std::sin(angle) * 65536.0f * scale);
    const int32_t B = static_cast<int32_t>(std::cos(angle) * 65536.0f * scale);
    const double a2 = static_cast<double>(angle) + 1.5707963265;
    const int32_t C = static_cast<int32_t>(std::sin(a2) * 65536.0 * scale);
    const int32_t D = static_cast<int32_t>(std::cos(a2) * 65536.0 * scale);
    const int32_t up = pw * 65536, vp = ph * 65536;
    // One wrap per step must suffice, or coordinates would leave the picture.
    if (std::abs(A) >= up || std::abs(C) >= up || std::abs(B) >= vp || std::abs(D) >= vp)
        return;

    const int64_t u0 = static_cast<int64_t>(pw & ~1) * 32768 - static_cast<int64_t>(cx) * A - static_cast<int64_t>(cx) * C;
    const int64_t v0 = static_cast<int64_t>(ph & ~1) * 32768 - static_cast<int64_t>(cy) * B - static_cast<int64_t>(cy) * D;
    int32_t u_row = wrap_any(u0, up), v_row = wrap_any(v0, vp);

    const uint32_t *texels = reinterpret_cast<const uint32_t *>(pic->pixels);
    const int w = render_size.width, h = render_size.height;
    for (int y = 0; y < h; ++y) {
        int32_t u = u_row, v = v_row;
        uint32_t *out = dst + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            out[x] = texels[(v >> 16) * pw + (u >> 16)];
            v = wrap_once(v + B, vp);
            u = wrap_once(u + A, up);
        }
        v_row = wrap_once(v_row + D, vp);
        u_row = wrap_once(u_row + C, up);
    }
}
