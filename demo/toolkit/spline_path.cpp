/*
 * Evaluates a curve through control points by turning a parameter into four point indices and a
 * fraction, then blending those points coordinate by coordinate. The looped and clamped selections
 * differ only in how they treat the ends, and both feed the same interpolation. Length and
 * resampling measure the curve by evaluating it at successive parameters; resampling, like
 * loading, empties the path before giving it new points. Evaluation works only while point_count
 * does not exceed the size of points, so code that changes one must keep the other in step.
 */
#include "demo/toolkit/spline_path.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// The four control points around a segment and the fraction within it.
struct segment {
    // In curve order: the point before the segment, its start, its end and the point after it.
    int32_t index[4];
    float f;
};

// The remainder takes the sign of i, so a negative one is raised by count: with 5 points, -1
// becomes 4. count must be positive.
int32_t wrap(int64_t i, int32_t count)
{
    int64_t r = i % count;
    return static_cast<int32_t>(r < 0 ? r + count : r);
}

segment looped_segment(float t, int32_t count)
{
    int64_t i;
    float f;
    if (t > 2.0f && t < static_cast<float>(count - 2)) {
        i = static_cast<int64_t>(t);
        f = t - static_cast<float>(i);
    } else {
        // Adding ten thousand turns makes a moderately negative t positive, so that truncation
        // rounds it down. With 10 points, t = -0.5 becomes 99999.5: i is 99999, f is 0.5 and the
        // indices are 8, 9, 0, 1, halfway from the last point to the first.
        float shifted = t + static_cast<float>(static_cast<int64_t>(count) * 10000);
        // The bound lies just under 2^63, because casting a float that int64_t cannot hold is
        // undefined; NaN fails the comparison as well.
        if (std::fabs(shifted) < 9.2e18f) {
            i = static_cast<int64_t>(shifted);
            f = shifted - static_cast<float>(i);
        } else { // NaN, or far beyond any curve: no integer part to take
            i = 0;
            f = 0.0f;
        }
    }
    return {{wrap(i - 1, count), wrap(i, count), wrap(i + 1, count), wrap(i + 2, count)}, f};
}

segment clamped_segment(float t, int32_t count)
{
    // Neighbours missing at an end are replaced by the end point itself: with 5 points, t = 0.25
    // uses the indices 0, 0, 1, 2.
    auto limit = [count](int64_t i) { return static_cast<int32_t>(std::clamp<int64_t>(i, 0, count - 1)); };
    float whole = std::trunc(t);
    // Clamped before the cast, so that a huge t cannot overflow the integer; an infinite or NaN t
    // takes segment 0.
    int64_t i = std::isfinite(whole) ? static_cast<int64_t>(std::clamp(whole, -1.0f, static_cast<float>(count))) : 0;
    float f = t < 0.0f ? 0.0f : t > static_cast<float>(count) ? 1.0f : t - whole;
    return {{limit(i - 1), limit(i), limit(i + 1), limit(i + 2)}, f};
}

// At f = 0 the result is p1 and at f = 1 it is p2. Segments that meet at a point compute the same
// tangent there, which keeps the curve free of kinks. Evenly spaced values stay linear: 0, 1, 2, 3
// at f = 0.5 give 1.5.
float hermite(float p0, float p1, float p2, float p3, float f)
{
    float m1 = 0.5f * (p2 - p0);
    float m2 = 0.5f * (p3 - p1);
    float f2 = f * f;
    float f3 = f2 * f;
    return p1 + f * m1 + f2 * (-3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2) +
           f3 * (2.0f * p1 - 2.0f * p2 + m1 + m2);
}

// Writes x, y, z of the track at the segment into out.
void interpolate(const std::vector<vec4f> &track, const segment &s, vec4f *out)
{
    const vec4f &a = track[s.index[0]], &b = track[s.index[1]], &c = track[s.index[2]],
                &d = track[s.index[3]];
    out->x = hermite(a.x, b.x, c.x, d.x, s.f);
    out->y = hermite(a.y, b.y, c.y, d.y, s.f);
    out->z = hermite(a.z, b.z, c.z, d.z, s.f);
}

// Single-precision distance between two points, through vec4f_sub.
float distance(const vec4f &a, const vec4f &b)
{
    vec4f d;
    vec4f_sub(&a, &b, &d);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

vec4f eval_point(const spline_path *p, float t)
{
    // spline_path_eval may write nothing, so the result starts as a defined point at the origin.
    vec4f v{vec4f_valid, 0.0f, 0.0f, 0.0f};
    spline_path_eval(p, t, &v);
    return v;
}

// Empties the path for new points; looped stays.
void clear_points(spline_path *p)
{
    p->point_count = 0;
    p->length = 0.0;
    p->track_count = 3;
    p->points.clear();
    p->radii.clear();
    p->extras.clear();
}

} // namespace

void spline_path_construct(spline_path *p)
{
    *p = spline_path{};
}

void spline_path_destroy(spline_path *p)
{
    // Swapping with an empty temporary gives the storage back, which clear() need not do. The
    // other fields, point_count among them, keep their values.
    std::vector<vec4f>().swap(p->points);
    std::vector<vec4f>().swap(p->radii);
    std::vector<vec4f>().swap(p->extras);
}

spline_path *spline_path_assign(spline_path *p, const spline_path &source)
{
    // Self-assignment skips the copies but still resets length, so both routes end alike.
    if (p == &source) {
        p->length = 0.0;
        return p;
    }
    p->points = source.points;
    p->radii = source.radii;
    p->extras = source.extras;
    p->point_count = source.point_count;
    p->track_count = source.track_count;
    p->looped = source.looped;
    p->length = 0.0;
    return p;
}

void spline_path_eval(const spline_path *p, float t, vec4f *out)
{
    int32_t count = p->point_count;
    if (count <= 0 || static_cast<size_t>(count) > p->points.size())
        return; // no curve to evaluate (or points that the count does not cover)
    if (p->looped) {
        interpolate(p->points, looped_segment(t, count), out);
        return;
    }
    interpolate(p->points, clamped_segment(t, count), out);
    if (t > static_cast<float>(count))
        *out = p->points[count - 1];
    if (t < 0.0f)
        *out = p->points[0];
}

void spline_path_eval_tracks(const spline_path *p, float t, vec4f *position, vec4f *radius,
                             vec4f *extra)
{
    if (p->points.empty()) {
        *position = *radius = *extra = {vec4f_valid, 100.0f, 0.0f, 0.0f};
        return;
    }
    int32_t count = p->point_count;
    if (count < 2 || static_cast<size_t>(count) > p->points.size())
        return;
    segment s = looped_segment(t, count);
    interpolate(p->points, s, position);
    // The segment's indices reach up to count - 1, so a track with fewer entries is skipped and
    // the caller's value stays.
    if (p->track_count > 2 && p->extras.size() >= static_cast<size_t>(count))
        interpolate(p->extras, s, extra);
    if (p->track_count > 1 && p->radii.size() >= static_cast<size_t>(count))
        interpolate(p->radii, s, radius);
}

void spline_path_length(spline_path *p)
{
    double sum = 0.0;
    // A whole parameter leaves a fraction of 0, where hermite gives the segment's first point, so
    // the sum adds straight chords; four points give three.
    for (int32_t i = 1; i < p->point_count; ++i)
        sum += distance(eval_point(p, static_cast<float>(i)), eval_point(p, static_cast<float>(i - 1)));
    p->length = sum;
}

void spline_path_resample(spline_path *p, int32_t n, int32_t subdivisions)
{
    int64_t count = p->point_count;
    if (p->points.size() < 4 || subdivisions < 1 || count < 1 ||
        static_cast<size_t>(count) > p->points.size())
        return;
    // count is 64 bits wide, so the product cannot overflow before it is tested against the limit.
    int64_t steps = count * subdivisions;
    if (steps > (int64_t{1} << 24))
        return;

    // Entry j holds the distance covered after j steps, starting from 0, hence one entry more than
    // steps: 4 points with 8 subdivisions need 33.
    std::vector<float> table(static_cast<size_t>(steps) + 1, 0.0f);
    if (subdivisions >= 2) {
        float s = static_cast<float>(subdivisions);
        for (int64_t j = 0; j < steps; ++j)
            table[j + 1] = table[j] + distance(eval_point(p, static_cast<float>(j) / s),
                                               eval_point(p, static_cast<float>(j + 1) / s));
    } else {
        for (int64_t j = 0; j < steps; ++j)
            table[j + 1] = table[j] + distance(p->points[j], p->points[(j + 1) % count]);
    }
    float total = table[steps];

    std::vector<vec4f> fresh;
    fresh.reserve(static_cast<size_t>(std::max(n, 0)));
    int64_t j = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Dividing by n, not n - 1, stops short of the full length, so the closing point does not
        // repeat the first: n = 4 over a length of 8 gives 0, 2, 4, 6.
        float target = static_cast<float>(k) / static_cast<float>(n) * total;
        // Targets and table both rise, so j never has to go back and one sweep serves all points.
        // Stopping at the last step keeps table[j + 1] inside the table.
        while (j + 1 < steps && !(table[j] <= target && target <= table[j + 1]))
            ++j;
        // The lower bound avoids a division by zero where neighbouring samples coincide.
        float step = std::max(0.001f, table[j + 1] - table[j]);
        // Converts table steps back to curve parameters: with 4 subdivisions, a target halfway
        // through step 6 gives 6.5 / 4 = 1.625.
        float u = (static_cast<float>(j) + (target - table[j]) / step) / static_cast<float>(subdivisions);
        vec4f point = eval_point(p, u);
        point.flag = vec4f_valid;
        fresh.push_back(point);
    }

    // Must wait until here, since eval_point reads the old points throughout the loop above.
    clear_points(p);
    p->points = std::move(fresh);
    p->point_count = static_cast<int32_t>(p->points.size());
}

void spline_path_smooth(spline_path *p)
{
    std::vector<vec4f> &pts = p->points;
    if (pts.size() < 3)
        return;
    // Working in place, each point sees its predecessor's new height and its successor's old one.
    // The end points stay fixed: heights 0, 10, 0 become 0, 8, 0 after one pass and 0, 6.4, 0
    // after two.
    for (int pass = 0; pass < 10; ++pass)
        for (size_t i = 1; i + 1 < pts.size(); ++i)
            pts[i].y = static_cast<float>(0.1 * (static_cast<double>(pts[i - 1].y) + pts[i + 1].y) +
                                          0.8 * static_cast<double>(pts[i].y));
}

void spline_path_load(spline_path *p, const std::string &file_name)
{
    clear_points(p);
    std::ifstream in(file_name);
    if (!in)
        return;
    int32_t announced = -1;
    if (!(in >> announced) || announced < 0)
        return;
    // The count is trusted no further than a path can hold.
    int32_t count = std::min(announced, spline_path_max_points);
    p->points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        // After a failed read the stream stays failed, so every later coordinate is 0 too, yet the
        // path still gets its full count of points.
        for (float &v : xyz)
            if (!(in >> v))
                v = 0.0f;
        p->points.push_back({vec4f_valid, xyz[0], xyz[1], xyz[2]});
        ++p->point_count;
    }
}

void spline_path_save(const spline_path *p, const std::string &file_name)
{
    std::ofstream out(file_name, std::ios::trunc);
    if (!out)
        return;
    // Taking the smaller number, with a negative point_count as 0, makes the announced count match
    // the lines that follow.
    size_t count = std::min(static_cast<size_t>(std::max(p->point_count, 0)), p->points.size());
    out << count << '\n';
    for (size_t i = 0; i < count; ++i)
        out << p->points[i].x << ' ' << p->points[i].y << ' ' << p->points[i].z << '\n';
}
