// The records' own generator, for "rnd" and "f0r" blocks: the engine's rule on a state
// that nothing else reseeds.
#include "records/records_internal.h"

#include "platform/platform.h"

namespace {
uint32_t state = 1;
}

void records_srand(uint32_t seed)
{
    state = seed;
}

int records_rand()
{
    return sys_rand_next(&state);
}
