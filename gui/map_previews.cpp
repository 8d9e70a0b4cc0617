// Which fader map the mixer screen's map previews show.
#include "gui/map_previews.h"

int32_t fader_map_preview_shown[3] = {-1, -1, -1};

void fader_map_previews_renew()
{
    for (int32_t &shown : fader_map_preview_shown)
        shown = -1;
}
