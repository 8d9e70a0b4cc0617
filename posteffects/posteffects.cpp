#include "posteffects/posteffects.h"

#include "core/modules.h"

// The effect chains are not part of this build yet: no channel state, every answer 0.
void posteffects_proc(uint32_t, module_msg *msg)
{
    msg->state = nullptr;
    msg->state_size = 0;
    msg->result = 0;
}

// No combo files are read until the effect chains exist.
void combos_load_all() {}
