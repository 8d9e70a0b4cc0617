// The intro's frame: the mark grown from the centre, then broken into lines and circles.
#include "sources/q42intro/q42intro.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

namespace {

// Scales the stored segments about the frame centre by the elapsed time, then decides for each one
// in each frame whether it appears as a line, as two circles or not at all. Nothing is remembered
// between frames, so the flicker comes from fresh random draws.
const uint8_t green[3] = {0, 255, 0};

} // namespace

void q42intro_render(const q42intro_state &inst, uint32_t *frame, std::span<const logo_segment> logo)
{
    if (!frame)
        return;
    // Clearing comes before the table check, so an empty logo still gives a black frame.
    frame_clear(frame);
    const int32_t width = render_size.width, height = render_size.height;
    if (logo.empty() || logo[0].x1 == -1)
        return;
    const int32_t cx = width >> 1, cy = height >> 1;
    // Elapsed time in 16-ms units, rounded down (the clock wraps as 32-bit time does).
    const int32_t t = static_cast<int32_t>(static_cast<uint32_t>(source_now_ms()) -
                                           static_cast<uint32_t>(inst.start_ms)) >> 4;
    const float d = width == 1280 ? 10.0f : width == 1920 ? 4.0f : 15.0f;
    // At width 1280, t = 50 gives a scale of 5, so a point 10 units right of the mark's centre
    // lands 50 pixels right.
    const float s = static_cast<float>(t) / d;
    const int32_t base = width / 80;
    const int32_t q = width == 1280 ? 2 : width == 1920 ? 1 : 3;
    const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
    for (const logo_segment &seg : logo) {
        if (seg.x1 == -1)
            break;
        const int32_t x1 = source_trunc(static_cast<float>(seg.x1 - 64) * s + fcx);
        const int32_t y1 = source_trunc(static_cast<float>(seg.y1 - 8) * s + fcy);
        const int32_t x2 = source_trunc(static_cast<float>(seg.x2 - 64) * s + fcx);
        const int32_t y2 = source_trunc(static_cast<float>(seg.y2 - 8) * s + fcy);
        bool line = t < 100;
        // The limit is 0, 50 or 100: at t = 120 two of the three draws keep the line, from t = 200
        // none does.
        if (!line)
            line = t - 100 < (sys_rand() % 3) * 50;
        if (line) {
            source_draw.line_aa(frame, x1, y1, x2, y2, green, 255, 0);
            continue;
        }
        // Here t is at least 100, so only limits 150 and 200 can pass.
        if (sys_rand() % 8 == 7 && t < (sys_rand() % 5) * 50) {
            // At width 1280, t = 120 gives 20 / 2 + 16 = 26 pixels.
            const int32_t r = (t - 100) / q + base;
            source_draw.circle(frame, x1, y1, r, green, 255);
            source_draw.circle(frame, x2, y2, r, green, 255);
        }
    }
}
