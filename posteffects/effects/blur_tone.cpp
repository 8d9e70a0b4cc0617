// SCREENSHOT, BLUR, GAUSIAN, GRAY, EMBOSS, NEGA, STROBO, THRESHOLD and POSTERIZE.
#include "posteffects/effects/blur_tone.h"

#include "gfx/pixelops.h"
#include "kernels/blur.h"
#include "kernels/border.h"
#include "kernels/box_blur.h"
#include "kernels/emboss.h"
#include "kernels/small.h"
#include "posteffects/effect_support.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace {

// The border each BLUR type leaves unwritten, by blur_size.
constexpr int32_t blur_border[7] = {0, 1, 1, 2, 2, 3, 4};

// B, G and R of count pixels floored to multiples of step (2..255); alpha kept. For v <= 255,
// floor(v / step) is (v ceil(65536 / step)) >> 16 exactly (the error stays below
// v step / 65536 < 1 / step), so four pixels at a time go through 16-bit lanes.
void posterize_pixels(uint32_t *pixels, size_t count, uint16_t step)
{
    // This is 65536 / step rounded up. For step 100 it is 656, and v = 255 gives 255 x 656 >> 16 =
    // 2, hence 200. Step 1 would need 65536, which does not fit in 16 bits, so callers must pass 2
    // or more.
    const uint16_t reciprocal = static_cast<uint16_t>((65535 + step) / step);
    auto floor_to_step = [=](uint32_t v) { return (v * reciprocal >> 16) * step; };
    const __m128i rec = _mm_set1_epi16(static_cast<short>(reciprocal)), mul = _mm_set1_epi16(static_cast<short>(step));
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + i));
        // Unpacking with zero widens each byte to a 16-bit lane, and the high half of the product
        // is the shift by 16. The result never exceeds the original byte, so the later pack cannot
        // saturate.
        const __m128i lo = _mm_mullo_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(p, zero), rec), mul);
        const __m128i hi = _mm_mullo_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(p, zero), rec), mul);
        // The lanes floor alpha along with the colours, so that byte is cleared here and the
        // pixel's own alpha is put back when storing.
        const __m128i floored = _mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i), _mm_or_si128(floored, _mm_and_si128(p, alpha)));
    }
    // The last 0 to 3 pixels go through the same arithmetic one at a time, so they match the
    // vector part.
    for (; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF000000u) | floor_to_step((p >> 16) & 255) << 16 | floor_to_step((p >> 8) & 255) << 8 |
                    floor_to_step(p & 255);
    }
}

} // namespace

void pfx_apply_screenshot(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t *held = pfx_difference_history[pfx_msg_channel(msg)];
    if (!frame || !held || !pfx_buffers_fit())
        return;
    // On a request the frame passes through unchanged, as it is the picture being held; clearing
    // the request makes the following runs show the copy instead of grabbing again.
    if (s->screenshot_request) {
        std::memcpy(held, frame, pfx_frame_bytes());
        s->screenshot_hold = 1;
        s->screenshot_request = 0;
    } else {
        std::memcpy(frame, held, pfx_frame_bytes());
    }
}

void pfx_apply_blur(module_msg *msg)
{
    const int32_t type = pfx_msg_state(msg)->blur_size;
    uint32_t **work = pfx_work_frame_ref(pfx_msg_channel(msg));
    // The type also indexes blur_border, which has entries for 0..6 only, so the null check on the
    // kernel has to turn away other types before that lookup.
    const blur_kernel kernel = blur_kernel_for_type(type);
    if (!pfx_msg_frame(msg) || !*work || !kernel)
        return;
    kernel(msg->frame, work);
    // The frame is read again through msg->frame because the kernel receives both slots and may
    // exchange them; a pointer taken earlier could name the wrong picture.
    frame_border_mirror(*msg->frame, blur_border[type]);
}

void pfx_apply_gausian(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work)
        return;
    const int32_t n = pfx_resolve_level(c, &s->gausian_size, s->gausian_size_gen, *s, 0, 255);
    if (n == 0)
        return;
    // A type above 2 leaves the frame as it came in.
    switch (s->gausian_type) {
    case 0: box_blur_h(msg->frame, work, n); break;
    case 1: box_blur_v(msg->frame, work, n); break;
    case 2: box_blur_hv(msg->frame, work, n); break;
    default: break;
    }
}

void pfx_apply_gray(module_msg *msg)
{
    if (uint32_t *frame = pfx_msg_frame(msg))
        pix_grey(frame);
}

void pfx_apply_emboss(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint8_t *map = pfx_emboss_maps[c];
    uint32_t *work = *pfx_work_frame_ref(c);
    if (!frame || !map || !work)
        return;
    // The three cache fields record the settings the channel's map was built from. They must be
    // updated together with the map, or a changed light would keep using the old one.
    if (s->emboss_level != s->emboss_cache_a || s->emboss_x != s->emboss_cache_b || s->emboss_y != s->emboss_cache_c) {
        emboss_light_map_build(map, s->emboss_x, s->emboss_y, s->emboss_level);
        s->emboss_cache_a = s->emboss_level;
        s->emboss_cache_b = s->emboss_x;
        s->emboss_cache_c = s->emboss_y;
    }
    emboss_lightmap(frame, work, map, s->emboss_type, s->emboss_level);
}

void pfx_apply_nega(module_msg *msg)
{
    if (uint32_t *frame = pfx_msg_frame(msg))
        frame_negate(frame);
}

// The period is P = 2 x delay + 2 frames. Flashing: the counter runs 0..P-1 and the frame
// is inverted while it is above the delay. Cross-fading: the step climbs to P and falls
// back to 0, one a frame, turning at each end; the inversion is step / P.
void pfx_apply_strobo(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    // Clamping keeps the period within 2..512, so neither the remainder nor the division below can
    // divide by zero.
    const int32_t delay = std::clamp(s->strobo_delay, 0, 255);
    const int32_t period = 2 * delay + 2;
    if (!s->strobo_xfd) {
        // With delay 2 the period is 6: the counter runs 0..5 and the frame is inverted at 3, 4
        // and 5. The remainder also brings a count left over from a longer delay back into range.
        s->strobo_counter = static_cast<uint16_t>((s->strobo_counter + 1) % period);
        if (s->strobo_counter > delay)
            pix_invert_fade(frame, 255);
        return;
    }
    int32_t step = s->strobo_fade_step;
    // A shorter delay can leave the step above the new period; it is cut to the new top and starts
    // falling.
    if (step >= period) {
        step = period;
        s->strobo_phase = 0;
    }
    // Phase 1 climbs and phase 0 falls. With delay 1 the period is 4, so a climb from 0 gives 1,
    // 2, 3, 4, then 3, 2, 1, 0, and the phase flips at each end.
    if (s->strobo_phase) {
        if (step < period && ++step == period)
            s->strobo_phase = 0;
    } else if (step > 0 && --step == 0) {
        s->strobo_phase = 1;
    }
    s->strobo_fade_step = static_cast<uint16_t>(step);
    // For a period of 4, steps 1 to 4 invert by 63, 127, 191 and 255.
    pix_invert_fade(frame, step * 255 / period);
}

void pfx_apply_threshold(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t level = pfx_resolve_level(c, &s->trashhold_level, s->trashhold_level_gen, *s, 0, 255);
    const uint32_t high = pfx_pack_rgb(s->high_color_r, s->high_color_g, s->high_color_b);
    const uint32_t low = pfx_pack_rgb(s->low_color_r, s->low_color_g, s->low_color_b);
    // This must come before the threshold, which overwrites the frame in place; the closing blend
    // needs the picture as it was.
    const uint32_t *before = pfx_fade_keep(frame, s->trashhold_fade_mode, *pfx_work_frame_ref(c));
    // Mix 0 decides per pixel and mix 1 per byte; another value paints nothing, though the fade
    // blend still runs.
    if (s->trashhold_mix == 0)
        pix_threshold_two_colour(frame, level, low, high);
    else if (s->trashhold_mix == 1)
        pix_threshold_channels(frame, level, low, high);
    pfx_fade_blend(frame, before, s->trashhold_fade_mode, s->combo_fade_level);
}

void pfx_apply_posterize(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t n = pfx_resolve_level(c, &s->posterize_level, s->posterize_level_gen, *s, 0, 255);
    if (n == 0)
        return;
    // Step 1 must not go further: its reciprocal would wrap to 0 in 16 bits and turn every colour
    // black.
    if (n == 1)
        return; // every value is a multiple of 1
    posterize_pixels(frame, static_cast<size_t>(render_size.width) * render_size.height, static_cast<uint16_t>(n));
}
