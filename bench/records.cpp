// Event list speed: 100k and 1M events inserted with event_insert, and the same lists saved
// as a record script with records_save, each timed beside a memcpy of a 1280x720 frame
// (paired.h). Three orders of insertion:
// - script: ascending times, as a sorted script or live recording adds them;
// - reverse: each event earlier than every other;
// - blocks16: 16 overlapping repeat blocks, one after another, each adding its share of the
//   events at ascending times over the same 65,536 ms, as playback adds the events of 16
//   lines "x,{for,-10240,10240,1,65536}" (equal times included).
// And a script of 4, 8 or 16 lines "x,{for,-10240,10240,1,65536}" loaded and played at
// time 0, which adds 20,480 events for each line.
// Each row also reports its events per second (events_per_s).
#include "bench/support/paired.h"
#include "records/records.h"
#include "tests/fuzz/private_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

enum order { script_order, reverse_order, blocks16_order };
constexpr int block_count = 16;
constexpr int32_t block_span_ms = 65536;

struct planned_event {
    int32_t time;
    std::string value;
};

// The events in the order of insertion, with values as repeat blocks write them.
std::vector<planned_event> plan(order kind, int64_t count)
{
    std::vector<planned_event> events;
    events.reserve(static_cast<size_t>(count));
    const int64_t per_block = count / block_count;
    for (int64_t i = 0; i < count; ++i) {
        int32_t time = 0;
        int64_t k = i;
        if (kind == script_order) {
            time = static_cast<int32_t>(i * 10);
        } else if (kind == reverse_order) {
            time = static_cast<int32_t>((count - i) * 10);
        } else {
            k = i % per_block;
            time = static_cast<int32_t>(k * block_span_ms / per_block);
        }
        events.push_back({time, std::to_string(k - 10240)});
    }
    return events;
}

void fill(const std::vector<planned_event> &events)
{
    for (const planned_event &e : events)
        event_insert(e.time, "x", e.value.c_str(), 0);
}

// Saves and scripts go into the data folder of a private folder, removed at exit (the fuzz
// targets' folder, which also silences the log).
void enter_private_folder()
{
    static const bool entered = fuzz_private_folder::enter();
    if (!entered)
        std::abort();
}

void set_rate(benchmark::State &state, int64_t count)
{
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

void insert_events(benchmark::State &state, order kind)
{
    enter_private_folder();
    const int64_t count = state.range(0);
    const std::vector<planned_event> events = plan(kind, count);
    paired::run(state, [] { events_clear(); }, [&] { fill(events); });
    events_clear();
    set_rate(state, count);
}

void save_events(benchmark::State &state, order kind)
{
    enter_private_folder();
    const int64_t count = state.range(0);
    events_clear();
    fill(plan(kind, count));
    paired::run(
        state, [] { std::remove("dat/bench.crs"); }, [] { records_save("bench.crs"); });
    std::remove("dat/bench.crs");
    events_clear();
    set_rate(state, count);
}

void play_nothing(record_event *) {}

void load_repeat_lines(benchmark::State &state)
{
    enter_private_folder();
    const int64_t lines = state.range(0);
    std::filesystem::create_directories("dat");
    if (FILE *f = std::fopen("dat/blocks.crs", "wb")) {
        for (int64_t i = 0; i < lines; ++i)
            std::fputs("x,{for,-10240,10240,1,65536}\n", f);
        std::fclose(f);
    }
    paired::run(
        state, [] { events_clear(); },
        [] {
            records_load("blocks.crs");
            records_play(0, nullptr, play_nothing);
        });
    events_clear();
    std::remove("dat/blocks.crs");
    set_rate(state, lines * 20481);
}
PAIRED_BENCHMARK(load_repeat_lines)->Arg(4)->Arg(8)->Arg(16);

// insert_script/100000, save_blocks16/1000000 and so on.
const bool registered = [] {
    const struct {
        const char *name;
        order kind;
    } orders[] = {{"script", script_order}, {"reverse", reverse_order}, {"blocks16", blocks16_order}};
    for (const auto &o : orders) {
        benchmark::RegisterBenchmark((std::string("insert_") + o.name).c_str(), insert_events, o.kind)
            ->Arg(100000)
            ->Arg(1000000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("save_") + o.name).c_str(), save_events, o.kind)
            ->Arg(100000)
            ->Arg(1000000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
