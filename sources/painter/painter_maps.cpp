// The painter and the fader maps: the frame from a map (get) and into it (put, save, live).
#include "sources/painter/painter.h"

#include "core/frames.h"
#include "faders/maps.h"
#include "gfx/blit.h"
#include "gfx/fill.h"
#include "gfx/pixelops.h"
#include "gfx/scale.h"
#include "gfx/tga.h"
#include "gui/map_previews.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Every row's render may read or write the maps; the mixer reads them while no deck renders.
std::mutex maps_lock;

// A map plane whose rows are as wide as the frame's and that holds at least as many (a map
// fitted to the render width may be taller): the frame's rows go into its first rows.
bool fits_frame(const picture &plane)
{
    return plane.pixels && plane.type == 1 && plane.width == render_size.width && plane.height >= render_size.height;
}

// The map's file under the data folder; its folders are made first, as the maps themselves
// come from the data pack and the folder may not exist yet.
void save_map(const fader_map_row &m)
{
    const char *name = m.name ? m.name : "";
    if (sys_name_stays_inside(name)) {
        const std::string path = sys_native_path(std::string("dat\\") + name);
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            sys_make_folders(path.substr(0, slash));
    }
    tga_save(name, m.map.pixels, render_size.width, render_size.height, 1, 1);
}

} // namespace

void painter_map_get(painter_state &inst, uint32_t *frame)
{
    {
        std::lock_guard<std::mutex> hold(maps_lock);
        if (const fader_map_row *m = fader_map_held(inst.map)) {
            const uint8_t rgb[3] = {static_cast<uint8_t>(inst.red), static_cast<uint8_t>(inst.green),
                                    static_cast<uint8_t>(inst.blue)};
            img_blit_grey_tinted(frame, 0, 0, render_size.width, render_size.height, &m->map, 0, 0, rgb);
        }
    }
    inst.get_request = 0;
}

void painter_map_put(painter_state &inst, const uint32_t *frame, uint32_t row)
{
    uint32_t *work = source_work_frame(row);
    if (work) {
        std::lock_guard<std::mutex> hold(maps_lock);
        fader_map_row *m = fader_map_held(inst.map);
        if (m && fits_frame(m->map)) {
            std::memcpy(work, frame, size_t(render_size.width) * size_t(render_size.height) * 4);
            pix_grey(work);
            pix_extract_channel(m->map.pixels, work, 0);
            if (m->thumbnail.pixels && m->thumbnail.width * m->thumbnail.height >= 32 * 24)
                img_thumb_grey_32x24(m->map.pixels, m->thumbnail.pixels);
            fader_map_previews_renew();
            if (inst.save_request)
                save_map(*m);
        }
    }
    inst.save_request = 0;
    inst.put_request = 0;
}
