// The render source's state lines: the store point, render_pos and "clear".
#include "sources/render/render.h"

#include "mixer/mixer.h"
#include "sources/kit/kit.h"

#include <cstring>

namespace {

// render_pos is held to the store's eight slots when read.
const source_key pos_key[] = {{"render_pos", offsetof(render_state, render_pos), source_key_kind::i32, 0, 7, 0}};

} // namespace

void render_lines_write(const module_msg *msg, const render_state &inst)
{
    source_line_write(msg, "store_point,%s", render_store_point ? "output" : "mixer");
    source_line_write(msg, "render_pos,%d", inst.render_pos);
}

void render_line_read(const char *line, render_state &inst)
{
    const source_line l = source_line_split(line);
    if (std::strcmp(l.key, "store_point") == 0)
        render_store_point = std::strcmp(l.value, "output") == 0 ? 1 : 0;
    else if (std::strcmp(l.key, "clear") == 0)
        inst.clear = 1;
    else
        source_line_read(line, &inst, pos_key);
}
