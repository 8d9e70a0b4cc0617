// Blocks kept between picture loads and grown when a larger one is asked for.
#include "gfx/held_block.h"

#include "core/memory.h"

#include <cstdlib>

held_block::~held_block() { release(); }

uint8_t *held_block::at_least(int64_t bytes)
{
    if (p && size >= bytes && bytes >= 0)
        return p;
    release();
    if (bytes < 0 || bytes > INT32_MAX)
        return nullptr;
    // At least one byte, so that an empty request still gives a block to point at.
    const int64_t wanted = bytes > 0 ? bytes : 1;
    if (alloc_mem(&p, static_cast<int32_t>(wanted), 0))
        size = wanted;
    return p;
}

uint8_t *held_block::take()
{
    uint8_t *block = p;
    p = nullptr;
    size = 0;
    return block;
}

void held_block::adopt(uint8_t *block, int64_t bytes)
{
    release();
    p = block;
    size = block ? bytes : 0;
}

void held_block::release()
{
    std::free(p);
    p = nullptr;
    size = 0;
}
