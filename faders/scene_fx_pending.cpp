#include "faders/scene_fx.h"

// The scene fades and overlays are not part of this build yet: both tables hold only their
// end row, so no fade or overlay can start, there is no mesh to build and no overlay wants
// a buffer.
namespace {
const fx_scene_fade_row no_scene_fades[] = {{}};
fx_overlay_row no_overlays[] = {{}};
} // namespace

fx_scene_fade_block fx_scene_fade_state = {};
const fx_scene_fade_row *fx_scene_fade_rows = no_scene_fades;
fx_overlay_row *fx_overlay_rows = no_overlays;

void fx_blow_mesh_init() {}
void fx_overlay_buffers_alloc() {}
