// The defaults of the mixer state.
#include "mixer/mixer.h"

#include "core/config.h"
#include "core/fields.h"

namespace {

// A blanking height from its key held to 1..H/2, or 60 without the key.
int32_t blank_height(const char *key)
{
    // With a height of 1080, a key of 900 becomes 540, so two configured bands can meet but not
    // overlap. The fallback 60 skips this clamp and is held to the frame only when the rows are
    // blanked.
    return config_has(key) ? config_get_int_clamped(key, 1, render_size.height / 2) : 60;
}

} // namespace

void mixer_state_reset()
{
    mixer_state_block &s = mixer_state;
    // Assigned in place, so pointers into mixer_state, such as those in mixer_values, stay valid.
    s = {};
    s.brightness = 64;
    for (fader_block *block : {&s.fader, &s.fader2, &s.fader3}) {
        block->rotate_add = 32;
        block->rotate_dir = 1;
        block->outline_fade_dir = 1;
        for (char(&step)[mixer_text_size] : block->seq_type)
            str_format(step, "%s", "cross");
    }
    s.cross_fade_gen.on = 1;
    s.cross_fade2_gen.on = 1;
    s.cross_fade3_gen.on = 1;
    str_format(s.fader_type_name, "%s", "cross");
    str_format(s.fader2_type_name, "%s", "cross");
    str_format(s.fader3_type_name, "%s", "cross");
    str_format(s.blur_mode_name, "%s", "motion");
    for (char(&step)[mixer_text_size] : s.blur_seq)
        str_format(step, "%s", "motion");
    // The key's presence alone turns blanking on; its value is not read.
    if (config_has("output_scanline_blank"))
        s.scanline_blank = 1;
    s.scanline_blank_top = blank_height("output_scanline_blank_top_hei");
    s.scanline_blank_bottom = blank_height("output_scanline_blank_bottom_hei");
    // Full level: master_level skips its multiply at 255.
    s.master_levels = 255;
}
