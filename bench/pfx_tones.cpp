// The posteffects that blur, hold, tone and dither, each alone in a channel's chain on a
// 1280x720 frame, beside a memcpy of the frame (see bench/support/pfx_one_effect.h):
// SCREENSHOT holding a frame, BLUR of the smallest and the widest kernel, GAUSIAN across
// and both ways at size 32, GRAY, EMBOSS, NEGA, STROBO flashing and cross-fading, THRESHOLD
// in both mixes, POSTERIZE, DITHER with a fixed 16 x 16 and the random matrix, FONT with
// 8 x 8 and 16 x 16 cells (fonts of random glyphs put in place before timing), MODULO, LUMA
// PIXEL and LUMA BLUR by luma and per byte, EMBOSS BLUR, PIX. INTERPOL, HUE, SATURATION,
// LEVELS, COUNTOUR by luma and per byte, HISTO DIST and GAMMA.
#include "bench/support/pfx_one_effect.h"

#include <vector>

namespace {

// Three fonts (8 x 8, 16 x 16, 8 x 16) of 256 glyphs of random ink.
const bool fonts_ready = [] {
    static std::vector<uint8_t> glyphs[3];
    const int32_t cells[3][2] = {{8, 8}, {16, 16}, {8, 16}};
    uint32_t seed = 77;
    pfx_bench::shared(); // the module's start clears the font list
    for (int f = 0; f < 3; ++f) {
        const int32_t glyph_bytes = cells[f][0] / 8 * cells[f][1];
        glyphs[f].resize(static_cast<size_t>(glyph_bytes) * 256);
        for (uint8_t &b : glyphs[f]) {
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(seed >> 24);
        }
        pfx_font &font = pfx_fonts[f];
        font = pfx_font{};
        font.glyphs = glyphs[f].data();
        font.size = static_cast<int32_t>(glyphs[f].size());
        font.glyph_count = 256;
        font.cell_width = cells[f][0];
        font.cell_height = cells[f][1];
        pfx_font_luma_table(font.glyphs, glyph_bytes, 256, font.luma_to_glyph);
    }
    pfx_font_count = 3;
    return true;
}();

EFFECT(screenshot_held, s.screenshot_hold = 1);
EFFECT(blur_1_cross4, s.blur_on = 1; s.blur_size = 1);
EFFECT(blur_6_sparse16_r4, s.blur_on = 1; s.blur_size = 6);
EFFECT(gausian_across_32, s.gausian_on = 1; s.gausian_size = 32; s.gausian_type = 0);
EFFECT(gausian_both_32, s.gausian_on = 1; s.gausian_size = 32; s.gausian_type = 2);
EFFECT(gray, s.gray_on = 1);
EFFECT(emboss_normal, s.emboss_on = 1; s.emboss_x = 8; s.emboss_y = 8);
EFFECT(nega, s.nega_on = 1);
EFFECT(strobo_flash_inverted, s.strobo_on = 1; s.strobo_delay = 0; s.strobo_counter = 0);
EFFECT(strobo_crossfade, s.strobo_on = s.strobo_xfd = s.strobo_phase = 1; s.strobo_delay = 20; s.strobo_fade_step = 10);
EFFECT(threshold_luma, s.trashhold_on = 1);
EFFECT(threshold_rgb, s.trashhold_on = 1; s.trashhold_mix = 1);
EFFECT(posterize_64, s.posterize_on = 1; s.posterize_level = 64);
EFFECT(dither_radial, s.dither_on = 1; s.dither_type = 3; s.dither_level = 32);
EFFECT(dither_random, s.dither_on = 1; s.dither_type = 4);
EFFECT(font_8x8, s.font_on = 1; s.font_face = 0);
EFFECT(font_16x16_rgb, s.font_on = 1; s.font_face = 1; s.font_mix = 1);
EFFECT(modulo, s.modulo_on = 1);
EFFECT(luma_pixel_luma_64, s.luma_pixel_on = 1; s.luma_pixel_size = 64);
EFFECT(luma_pixel_rgb_64, s.luma_pixel_on = 1; s.luma_pixel_size = 64; s.luma_pixel_type = 2);
EFFECT(luma_blur_luma_16, s.luma_blur_on = 1; s.luma_blur_size = 16);
EFFECT(luma_blur_rgb_16, s.luma_blur_on = 1; s.luma_blur_size = 16; s.luma_blur_type = 2);
EFFECT(emboss_blur_64, s.emboss_blur_on = 1; s.emboss_blur_size = 64);
EFFECT(pixelate_interpol_32, s.pixelate_interpol_on = 1; s.pixelate_interpol_size = 32);
EFFECT(hue_100, s.hue_on = 1; s.hue_level = 100);
EFFECT(saturation_100, s.saturation_on = 1; s.saturation_level = 100);
EFFECT(levels_red_50, s.red_level = 127);
EFFECT(countour_luma, s.countour_on = 1);
EFFECT(countour_rgb, s.countour_on = 1; s.countour_type = 3);
EFFECT(histo_dist_160, s.histodistort_on = 1; s.histodistort_level = 160);
EFFECT(gamma_200, s.gamma_on = 1; s.gamma_level = 200);

} // namespace
