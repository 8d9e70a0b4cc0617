#include "demo/part/nuv.h"

#include "core/modules.h"

// The demo part is not part of this build yet: the source cannot work.
void nuv_proc(uint32_t code, module_msg *msg) { module_cannot_work(code, msg); }
