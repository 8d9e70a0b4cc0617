// The shifter render (message 4): clear, fade, scroll, twirl, shift and fire, in that order.
#include "sources/shifter/shifter.h"

#include "core/frames.h"
#include "core/mixer_state.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "kernels/shift.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

// The mixer's main cross-fade is not 0.
bool crossing()
{
    return mixer_state.cross_fade != 0;
}

// a reduced into 0 .. n - 1 (a true modulo).
int32_t reduce(int32_t a, int32_t n)
{
    const int32_t r = a % n;
    return r < 0 ? r + n : r;
}

// Row level of the built-in blend table, v level / 127 held to 255, worked out for every
// B, G and R byte; A stays.
[[gnu::always_inline]] inline void fade_built_in(uint32_t *frame, size_t pixels, uint32_t level)
{
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t p = frame[i];
        const uint32_t b = std::min(255u, (p & 255) * level / 127), g = std::min(255u, (p >> 8 & 255) * level / 127),
                       r = std::min(255u, (p >> 16 & 255) * level / 127);
        frame[i] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
    }
}

// Every B, G and R byte through row level of the blend table; A stays.
void fade(uint32_t *frame, size_t pixels, int32_t level)
{
    if (level < 256 && coltab_row_built_in(level)) {
        vector_lanes::run_vectorised<fade_built_in>(frame, pixels, static_cast<uint32_t>(level));
        return;
    }
    const uint8_t *row = coltab[level];
    auto *bytes = reinterpret_cast<uint8_t *>(frame);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t *p = bytes + 4 * i;
        p[0] = row[p[0]];
        p[1] = row[p[1]];
        p[2] = row[p[2]];
    }
}

// One row of flames, pixels 1 .. n - 2: each colour byte the sum of a quarter (rounded down)
// of the pixel below, the two beside the one two below, and the one three below. Each
// quarter is at most 63, so the four bytes of a pixel add up in one word without carries.
[[gnu::always_inline]] inline void fire_row(uint32_t *row, const uint32_t *below, const uint32_t *two,
                                            const uint32_t *three, size_t n)
{
    const auto quarter = [](uint32_t p) { return (p >> 2) & 0x3F3F3F3Fu; };
    for (size_t x = 1; x + 1 < n; ++x) {
        const uint32_t sum = quarter(below[x]) + quarter(two[x - 1]) + quarter(two[x + 1]) + quarter(three[x]);
        row[x] = (row[x] & 0xFF000000u) | (sum & 0x00FFFFFFu);
    }
}

// The flames on rows 0 .. H - 4 (fire_row); top to bottom, so every row reads rows not yet
// changed. The bottom three rows and the edge columns stay.
void fire(uint32_t *frame, int32_t width, int32_t height)
{
    const auto w = static_cast<size_t>(width);
    for (int32_t y = 0; y + 3 < height; ++y) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        vector_lanes::run_vectorised<fire_row>(row, row + w, row + 2 * w, row + 3 * w, w);
    }
}

} // namespace

void shifter_render(shifter_state &st, uint32_t *&frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The row's work frame takes each moving step's result and is exchanged with the deck's
    // frame; the scratch row has none, and its moving steps are left out.
    uint32_t **work = row < 6 && channel_work_frames[row] ? &channel_work_frames[row] : nullptr;
    const auto exchange = [&] { sys_swap_pointers(frame, *work); };

    // 1. Clear.
    if (st.clear_now || (st.clear_count != 0 && st.clear_left == 0)) {
        frame_clear(frame);
        st.clear_now = 0;
        if (st.clear_count != 0)
            st.clear_left = static_cast<uint8_t>(st.clear_count);
    }

    // 2. Fade, through a row of the blend table (a level from a state line or the panel's
    // number held to its rows).
    const int64_t level = int64_t{st.fade_speed} + st.fade_satur;
    if (level != 127 && (crossing() || !st.hold))
        fade(frame, pixels, static_cast<int32_t>(std::clamp<int64_t>(level, 0, 383)));

    // 3. The position kept near the frame: one width (height) less one added or taken.
    if (st.pos_x < 0)
        st.pos_x += static_cast<float>(width - 1);
    else if (st.pos_x > static_cast<float>(width - 1))
        st.pos_x -= static_cast<float>(width - 1);
    if (st.pos_y < 0)
        st.pos_y += static_cast<float>(height - 1);
    else if (st.pos_y > static_cast<float>(height - 1))
        st.pos_y -= static_cast<float>(height - 1);

    // 4. The offset of this render.
    const double f = (64 - st.smooth) * 0.015625;
    const int32_t dx = reduce(source_trunc(st.pos_x + st.shift_x * f), width);
    const int32_t dy = reduce(source_trunc(st.pos_y - f * st.shift_y), height);

    // 5. Scroll.
    if ((dx != 0 || dy != 0) && work) {
        frame_shift_wrap(*work, frame, dx, dy);
        exchange();
    }

    // 6. The countdown to the next periodic clear.
    if (st.clear_count != 0)
        st.clear_left = static_cast<uint8_t>(std::min<int32_t>(st.clear_left, st.clear_count) - 1);

    // 7. Twirl, through a map of this render size.
    const bool maps_fit = shifter_data.width == width && shifter_data.height == height;
    if (st.twirl && (crossing() || !st.twirl_hold) && work && maps_fit && shifter_data.twirl) {
        uint32_t *out = *work;
        const int32_t *map = shifter_data.twirl;
        for (size_t i = 0; i < pixels; ++i)
            out[i] = frame[map[i]];
        exchange();
    }

    // 8. Shift: each pixel from the pixel s places earlier in row order, those before the
    // frame's start taken from its end.
    if (st.shift && work && maps_fit && shifter_data.shift.pixels) {
        uint32_t *out = *work;
        const uint8_t *s = shifter_data.shift.pixels;
        for (size_t i = 0; i < pixels; ++i)
            out[i] = frame[i >= s[i] ? i - s[i] : i + pixels - s[i]];
        exchange();
    }

    // 9. Fire.
    if (st.fire && height > 3 && width > 2)
        fire(frame, width, height);
}
