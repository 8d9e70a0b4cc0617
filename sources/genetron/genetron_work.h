// genetron_work.h: what a deck row's genetron renders keep from one frame to the next.
//
// A frame of long chains records some hundred thousand stamps, and the replay's tables and
// the last frame's result run to megabytes: they are kept for each deck row, owned by the
// module (not by the rendering threads), made at the row's first render and freed at
// message 9 (genetron_work_free). A row renders on one thread at a time, so its work needs no
// lock; the sizes follow the row's settings (at most 2048 cells of 255 stamps, two frames).
#pragma once

#include "gfx/alpha.h"
#include "gfx/blend_replay.h"
#include "sources/genetron/genetron.h"
#include "sources/genetron/genetron_repeat.h"

#include <memory>
#include <vector>

struct genetron_work {
    genetron_repeat last;           // the last frame's drawing (genetron_repeat.h)
    blend_replay replay;            // the frame's recorded boxes and stamps, and the replay's tables
    std::vector<alpha_part> parts;  // stamps' parts drawn in order (genetron_replay_covered)
};

// The frame's work: the row's where the render gave one (f.work), else a new one held by own
// for this call (a frame drawn without a row, as the tests draw them).
inline genetron_work &genetron_work_for(const genetron_frame &f, std::unique_ptr<genetron_work> &own)
{
    if (f.work)
        return *f.work;
    own = std::make_unique<genetron_work>();
    return *own;
}
