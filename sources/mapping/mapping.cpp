// The mapping module's procedure, its defaults, the time step and the picture list.
#include "sources/mapping/mapping.h"

#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"

#include <algorithm>

// The panel changes the edit copy, the time step stores that copy in the numbered record, and the
// render draws from the records. Reset acts on the working state, while time and render use the
// deck's instance and are skipped without one.
mapping_state mapping_working = {};
picture *mapping_pictures[mapping_picture_max] = {};
int32_t mapping_picture_count = 0;

namespace {

mapping_record default_record()
{
    mapping_record r{};
    // Each row is x, y, z, u, v. At z 1 and focal length 256, x = -50 lands 12800 pixels left of
    // the centre.
    const float corners[3][5] = {{-50, 0, 1, 0, 0}, {50, 0, 1, 1, 0}, {0, 50, 1, 0.5f, 1}};
    for (int k = 0; k < 3; ++k) {
        obj3d_vertex &v = r.corner[k];
        v.x = corners[k][0];
        v.y = corners[k][1];
        v.z = corners[k][2];
        v.u = corners[k][3];
        v.v = corners[k][4];
    }
    return r;
}

// The deck's edit copy back into the record it edits.
void time_step(mapping_state &inst)
{
    // Numbers start at 1, so record 3 is records[2]; a number outside 1..32 writes nothing.
    if (inst.edit_index >= 1 && inst.edit_index <= mapping_record_count)
        inst.records[inst.edit_index - 1] = inst.edit;
}

} // namespace

void mapping_defaults(mapping_state &st)
{
    const mapping_record r = default_record();
    std::fill(std::begin(st.records), std::end(st.records), r);
    st.count = 1;
    st.edit_index = 1;
    // The edit copy must match record 1, or the next time step would overwrite that record's
    // defaults.
    st.edit = st.records[0];
}

void mapping_pictures_collect()
{
    const int n = std::min(imgcache_count(), mapping_picture_max);
    for (int j = 0; j < n && mapping_picture_count < mapping_picture_max; ++j) {
        picture *pic = imgcache_get(j);
        // Skipped entries leave no gap, so a list index can differ from the registry index.
        if (pic && pic->type == 2)
            mapping_pictures[mapping_picture_count++] = pic;
    }
}

void mapping_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<mapping_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        mapping_defaults(mapping_working);
        break;
    case module_msg_time:
        if (inst)
            time_step(*inst);
        break;
    case module_msg_render:
        if (inst)
            mapping_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_build_panels:
        mapping_build_panel(msg);
        break;
    case module_msg_all_loaded:
        mapping_pictures_collect();
        break;
    default:
        // Message 6 included: the module keeps no state lines.
        break;
    }
    source_answer(msg, mapping_working);
}
