/*
 * Draws effects built from textured triangles: a picture on a rectangle turned in perspective, and
 * two kaleidoscopes that cover the frame with a grid of mirrored cells. Each effect computes
 * screen positions and texture coordinates into local vertices, then sends them three at a time
 * through tri_draw_textured, which wraps them in a temporary face for the rasteriser. The
 * kaleidoscopes share one placing step that mirrors, moves and turns a cell corner, and their
 * grids start left of and above the frame and run past its right and bottom edges before scrolling
 * and turning.
 */
#include "kernels/tri_effects.h"

#include "gfx/picture.h"
#include "kernels/small.h"
#include "r3d/geometry.h"
#include "r3d/triangle.h"

namespace {

struct texture_point {
    float u, v;
};

// One corner of a kaleidoscope cell: offset from the cell centre in units of f, and the
// texture point it shows.
struct cell_corner {
    float x, y;
    texture_point t;
};

float turn_angle(int32_t turn)
{
    // A turn of 32 gives about 1.5708 radians, a quarter circle, so 128 steps go once round.
    return static_cast<float>(static_cast<double>(turn) * 0.049087385203125);
}

// Places a cell corner: mirrored by s, moved to the cell (X + shift, Y), turned about the
// frame centre (cx, cy).
void place(obj3d_vertex &v, const cell_corner &k, float F, float s, float X, float Y, float shift, float cx,
           float cy, float cosine, float sine)
{
    const float tx = k.x * F, ty = k.y * F;
    // The order matters: only the corner's own offset is mirrored, so shift moves mirrored and
    // plain cells the same way. The frame centre is subtracted before the turn and added back
    // after it.
    const float dx = s * tx + X + shift - cx, dy = ty + Y - cy;
    // The callers reuse their vertex arrays from cell to cell, so the fields not set below are
    // cleared.
    v = obj3d_vertex{};
    v.cam_x = tx;
    v.cam_y = ty;
    v.cam_z = 1.0f;
    v.screen_x = static_cast<int32_t>(cosine * dx + cx - sine * dy);
    v.screen_y = static_cast<int32_t>(sine * dx + cy + cosine * dy);
    v.u = k.t.u;
    v.v = k.t.v;
}

} // namespace

void tri_draw_textured(uint32_t *dst, int channel, picture *texture, obj3d_vertex *a, obj3d_vertex *b,
                       obj3d_vertex *c)
{
    // The face lives only for this call and points at the caller's vertices.
    obj3d_face face{};
    face.corner[0] = a;
    face.corner[1] = b;
    face.corner[2] = c;
    face.texture = texture;
    tri_textured(dst, channel, &face);
}

void plane3d_textured(uint32_t *dst, int channel, picture *texture, float angle_x, float angle_y,
                      float angle_z, float scale, int32_t offset_x, int32_t offset_y)
{
    const int w = render_size.width, h = render_size.height;
    if (w < 1)
        return;
    // Gives the rectangle the frame's proportions in whole units: 640 x 480 gives 24, so it
    // measures 64 x 48.
    const float Y = static_cast<float>(32 * h / w);
    const struct {
        float x, y, u, v;
    } quad[4] = {{-32, -Y, 0.0025f, 0.0025f}, {32, -Y, 0.9975f, 0.0025f}, {32, Y, 0.9975f, 0.9975f}, {-32, Y, 0.0025f, 0.9975f}};

    r3d_matrix m;
    matrix_identity(m);
    matrix_rotate_x(m, angle_x);
    matrix_rotate_y(m, angle_y);
    matrix_rotate_z(m, angle_z);

    // With no rotation, no offset and scale 1 the rectangle fills the frame exactly: at w = 640, x
    // = 32 and depth 64 give 32 * 640 / 64 + 320 = 640.
    const float S = static_cast<float>(w) * scale;
    obj3d_vertex v[4]{};
    for (int i = 0; i < 4; ++i) {
        const float x = quad[i].x, y = quad[i].y;
        v[i].x = x;
        v[i].y = y;
        // The corners lie in the plane z = 0, so the matrix's third row drops out. Adding 64 to
        // the depth moves the rectangle away from the eye.
        v[i].cam_x = x * m[0] + y * m[4];
        v[i].cam_y = x * m[1] + y * m[5];
        v[i].cam_z = x * m[2] + y * m[6] + 64.0f;
        // A corner level with or behind the eye cannot be projected, so the whole rectangle is
        // dropped. Written as a negation, the test also rejects NaN.
        if (!(v[i].cam_z > 0.0f))
            return;
        v[i].screen_x = static_cast<int32_t>(v[i].cam_x * S / v[i].cam_z + static_cast<float>(w / 2)) - offset_x;
        v[i].screen_y = static_cast<int32_t>(v[i].cam_y * S / v[i].cam_z + static_cast<float>(h / 2)) - offset_y;
        v[i].u = quad[i].u;
        v[i].v = quad[i].v;
    }
    tri_draw_textured(dst, channel, texture, &v[0], &v[1], &v[2]);
    tri_draw_textured(dst, channel, texture, &v[2], &v[3], &v[0]);
}

void kaleido_square8(uint32_t *dst, int channel, picture *texture, int32_t size, int32_t scroll_x,
                     int32_t scroll_y, int32_t turn)
{
    const int w = render_size.width, h = render_size.height;
    // A size of 2 or 3 would make hexh 0, which is a divisor and the row step of the loop below.
    if (size < 4 || w < 1 || h < 1)
        return;
    const int f = size >> 1;
    const float F = static_cast<float>(f);
    const int half = size / 2;
    const int hexh = static_cast<int>(static_cast<double>(F) * 0.866);
    const float theta = turn_angle(turn), cosine = cos_f(theta), sine = sin_f(theta);
    // A scroll of 64 moves the grid by half a cell. The vertical factor is 0.866 / 64, so the same
    // holds for the flatter cell height.
    const int ox = -(scroll_x * half) / 64;
    const int oy = static_cast<int>(static_cast<double>(static_cast<float>(half) * static_cast<float>(-scroll_y)) * 0.01353125);

    const float t_up = static_cast<float>(static_cast<double>(F) * 0.866 / static_cast<double>(h));
    const texture_point C{0.5f, 0.5f}, T{0.5f, 0.5f - t_up}, L{0.5f - F / static_cast<float>(w), 0.5f},
        R{0.5f + F / static_cast<float>(w), 0.5f};
    // The points form a 3 x 3 grid, row by row. The top and bottom edges both show C, T, C, so
    // cells stacked vertically join without a break; the left and right edges differ, which is why
    // neighbours along a row have to be mirrored.
    const cell_corner model[9] = {{-1, -0.866f, C}, {0, -0.866f, T}, {1, -0.866f, C}, {-1, 0, L}, {0, 0, C},
                                  {1, 0, R},        {-1, 0.866f, C}, {0, 0.866f, T}, {1, 0.866f, C}};
    // Each triangle has one corner at C, one at T and one at L or R.
    static constexpr int triangles[8][3] = {{0, 1, 3}, {1, 4, 3}, {1, 5, 4}, {1, 2, 5},
                                            {3, 7, 6}, {3, 4, 7}, {4, 5, 7}, {5, 8, 7}};

    const float WF = static_cast<float>(w / 2), HF = static_cast<float>(h / 2);
    const float q = (WF - F) / static_cast<float>(size) + 1.0f;
    // The centre cancels out, leaving about -(f + size): with w = 640 and size 100, q is 3.7, x0
    // is -150 and k0 is 3.
    const int x0 = static_cast<int>(static_cast<float>(-2 * f) + WF - static_cast<float>(size) * q);
    const int k0 = static_cast<int>(q);
    const float qy = (HF - static_cast<float>(hexh)) / static_cast<float>(2 * hexh) + 1.0f;
    const int y0 = static_cast<int>(static_cast<float>(-2 * hexh) + HF - static_cast<float>(2 * hexh) * qy);
    if (y0 >= h + 2 * hexh)
        return;

    obj3d_vertex v[9];
    for (int y = y0; y < h + 2 * hexh; y += 2 * hexh) {
        // Restarting at k0 keeps the mirroring the same down each column.
        int k = k0;
        for (int x = x0; x < w + 2 * f; x += 2 * f, ++k) {
            const float s = (k % 2 != 0) ? 1.0f : -1.0f;
            const float X = static_cast<float>(ox + x), Y = static_cast<float>(oy + y);
            for (int i = 0; i < 9; ++i)
                place(v[i], model[i], F, s, X, Y, 0.0f, WF, HF, cosine, sine);
            for (const auto &t : triangles)
                tri_draw_textured(dst, channel, texture, &v[t[0]], &v[t[1]], &v[t[2]]);
        }
    }
}

void kaleido_hex6(uint32_t *dst, int channel, picture *texture, int32_t size, int32_t scroll_x,
                  int32_t scroll_y, int32_t turn)
{
    const int w = render_size.width, h = render_size.height;
    // A smaller size would make f 0, and with it the column step and a divisor.
    if (size < 2 || w < 1 || h < 1)
        return;
    const int f = size >> 1;
    const float F = static_cast<float>(f);
    const int half = size / 2;
    // The row pitch is about 2.5 f, for example 125 for size 100. Together with the half-cell
    // shift of odd rows it makes rows interlock: a cell's left corner at (-1, 0) meets the lowest
    // corner, (0, 2.5), of a cell in the row above.
    const int rs = (size & ~1) + (size >> 2);
    const float theta = turn_angle(turn), cosine = cos_f(theta), sine = sin_f(theta);
    const int ox = -(scroll_x * half) / 64, oy = -(scroll_y * half) / 64;

    const float fw = F / static_cast<float>(w), fh = F / static_cast<float>(h);
    const texture_point T{0.5f, 0.5f - fh}, B{0.5f, 0.5f + fh}, L{0.5f - fw, 0.5f}, R{0.5f + fw, 0.5f};
    // Points 0 to 3 form a diamond, and 4 to 6 close two slanted faces beneath it.
    const float px[7] = {-1, 0, 1, 0, -1, 0, 1}, py[7] = {0, -1, 0, 1, 1.5f, 2.5f, 1.5f};
    const texture_point set_a[7] = {L, T, R, B, R, T, L}, set_b[7] = {T, R, B, L, B, R, T};
    // Both lists cover the same outline but cut its three faces along opposite diagonals, the
    // diamond from 1 to 3 here and from 0 to 2 in the other.
    static constexpr int triangles_a[6][3] = {{0, 1, 3}, {1, 2, 3}, {0, 5, 4}, {0, 3, 5}, {2, 3, 5}, {2, 6, 5}};
    static constexpr int triangles_b[6][3] = {{0, 1, 2}, {2, 3, 0}, {0, 3, 4}, {3, 5, 4}, {3, 2, 6}, {3, 6, 5}};

    const float WF = static_cast<float>(w / 2), HF = static_cast<float>(h / 2);
    const float F2 = static_cast<float>(2 * f), RF = static_cast<float>(rs);
    // This comes to about -2 * size, and y0 to about -2 * rs. For a 640 x 480 frame and size 100
    // they are -200 and -250, with k0 = 6 and r0 = 3, so drawing starts on an odd row.
    const int x0 = static_cast<int>((static_cast<float>(-2 * size) + WF) - (WF / F2) * F2);
    const int k0 = static_cast<int>(1.0f + (static_cast<float>(-x0) + WF) / F2);
    const int y0 = static_cast<int>((static_cast<float>(-2 * rs) + HF) - (HF / RF) * RF);
    const int r0 = static_cast<int>((static_cast<float>(-y0) + HF) / RF);
    if (y0 >= h + 2 * rs)
        return;

    obj3d_vertex v[7];
    int r = r0;
    for (int y = y0; y < h + 2 * rs; y += rs, ++r) {
        // The row's parity picks texture points, triangle list and shift together; the points and
        // the cuts are paired and must not be mixed.
        const bool odd_row = r % 2 != 0;
        const texture_point *points = odd_row ? set_b : set_a;
        const auto &triangles = odd_row ? triangles_b : triangles_a;
        const float shift = odd_row ? F : 0.0f;
        int k = k0;
        for (int x = x0; x < w + 2 * f; x += 2 * f, ++k) {
            const float s = (k % 2 != 0) ? 1.0f : -1.0f;
            const float X = static_cast<float>(ox + x), Y = static_cast<float>(oy + y);
            for (int i = 0; i < 7; ++i)
                place(v[i], cell_corner{px[i], py[i], points[i]}, F, s, X, Y, shift, WF, HF, cosine, sine);
            for (const auto &t : triangles)
                tri_draw_textured(dst, channel, texture, &v[t[0]], &v[t[1]], &v[t[2]]);
        }
    }
}
