// The frame-copy callbacks: the output frame fitted to an output display, or copied
// unscaled for a display (or window) that shows the GUI.
#include "app/display.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/shell.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/scale.h"

#include <cstring>

// Writes output_frame into display memory whose pitch is in bytes, through two callbacks of the
// same signature. The output callback copies rows when sizes match and the whole frame is
// selected, and otherwise scales bilinearly with bars, with a side crop or by plain stretching.
// The GUI callback copies without scaling. At shutdown the logo pictures are composed into the
// frame itself before the output callback chooses its path.
picture shutdown_logo[3] = {};

namespace {

void draw_shutdown_logo()
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const picture &p1 = shutdown_logo[0];
    const picture &p2 = shutdown_logo[1];
    const picture &p3 = shutdown_logo[2];
    img_draw_alpha(output_frame, (w - p1.width) >> 1, (h - p1.height) >> 1, -1, -1, &p1, 0, 0, 1, 0, 255);
    // Adding 300 before the halving puts this picture 150 rows below the centre: for a frame of
    // 1080 rows and a picture of 100 it starts at row 640 instead of 490.
    img_draw_alpha(output_frame, (w - p2.width) >> 1, (h - p2.height + 300) >> 1, -1, -1, &p2, 0, 0, 1, 0, 255);
    img_blit_add_scaled(output_frame, (w - p3.width) >> 1, (h - p3.height) >> 1, -1, -1, &p3, 0, 0, 255);
}

} // namespace

// Source rows are packed at the render width while destination rows lie pitch bytes apart, so
// pitch must be at least width x 4; bytes beyond that in a row stay untouched.
void frame_copy_pitched(uint8_t *destination, const uint32_t *source, int32_t pitch)
{
    const size_t row_bytes = static_cast<size_t>(render_size.width) * 4;
    for (int32_t y = 0; y < render_size.height; ++y) {
        std::memcpy(destination, source, row_bytes);
        destination += pitch;
        source += render_size.width;
    }
}

void output_draw_callback(uint8_t *memory, int32_t pitch)
{
    const engine_settings_block &s = engine_settings;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const int32_t ow = s.output_width;
    const int32_t oh = s.output_height;
    const int32_t first = s.scanline_start;
    const int32_t last = s.scanline_end;

    if (shell_state.run_state == 2 && !config_has("no_shutdown_logo"))
        draw_shutdown_logo();

    // scanline_end is inclusive: a frame of 1080 rows is whole with 0 and 1079.
    const bool whole_frame = first == 0 && last == h - 1;
    if (ow == w && oh == h && whole_frame) {
        frame_copy_pitched(memory, output_frame, pitch);
        return;
    }

    auto *surface = reinterpret_cast<uint32_t *>(memory);
    // The scaler takes its strides in pixels, not bytes.
    const int32_t surface_stride = pitch / 4;
    const uint32_t *rows = output_frame + static_cast<size_t>(first) * w;
    const int32_t row_count = last - first + 1;

    if (s.output_nostretch) {
        // A 1280 x 720 frame on a 1024 x 768 output gives 576 rows and a bar of 96 above and
        // below. A picture too tall for the output gets no bars and fills the height.
        const int32_t scaled_height = h * ow / w;
        const int32_t bar = scaled_height < oh ? (oh - scaled_height) >> 1 : 0;
        img_scale_bilinear(surface + static_cast<size_t>(bar) * surface_stride, ow, oh - 2 * bar, rows, w,
                           row_count, w, surface_stride);
        return;
    }

    if (whole_frame && s.output_keep_aspect) {
        // The crop of an output wider than the frame would be negative and take columns
        // outside the frame: such an output takes the whole width instead.
        int32_t crop = s.keep_aspect_left;
        if (crop < 0)
            crop = 0;
        // Cropping both sides by at most (w - 1) / 2 leaves at least one column to scale.
        if (crop > (w - 1) / 2)
            crop = (w - 1) / 2;
        img_scale_bilinear(surface, ow, oh, output_frame + crop, w - 2 * crop, h, w, surface_stride);
        return;
    }
    img_scale_bilinear(surface, ow, oh, rows, w, row_count, w, surface_stride);
}

void gui_draw_callback(uint8_t *memory, int32_t pitch)
{
    frame_copy_pitched(memory, output_frame, pitch);
}
