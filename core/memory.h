// memory.h: counted allocation, the memory and I/O-error words, time stamps, directions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Bytes the engine holds in counted allocations (grows with alloc_mem, frames, loads;
// picture_free subtracts). Informational; several threads add to it.
extern std::atomic<int64_t> mem_usage;

// 1 after an allocation or file read failed, else 0. The file and picture operations
// clear it and set it again on failure.
extern std::atomic<uint8_t> io_error_flag;

// Allocates size zero-filled bytes into *where. When count is not 0 the size is added to
// mem_usage. On failure *where is null, io_error_flag is 1, "ALLOC_MEM ERROR [size:%d]" is
// logged and the result is 0; else 1. Release with free().
int alloc_mem(void **where, int32_t size, int count);

template <typename T>
int alloc_mem(T **where, int32_t size, int count)
{
    void *p = nullptr;
    int ok = alloc_mem(&p, size, count);
    *where = static_cast<T *>(p);
    return ok;
}

// Exchanges the two 32-bit words at a and b. Pointers are swapped with sys_swap_pointers.
void mem_swap32(uint32_t *a, uint32_t *b);

// Writes the local date and time as "DDMMYY-HHMMSS" into dest (dest_size bytes; 14 hold
// it whole, a smaller buffer gets it cut) and returns the length written, 13 when whole.
int date_time_stamp(char *dest, size_t dest_size);

template <size_t N>
int date_time_stamp(char (&dest)[N])
{
    return date_time_stamp(dest, N);
}

// The local time of day in milliseconds, to the second.
int time_of_day_ms();

// The direction from (x1, y1) to (x2, y2) in 512 or 1024 steps per turn, counted from
// the positive x axis towards positive y (a vector along +x gives 511 or 1023).
int direction_angle_512(int x1, int y1, int x2, int y2);
int direction_angle_1024(int x1, int y1, int x2, int y2);
