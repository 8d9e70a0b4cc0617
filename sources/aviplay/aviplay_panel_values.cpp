// The values behind the operator panel's controls: the range markers, the scratch pad, the
// bank choices, the transport buttons and the time display. Each works on a slot state (the
// panel's callbacks pass the working state the GUI loaded for their pass).
//
// The markers and the time display place frames on a 160-pixel bar and turn frames into
// milliseconds; a loop range of one frame or a rate below one frame a second puts the marks
// at the bar's start and shows no time, instead of dividing by zero.
#include "sources/aviplay/aviplay.h"

#include "sources/kit/kit.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

int32_t aviplay_panel_flash[2][4] = {};

namespace {

constexpr int64_t bar_last = 159; // the bar's last pixel

// The bar pixel of frame f over a range of n frames: 0 for a range of one frame or none.
int32_t pixel_of(int64_t f, int64_t n)
{
    return n > 1 ? int32_t(std::clamp<int64_t>(bar_last * f / (n - 1), -1, bar_last)) : 0;
}

// The frame of bar pixel x over a range of n frames.
int32_t frame_of(int32_t x, int64_t n)
{
    return n > 1 ? int32_t((n - 1) * std::clamp<int64_t>(x, 0, bar_last) / bar_last) : 0;
}

int32_t *flash_of(int32_t side, int32_t k)
{
    return side == 0 || side == 1 ? &aviplay_panel_flash[side][k] : nullptr;
}

// A flash counter's lit state; each test counts it down.
bool flash_lit(int32_t side, int32_t k)
{
    int32_t *f = flash_of(side, k);
    if (!f || *f <= 0)
        return false;
    --*f;
    return true;
}

void flash_set(int32_t side, int32_t k)
{
    if (int32_t *f = flash_of(side, k))
        *f = 4;
}

} // namespace

// ---- Markers ---------------------------------------------------------------------------------

int32_t aviplay_marker_get(const aviplay_state &inst, aviplay_marker m)
{
    const aviplay_clip *clip = aviplay_slot_clip(inst);
    if (!clip)
        return -1;
    switch (m) {
    case aviplay_marker::in_point: return pixel_of(inst.frame_start, inst.range_count);
    case aviplay_marker::out_point: return pixel_of(inst.frame_end, inst.range_count);
    case aviplay_marker::position: return pixel_of(aviplay_shown_frame(inst, *clip), inst.range_count);
    }
    return -1;
}

void aviplay_marker_set(aviplay_state &inst, aviplay_marker m, int32_t x)
{
    const aviplay_clip *clip = aviplay_slot_clip(inst);
    if (!clip)
        return;
    int32_t f = frame_of(x, inst.range_count);
    const int32_t now = aviplay_shown_frame(inst, *clip);
    switch (m) {
    case aviplay_marker::in_point:
        f = std::min(f, now);
        if (f < inst.frame_end)
            inst.frame_start = f;
        break;
    case aviplay_marker::out_point:
        f = std::max(f, now);
        if (f > inst.frame_start)
            inst.frame_end = f;
        break;
    case aviplay_marker::position: {
        const int32_t target = clip->deinterlace ? f * 2 : f;
        if (inst.wheel_scrub) {
            inst.wheel_steps = target - inst.frame;
        } else if (f >= inst.frame_start && f <= inst.frame_end) {
            inst.frame = target;
            aviplay_reanchor(inst);
        }
        break;
    }
    }
}

void aviplay_range_bar_parts(const aviplay_state &inst, int32_t &start, int32_t &end)
{
    start = pixel_of(inst.frame_start, inst.range_count);
    end = pixel_of(inst.frame_end, inst.range_count);
}

// ---- Scratch pad -----------------------------------------------------------------------------

void aviplay_pad_get(const aviplay_state &inst, int32_t &x, int32_t &y)
{
    const int64_t o = inst.frame_offset;
    const int64_t py = o == 0 ? 64 : o < 0 ? o + 48 : o + 80;
    const int64_t px = inst.rewind_backward != 0 ? 64 - int64_t(inst.rewind_backward) / 2
                                                 : 64 + int64_t(inst.rewind_forward) / 2;
    x = int32_t(std::clamp<int64_t>(px, 0, 127));
    y = int32_t(std::clamp<int64_t>(py, 0, 127));
}

void aviplay_pad_set(aviplay_state &inst, int32_t x, int32_t y)
{
    inst.frame_offset = y < 48 ? y - 48 : y <= 80 ? 0 : y - 80;
    if (x >= 64) {
        inst.rewind_backward = 0;
        inst.rewind_forward = x >= 68 ? 2 * x - 134 : 0;
    } else {
        inst.rewind_forward = 0;
        inst.rewind_backward = x <= 59 ? 120 - 2 * x : 0;
    }
}

// ---- Banks -----------------------------------------------------------------------------------

int32_t aviplay_bank_decade_get(const aviplay_state &inst)
{
    return aviplay_bank_wrap(inst.bank) / 10;
}

void aviplay_bank_decade_set(aviplay_state &inst, int32_t entry)
{
    inst.bank = aviplay_bank_wrap(inst.bank) % 10 + 10 * std::clamp(entry, 0, 9);
}

void aviplay_bank_step(aviplay_state &inst, int32_t entry)
{
    inst.bank = aviplay_bank_wrap(int64_t(inst.bank) + (entry == 0 ? -1 : 1));
}

bool aviplay_bank_digit_on(const aviplay_state &inst, int32_t digit)
{
    return digit == aviplay_bank_wrap(inst.bank) % 10;
}

void aviplay_bank_digit_click(aviplay_state &inst, int32_t digit)
{
    inst.bank = aviplay_bank_wrap(inst.bank) / 10 * 10 + std::clamp(digit, 0, 9);
}

// ---- Transport -------------------------------------------------------------------------------

bool aviplay_transport_on(const aviplay_state &inst, int32_t side, int32_t button)
{
    const bool clip = aviplay_slot_clip(inst) != nullptr;
    switch (button) {
    case 0: return inst.rewind_backward != 0;
    case 1: return inst.rewind_forward != 0;
    case 2: return clip && inst.backward == 1 && !inst.wheel_scrub;
    case 3: return clip && inst.backward == 0 && !inst.wheel_scrub;
    case 4: return inst.wheel_scrub != 0;
    case 5: return flash_lit(side, 0);
    case 6: return flash_lit(side, 1);
    case 7: return !clip;
    case 8: return flash_lit(side, 2);
    case 9: return flash_lit(side, 3);
    default: return false;
    }
}

void aviplay_transport_click(aviplay_state &inst, int32_t side, int32_t button)
{
    const aviplay_clip *clip = aviplay_slot_clip(inst);
    switch (button) {
    case 0:
        if (inst.rewind_backward != 0) {
            inst.rewind_backward = 0;
        } else {
            inst.rewind_backward = 500;
            inst.rewind_forward = 0;
        }
        break;
    case 1:
        if (inst.rewind_forward != 0) {
            inst.rewind_forward = 0;
        } else {
            inst.rewind_forward = 250;
            inst.rewind_backward = 0;
        }
        break;
    case 2:
    case 3:
        if (clip) {
            inst.backward = button == 2 ? 1 : 0;
            inst.wheel_scrub = 0;
            aviplay_reanchor(inst);
        }
        break;
    case 4: aviplay_scrub_switch(inst); break;
    case 5:
    case 6:
        if (inst.wheel_scrub) {
            inst.wheel_steps = button == 5 ? -1 : 1;
            flash_set(side, button - 5);
        }
        break;
    case 7:
        if (clip)
            aviplay_stop(inst);
        break;
    case 8:
    case 9:
        if (clip) {
            if (button == 8)
                aviplay_in_point_set(inst, *clip);
            else
                aviplay_out_point_set(inst, *clip);
            flash_set(side, button - 6);
        }
        break;
    default: break;
    }
}

// ---- Time display ----------------------------------------------------------------------------

bool aviplay_time_text(const aviplay_state &inst, char *out, size_t size)
{
    const aviplay_clip *clip = aviplay_slot_clip(inst);
    const int64_t rate = clip && clip->rate >= 1.0 && clip->rate < 1e9 ? int64_t(clip->rate) : 0;
    if (rate <= 0) {
        std::snprintf(out, size, "-- : -- : -- . ---");
        return false;
    }
    const int64_t t = std::max<int64_t>(int64_t(inst.frame) * 1000 / rate, 0);
    std::snprintf(out, size, "%02" PRId64 " : %02" PRId64 " : %02" PRId64 " . %03" PRId64, t / 3600000,
                  t % 3600000 / 60000, t % 60000 / 1000, t % 1000);
    return true;
}
