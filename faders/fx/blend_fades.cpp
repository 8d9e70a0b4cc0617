// The scene fades that blend whole frames: "cross", "adds", "adds_blur" and "motion".
#include "faders/fx/fx.h"

#include "core/log.h"
#include "gfx/pixelops.h"
#include "kernels/blur.h"

#include <cstring>

// Builds each picture in scratch by whole-frame copies and blends, with the level worked out from
// the elapsed time. The cross and add fades copy the start frame first, because the blend then
// works on scratch in place. The motion fade carries a held frame and its flag from call to call
// in fx_motion, so its prepare has to run before each such fade.
fx_motion_hold fx_motion = {};

namespace {

size_t frame_bytes()
{
    return size_t(render_size.width) * size_t(render_size.height) * 4;
}

} // namespace

int32_t fx_fade_progress(int32_t elapsed, int32_t duration)
{
    if (duration <= 0)
        return 0;
    // 64 bits because elapsed * 255 passes the 32-bit range at about 8.4 million ms. With 500 of
    // 1000 ms the result is 127; elapsed at or past duration gives 255.
    const int64_t e = elapsed < 0 ? 0 : elapsed > duration ? duration : elapsed;
    return static_cast<int32_t>(e * 255 / duration);
}

void fx_fade_cross(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration, int32_t)
{
    std::memcpy(scratch, start, frame_bytes());
    pix_crossfade(scratch, mix, fx_fade_progress(elapsed, duration), -1);
}

void fx_fade_adds(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration, int32_t)
{
    std::memcpy(scratch, start, frame_bytes());
    pix_add_sat_fade(scratch, mix, fx_fade_progress(elapsed, duration), -1);
}

void fx_fade_adds_blur(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                       int32_t parameter)
{
    // smooth3x3 leaves scratch's border alone, and scratch holds the previous frame's mix
    // there: only the softened interior goes back into the start frame.
    smooth3x3(start, scratch);
    const int32_t w = render_size.width, h = render_size.height;
    // The start frame is softened again on every call, so the blur grows with the number of frames
    // drawn. Without w > 2 a width of 1 would turn w - 2 into a huge size_t.
    for (int32_t y = 1; y < h - 1 && w > 2; ++y) {
        const size_t row = size_t(y) * size_t(w) + 1;
        std::memcpy(start + row, scratch + row, size_t(w - 2) * 4);
    }
    fx_fade_adds(scratch, start, mix, elapsed, duration, parameter);
}

void fx_motion_prepare(uint32_t *)
{
    // Only the flag is cleared; the buffer stays allocated for the next fade.
    fx_motion.held = 0;
}

void fx_fade_motion(uint32_t *scratch, uint32_t *, uint32_t *mix, int32_t elapsed, int32_t duration, int32_t)
{
    if (!fx_motion.frame)
        return;
    const int32_t half = duration / 2;
    if (elapsed < half) {
        if (fx_motion.held)
            return; // the output shows the previous frame's mix
        std::memcpy(fx_motion.frame, mix, frame_bytes());
        fx_motion.taken_at = elapsed;
        fx_motion.held = 1;
        std::memcpy(scratch, mix, frame_bytes());
        return;
    }
    const int32_t e = elapsed - half;
    if (!fx_motion.held || e < fx_motion.taken_at) {
        log_printf("full motion buffer");
        return;
    }
    std::memcpy(scratch, fx_motion.frame, frame_bytes());
    // With a duration of 1000 and elapsed 750, e is 250 and the level 250 * 255 / 500 = 127. A
    // half of 0 would divide by zero, so it takes full level.
    const int32_t level = half > 0 ? static_cast<int32_t>(int64_t{e} * 255 / half) : 255;
    pix_add_sat_fade(scratch, mix, level, -1);
}
