// The program's icon on its windows.
#include "app/window_icon.h"

#include "gfx/picture_load.h"

// Loads the picture for one call only: type 2 pixels go to the window as 32-bit words, and the
// picture is then freed whatever its type.
void window_icon_give(sys_window window)
{
    if (window == 0)
        return;
    picture icon{};
    if (picture_load("wendarolith\\icon.tga", &icon, -1, -1) != 0 || !icon.pixels)
        return;
    if (icon.type == 2)
        sys_window_set_icon(window, reinterpret_cast<const uint32_t *>(icon.pixels), icon.width, icon.height);
    picture_free(&icon);
}
