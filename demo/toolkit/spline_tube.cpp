// A tube along a spline path: rings across the curve joined by triangle strips.
#include "demo/toolkit/spline_tube.h"

#include "platform/gl.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Entry trunc(t) of track, limited to the track's entries (which are not empty).
const vec4f &entry_at(const std::vector<vec4f> &track, double t)
{
    const double last = static_cast<double>(track.size() - 1);
    const double whole = std::trunc(t);
    return track[static_cast<size_t>(whole < 0.0 ? 0.0 : whole > last ? last : whole)];
}

bool on_whole_number(double t)
{
    return std::fabs(t - std::trunc(t)) < 0.0001;
}

// Centre and radius of the ring at t.
void ring_at(const spline_path *path, double t, vec4f *centre, float *radius)
{
    if (on_whole_number(t)) {
        *centre = entry_at(path->points, t);
        *radius = entry_at(path->radii, t).x;
        return;
    }
    vec4f r{vec4f_valid, 0.0f, 0.0f, 0.0f};
    vec4f extra{vec4f_valid, 0.0f, 0.0f, 0.0f};
    spline_path_eval_tracks(path, static_cast<float>(t), centre, &r, &extra);
    *radius = r.x;
}

// The unit vectors n and b across direction t, oriented by up.
void ring_frame(const vec4f &t, const vec4f *up, vec4f *n, vec4f *b)
{
    vec4f_cross(&t, up, n);
    vec4f_normalize(n);
    vec4f_cross(&t, n, b);
    vec4f_normalize(b);
    vec4f_cross(b, &t, n);
    vec4f_normalize(n);
}

// The vertex of a ring at angle (s, c) from its unit frame (n, b) and the frame scaled by its
// radius (nr, br).
void ring_vertex(const vec4f &centre, const vec4f &n, const vec4f &b, const vec4f &nr,
                 const vec4f &br, float s, float c, vec4f *normal, vec4f *position)
{
    vec4f along_b, along_n, offset;
    vec4f_scale(&b, &s, &along_b);
    vec4f_scale(&n, &c, &along_n);
    vec4f_add(&along_b, &along_n, normal);
    vec4f_scale(&br, &s, &along_b);
    vec4f_scale(&nr, &c, &along_n);
    vec4f_add(&along_b, &along_n, &offset);
    vec4f_add(&centre, &offset, position);
}

void gl_begin(void *)
{
    glBegin(GL_TRIANGLE_STRIP);
}

void gl_vertex(void *, const vec4f &normal, const vec4f &position)
{
    glNormal3f(normal.x, normal.y, normal.z);
    glVertex3f(position.x, position.y, position.z);
}

void gl_end(void *)
{
    glEnd();
}

} // namespace

void spline_tube_walk(spline_path *path, const vec4f *up, double begin, double end,
                      int32_t steps, int32_t segments, const spline_tube_sink &sink)
{
    if (path->points.empty() || path->radii.empty())
        return;
    if (segments > spline_tube_max_segments)
        segments = spline_tube_max_segments;

    // sin and cos of k * (-2 pi / segments), k = 0 .. segments; none below one segment.
    float sines[spline_tube_max_segments + 1];
    float cosines[spline_tube_max_segments + 1];
    const int32_t corners = segments >= 1 ? segments + 1 : 0;
    for (int32_t k = 0; k < corners; ++k) {
        const double angle = k * (-6.283185307179586 / segments);
        sines[k] = static_cast<float>(std::sin(angle));
        cosines[k] = static_cast<float>(std::cos(angle));
    }

    const double dt = (std::trunc(end) - std::trunc(begin)) / steps;
    const double count = std::trunc(steps + (end - std::trunc(end)) * steps / end);
    // An end of 0 gives no number at all; a count beyond 32 bits is no drawing either.
    if (!(count >= 1.0) || count > std::numeric_limits<int32_t>::max() || !std::isfinite(begin))
        return;
    const int32_t n_steps = static_cast<int32_t>(count);

    double ta = begin, tb = begin + dt, tc = begin + 2.0 * dt;
    for (int32_t step = 0; step < n_steps; ++step) {
        path->track_count = 2;
        vec4f a{vec4f_valid, 0.0f, 0.0f, 0.0f}, b = a, c = a;
        float ra = 0.0f, rb = 0.0f;
        ring_at(path, ta, &a, &ra);
        ring_at(path, tb, &b, &rb);
        if (on_whole_number(tc))
            c = entry_at(path->points, tc);
        else
            spline_path_eval(path, static_cast<float>(tc), &c);

        vec4f ta_dir, tb_dir, na, ba, nb, bb, nra, bra, nrb, brb;
        vec4f_sub(&b, &a, &ta_dir);
        vec4f_normalize(&ta_dir);
        vec4f_sub(&c, &b, &tb_dir);
        vec4f_normalize(&tb_dir);
        ring_frame(ta_dir, up, &na, &ba);
        ring_frame(tb_dir, up, &nb, &bb);
        vec4f_scale(&na, &ra, &nra);
        vec4f_scale(&ba, &ra, &bra);
        vec4f_scale(&nb, &rb, &nrb);
        vec4f_scale(&bb, &rb, &brb);
        ta += dt;
        tb += dt;
        tc += dt;

        sink.begin_strip(sink.context);
        for (int32_t k = 0; k < corners; ++k) {
            vec4f normal, position;
            ring_vertex(a, na, ba, nra, bra, sines[k], cosines[k], &normal, &position);
            sink.vertex(sink.context, normal, position);
            ring_vertex(b, nb, bb, nrb, brb, sines[k], cosines[k], &normal, &position);
            sink.vertex(sink.context, normal, position);
        }
        sink.end_strip(sink.context);
    }
}

void spline_tube_draw(spline_path *path, const vec4f *up, double begin, double end,
                      int32_t steps, int32_t segments)
{
    spline_tube_walk(path, up, begin, end, steps, segments, {gl_begin, gl_vertex, gl_end, nullptr});
}
