// The strings' control points, built from history samples.
#include "sources/strings/strings.h"

#include <cmath>

void strings_build_curve(strings_curve &curve, float a, float b, const float *r, float c, int variant)
{
    constexpr double pi = 3.141592653; // the source's own ten-digit value
    const double d = 100.0 * c;
    strings_point p[strings_samples];
    for (int n = 0; n < strings_samples; ++n) {
        const double sx = d * std::sin(static_cast<double>(r[n / 2]) * pi);
        const double sy = d * std::sin(static_cast<double>(r[n]) * pi);
        if (variant == 0) {
            p[n] = {static_cast<float>(a + sx), static_cast<float>((10 * n - 100) + sy),
                    static_cast<float>(60 + 16 * n)};
        } else {
            const float bx = 5.0f * static_cast<float>(n) + a;
            const float by = static_cast<float>(n) + b;
            p[n] = {static_cast<float>(bx + sx), static_cast<float>(by + sy), static_cast<float>(10 + 3 * n)};
        }
    }
    curve = {};
    // Each segment runs from one midpoint (or P0) past a raw point to the next midpoint, so
    // the chain is smooth through its joints.
    curve.points[0] = p[0];
    for (int k = 0; k < strings_segments; ++k) {
        const strings_point &q = p[k + 1], &s = p[k + 2];
        curve.points[2 * k + 1] = q;
        curve.points[2 * k + 2] = {(q.x + s.x) * 0.5f, (q.y + s.y) * 0.5f, (q.z + s.z) * 0.5f};
    }
    curve.point_count = 2 * strings_segments + 1;
    curve.reserved = 0;
    curve.segment_count = static_cast<float>(strings_segments);
    curve.reserved_f = 5.3f;
}
