// The izocube source's render: the background, then every box at its drifting place with
// its swinging sizes; boxes wholly outside the frame, or filled over wholly by later boxes,
// are left out.
#include "sources/izocube/izocube.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/isometric.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 32-bit products and sums that wrap around, as the state's unlimited values may ask.
int32_t wrap_mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// sin(q 6.283185306 / Pr + Ml i) with q = ((t - Of i) rem Pr) + Ml i for the common size
// (against_time) and ((t + Of i) rem Pr) + Ml i for the other waves; q goes through single
// precision. A period of 0 would divide by nothing: that wave stays at 0.
double wave_sine(const izocube_wave &w, int32_t i, int32_t t, bool against_time)
{
    if (w.period == 0)
        return 0.0;
    const int32_t shift = wrap_mul(w.offset, i);
    const int32_t moved = against_time ? wrap_add(t, -shift) : wrap_add(t, shift);
    const int32_t rem = source_rem(moved, w.period);
    const int32_t spread = wrap_mul(w.mul, i);
    const auto q = static_cast<float>(wrap_add(rem, spread));
    return std::sin(q * 6.283185306 / w.period + spread);
}

uint8_t low_byte(int32_t v)
{
    return static_cast<uint8_t>(v & 0xFF);
}

// A colour stored blue, green, red as the R, G, B bytes the drawing takes.
void face_colour(const int32_t (&bgr)[3], uint8_t (&rgb)[3])
{
    rgb[0] = low_byte(bgr[2]);
    rgb[1] = low_byte(bgr[1]);
    rgb[2] = low_byte(bgr[0]);
}

// One axis of a box's place: trunc((m - 256) + ((r + (drift t) / 64) rem (extent + 512))),
// the sum in single precision.
int32_t place(float m, int32_t r, int32_t drift, int32_t t, int32_t extent)
{
    const int32_t moved = r + wrap_mul(drift, t) / 64;
    const int32_t field = extent + 512;
    return source_trunc((m - 256.0f) + static_cast<float>(moved % field));
}

} // namespace

izocube_box izocube_box_at(const izocube_state &st, int32_t i, int32_t t, int32_t r1, int32_t r2, int32_t width,
                           int32_t height)
{
    const int32_t h = st.sizeA.amp / 2;
    const auto base = static_cast<float>(static_cast<double>(st.size) + h + h * wave_sine(st.sizeA, i, t, true));
    const auto sx = static_cast<float>(st.sizeX.amp * wave_sine(st.sizeX, i, t, false));
    const auto sy = static_cast<float>(st.sizeY.amp * wave_sine(st.sizeY, i, t, false));
    const auto sz = static_cast<float>(st.sizeZ.amp * wave_sine(st.sizeZ, i, t, false));
    const auto mx = static_cast<float>(st.moveX.amp * wave_sine(st.moveX, i, t, false));
    const auto my = static_cast<float>(st.moveY.amp * wave_sine(st.moveY, i, t, false));

    izocube_box box{};
    box.x = place(mx, r1, st.mov[0], t, width);
    box.y = place(my, r2, st.mov[1], t, height);
    box.right = base + sx;
    box.left = base + sy;
    box.height = base + sz;
    return box;
}

void izocube_cube_draw(const izocube_state &st, uint32_t *frame, int32_t x, int32_t y, float right, float left,
                       float height)
{
    uint8_t colours[3][3];
    face_colour(st.col1, colours[iso_face_right]);
    face_colour(st.col2, colours[iso_face_left]);
    face_colour(st.col3, colours[iso_face_top]);
    iso_box_draw_shaded(frame, x, y, right, left, height, colours);
}

void izocube_render(const izocube_state &st, uint32_t *frame)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;

    uint8_t back[3];
    face_colour(st.col4, back);
    const uint32_t fill = uint32_t{back[0]} << 16 | uint32_t{back[1]} << 8 | back[2];
    std::fill(frame, frame + static_cast<size_t>(width) * static_cast<size_t>(height), fill);

    // Box i draws the same two numbers in every frame, on whichever thread renders it.
    sys_srand(4919);
    const int32_t t = source_now_ms();
    const int32_t count = std::clamp(st.num, 0, izocube_max_boxes);
    std::vector<izocube_box> boxes;
    boxes.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t r1 = sys_rand();
        const int32_t r2 = sys_rand();
        const izocube_box b = izocube_box_at(st, i, t, r1, r2, width, height);
        if (!iso_box_outside_frame(b.x, b.y, b.right, b.left, b.height))
            boxes.push_back(b);
    }

    // From the last box to the first: a box that the ones after it fill over wholly is left out.
    std::vector<char> shown(boxes.size(), 0);
    izocube_cover cover(width, height);
    for (size_t k = boxes.size(); k-- > 0;) {
        const izocube_box &b = boxes[k];
        const iso_box corners = iso_box_corners(b.x, b.y, b.right, b.left, b.height);
        if (cover.hides(corners))
            continue;
        shown[k] = 1;
        cover.add(corners);
    }
    for (size_t k = 0; k < boxes.size(); ++k)
        if (shown[k])
            izocube_cube_draw(st, frame, boxes[k].x, boxes[k].y, boxes[k].right, boxes[k].left, boxes[k].height);
}
