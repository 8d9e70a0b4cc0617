// The gridconnect source's render: the background, the model projected in six placements
// around the tumbling frame, and the lines between the placements' vertices.
#include "sources/gridconnect/gridconnect.h"

#include "core/frames.h"
#include "gfx/fill.h"
#include "r3d/face_draw.h"
#include "r3d/geometry.h"
#include "r3d/tri_outline.h"
#include "sources/kit/kit.h"

namespace {

constexpr int placement_count = 6;
constexpr float quarter_turn = 1.5707964f;

struct point2 {
    float x, y;
};

// The placements' point lists of each deck row.
point2 point_lists[gridconnect_rows][placement_count][gridconnect_max_points];

// Keeps the low 8 bits instead of clamping, so 256 becomes 0 and -1 becomes 255.
uint8_t low_byte(int32_t v)
{
    return static_cast<uint8_t>(v & 0xFF);
}

// What leads from placement k - 1 to placement k on the object matrix.
void next_placement(float *m, int k)
{
    // Steps accumulate on one matrix, so they must run in order from k = 0, which leaves the
    // matrix as it is. Odd steps cross 200 units to the opposite side; steps 2 and 4 go back 100
    // to the centre, out 100 on another axis, and turn so that the next crossing is again along y.
    switch (k) {
    case 1:
        matrix_translate(m, 0, -200, 0);
        break;
    case 2:
        matrix_translate(m, 0, 100, -100);
        matrix_rotate_x(m, quarter_turn);
        break;
    case 3:
    case 5:
        matrix_translate(m, 0, 200, 0);
        break;
    case 4:
        matrix_translate(m, 100, -100, 0);
        matrix_rotate_z(m, quarter_turn);
        break;
    default:
        break;
    }
}

// Projects the object at its current matrix and copies the screen positions of its first
// gridconnect_max_points vertices (normal records skipped) into list; the count.
int32_t project_points(obj3d &object, int channel, const float *camera, point2 *list)
{
    // The screen positions read below depend on these calls having run for the current matrix.
    obj3d_cull(channel, &object, camera);
    obj3d_transform_lists(&object, camera);
    obj3d_project_lists(&object);
    int32_t n = 0;
    for (int32_t r = 0; r < object.record_count && n < gridconnect_max_points; ++r) {
        const obj3d_vertex &v = object.vertices[r];
        if (v.kind == 1)
            continue;
        // Skipped records take no slot, so n counts points and not records: if only the second of
        // three records has kind 1, the third lands in list[1].
        list[n++] = {static_cast<float>(v.screen_x), static_cast<float>(v.screen_y)};
    }
    return n;
}

void line(uint32_t *frame, float x0, float y0, float x1, float y1, const uint8_t *pen)
{
    source_draw.line_aa(frame, source_trunc(x0), source_trunc(y0), source_trunc(x1), source_trunc(y1), pen, 64, 0);
}

// Lines between opposite placements, each stretched about its middle by two waves.
void draw_opposites(uint32_t *frame, const point2 (&lists)[placement_count][gridconnect_max_points], int32_t n,
                    int32_t now, const uint8_t *pen)
{
    // These are the placements that an odd step of next_placement sets 200 units apart.
    static constexpr int pairs[3][2] = {{0, 1}, {2, 3}, {4, 5}};
    for (const auto &pair : pairs)
        for (int32_t i = 0; i < n; ++i) {
            const point2 a = lists[pair[0]][i], b = lists[pair[1]][i];
            const float dx = a.x - b.x, dy = a.y - b.y;
            // Vertex i runs 10 ms ahead of vertex i - 1. The 64-bit sum cannot overflow when now
            // is close to the int32_t limit.
            const int64_t p = int64_t{now} + 10 * int64_t{i};
            // With a.x = 100 and b.x = 40, dx is 60: a sine of 0 leaves the ends alone, 0.5 brings
            // both to 70, 1 swaps them, and -1 gives 160 and -20, three times the length. Since x
            // and y use different periods, the line also changes direction.
            const auto ex = static_cast<float>(source_sine(p, 3000) * dx);
            const auto ey = static_cast<float>(source_sine(p, 4000) * dy);
            line(frame, a.x - ex, a.y - ey, b.x + ex, b.y + ey, pen);
        }
}

// Six lines a vertex: the ring 1, 3, 5, 2, 4, 6 and back to 1.
void draw_ring(uint32_t *frame, const point2 (&lists)[placement_count][gridconnect_max_points], int32_t n,
               const uint8_t *pen)
{
    // No step joins an opposite pair (0-1, 2-3, 4-5), so this type shares no line with
    // draw_opposites.
    static constexpr int ring[7] = {0, 2, 4, 1, 3, 5, 0};
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 6; ++k) {
            const point2 a = lists[ring[k]][i], b = lists[ring[k + 1]][i];
            line(frame, a.x, a.y, b.x, b.y, pen);
        }
}

} // namespace

void gridconnect_face_outline_cb(void *user, int, obj3d_face *face)
{
    static constexpr uint8_t white[3] = {255, 255, 255};
    tri_outline_alpha(static_cast<uint32_t *>(user), face, white, 255);
}

void gridconnect_render(const gridconnect_state &st, uint32_t *frame, uint32_t row, int32_t now)
{
    if (!frame || render_size.width <= 0 || render_size.height <= 0)
        return;
    // The state holds blue first while the drawing calls take red first, hence the reversed
    // indices.
    const uint8_t background[3] = {low_byte(st.col_bg[2]), low_byte(st.col_bg[1]), low_byte(st.col_bg[0])};
    const uint8_t pen[3] = {low_byte(st.col_pen[2]), low_byte(st.col_pen[1]), low_byte(st.col_pen[0])};
    frame_fill(frame, background);

    // Both the models and the point lists are indexed by row, so this check must come before
    // either is used.
    if (row >= gridconnect_rows)
        return;
    model3d &model = gridconnect_models[row];
    if (model.object_count <= 0 || !model.objects)
        return;
    auto &lists = point_lists[row];
    const int channel = static_cast<int>(row);
    r3d_set_near_clip(channel, 10);
    r3d_set_far_clip(channel, 2000);
    r3d_set_face_renderer(channel, gridconnect_face_outline_cb);

    float camera[16];
    matrix_identity(camera);
    matrix_translate(camera, 0, 100, static_cast<float>(st.distance));

    obj3d &object = model.objects[0];
    float *m = object.matrix;
    // The matrix lives in the model and still holds the last placement of the previous render;
    // without this reset the moves would pile up from frame to frame.
    matrix_identity(m);
    matrix_translate(m, 0, 100, 0);
    // Each angle swings between minus and plus half a turn.
    matrix_rotate_x(m, static_cast<float>(3.141592653 * source_sine(now, 50000)));
    matrix_rotate_y(m, static_cast<float>(3.141592653 * source_sine(now, 40000)));
    matrix_rotate_z(m, static_cast<float>(3.141592653 * source_sine(now, 30000)));

    int32_t n = 0;
    // All six lists must be filled before drawing, because every line joins points of two
    // placements.
    for (int k = 0; k < placement_count; ++k) {
        next_placement(m, k);
        n = project_points(object, channel, camera, lists[k]);
    }
    if (n <= 0)
        return;
    if (st.type == 0)
        draw_opposites(frame, lists, n, now, pen);
    else
        draw_ring(frame, lists, n, pen);
}
