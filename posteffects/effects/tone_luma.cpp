// FONT, MODULO, LUMA PIXEL, LUMA BLUR, EMBOSS BLUR, PIX. INTERPOL, HUE, SATURATION, LEVELS,
// COUNTOUR, HISTO DIST and GAMMA.
#include "posteffects/effects/tone_luma.h"

#include "gfx/histogram.h"
#include "gfx/pixelops.h"
#include "kernels/channel_frames.h"
#include "kernels/contour.h"
#include "kernels/emboss_blur.h"
#include "kernels/font_cells.h"
#include "kernels/hue.h"
#include "kernels/luma.h"
#include "kernels/modulo.h"
#include "kernels/pixelate.h"
#include "kernels/shift.h"
#include "posteffects/effect_support.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using font_kernel = void (*)(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels);
using luma_kernel = void (*)(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level);

// LUMA PIXEL and LUMA BLUR: types 0 and 1 the luma kernel in mode 0 and 1, types 2 and 3 the
// per-byte kernel; another type does nothing.
void run_luma(module_msg *msg, int32_t *size, uint8_t selector, uint8_t type, luma_kernel luma, luma_kernel per_byte)
{
    const int c = pfx_msg_channel(msg);
    const pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    // The type is checked before the size is resolved, so the pick below only ever sees types 0 to
    // 3.
    if (!pfx_msg_frame(msg) || !*work || type > 3)
        return;
    const int32_t n = pfx_resolve_level(c, size, selector, *s, 0, 255);
    // The low bit of the type is the mode: type 3 runs the per-byte kernel in mode 1, type 0 the
    // luma kernel in mode 0. A size of 0 leaves the frame as it is.
    if (n != 0)
        (type < 2 ? luma : per_byte)(msg->frame, work, type & 1, n);
}

} // namespace

void pfx_apply_font(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const pfx_state *s = pfx_msg_state(msg);
    // The face is tested against the table size before it is used as an index; a face past the end
    // leaves the frame alone.
    if (!frame || s->font_face >= pfx_font_count)
        return;
    const pfx_font &font = pfx_fonts[s->font_face];
    if (!font.glyphs)
        return;
    // Only the value 1 picks the rgb kernels; every other mix value uses the plain ones.
    const bool rgb = s->font_mix == 1;
    // The 8 x 16 kernel is the fallback: a font whose cell is neither 8 x 8 nor 16 x 16 is drawn
    // by it, so a font of another cell size needs its own branch below.
    font_kernel kernel = rgb ? font_cells_8x16_rgb : font_cells_8x16;
    if (font.cell_width == 8 && font.cell_height == 8)
        kernel = rgb ? font_cells_8x8_rgb : font_cells_8x8;
    else if (font.cell_width == 16 && font.cell_height == 16)
        kernel = rgb ? font_cells_16x16_rgb : font_cells_16x16;
    kernel(frame, font.glyphs, font.glyph_count, font.luma_to_glyph);
}

void pfx_apply_modulo(module_msg *msg)
{
    if (uint32_t *frame = pfx_msg_frame(msg))
        modulo_ramps(frame, pfx_msg_state(msg)->modulo_type);
}

void pfx_apply_luma_pixel(module_msg *msg)
{
    pfx_state *s = pfx_msg_state(msg);
    // The size goes in by address because the resolver takes the stored field itself along with
    // its generator selector.
    run_luma(msg, &s->luma_pixel_size, s->luma_pixel_size_gen, s->luma_pixel_type, luma_pixelate, luma_pixelate_rgb);
}

void pfx_apply_luma_blur(module_msg *msg)
{
    pfx_state *s = pfx_msg_state(msg);
    run_luma(msg, &s->luma_blur_size, s->luma_blur_size_gen, s->luma_blur_type, luma_blur, luma_blur_rgb);
}

void pfx_apply_emboss_blur(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work)
        return;
    const int32_t n = pfx_resolve_level(c, &s->emboss_blur_size, s->emboss_blur_size_gen, *s, 0, 255);
    // No exchange follows here, unlike in HISTO DIST: the kernel receives both the frame slot and
    // the work reference.
    if (n != 0)
        emboss_blur(msg->frame, work, n);
}

void pfx_apply_pixelate_interpol(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t n =
        pfx_resolve_level(pfx_msg_channel(msg), &s->pixelate_interpol_size, s->pixelate_interpol_size_gen, *s, 0, 255);
    if (n != 0)
        pixelate_interpolate(frame, n);
}

void pfx_apply_hue(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t angle = pfx_resolve_level(pfx_msg_channel(msg), &s->hue_level, s->hue_level_gen, *s, 0, 383);
    if (angle != 0)
        hue_rotate(frame, static_cast<unsigned>(angle), -1);
}

void pfx_apply_saturation(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t k = pfx_resolve_level(pfx_msg_channel(msg), &s->saturation_level, s->saturation_level_gen, *s, 0, 127);
    // The neutral setting is 64, the middle of the range, so 0 is a real setting here and must not
    // be skipped as it is in the other effects.
    if (k != 64)
        pix_saturation(frame, k);
}

void pfx_apply_levels(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t r = pfx_resolve_level(c, &s->red_level, s->red_level_gen, *s, 0, 255);
    const int32_t g = pfx_resolve_level(c, &s->green_level, s->green_level_gen, *s, 0, 255);
    const int32_t b = pfx_resolve_level(c, &s->blue_level, s->blue_level_gen, *s, 0, 255);
    // Full level on all three channels changes nothing and skips the pass; one channel below 255
    // is enough to run it.
    if (r < 255 || g < 255 || b < 255)
        pix_mul_colour(frame, 0xFF000000u | pfx_pack_rgb(r, g, b));
}

// Types 0..2 on the luma sum, 3..5 per byte; within each, the modes contour only, contours
// added, contours taken away.
void pfx_apply_countour(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work)
        return;
    const auto step = static_cast<uint8_t>(pfx_resolve_level(c, &s->countour_step, s->countour_step_gen, *s, 16, 255));
    // The type splits into kernel and mode: type 4 gives 4 / 3 = 1 and 4 % 3 = 1, the per-byte
    // kernel in mode 1. Types of 6 and up match neither branch.
    const auto mode = static_cast<uint8_t>(s->countour_type % 3);
    if (s->countour_type / 3 == 0)
        contour_luma(msg->frame, work, step, mode);
    else if (s->countour_type / 3 == 1)
        contour_rgb(msg->frame, work, step, mode);
}

// Row y of channel k slides left by d, where d follows the histogram bar of channel k at
// the value y stands for (rows spread over 0..255), halved toward it each row and carried
// from one channel into the next.
void pfx_apply_histo_dist(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!frame || !*work)
        return;
    const int32_t level = pfx_resolve_level(c, &s->histodistort_level, s->histodistort_level_gen, *s, 0, 320);
    // This must return before the exchange at the end, since the work frame has not been written
    // yet.
    if (level == 0)
        return;
    bgr_histogram bars;
    // The bars are taken from the whole incoming frame before any row moves, then scaled by the
    // level, so they set how far rows slide.
    frame_histogram_bgr(bars, frame);
    histogram_normalize(bars, level);
    const int32_t w = render_size.width, h = render_size.height;
    const auto *src = reinterpret_cast<const uint8_t *>(frame);
    auto *dst = reinterpret_cast<uint8_t *>(*work);
    // Declared outside the channel loop on purpose: the first row of a channel starts from the
    // last slide of the channel before.
    int32_t d = 0;
    for (int k = 0; k < 3; ++k)
        for (int32_t y = 0; y < h; ++y) {
            // A frame of one row stands for value 0 alone.
            const int32_t value = h > 1 ? y * 255 / (h - 1) : 0;
            // With a steady bar of 100 and d starting at 0, the slide runs 50, 75, 87, 93 and
            // settles at 99, because the halving truncates. This smooths jumps between
            // neighbouring bars.
            d = (d + bars[256 * k + value]) / 2;
            // A byte offset: four bytes a pixel, plus k for the channel's byte. The same k picks
            // the run of 256 bars, so both must keep the blue, green, red order.
            const size_t row = static_cast<size_t>(y) * w * 4 + k;
            row_channel_rotate_mod(src + row, dst + row, d);
        }
    // Exchanged only after all three channels are done, as each pass reads the untouched frame and
    // writes its own bytes of the work frame.
    kernel_exchange_frames(msg->frame, work);
}

void pfx_gamma_table(int32_t level, uint8_t t[256])
{
    level = std::clamp(level, 0, 255);
    // Level 128 gives x = 1 and so exponent 1; level 64 gives x = 0.5 and exponent 2, which
    // darkens: entry 128 becomes 64.
    float x = static_cast<float>(level - 128) / 128.0f + 1.0f;
    // The upper half climbs twice as fast, to almost 3 at level 255. Level 192 gives x = 2 and
    // exponent 0.5, which brightens: entry 64 becomes 127.
    if (level > 128)
        x += static_cast<float>(level - 128) / 128.0f;
    // Level 0: an infinite exponent, every value below 255 goes to 0.
    const double e = x > 0 ? 1.0 / static_cast<double>(x) : std::numeric_limits<double>::infinity();
    // The ends hold at every level: entry 0 stays 0 and entry 255 stays 255, even with the
    // infinite exponent, since 1 to that power is 1.
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<uint8_t>(255.0 * std::pow(i / 255.0, e));
}

void pfx_apply_gamma(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    if (!frame)
        return;
    uint8_t curve[256];
    // The level is read straight from the state with no generator, and the table is rebuilt each
    // run; the table function does the clamping.
    pfx_gamma_table(pfx_msg_state(msg)->gamma_level, curve);
    pfx_map_colour_bytes(frame, curve);
}
