/*
 * Builds pictures and deck frames in memory and points the engine's globals at them: the registry,
 * the four previous-frame pointers and the mixer's usage marks. The destructor undoes these
 * bindings before the members' storage goes away.
 */
#include "tests/support/picture_world.h"

#include "core/frames.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "gfx/imgcache.h"

#include <algorithm>
#include <cstring>

picture_world::picture_world()
{
    imgcache_reset();
    for (int d = 0; d < 4; ++d)
        saved_frames_[d] = deck_image_buffers[4 + d];
    resize();
    fader_mixer_fields fields{};
    fields.current.deck_uses = uses_;
    faders_bind_mixer(fields);
}

picture_world::~picture_world()
{
    faders_bind_mixer({});
    for (int d = 0; d < 4; ++d)
        deck_image_buffers[4 + d] = saved_frames_[d];
    // The registry is emptied before the pixels are freed, so that it lists no picture whose
    // pixels are gone.
    imgcache_reset();
    for (picture &p : pictures_)
        if (p.pixels)
            picture_free(&p);
}

picture *picture_world::add(const char *name, const char *owner, int32_t w, int32_t h, const pixel_fn &pixel,
                            uint8_t type)
{
    // A deque keeps its elements in place as it grows, so pointers returned by earlier calls stay
    // valid.
    picture &p = pictures_.emplace_back();
    if (type == 2)
        img_alloc_rgba(&p, w, h);
    else
        img_alloc_grey(&p, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = pixel(x, y);
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            if (type == 2)
                std::memcpy(p.pixels + 4 * i, &v, 4);
            else
                p.pixels[i] = static_cast<uint8_t>(v);
        }
    if (name)
        imgcache_register(&p, name, owner);
    return &p;
}

picture *picture_world::add(const char *name, const char *owner, int32_t w, int32_t h, uint32_t fill, uint8_t type)
{
    return add(name, owner, w, h, [fill](int32_t, int32_t) { return fill; }, type);
}

void picture_world::clear_uses()
{
    std::memset(uses_, 0, sizeof uses_);
}

void picture_world::resize()
{
    // The extra row makes 320 x 240 into 320 * 241 pixels, and a zero size still gives one pixel.
    const size_t n = static_cast<size_t>(std::max(render_size.width, 1)) *
                     static_cast<size_t>(std::max(render_size.height, 0) + 1);
    for (int d = 0; d < 4; ++d) {
        deck_frames_[d].assign(n, deck_fill(d));
        // Assigning may move the vector's storage, so the engine's pointer is set again each time.
        deck_image_buffers[4 + d] = deck_frames_[d].data();
    }
}
