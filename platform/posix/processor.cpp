// The processor's identification and time-stamp counter (x86-64 instructions).
#include "platform/platform.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <cstring>

// Reads the vendor name and signature with cpuid, and the cycle counter with rdtsc.
void sys_cpu_identify(char vendor[13], uint32_t *signature)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d);
    // Leaf 0 spreads the twelve letters over EBX, EDX and ECX, in that order.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = 0;
    __cpuid(1, a, b, c, d);
    *signature = a;
}

uint64_t sys_cpu_timestamp()
{
    return __rdtsc();
}
