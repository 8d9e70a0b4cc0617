// The last steps of every frame that shows the mix or a single deck.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/frames.h"
#include "gfx/pixelops.h"
#include "kernels/shift.h"
#include "platform/platform.h"

#include <cstring>

namespace {

void output_shift()
{
    const int32_t dx = engine_settings.output_shift_x;
    const int32_t dy = engine_settings.output_shift_y;
    if (dx == 0 && dy == 0)
        return;
    frame_shift_wrap(channel_work_frames[0], output_frame, dx, dy);
    sys_swap_pointers(channel_work_frames[0], output_frame);
}

void output_shader_multiply()
{
    const picture &shader = output_shader;
    if (shader.pixels && shader.width == render_size.width && shader.height == render_size.height)
        pix_mul(output_frame, reinterpret_cast<const uint32_t *>(shader.pixels));
}

// Colours scaled by the level; the alpha byte becomes 0.
void master_level()
{
    const uint32_t level = static_cast<uint32_t>(clamp_int(mixer_state.master_levels, 0, 255));
    if (level != 255)
        pix_mul_colour(output_frame, level + 256 * level + 65536 * level);
}

// The blanked rows are held to the frame: the GUI edits the counts up to 255.
void scanline_blanking()
{
    if (!mixer_state.scanline_blank)
        return;
    const int32_t h = render_size.height;
    const size_t row_bytes = static_cast<size_t>(render_size.width) * 4;
    const int32_t top = clamp_int(mixer_state.scanline_blank_top, 0, h);
    const int32_t bottom = clamp_int(mixer_state.scanline_blank_bottom, 0, h);
    std::memset(output_frame, 0, row_bytes * static_cast<size_t>(top));
    std::memset(output_frame + static_cast<size_t>(h - bottom) * render_size.width, 0,
                row_bytes * static_cast<size_t>(bottom));
}

} // namespace

void output_finish()
{
    output_shift();
    output_shader_multiply();
    master_level();
    scanline_blanking();
}
