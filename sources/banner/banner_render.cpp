// The banner source's render: the shown banners typed in over a black frame, each deck row
// typing into a picture of its own.
#include "sources/banner/banner.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/truetype.h"
#include "sources/kit/kit.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int rows = 7; // deck rows 0..6

// A row's typing picture: a block large enough for the largest whole text it has typed.
struct row_picture {
    std::unique_ptr<uint8_t[]> pixels;
    int64_t capacity = 0;
};
row_picture row_pictures[rows];

// The entry's text up to its first n bytes set into the row's picture, which takes the
// partial text's size; false when nothing can be drawn.
bool type_into(const banner_entry &e, int32_t n, row_picture &rp, picture &pic)
{
    if (!e.image.pixels || e.image.width <= 0 || e.image.height <= 0)
        return false;
    // A prefix of the text never needs more rows or columns than the whole text.
    const int64_t whole = int64_t{e.image.width} * e.image.height;
    if (rp.capacity < whole) {
        rp.pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(whole)]);
        rp.capacity = rp.pixels ? whole : 0;
        if (!rp.pixels)
            return false;
    }
    std::memset(rp.pixels.get(), 0, static_cast<size_t>(whole));
    pic = {};
    pic.type = 1;
    pic.width = e.image.width;
    pic.height = e.image.height;
    pic.pixels = rp.pixels.get();
    return text_truetype_draw(e.text, e.unicode, n, e.font, static_cast<uint8_t>(e.size), e.spacing, e.shift, &pic,
                              0, 0, 1) == 0;
}

void draw_banner(uint32_t *frame, uint32_t row, int32_t index, int32_t &start_ms, int32_t show, int32_t cycle,
                 int32_t x, int32_t y)
{
    const banner_entry &e = banner_entries[index];
    const int32_t now = source_now_ms();
    const int64_t elapsed = int64_t{now} - start_ms;
    if (elapsed > cycle)
        start_ms = now; // this frame still shows the old elapsed time
    picture pic{};
    if (!type_into(e, banner_typed_bytes(e.text_size, elapsed, show), row_pictures[row], pic))
        return;
    if (x == -1) {
        x = (render_size.width - pic.width) / 2;
        y = render_size.height - pic.height - 1;
    }
    img_blit_grey_alpha(frame, x, y, -1, -1, &pic, 0, 0, 255);
}

bool selected(int32_t index)
{
    return index >= 0 && index < banner_count;
}

} // namespace

int32_t banner_typed_bytes(int32_t text_size, int64_t elapsed, int32_t show)
{
    if (text_size <= 0)
        return 0;
    if (elapsed < 0)
        elapsed = 0; // a clock set back before the start shows the first byte
    if (elapsed >= show)
        return text_size;
    return static_cast<int32_t>((int64_t{text_size} - 1) * elapsed / show + 1);
}

void banner_release_rows()
{
    for (row_picture &rp : row_pictures)
        rp = {};
}

void banner_render(banner_state &inst, uint32_t *frame, uint32_t row)
{
    if (!frame)
        return;
    frame_clear(frame);
    if (inst.mode == 0 || row >= rows)
        return;
    if (selected(inst.banner) && inst.mode == 1)
        draw_banner(frame, row, inst.banner, inst.start_ms, inst.time_show, inst.time_cycle, inst.pos_x, inst.pos_y);
    if (selected(inst.banner2))
        draw_banner(frame, row, inst.banner2, inst.start2_ms, inst.time2_show, inst.time2_cycle, inst.pos2_x,
                    inst.pos2_y);
}
