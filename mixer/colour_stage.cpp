// The colour stage: colorize, brightness, contrast and the key band folded into three byte
// tables, through which the work frame is copied into the output frame (or the grey table
// when the output is grey).
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/fields.h"
#include "core/frames.h"
#include "kernels/emboss.h"

#include <cstring>

namespace {

// Three tables of 256 levels in the order of a pixel's bytes: blue, green, red.
uint8_t colour_tables[768];

// The shared generator's first output added to a value whose switch is set.
int32_t with_generator(int32_t value, int32_t gen_switch)
{
    return gen_switch ? value + mixer_state.shared_gen.out_a : value;
}

// The hue entry of colorize_color: through the generator it wraps by 255 (so 0 and 255
// stay two entries), and any value is held to the palette.
int32_t colorize_hue()
{
    const mixer_state_block &s = mixer_state;
    int32_t c = s.colorize_color;
    if (s.colorize_color_gen) {
        c += s.shared_gen.out_a;
        if (c < 0)
            c += 255;
        if (c > 255)
            c -= 255;
    }
    return clamp_int(c, 0, 255);
}

// Colorize: each channel moves from the identity towards level x the hue's component by
// strength / 127.
void build_channel_tables(const uint8_t hue[3], int32_t strength)
{
    for (int channel = 0; channel < 3; ++channel) {
        const int32_t p = hue[2 - channel]; // the tables run B, G, R; the palette R, G, B
        uint8_t *table = colour_tables + 256 * channel;
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t tinted = i * p / 255;
            table[i] = static_cast<uint8_t>(i + (tinted - i) * strength / 127);
        }
    }
}

// Brightness: from the identity (63 and 64) towards the lightening curve (127) or the
// darkening curve (0).
void build_brightness_map(int32_t brightness, uint8_t map[256])
{
    for (int32_t j = 0; j < 256; ++j) {
        if (brightness >= 64)
            map[j] = static_cast<uint8_t>(j + (emboss_curve_bright[j] - j) * (brightness - 64) / 63);
        else
            map[j] = static_cast<uint8_t>(j + (emboss_curve_dark[j] - j) * (63 - brightness) / 63);
    }
}

// Contrast: levels below black become 0, the rest is stretched over the brightness map.
void build_contrast_map(int32_t black, const uint8_t brightness_map[256], uint8_t map[256])
{
    std::memset(map, 0, static_cast<size_t>(black));
    for (int32_t j = 0; j <= 255 - black; ++j)
        map[black + j] = brightness_map[j * 255 / (255 - black)];
}

// The input levels key_down..key_up take the key colour, with soft edges of 15 levels on
// each side that never reach levels 0 and 255.
void apply_key_band(const uint8_t key_rgb[3])
{
    const mixer_state_block &s = mixer_state;
    if (s.key_down >= s.key_up)
        return;
    const int32_t low = s.key_down & 255;
    const int32_t high = s.key_up & 255;
    for (int channel = 0; channel < 3; ++channel) {
        const int32_t k = key_rgb[2 - channel];
        uint8_t *table = colour_tables + 256 * channel;
        for (int32_t i = low; i <= high; ++i)
            table[i] = static_cast<uint8_t>(k);
        for (int32_t step = 1; step <= 15; ++step) {
            const int32_t weight = 17 - step;
            if (low - step >= 1) {
                uint8_t &t = table[low - step];
                t = static_cast<uint8_t>(t + (k - t) * weight / 17);
            }
            if (high + step <= 254) {
                uint8_t &t = table[high + step];
                t = static_cast<uint8_t>(t + (k - t) * weight / 17);
            }
        }
    }
}

void build_tables()
{
    const mixer_state_block &s = mixer_state;
    // Values outside their ranges (written directly, or moved by the generator) are held
    // to them.
    const int32_t strength = clamp_int(with_generator(s.colorize, s.colorize_gen), 0, 127);
    const int32_t brightness = clamp_int(with_generator(s.brightness, s.brightness_gen), 0, 127);
    const int32_t black = clamp_int(with_generator(s.contrast, s.contrast_gen), 0, 127);

    build_channel_tables(hue_palette[colorize_hue()], strength);
    uint8_t brightness_map[256];
    uint8_t contrast_map[256];
    build_brightness_map(brightness, brightness_map);
    build_contrast_map(black, brightness_map, contrast_map);
    for (uint8_t &entry : colour_tables)
        entry = contrast_map[entry];
    // The grey output follows the blue table through the contrast map once more.
    for (int32_t i = 0; i < 256; ++i)
        std::memset(grey_sum_table + 3 * i, contrast_map[colour_tables[i]], 3);

    if (s.key_level_clear)
        std::memset(colour_tables, 0, sizeof colour_tables);
    apply_key_band(hue_palette[clamp_int(s.key_color, 0, 255)]);
}

void look_up_colours(const uint32_t *src, uint32_t *dst, size_t n)
{
    const uint8_t *blue = colour_tables;
    const uint8_t *green = colour_tables + 256;
    const uint8_t *red = colour_tables + 512;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        dst[i] = (dst[i] & 0xFF000000u) | uint32_t{red[(s >> 16) & 255]} << 16 | uint32_t{green[(s >> 8) & 255]} << 8 |
                 blue[s & 255];
    }
}

void look_up_grey(const uint32_t *src, uint32_t *dst, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        dst[i] = grey_sum_table[(s & 255) + ((s >> 8) & 255) + ((s >> 16) & 255)] * 0x010101u;
    }
}

} // namespace

void colour_stage()
{
    build_tables();
    const size_t n = static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height);
    if (mixer_state.gray)
        look_up_grey(work_frame, output_frame, n);
    else
        look_up_colours(work_frame, output_frame, n);
}
