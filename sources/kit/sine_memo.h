// sine_memo.h: the sines of one period, each worked out once for the remainders met again.
//
// A source whose phase runs on by a fixed step for every piece it draws (picwave's scan,
// 5 ms a segment) asks source_sine for the same remainders again and again: they come round
// every period / gcd(period, step) pieces, so a frame of many short pieces meets each of
// them many times. The memo keeps the sine of every remainder it was asked for in the slot
// that the remainder's low bits name, in place of the last one there (4096 slots, 48 KB),
// and gives exactly what source_sine gives. One memo belongs to one render.
#pragma once

#include <cstdint>
#include <vector>

class source_sine_memo {
public:
    explicit source_sine_memo(int32_t period);

    // source_sine(p, period).
    double at(int64_t p);

private:
    int32_t period_;
    std::vector<int32_t> remainders_; // of the slots, or none (INT32_MIN)
    std::vector<double> sines_;
};
