// The records' own generator, for "rnd" and "f0r" blocks: the engine's linear congruential
// rule on a state that nothing else reseeds.
#include "records/records_internal.h"

namespace {
uint32_t state = 1;
}

void records_srand(uint32_t seed)
{
    state = seed;
}

int records_rand()
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
}
