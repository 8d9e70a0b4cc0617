// paired.h: times an operation and a memcpy of one 1280x720 frame side by side, iteration
// by iteration, so that both see the same load on the machine (other work on the machine
// moves a copy's time by a third from one run to the next: a yardstick timed once at start
// would move every ratio with it). Where a peer library is installed, its version of the
// same operation is timed in the same loop too.
//
// The copy is always of a frame in no cache: both of its buffers are flushed from every cache
// level before it, untimed. Copied straight after its last copy, the frame would come from
// whatever of it the operation had left in the cache, and the copy would take a quarter to
// all of a cold copy's time by the operation's own footprint, so that no multiple meant the
// same from one row, or one run, to the next.
//
// Counters reported: x_memcpy, the operation's time over the cold copy's; x_peer, its time
// over the peer's (the label names the peer). The time reported is the operation's alone
// (manual time: register with PAIRED_BENCHMARK or ->UseManualTime()).
#pragma once

#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace paired {

constexpr int frame_width = 1280, frame_height = 720;
constexpr size_t frame_bytes = static_cast<size_t>(frame_width) * frame_height * 4;

// The processor time of all the process's threads (a driver's own among them).
inline double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <typename Fn>
double seconds_of(Fn &&fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Writes back and drops every cache line of n bytes from p out of every cache level, and
// waits until that is done.
inline void flush_from_caches(const uint8_t *p, size_t n)
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(p) + n;
    for (uintptr_t line = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63}; line < end; line += 64)
        _mm_clflush(reinterpret_cast<const void *>(line));
    _mm_mfence();
}

// The yardstick: one frame copied between two buffers of its own, neither in any cache.
inline double memcpy_frame_seconds()
{
    static std::vector<uint8_t> from(frame_bytes, 0x5A), to(frame_bytes, 0);
    flush_from_caches(from.data(), frame_bytes);
    flush_from_caches(to.data(), frame_bytes);
    return seconds_of([] {
        std::memcpy(to.data(), from.data(), frame_bytes);
        benchmark::DoNotOptimize(to.data());
    });
}

struct no_peer {
    void operator()() const {}
};

// Per iteration: setup (not timed), the operation, and, when given, setup again and the peer.
// The memcpy runs in the same loop whenever the copies so far took less time than the
// operation so far: beside every call of an operation slower than a copy, and now and then
// beside one far quicker, whose run would otherwise be all copies.
template <typename Setup, typename Op, typename Peer = no_peer>
void run(benchmark::State &state, Setup &&setup, Op &&op, Peer &&peer = no_peer{}, const char *peer_name = nullptr)
{
    double op_total = 0, copy_total = 0, peer_total = 0;
    int64_t copies = 0;
    for (auto _ : state) {
        setup();
        const double t = seconds_of(op);
        op_total += t;
        if (copy_total <= op_total) {
            copy_total += memcpy_frame_seconds();
            ++copies;
        }
        if (peer_name) {
            setup();
            peer_total += seconds_of(peer);
        }
        state.SetIterationTime(t);
    }
    const auto calls = static_cast<double>(state.iterations());
    if (copies > 0 && op_total > 0)
        state.counters["x_memcpy"] = (op_total / calls) / (copy_total / static_cast<double>(copies));
    if (peer_name && peer_total > 0) {
        state.counters["x_peer"] = op_total / peer_total;
        state.SetLabel(std::string("peer: ") + peer_name);
    }
}

// The same without a setup step.
template <typename Op>
void run(benchmark::State &state, Op &&op)
{
    run(state, [] {}, op);
}

} // namespace paired

#define PAIRED_BENCHMARK(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)
