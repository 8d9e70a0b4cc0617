// The debug overlays.
#include "engine/overlays.h"

#include <cstring>

uint8_t fps_history[128] = {};

void overlay_state_clear()
{
    std::memset(fps_history, 0, sizeof fps_history);
}
