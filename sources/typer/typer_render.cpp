// The typer's render: a black frame with the text picture copied in.
#include "sources/typer/typer.h"

#include "core/frames.h"
#include "gfx/blit.h"

void typer_render(const typer_state &inst, uint32_t *frame)
{
    if (!frame)
        return;
    frame_clear(frame);
    sys_lock_guard hold(typer_picture_lock);
    if (!typer_picture.pixels)
        return;
    int32_t x = typer_working.pos_x;
    int32_t y = typer_working.pos_y;
    if (inst.center) {
        x = (render_size.width - typer_picture.width) >> 1;
        y = (render_size.height - typer_picture.height) >> 1;
    }
    img_blit_grey(frame, x, y, -1, -1, &typer_picture, 0, 0);
}
