// The shift and offset types: the picture is composed into the scratch frame
// (channel_work_frames[0]), which then takes the place of input A's frame.
#include "faders/types/types.h"

#include "core/frames.h"
#include "gfx/pixelops.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies n rows of src starting at row from into dst starting at row to.
void move_rows(uint32_t *dst, int32_t to, const uint32_t *src, int32_t from, int32_t n)
{
    if (n <= 0)
        return;
    const size_t w = size_t(render_size.width);
    std::memcpy(dst + size_t(to) * w, src + size_t(from) * w, size_t(n) * w * 4);
}

// Scratch rows 0 .. h - b - 1 from rows b .. h - 1 of top, the rows after them from rows
// 0 .. b - 1 of bottom: the picture of top moved up by b rows with bottom's coming in below.
void scroll_up(uint32_t *scratch, const uint32_t *top, const uint32_t *bottom, int32_t b)
{
    const int32_t h = render_size.height;
    move_rows(scratch, 0, top, b, h - b);
    move_rows(scratch, h - b, bottom, 0, b);
}

// The shift types fetch both inputs at every position and compose through the scratch frame.
template <typename Compose>
void shift_render(const fader_msg *msg, Compose compose)
{
    uint32_t *a = fader_inputs.a();
    const uint32_t *b = fader_inputs.b();
    uint32_t *scratch = channel_work_frames[0];
    if (!a || !b || !scratch)
        return;
    compose(scratch, a, b, std::clamp(msg->position, 0, 255), render_size.height);
    fader_result_exchange(a);
}

} // namespace

// First half: A moves up and B comes in from below until it fills the frame at 127; second
// half: from A at 128, the picture moves down with B coming in from above until 255.
void fader_proc_shift1(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    shift_render(msg, [](uint32_t *scratch, const uint32_t *a, const uint32_t *b, int32_t p, int32_t h) {
        if (p < 128)
            scroll_up(scratch, a, b, p * h / 127);
        else
            scroll_up(scratch, b, a, (255 - p) * h / 127);
    });
}

// B pushes A down from the top: B's lowest p h / 255 rows above A's upper rows.
void fader_proc_shift2(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    shift_render(msg, [](uint32_t *scratch, const uint32_t *a, const uint32_t *b, int32_t p, int32_t h) {
        const int32_t rows = p * h / 255;
        move_rows(scratch, 0, b, h - rows, rows);
        move_rows(scratch, rows, a, 0, h - rows);
    });
}

// A displaced by B's colours, the displacement growing to 127 at the middle; in the second
// half it shrinks again while B is added over it with saturation.
void fader_proc_offset(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    fader_pictures pictures;
    uint32_t *scratch = channel_work_frames[0];
    if (!fader_fetch_both(msg->position, pictures) || !scratch)
        return;
    const int32_t p = msg->position;
    if (p < 128) {
        pix_displace_luma(scratch, pictures.a, pictures.b, p);
    } else {
        pix_displace_luma(scratch, pictures.a, pictures.b, 255 - p);
        pix_add_sat_fade(scratch, pictures.b, 2 * p - 256, -1);
    }
    fader_result_exchange(pictures.a);
}
