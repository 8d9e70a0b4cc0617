// The gifmaker's render: the grab into the GIF writer, the save, and the tool's picture.
#include "sources/gifmaker/gifmaker.h"

#include "codecs/gifmaker.h"
#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/fill.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const uint8_t outline_rgb[3] = {255, 192, 0};

bool grab_inside_frame(const gifmaker_state &s, int32_t w, int32_t h)
{
    return s.grab_w > 0 && s.grab_h > 0 && s.grab_x >= 0 && s.grab_y >= 0 && s.grab_x <= w - s.grab_w &&
           s.grab_y <= h - s.grab_h;
}

// A new GIF over the corners' rectangle cut to the frame; false when nothing of it is inside.
bool begin_gif(gifmaker_state &s, int32_t w, int32_t h)
{
    const int32_t x0 = std::max(std::min(s.sx, s.ex), 0), x1 = std::min(std::max(s.sx, s.ex), w - 1);
    const int32_t y0 = std::max(std::min(s.sy, s.ey), 0), y1 = std::min(std::max(s.sy, s.ey), h - 1);
    if (x0 > x1 || y0 > y1)
        return false;
    s.grab_x = x0;
    s.grab_y = y0;
    s.grab_w = x1 - x0 + 1;
    s.grab_h = y1 - y0 + 1;
    const int32_t loops = !s.repeat ? 0 : s.endless ? 65535 : s.repeat_count;
    gifmaker_begin(s.grab_w, s.grab_h, loops);
    s.frames = 0;
    return true;
}

void grab(gifmaker_state &s, uint32_t row, int32_t now)
{
    const int32_t w = render_size.width, h = render_size.height;
    uint32_t *packed = source_work_frame(row);
    s.add_frame = 0;
    if (!packed || !output_frame || w <= 0 || h <= 0)
        return;
    // A GIF in progress keeps its rectangle while that lies inside the frame.
    if ((s.frames == 0 || !grab_inside_frame(s, w, h)) && !begin_gif(s, w, h))
        return;
    for (int32_t y = 0; y < s.grab_h; ++y)
        std::memcpy(packed + size_t(y) * size_t(s.grab_w),
                    output_frame + size_t(s.grab_y + y) * size_t(w) + size_t(s.grab_x),
                    size_t(s.grab_w) * 4);
    const int32_t delay = s.snap_delay ? source_div(100, s.snap_fps) : s.frame_delay;
    gifmaker_add_frame(reinterpret_cast<const uint8_t *>(packed), delay);
    s.frames += 1;
    s.last_grab_ms = now;
}

// Writes the GIF to "<folder>\velm-<stamp>.gif", numbered after the stamp when a file of
// that name exists. The folder is the operator's "snap_dir" (a full path included) or
// "snap". False, with the error logged, when the file could not be written.
bool save_gif()
{
    char stamp[32];
    date_time_stamp(stamp);
    const char *folder = config_has("snap_dir") ? config_get("snap_dir") : "snap";
    char name[64], path[512];
    str_format(name, sizeof name, "velm-%s.gif", stamp);
    str_format(path, sizeof path, "%s\\%s", folder, name);
    for (int n = 2; file_exists_disk(path, 0) && n < 10000; ++n) {
        str_format(name, sizeof name, "velm-%s-%d.gif", stamp, n);
        str_format(path, sizeof path, "%s\\%s", folder, name);
    }
    if (gifmaker_save_in(folder, name) == 1)
        return true;
    log_format("error saving %s", path);
    return false;
}

// The outline's coordinates held just outside the frame: its sides are upright or level,
// so this leaves every pixel it draws as it was and keeps the arithmetic in range.
int32_t near_frame(int32_t v, int32_t size)
{
    return std::clamp(v, -2, size + 1);
}

void draw_picture(const gifmaker_state &s, uint32_t *frame, int32_t w, int32_t h)
{
    if (output_frame)
        std::memcpy(frame, output_frame, size_t(w) * size_t(h) * 4);
    else
        frame_clear(frame);
    const int32_t sx = near_frame(s.sx, w), sy = near_frame(s.sy, h);
    const int32_t ex = near_frame(s.ex, w), ey = near_frame(s.ey, h);
    draw_rect_outline_aa(frame, sx, sy, ex, ey, outline_rgb, 200);
    draw_rect_outline(frame, sx - 1, sy - 1, sx + 1, sy + 1, outline_rgb);
    draw_rect_outline(frame, ex - 1, ey - 1, ex + 1, ey + 1, outline_rgb);
}

} // namespace

void gifmaker_render(gifmaker_state &s, uint32_t *frame, uint32_t row)
{
    const int32_t now = source_now_ms();
    const bool due = s.auto_snap && int64_t(now) - s.last_grab_ms >= source_div(1000, s.snap_fps);
    if (s.add_frame || due)
        grab(s, row, now);
    if (s.save) {
        // A save that failed keeps the frames: the GIF stays in the writer, and the next
        // save writes them all.
        if (save_gif())
            s.frames = 0;
        s.save = 0;
    }
    const int32_t w = render_size.width, h = render_size.height;
    if (frame && w > 0 && h > 0)
        draw_picture(s, frame, w, h);
}
