// The q42 quad-tree path: the midpoints of the screen cut into quarters again and again,
// in depth-first order, which the channel-1 trail walks along.
#include "sources/q42/q42.h"

void q42_split_quads(q42_state &st, q42_row_data &row, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t depth)
{
    const int32_t mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // Only the reset's depths reach here; the check keeps any other call inside the table.
    if (depth <= 0 || st.point_fill < 0 || st.point_fill >= q42_path_capacity)
        return;
    row.quad_points[st.point_fill] = {mx, my};
    ++st.point_fill;
    q42_split_quads(st, row, x0, y0, mx, my, depth - 1);
    q42_split_quads(st, row, mx, my, x1, y1, depth - 1);
    q42_split_quads(st, row, mx, y0, x1, my, depth - 1);
    q42_split_quads(st, row, x0, my, mx, y1, depth - 1);
}

void q42_lay_path(q42_state &st, q42_row_data &row, int32_t width, int32_t height)
{
    const int32_t w2 = width / 2, h2 = height / 2;
    st.point_fill = 1;
    row.quad_points[0] = {w2, h2};
    q42_split_quads(st, row, 0, 0, w2, h2, 6);
    q42_split_quads(st, row, w2, h2, width, height, 6);
    q42_split_quads(st, row, w2, 0, width, h2, 6);
    q42_split_quads(st, row, 0, h2, w2, height, 6);
    st.point_count = st.point_fill;
}
