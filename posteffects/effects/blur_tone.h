// blur_tone.h: effects that hold a frame or change its sharpness or tones.
//
// SCREENSHOT grabs the frame into the channel's held frame when asked and then shows the
// held frame until released; BLUR runs one of six small fixed blurs and refills the border
// it leaves by mirroring; GAUSIAN blurs with a flat window across, down or both; GRAY makes
// every byte the pixel's luma; EMBOSS lights the frame through the channel's light map,
// rebuilt only when the level or the light's position changes; NEGA inverts B, G and R;
// STROBO inverts the frame for half of every period, or fades the inversion up and down;
// THRESHOLD paints each pixel (or each byte) in the high or low colour; POSTERIZE floors B, G
// and R to multiples of a step.
#pragma once

struct module_msg;

void pfx_apply_screenshot(module_msg *msg);
void pfx_apply_blur(module_msg *msg);
void pfx_apply_gausian(module_msg *msg);
void pfx_apply_gray(module_msg *msg);
void pfx_apply_emboss(module_msg *msg);
void pfx_apply_nega(module_msg *msg);
void pfx_apply_strobo(module_msg *msg);
void pfx_apply_threshold(module_msg *msg);
void pfx_apply_posterize(module_msg *msg);
