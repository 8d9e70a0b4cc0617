// The engine's linear congruential generator, one state per thread.
#include "platform/platform.h"

namespace {
thread_local uint32_t rand_state = 1;
}

int sys_rand_next(uint32_t *state)
{
    *state = *state * 214013u + 2531011u;
    return static_cast<int>((*state >> 16) & 32767u);
}

int sys_rand()
{
    return sys_rand_next(&rand_state);
}

void sys_srand(uint32_t seed)
{
    rand_state = seed;
}

uint32_t sys_rand_state()
{
    return rand_state;
}
