// The geoplay source's render: a frame of the deck's video as its colour grid or its strokes.
#include "sources/geoplay/geoplay.h"

#include "core/frames.h"
#include "gfx/fill.h"
#include "sources/kit/kit.h"

namespace {

struct point {
    int32_t x, y;
};

point at(const uint8_t *b, int32_t w, int32_t h)
{
    return {vector_video_unscale(b[0], w), vector_video_unscale(b[1], h)};
}

// 30 x 17 cells over the frame; neighbouring cells share their border pixels, the later one
// drawn over them. A grid that holds fewer cells (its frame end said so) leaves the rest
// black.
void draw_grid(const vector_video_frame &f, uint32_t *frame, int32_t w, int32_t h)
{
    for (int32_t r = 0; r < vector_video_grid_height; ++r)
        for (int32_t c = 0; c < vector_video_grid_width; ++c) {
            const int32_t cell = r * vector_video_grid_width + c;
            if (cell >= f.grid_cells)
                return;
            const uint8_t *bgr = f.grid + cell * 3;
            const uint8_t rgb[3] = {bgr[2], bgr[1], bgr[0]};
            constexpr int32_t gw = vector_video_grid_width, gh = vector_video_grid_height;
            draw_rect_fill(frame, c * (w - 1) / gw, r * (h - 1) / gh, (c + 1) * (w - 1) / gw, (r + 1) * (h - 1) / gh,
                           rgb);
        }
}

void fill_triangle(const geoplay_state &st, uint32_t *frame, uint32_t row, point s, point e, point a,
                   const uint8_t *rgb)
{
    obj3d_vertex corners[3] = {};
    const point p[3] = {s, e, a};
    obj3d_face face{};
    for (int i = 0; i < 3; ++i) {
        corners[i].screen_x = p[i].x;
        corners[i].screen_y = p[i].y;
        face.corner[i] = &corners[i];
    }
    if (st.fill_alfa == 255)
        source_draw.tri_fill(frame, static_cast<int>(row), &face, rgb);
    else
        source_draw.tri_fill_alpha(frame, static_cast<int>(row), &face, rgb, st.fill_alfa);
}

// The frame's strokes: each record draws its segment S-E; with fill on, every fill_freq-th
// stroke (counted from 1, the counter starting at 1) also fills the triangle of each point
// with the two before it. A continuation before the frame's first line start has no colour
// and draws nothing.
void draw_strokes(const geoplay_state &st, const vector_video_frame &f, uint32_t *frame, uint32_t row, int32_t w,
                  int32_t h)
{
    point s{}, e{}, a{};
    uint8_t rgb[3] = {};
    uint8_t alpha = 0;
    bool stroke = false;
    int32_t k = 1;
    for (int32_t off = 0; off < f.record_bytes;) {
        const uint8_t *b = f.records + off;
        if (b[0] == vector_video_marker && b[1] == vector_video_marker) {
            s = at(b + 2, w, h);
            e = at(b + 4, w, h);
            rgb[0] = b[6];
            rgb[1] = b[7];
            rgb[2] = b[8];
            alpha = b[9];
            stroke = true;
            if (st.fill != 0)
                k = source_rem(k + 1, st.fill_freq);
            off += static_cast<int32_t>(sizeof(vector_line_start));
        } else {
            a = s;
            s = e;
            e = at(b, w, h);
            off += static_cast<int32_t>(sizeof(vector_continuation));
            if (!stroke)
                continue;
            if (k == 0)
                fill_triangle(st, frame, row, s, e, a, rgb);
        }
        source_draw.line_aa(frame, s.x, s.y, e.x, e.y, rgb, alpha, 0);
    }
}

} // namespace

int32_t geoplay_shown_frame(const geoplay_state &st)
{
    const int32_t n = geoplay_frames_of(st.video);
    if (st.frame >= 0 && st.frame < n)
        return st.frame;
    // A frame number from a resumed position: the frame its whole ping-pong position shows.
    if (st.frame >= n && st.frame < 2 * n - 1)
        return 2 * n - 1 - st.frame;
    return -1;
}

void geoplay_render(const geoplay_state &st, uint32_t *frame, uint32_t row)
{
    if (!frame)
        return;
    frame_clear(frame);
    const int32_t shown = geoplay_shown_frame(st);
    if (shown < 0)
        return;
    const vector_video_frame &f = geoplay_videos[st.video].index.frames[shown];
    const int32_t w = render_size.width, h = render_size.height;
    if (st.disp_type == 0)
        draw_grid(f, frame, w, h);
    else if (f.record_bytes > 0)
        draw_strokes(st, f, frame, row, w, h);
}
