// The row offset effect: the mix moved inside the frame with wrap-around by a row and a
// column offset that run on with time, and sheared by skipping source pixels after every
// row.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/frames.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace {

// offset + dt x (rate + a random 0..jitter-1 when jitter is set), within 0..size-1. A
// negative time step (the clock set back) turns the offset back, still within the frame.
int32_t run_on(int32_t offset, int32_t dt, int32_t rate, int32_t jitter, int32_t size)
{
    int64_t v = offset + int64_t{dt} * rate;
    if (jitter != 0)
        v += int64_t{dt} * (sys_rand() % jitter);
    v %= size;
    if (v < 0)
        v += size;
    return static_cast<int32_t>(v);
}

// Copies the source into dst rotated by start pixels in reading order, skipping skip source
// pixels after every run of w; the source starts again at its first pixel whenever it
// reaches its end.
void shifted_copy(uint32_t *dst, const uint32_t *src, int64_t w, int64_t h, int64_t start, int64_t skip)
{
    const int64_t n = w * h;
    int64_t s = 0;
    int64_t d = start;
    for (int64_t row = 0; row < h; ++row) {
        int64_t left = w;
        while (left > 0) {
            const int64_t run = std::min({left, n - s, n - d});
            std::memcpy(dst + d, src + s, static_cast<size_t>(run) * 4);
            s += run;
            d += run;
            left -= run;
            if (d == n)
                d = 0;
            if (left > 0 && s == n)
                s = 0;
        }
        s += skip;
        if (s >= n)
            s = 0;
    }
}

} // namespace

void row_offset_stage(int32_t dt)
{
    mixer_state_block &s = mixer_state;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int32_t start = run_on(s.effect_row_start, dt, s.effect_row_start_add, s.effect_row_start_add_rand, h);
    int32_t pos = run_on(s.effect_row_pos, dt, s.effect_row_pos_add, s.effect_row_pos_add_rand, w);
    s.effect_row_start = start;
    s.effect_row_pos = pos;
    if (s.effect_row_size_rand != 0)
        s.effect_row_size = sys_rand() % s.effect_row_size_rand;
    // A skip below 0 (written directly) would read before the frame: it counts as none.
    const int32_t skip = std::max(s.effect_row_size, 0);
    // An offset only exists while one of its rates is set.
    if (s.effect_row_start_add + s.effect_row_start_add_rand == 0 &&
        s.effect_row_pos_add + s.effect_row_pos_add_rand == 0) {
        start = pos = 0;
        s.effect_row_start = s.effect_row_pos = 0;
    }
    if (start == 0 && pos == 0 && skip == 0)
        return;
    uint32_t *scratch = channel_work_frames[0];
    shifted_copy(scratch, work_frame, w, h, int64_t{start} * w + pos, skip);
    std::memcpy(work_frame, scratch, mixer_frame_bytes());
}
