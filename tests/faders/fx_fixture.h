// fx_fixture.h: frames and table rows for the scene-fade and overlay tests.
#pragma once

#include "faders/scene_fx.h"
#include "gfx/tables.h"
#include "tests/faders/owned_frames.h"
#include "tests/support/render_size_scope.h"

#include <cstdint>
#include <cstring>

// While it lives the render size is w x h and coltab the built-in blend table; it owns
// frames of that size (owned_frames).
class fx_frames : public owned_frames {
public:
    fx_frames(int32_t width, int32_t height) : owned_frames(width, height), size_(width, height)
    {
        coltab_fill_default();
    }

private:
    render_size_scope size_;
};

// The row of that name in the scene-fade or overlay table, or null.
inline const fx_scene_fade_row *fade_row(const char *name)
{
    for (const fx_scene_fade_row *row = fx_scene_fade_rows; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}
inline fx_overlay_row *overlay_row(const char *name)
{
    for (fx_overlay_row *row = fx_overlay_rows; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}
