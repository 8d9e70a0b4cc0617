// Counted allocation and the small utilities every subsystem calls.
#include "core/memory.h"

#include "core/fields.h"
#include "core/log.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>

std::atomic<int64_t> mem_usage{0};
std::atomic<uint8_t> io_error_flag{0};

int alloc_mem(void **where, int32_t size, int count)
{
    // A negative size is a request no heap can meet: fail it like a refused one.
    void *p = size < 0 ? nullptr : std::calloc(static_cast<size_t>(size), 1);
    if (size == 0 && !p)
        p = std::calloc(1, 1);
    *where = p;
    if (!p) {
        io_error_flag.store(1);
        log_printf("ALLOC_MEM ERROR [size:%d]", size);
        return 0;
    }
    if (count)
        mem_usage.fetch_add(size);
    return 1;
}

void mem_swap32(uint32_t *a, uint32_t *b)
{
    uint32_t t = *a;
    *a = *b;
    *b = t;
}

int date_time_stamp(char *dest, size_t dest_size)
{
    sys_local_time t = sys_local_time_now();
    auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
    return str_format(dest, dest_size, "%02u%02u%02u-%02u%02u%02u", two(t.day), two(t.month),
                      two(t.year), two(t.hour), two(t.minute), two(t.second));
}

int time_of_day_ms()
{
    sys_local_time t = sys_local_time_now();
    return t.hour * 3600000 + t.minute * 60000 + t.second * 1000;
}

namespace {

// The angle within a quarter turn: quarter_max for a vertical vector, else
// atan(|dy| / |dx|) * scale in single precision, truncated.
int quarter_angle(int64_t dx, int64_t dy, int quarter_max, float scale)
{
    if (dy == 0)
        return 0;
    if (dx == 0)
        return quarter_max;
    float ratio = static_cast<float>(std::llabs(dy)) / static_cast<float>(std::llabs(dx));
    return static_cast<int>(std::atan(ratio) * scale);
}

// Differences are taken in 64 bits: far-apart points must not overflow.
int direction_angle(int64_t dx, int64_t dy, int quarter_max, float scale, int turn)
{
    int e = quarter_angle(dx, dy, quarter_max, scale);
    if (dx > 0)
        return dy > 0 ? e : turn - 1 - e;
    return dy >= 0 ? turn / 2 - e : turn / 2 + e;
}

} // namespace

int direction_angle_512(int x1, int y1, int x2, int y2)
{
    return direction_angle(int64_t{x2} - x1, int64_t{y2} - y1, 127, 80.85071f, 512);
}

int direction_angle_1024(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return 0;
    return direction_angle(int64_t{x2} - x1, int64_t{y2} - y1, 255, 161.70142f, 1024);
}
