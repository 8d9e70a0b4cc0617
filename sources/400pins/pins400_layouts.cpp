// The five pin layouts: best-candidate placement with the seeded generator, the six nearest
// neighbours of every pin, the 400 triangles, the particles and the sphere pins' angles.
#include "sources/400pins/pins400.h"

#include "core/log.h"
#include "core/memory.h"
#include "gfx/picture.h"
#include "platform/platform.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int N = pins400_pin_count;

// 2 pi / 32768, the step of a random angle.
constexpr double angle_step = 1.9174759844970703e-4;
// A candidate redraws its pixel at most this often before it takes the last one drawn.
constexpr int picture_redraw_limit = 4096;

pins400_sort_entry sort_table[N];

float random_angle()
{
    return static_cast<float>(static_cast<double>(static_cast<float>(sys_rand())) * angle_step);
}

struct point3 {
    float x, y, z;
};

point3 disc_point()
{
    const float theta = random_angle();
    const int r2 = sys_rand(), r3 = sys_rand();
    const float base = static_cast<float>((r2 % 256) + (r3 % 256));
    const float rho = base * base;
    return {rho * std::sin(theta), rho * std::cos(theta), 0.0f};
}

point3 sphere_point(float radius)
{
    const float a1 = random_angle();
    const float a2 = random_angle();
    const float a3 = random_angle();
    point3 p{};
    rotate_3d(&p.x, &p.y, &p.z, radius, 0.0f, 0.0f, a1, a2, a3);
    return p;
}

float distance(float ax, float ay, float az, float bx, float by, float bz)
{
    const float dx = ax - bx, dy = ay - by, dz = az - bz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The placed pins of the layout being built, four lanes at a time for the candidate scans.
struct placed {
    std::vector<float> x, y, z;
    placed() : x(N + 4), y(N + 4), z(N + 4) {}
};

// The squared distances from (vx, vy, vz) to placed pins j .. j + 3.
__m128 squares4(const placed &p, int j, __m128 vx, __m128 vy, __m128 vz)
{
    const __m128 dx = _mm_sub_ps(vx, _mm_loadu_ps(&p.x[j]));
    const __m128 dy = _mm_sub_ps(vy, _mm_loadu_ps(&p.y[j]));
    const __m128 dz = _mm_sub_ps(vz, _mm_loadu_ps(&p.z[j]));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
}

// The smallest distance from (cx, cy, cz) to the first m placed pins, truncated; 7777777 for
// none. Truncation and the square root keep order, so the smallest square is taken first.
int min_score(const placed &p, int m, point3 c)
{
    if (m == 0)
        return 7777777;
    const __m128 vx = _mm_set1_ps(c.x), vy = _mm_set1_ps(c.y), vz = _mm_set1_ps(c.z);
    __m128 best = _mm_set1_ps(INFINITY);
    int j = 0;
    for (; j + 4 <= m; j += 4) {
        const __m128 d2 = squares4(p, j, vx, vy, vz);
        best = _mm_min_ps(best, d2);
    }
    float lanes[4];
    _mm_storeu_ps(lanes, best);
    float smallest = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
    for (; j < m; ++j) {
        const float dx = c.x - p.x[j], dy = c.y - p.y[j], dz = c.z - p.z[j];
        smallest = std::min(smallest, dx * dx + dy * dy + dz * dz);
    }
    return static_cast<int>(std::sqrt(smallest));
}

// The sum of the truncated distances from c to the first m placed pins, divided by m.
int mean_score(const placed &p, int m, point3 c)
{
    const __m128 vx = _mm_set1_ps(c.x), vy = _mm_set1_ps(c.y), vz = _mm_set1_ps(c.z);
    __m128i sum = _mm_setzero_si128();
    int j = 0;
    for (; j + 4 <= m; j += 4) {
        const __m128 d2 = squares4(p, j, vx, vy, vz);
        sum = _mm_add_epi32(sum, _mm_cvttps_epi32(_mm_sqrt_ps(d2)));
    }
    int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), sum);
    int64_t total = int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    for (; j < m; ++j)
        total += static_cast<int>(distance(c.x, c.y, c.z, p.x[j], p.y[j], p.z[j]));
    return static_cast<int>(total / m);
}

// Best candidate for every pin: 33 candidates from draw(m), the first of the highest score
// kept (scores compared as floats against a start of -1).
template <typename Draw, typename Score>
void place_pins(pins400_layouts &t, int L, Draw &&draw, Score &&score)
{
    placed p;
    for (int m = 0; m < N; ++m) {
        float best = -1.0f;
        point3 chosen{};
        for (int c = 32; c >= 0; --c) {
            const point3 candidate = draw(m);
            const int s = score(p, m, candidate);
            if (static_cast<float>(s) > best) {
                chosen = candidate;
                best = static_cast<float>(s);
            }
        }
        p.x[m] = chosen.x;
        p.y[m] = chosen.y;
        p.z[m] = chosen.z;
        t.pins[m].x[L] = chosen.x;
        t.pins[m].y[L] = chosen.y;
        t.pins[m].z[L] = chosen.z;
    }
}

// Fills the sort table with every pin's distance to (x, y, z) in layout L and puts its
// `count` nearest first, in ascending order (the order among equal distances is the sort's).
// The layouts read no further entry, so the rest stays unordered.
void sort_by_point(const pins400_layouts &t, int L, float x, float y, float z, int count)
{
    for (int j = 0; j < N; ++j) {
        const pins400_pin &pin = t.pins[j];
        sort_table[j] = {j, distance(pin.x[L], pin.y[L], pin.z[L], x, y, z)};
    }
    std::partial_sort(sort_table, sort_table + count, sort_table + N,
                      [](const pins400_sort_entry &a, const pins400_sort_entry &b) { return a.distance < b.distance; });
}

void find_neighbours(pins400_layouts &t, int L)
{
    for (int i = 0; i < N; ++i) {
        pins400_pin &pin = t.pins[i];
        sort_by_point(t, L, pin.x[L], pin.y[L], pin.z[L], 7);
        for (int k = 0; k < 6; ++k) {
            pin.near_index[k][L] = sort_table[k + 1].index;
            pin.near_dist[k][L] = sort_table[k + 1].distance;
        }
    }
}

void store_particle(pins400_layouts &t, int i, int L, float ax, float ay, float az)
{
    pins400_particle &p = t.particles[i];
    p.a_x[L] = ax;
    p.a_y[L] = ay;
    p.a_z[L] = az;
    const int r4 = sys_rand(), r5 = sys_rand(), r6 = sys_rand();
    p.b_x[L] = ax - 2560.0f + static_cast<float>(r4 % 5120);
    p.b_y[L] = ay - 2560.0f + static_cast<float>(r5 % 5120);
    p.b_z[L] = az - 2560.0f + static_cast<float>(r6 % 5120);
}

float pin_distance(const pins400_layouts &t, int L, int a, int b)
{
    const pins400_pin &p = t.pins[a], &q = t.pins[b];
    return distance(p.x[L], p.y[L], p.z[L], q.x[L], q.y[L], q.z[L]);
}

// Triangles of the disc: the pin nearest a random point, a second pin over 100 away from it,
// and a third whose slope from the second differs from the first side's by more than 0.5.
void triangles_disc(pins400_layouts &t, int L)
{
    for (auto &tri : t.triangles) {
        int *v = tri.vertex[L];
        for (int point = 16; point >= 0; --point) {
            const point3 P = disc_point();
            sort_by_point(t, L, P.x, P.y, P.z, 400);
            const int A = sort_table[0].index;
            v[0] = A;
            int B = sort_table[399].index;
            for (int e = 1; e < 400; ++e)
                if (pin_distance(t, L, A, sort_table[e].index) > 100.0f) {
                    B = sort_table[e].index;
                    break;
                }
            v[1] = B;
            const float dB = pin_distance(t, L, A, B);
            const pins400_pin &pa = t.pins[A], &pb = t.pins[B];
            const float s = (pb.x[L] - pa.x[L]) / (pb.y[L] - pa.y[L]);
            int C = -1;
            for (int e = 1; e < 400 && C < 0; ++e) {
                const int c = sort_table[e].index;
                if (c == B || !(pin_distance(t, L, A, c) > 100.0f) || !(dB > 100.0f))
                    continue;
                const pins400_pin &pc = t.pins[c];
                const float u = (pc.x[L] - pb.x[L]) / (pc.y[L] - pb.y[L]);
                if (double{u} > double{s} + 0.5 || double{u} < double{s} - 0.5)
                    C = c;
            }
            if (C >= 0) {
                v[2] = C;
                break;
            }
            v[2] = sort_table[399].index;
        }
    }
}

// Triangles of the other layouts: the three pins nearest a random point that lies farther
// than 50 from every pin; a triangle whose 17 points all fall near a pin keeps its vertices.
template <typename Point>
void triangles_nearest(pins400_layouts &t, int L, Point &&point)
{
    for (auto &tri : t.triangles)
        for (int k = 16; k >= 0; --k) {
            const point3 P = point();
            sort_by_point(t, L, P.x, P.y, P.z, 3);
            if (sort_table[0].distance > 50.0f) {
                for (int c = 0; c < 3; ++c)
                    tri.vertex[L][c] = sort_table[c].index;
                break;
            }
        }
}

// Winds every triangle one way (flat: clockwise on screen; sphere: normal away from the
// centre), then draws the sizes of all triangles anew.
void orient_triangles(pins400_layouts &t, int L, int mode)
{
    for (auto &tri : t.triangles) {
        int *v = tri.vertex[L];
        const pins400_pin &p0 = t.pins[v[0]], &p1 = t.pins[v[1]], &p2 = t.pins[v[2]];
        const float ax = p1.x[L] - p0.x[L], ay = p1.y[L] - p0.y[L], az = p1.z[L] - p0.z[L];
        const float bx = p2.x[L] - p0.x[L], by = p2.y[L] - p0.y[L], bz = p2.z[L] - p0.z[L];
        const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        bool swap = false;
        if (mode == 0) {
            swap = nz > 0.0f;
        } else {
            const float ix = p0.x[L] - 100.0f * nx, iy = p0.y[L] - 100.0f * ny, iz = p0.z[L] - 100.0f * nz;
            const float ox = p0.x[L] + 100.0f * nx, oy = p0.y[L] + 100.0f * ny, oz = p0.z[L] + 100.0f * nz;
            swap = ix * ix + iy * iy + iz * iz > ox * ox + oy * oy + oz * oz;
        }
        if (swap)
            std::swap(v[1], v[2]);
        const int r = sys_rand();
        const float f = static_cast<float>(double{static_cast<float>(r % 256) / 1280.0f} + 0.8);
        tri.size = 1250.0f * f;
        tri.size_rest = 2500.0f - tri.size;
    }
}

void pin_angles(pins400_layouts &t, int L)
{
    for (auto &pin : t.pins) {
        const int x = source_trunc(pin.x[L]), y = source_trunc(pin.y[L]), z = source_trunc(pin.z[L]);
        pin.angle_xy[L] = direction_angle_512(0, 0, x, y);
        pin.angle_yz[L] = direction_angle_512(0, 0, y, z);
    }
}

// The picture's byte at column px, row py of the 1920 x 1080 window, 255 outside it.
uint8_t picture_byte(const picture &pic, int px, int py)
{
    if (px >= pic.width || py >= pic.height)
        return 255;
    return pic.pixels[static_cast<size_t>(py) * static_cast<size_t>(pic.width) + static_cast<size_t>(px)];
}

bool has_black_pixel(const picture *pic)
{
    if (!pic || pic->type != 1 || !pic->pixels || pic->width <= 0 || pic->height <= 0)
        return false;
    const int w = std::min(pic->width, 1920), h = std::min(pic->height, 1080);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            if (picture_byte(*pic, px, py) == 0)
                return true;
    return false;
}

} // namespace

pins400_layouts pins400_tables;

void pins400_layout_disc(pins400_layouts &t, int L)
{
    sys_srand(3735928559u);
    place_pins(t, L, [](int) { return disc_point(); }, min_score);
    find_neighbours(t, L);
    for (int i = 0; i < pins400_particle_count; ++i) {
        const int r1 = sys_rand(), r2 = sys_rand(), r3 = sys_rand();
        store_particle(t, i, L, static_cast<float>(5 * (r1 % 60000 - 15000)), static_cast<float>(2 * (r2 % 20960 + 3000)),
                       static_cast<float>(-2 * (r3 % 3000 + 2500)));
    }
    triangles_disc(t, L);
    orient_triangles(t, L, 0);
}

void pins400_layout_sphere(pins400_layouts &t, int L)
{
    place_pins(
        t, L,
        [](int) {
            const int r1 = sys_rand();
            return sphere_point(static_cast<float>(10240 + r1 % 120));
        },
        min_score);
    find_neighbours(t, L);
    sys_srand(61888);
    for (int i = 0; i < pins400_particle_count; ++i) {
        const int r1 = sys_rand(), r2 = sys_rand(), r3 = sys_rand();
        store_particle(t, i, L, static_cast<float>(2 * (r1 % 18600 - 9300)), static_cast<float>(2 * (r2 % 18600 - 9300)),
                       static_cast<float>(2 * (r3 % 20960)));
    }
    triangles_nearest(t, L, [] { return sphere_point(10240.0f); });
    orient_triangles(t, L, 1);
    pin_angles(t, L);
}

void pins400_layout_screen(pins400_layouts &t, int L)
{
    sys_srand(957900356u);
    place_pins(
        t, L,
        [](int m) {
            if (m == 0)
                return point3{-960.0f, -540.0f, 0.0f};
            const int r1 = sys_rand(), r2 = sys_rand();
            return point3{static_cast<float>(r1 % 1920 - 960), static_cast<float>(r2 % 1080 - 540), 0.0f};
        },
        [](const placed &p, int m, point3 c) { return m == 0 ? 0 : mean_score(p, m, c); });
    find_neighbours(t, L);
    triangles_nearest(t, L, disc_point);
    orient_triangles(t, L, 0);
}

void pins400_layout_picture(pins400_layouts &t, int L, const picture *pic)
{
    const bool usable = has_black_pixel(pic);
    if (!usable)
        log_printf("400pins: test picture has no black pixel, pins placed anywhere");
    place_pins(
        t, L,
        [&](int) {
            int px = 0, py = 0;
            for (int tries = 0; tries < picture_redraw_limit; ++tries) {
                const int r1 = sys_rand(), r2 = sys_rand();
                px = r1 % 1920;
                py = r2 % 1080;
                if (!usable || picture_byte(*pic, px, py) == 0)
                    break;
            }
            return point3{static_cast<float>(px - 960), static_cast<float>(540 - py), 0.0f};
        },
        min_score);
    find_neighbours(t, L);
    triangles_nearest(t, L, disc_point);
    orient_triangles(t, L, 0);
}

void pins400_build_layouts(pins400_layouts &t, const picture *pic)
{
    pins400_layout_disc(t, 0);
    pins400_layout_sphere(t, 1);
    pins400_layout_screen(t, 2);
    pins400_layout_picture(t, 3, pic);
    pins400_layout_sphere(t, 4);
    pins400_build_chains(t);
}
