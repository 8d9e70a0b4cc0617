// The render source's message 4: a slot of the engine's frame store into the deck's frame.
#include "sources/render/render.h"

#include "core/frames.h"
#include "mixer/mixer.h"

#include <algorithm>
#include <cstring>

void render_render(render_state &inst, uint32_t *frame)
{
    if (!frame)
        return;
    if (inst.clear) {
        frame_clear(frame);
        inst.clear = 0;
    }
    // render_pos is held to 0..7 wherever it is set; hold it here too, so that no state can
    // name a slot outside the store.
    const int32_t pos = std::clamp(inst.render_pos, 0, 7);
    const int32_t slot = ((frame_store_index & 7) - pos + 8) % 8;
    if (inst.skip_next_copy) {
        inst.skip_next_copy = 0;
        return;
    }
    const uint32_t *src = frame_store[slot];
    if (!src || render_size.width <= 0 || render_size.height <= 0)
        return;
    std::memcpy(frame, src, static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height) * 4u);
}
