// tone_luma.h: effects that change the frame's tones or let its brightness drive a pixel
// operation.
//
// FONT redraws the frame as character cells of a loaded posteffects font (nothing while no
// font is loaded); MODULO replaces the colours by ramps taken modulo them; LUMA PIXEL and
// LUMA BLUR pixelate or blur as far as each pixel's brightness says; EMBOSS BLUR blurs by the
// local slope; PIX. INTERPOL flattens nearly flat blocks; HUE turns the hue; SATURATION moves
// the colours toward or away from grey; LEVELS scales the three channels; COUNTOUR draws
// level lines of the brightness; HISTO DIST slides each colour channel of every row sideways
// by the frame's own histogram; GAMMA bends B, G and R through a power curve.
#pragma once

#include <cstdint>

struct module_msg;

void pfx_apply_font(module_msg *msg);
void pfx_apply_modulo(module_msg *msg);
void pfx_apply_luma_pixel(module_msg *msg);
void pfx_apply_luma_blur(module_msg *msg);
void pfx_apply_emboss_blur(module_msg *msg);
void pfx_apply_pixelate_interpol(module_msg *msg);
void pfx_apply_hue(module_msg *msg);
void pfx_apply_saturation(module_msg *msg);
void pfx_apply_levels(module_msg *msg);
void pfx_apply_countour(module_msg *msg);
void pfx_apply_histo_dist(module_msg *msg);
void pfx_apply_gamma(module_msg *msg);

// GAMMA's neutral level: its curve is the identity there, and the effect is not enabled.
// A combo fade fades GAMMA in from and out to this level.
constexpr int32_t pfx_gamma_neutral = 128;

// GAMMA's curve for a level 0..255: t[i] = trunc(255 (i / 255)^(1 / x)) with
// x = (level - 128) / 128 + 1, taken twice above 128 (0 at level 0, 1 + 127/64 at 255).
void pfx_gamma_table(int32_t level, uint8_t t[256]);
