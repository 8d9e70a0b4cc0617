// The blend types: the two inputs mixed pixel by pixel with one whole-frame operation, or
// shown whole in turn (strobo, flash). None of them reads its parameter.
#include "faders/types/types.h"

#include "core/frames.h"
#include "gfx/pixelops.h"
#include "gfx/tables.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Copies input B's picture over the work frame (the getter may have left it there already).
void show_input_b()
{
    const uint32_t *b = fader_inputs.b();
    if (b && work_frame && b != work_frame)
        std::memcpy(work_frame, b, size_t(render_size.width) * render_size.height * 4);
}

template <typename Blend>
void blend_between(fader_msg *msg, Blend blend)
{
    fader_pictures p;
    if (fader_fetch_both(msg->position, p))
        blend(p.a, p.b, msg->position);
}

// The flash phase of each slot: 0 shows A next, 1 shows B. Kept across type changes.
uint8_t flash_phase[3];

} // namespace

void fader_proc_cross(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        blend_between(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { pix_crossfade(a, b, p, -1); });
}

void fader_proc_add(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        blend_between(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { pix_add_fold_fade(a, b, p, -1); });
}

void fader_proc_addsatur(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        blend_between(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { pix_add_sat_fade(a, b, p, -1); });
}

void fader_proc_dif(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        blend_between(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { pix_sub_fold_fade(a, b, p); });
}

void fader_proc_colorize(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        blend_between(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { pix_multiply_fade(a, b, p); });
}

// By input B's alpha: row k = B.alpha * p / 512 of the blend table weights B's colour, row
// 127 - k A's; A's alpha stays. No shortcut at 255 (k reaches only 127 where B's alpha is 255).
void fader_proc_alfa(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    const int32_t p = msg->position;
    if (p <= 0) {
        fader_inputs.a();
        return;
    }
    uint32_t *a = fader_inputs.a();
    const uint32_t *b = fader_inputs.b();
    if (!a || !b)
        return;
    const int32_t level = p > 255 ? 255 : p;
    const int64_t n = int64_t{render_size.width} * render_size.height;
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t x = a[i], y = b[i];
        const uint8_t *from = coltab[127 - ((y >> 24) * level >> 9)];
        const uint8_t *to = coltab[(y >> 24) * level >> 9];
        uint32_t out = x & 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8)
            out |= uint32_t((from[(x >> sh) & 0xFF] + to[(y >> sh) & 0xFF]) & 0xFF) << sh;
        a[i] = out;
    }
}

// A or B whole, B with chance (p + 1) / 256, drawn afresh every frame.
void fader_proc_strobo(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    const int32_t p = msg->position;
    if (p <= 0) {
        fader_inputs.a();
    } else if (p >= 255) {
        fader_inputs.b();
    } else if (p < sys_rand() % 256) {
        fader_inputs.a();
    } else {
        show_input_b();
    }
}

// A and B whole in turn for as long as the position stays between the ends.
void fader_proc_flash(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    uint8_t &phase = flash_phase[fader_slot_index(msg)];
    const int32_t p = msg->position;
    if (p >= 255) {
        fader_inputs.b();
        phase = 1;
    } else if (p <= 0) {
        fader_inputs.a();
        phase = 0;
    } else {
        if (phase == 0)
            fader_inputs.a();
        else
            show_input_b();
        phase ^= 1;
    }
}
