// nuv.h: the source module that brings the demo part into a deck.
#pragma once

#include <cstdint>

struct module_msg;

// The module procedure of the "nuv" registry row (core/modules.h protocol).
void nuv_proc(uint32_t code, module_msg *msg);
