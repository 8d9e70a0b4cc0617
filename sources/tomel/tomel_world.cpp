// The tomel world: its allocation and seeding, clearing, and the two lookups over it.
#include "sources/tomel/tomel.h"

#include "core/memory.h"
#include "platform/platform.h"

#include <cstring>

const tomel_cell *tomel_world = nullptr;

int (*tomel_world_alloc)(void **where, int32_t size, int count) = alloc_mem;

namespace {

// The occupied cells (object not 0) of every row (y, z), by the row's index y | z << 8.
uint16_t row_cells[tomel_side * tomel_side];

// Writes of the world so far.
uint64_t version = 0;

// The world's own cells are writable; tomel_world shows them read-only to everyone else.
tomel_cell &writable(int32_t index)
{
    return const_cast<tomel_cell &>(tomel_world[index]);
}

constexpr int32_t world_bytes = tomel_cell_count * static_cast<int32_t>(sizeof(tomel_cell));
static_assert(static_cast<int64_t>(tomel_cell_count) * sizeof(tomel_cell) == 512ll << 20);

bool holds_anything(const tomel_cell &c)
{
    uint32_t words[8];
    std::memcpy(words, &c, sizeof words);
    uint32_t any = 0;
    for (uint32_t w : words)
        any |= w;
    return any != 0;
}

bool inside(int64_t v)
{
    return v >= 0 && v < tomel_side;
}

} // namespace

bool tomel_world_create()
{
    if (tomel_world) {
        // A world made before is emptied and kept: it is never given back.
        tomel_world_clear();
    } else {
        // alloc_mem's calloc hands back fresh zero pages: nothing is written here but the slabs.
        void *block = nullptr;
        if (!tomel_world_alloc(&block, world_bytes, 1) || !block)
            return false;
        tomel_world = static_cast<tomel_cell *>(block);
        std::memset(row_cells, 0, sizeof row_cells);
        ++version;
    }

    sys_srand(4919);
    for (int round = 0; round < 200; ++round) {
        sys_rand();
        sys_rand();
        const int32_t x = sys_rand() % 256;
        const int32_t y = sys_rand() % 256;
        const int32_t i = tomel_index(x, y, 0);
        if (tomel_world[i].object == 1)
            continue;
        tomel_cell c = tomel_world[i];
        c.object = 1;
        c.size_x = 27.0f;
        c.size_y = 20.0f;
        c.size_z = 1.0f;
        tomel_cell_store(i, c);
    }
    return true;
}

void tomel_world_clear()
{
    if (!tomel_world)
        return;
    for (int32_t i = 0; i < tomel_cell_count; ++i)
        if (holds_anything(tomel_world[i]))
            writable(i) = {};
    std::memset(row_cells, 0, sizeof row_cells);
    ++version;
}

void tomel_cell_store(int32_t index, const tomel_cell &cell)
{
    tomel_cell &c = writable(index);
    row_cells[index >> 8] = static_cast<uint16_t>(row_cells[index >> 8] + (cell.object != 0) - (c.object != 0));
    c = cell;
    ++version;
}

void tomel_cell_set_object(int32_t index, int32_t object)
{
    tomel_cell c = tomel_world[index];
    c.object = object;
    tomel_cell_store(index, c);
}

uint64_t tomel_world_version()
{
    return version;
}

int32_t tomel_row_cells(int32_t y, int32_t z)
{
    return row_cells[(y & 0xFF) | (z & 0xFF) << 8];
}

int32_t tomel_object_cell_nth(int32_t object, int32_t n)
{
    if (!tomel_world)
        return -1;
    int32_t count = 0;
    for (int32_t i = 0; i < tomel_cell_count; ++i)
        if (tomel_world[i].object == object) {
            if (count == n)
                return i;
            ++count;
        }
    return -1;
}

int32_t tomel_object_cell_walk(int32_t object, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                               int32_t *n)
{
    if (!tomel_world || !n)
        return -1;
    // Positions in 64 bits: a step of any size leaves the grid instead of wrapping.
    int64_t px = x, py = y, pz = z;
    const int32_t steps = *n;
    for (int32_t taken = 1; taken <= steps; ++taken) {
        if (b != 0) {
            py += b;
            if (b > 0 && (py & 1))
                --px;
            else if (b < 0 && !(py & 1))
                ++px;
        } else if (a != 0) {
            py += a;
            if (a > 0 && !(py & 1))
                ++px;
            else if (a < 0 && (py & 1))
                --px;
        } else {
            pz += c;
        }
        if (!inside(px) || !inside(py) || !inside(pz))
            return -1;
        const int32_t index = tomel_index(static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(pz));
        if (tomel_world[index].object == object) {
            *n = taken;
            return index;
        }
    }
    return -1;
}
