// cpu_info.h: the processor's model name and time-stamp counter rate.
#pragma once

#include <cstdint>

// The model name of a processor from its CPUID vendor text and leaf-1 signature: family =
// bits 8-11, model = bits 4-7, extended model = bits 16-19, extended family = bits 20-27.
// "GenuineIntel" and "AuthenticAMD" by family and model (family 15 also by the extended
// family; the model chooses among the Pentium IV and Athlon 64 names), "Cyrix" for
// "CyrixInstead", "Centaur" for "CentaurHauls". Anything else is "unknown", after the log
// line "unknown cpu - vendor: ... family: ... model: ... family_ex: ... model_ex: ...". The
// text is constant.
const char *cpu_model_name_of(const char *vendor, uint32_t signature);

// The model name of the processor this runs on.
const char *cpu_model_name();

// The time-stamp counter's ticks in one second, shifted right by 20 bits (units of
// 1,048,576 Hz), measured against the high-resolution counter over one second. Occupies the
// calling thread for that second.
int32_t cpu_clock_measure();

// The same measured over milliseconds (at least 1) and scaled to one second.
int32_t cpu_clock_measure_over(int32_t milliseconds);
