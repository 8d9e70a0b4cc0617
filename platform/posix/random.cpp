// The engine's linear congruential generator, one state per thread.
#include "platform/platform.h"

namespace {
thread_local uint32_t rand_state = 1;
}

int sys_rand()
{
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int>((rand_state >> 16) & 32767u);
}

void sys_srand(uint32_t seed)
{
    rand_state = seed;
}

uint32_t sys_rand_state()
{
    return rand_state;
}
