// The genetron render (message 4): background, fill, picture choices, then the layout of
// the instance's type: type 0, the grid of cells, here; types 1 and 2 in genetron_types.cpp.
#include "sources/genetron/genetron.h"

#include "core/frames.h"
#include "gfx/fill.h"
#include "gfx/picture.h"
#include "sources/genetron/genetron_work.h"
#include "sources/kit/kit.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Rows 0 .. 6, as the background frames.
constexpr uint32_t work_rows = 7;
std::unique_ptr<genetron_work> works[work_rows];

bool frame_sized(const picture &pic, int32_t width, int32_t height)
{
    return pic.type == 2 && pic.pixels && pic.width == width && pic.height == height;
}

} // namespace

genetron_work *genetron_work_of(uint32_t row)
{
    if (row >= work_rows)
        return nullptr;
    if (!works[row])
        works[row] = std::make_unique<genetron_work>();
    return works[row].get();
}

void genetron_work_free()
{
    for (std::unique_ptr<genetron_work> &w : works)
        w.reset();
}

void genetron_render_type0(genetron_state &st, const genetron_frame &f)
{
    const int32_t w = f.width, h = f.height;
    const int32_t step_x = genetron_cell_step(w, st.len_x), step_y = genetron_cell_step(h, st.len_y);
    std::vector<genetron_cell> cells;
    genetron_turns turns;
    genetron_turns_start(turns, st, f.now);
    for (int32_t y = 0; y < h; y += step_y)
        for (int32_t x = 0; x < w; x += step_x) {
            const int64_t o = (static_cast<int64_t>(y) * w + x) * 4;
            const uint8_t b = f.p1[o], g = f.p1[o + 1], r = f.p1[o + 2];
            int32_t sx = 0, sy = 0;
            genetron_scatter(st, w, h, x, y, b, g, r, sx, sy);
            genetron_box box{0, 0, ((b + g + r) * st.size_x) >> 9, ((b ^ g ^ r) * st.size_y) >> 9};
            const auto pz = static_cast<int32_t>(st.rot_zrnd != 0 ? o % st.rot_zrnd : 0) + 1;
            genetron_place(st, turns, w, h, sx - (w >> 1), sy - (h >> 1), pz, b, g, r, box.x0, box.y0);
            genetron_clip(f, box);
            cells.push_back({box, r, g, b, box.x0 + box.w, box.y0, o});
        }
    genetron_draw_cells(st, f, cells);
}

void genetron_render(genetron_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (!frame || w <= 0 || h <= 0)
        return;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;

    uint32_t *kept = st.keep_bg ? source_bg_frame(row) : nullptr;
    // The fill sets every byte of the frame, so the background is copied only without it.
    if (kept && !st.clear_bg)
        std::memcpy(frame, kept, bytes);
    if (st.clear_bg) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(st.col_r), static_cast<uint8_t>(st.col_g),
                                static_cast<uint8_t>(st.col_b)};
        frame_fill(frame, rgb);
    }

    picture first{}, second{};
    // Both choices are made, so that each marks the deck frame it takes.
    const bool first_ok = source_choice_select(row, st.pic1, genetron_pictures, first);
    const bool second_ok = source_choice_select(row, st.pic2, genetron_pictures, second);
    // The cells read both pictures as frames; the stamps' byte offsets need four pixels.
    if (first_ok && second_ok && frame_sized(first, w, h) && frame_sized(second, w, h) && bytes > 12) {
        genetron_frame f{frame, w, h, first.pixels, &second, first.pixels == second.pixels, source_now_ms(),
                            alpha_table_check()};
        f.work = genetron_work_of(row);
        // frame_fill's pixel: the colour packed, A 0.
        if (st.clear_bg)
            f.filled_with = (static_cast<uint32_t>(st.col_r & 255) << 16) | (static_cast<uint32_t>(st.col_g & 255) << 8) |
                            static_cast<uint32_t>(st.col_b & 255);
        if (st.type == 1)
            genetron_render_type1(st, f);
        else if (st.type == 2)
            genetron_render_type2(st, f);
        else
            genetron_render_type0(st, f);
    }

    if (kept)
        std::memcpy(kept, frame, bytes);
}
