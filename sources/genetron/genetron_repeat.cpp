// The last frame's drawing of the genetron cells, kept and compared (genetron_repeat.h).
#include "sources/genetron/genetron_repeat.h"

#include "gfx/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

size_t frame_pixels(const genetron_frame &f)
{
    return static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
}

// Whether the frame's result can be told from its inputs alone: it starts as one fill colour,
// and the blend table is the built-in one, whose bytes are known.
bool repeatable(const genetron_frame &f)
{
    return f.filled_with.has_value() && f.blend.built_in;
}

} // namespace

genetron_chain_settings genetron_chain_settings_of(const genetron_state &st)
{
    return {st.row_len, st.row_wid, st.cross2_x, st.cross2_y, st.cross3_x, st.cross3_y, st.alfa};
}

bool genetron_repeat_same_cells(const genetron_repeat &last, const genetron_state &st, const genetron_frame &f,
                                std::span<const genetron_cell> cells)
{
    return last.known && repeatable(f) && last.width == f.width && last.height == f.height &&
           last.filled_with == *f.filled_with && last.settings == genetron_chain_settings_of(st) &&
           std::ranges::equal(last.cells, cells);
}

bool genetron_repeat_copy(const genetron_repeat &last, const genetron_frame &f)
{
    // The second picture is the frame's size (the render checks it), as the kept copy is.
    const size_t pixels = frame_pixels(f);
    if (!last.held || !f.q->pixels || std::memcmp(last.picture.data(), f.q->pixels, pixels * 4) != 0)
        return false;
    std::memcpy(f.frame, last.frame.data(), pixels * 4);
    return true;
}

void genetron_repeat_keep(genetron_repeat &last, const genetron_state &st, const genetron_frame &f,
                          std::span<const genetron_cell> cells, bool same_cells)
{
    last.held = false;
    last.known = repeatable(f);
    if (!last.known)
        return;
    if (same_cells && f.q->pixels) {
        // The cells stood still for a frame: the next may repeat this one.
        const size_t pixels = frame_pixels(f);
        last.picture.assign(f.q->pixels, f.q->pixels + pixels * 4);
        last.frame.assign(f.frame, f.frame + pixels);
        last.held = true;
        return;
    }
    last.width = f.width;
    last.height = f.height;
    last.filled_with = *f.filled_with;
    last.settings = genetron_chain_settings_of(st);
    last.cells.assign(cells.begin(), cells.end());
}
