// The frames a render works with.
#include "sources/kit/kit.h"

#include "core/frames.h"

uint32_t *source_frame(const module_msg *msg)
{
    return msg->frame ? *msg->frame : nullptr;
}

uint32_t *source_work_frame(uint32_t row)
{
    return row < 6 ? channel_work_frames[row] : nullptr;
}
