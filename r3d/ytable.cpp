/*
 * Multiplies out row offsets ahead of use; a later width change leaves them stale until
 * ytable_init runs again.
 */
#include "r3d/ytable.h"

#include "gfx/picture.h"

int32_t r3d_ytable[r3d_ytable_rows];

void ytable_init()
{
    for (int y = 0; y < r3d_ytable_rows; ++y)
        r3d_ytable[y] = y * render_size.width;
}
