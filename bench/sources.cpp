// The source and tool modules, each drawn as a deck draws it, one row per module and setting
// (bench/support/source_rows.h): every registry row with its defaults and most with a busy
// setting, every extra3d and 400pins scene, and twister, mapping and the difference
// histogram by direct call.
//
// A row loads its module into one deck (bench/support/source_deck.h) inside the engine that
// bench/support/source_world.h sets around it, puts the thread's random generator, the
// clock, the frames and the picture registry back as a row starts, resets the deck at engine
// time 0, applies the row's setting, and then plays 300 frames at 1280x720 on this thread:
// each frame the engine clock moves 40 ms (as with "fps25"), the deck gets its time step
// (message 2) and its render (message 4). Both are timed together; between frames, untimed,
// a memcpy of a 1280x720 frame in no cache (paired.h's yardstick) is timed. Reported per row:
//
//   time           ms per frame over frames 1..50 ("early")
//   x_memcpy       its multiple of the memcpy's mean time over the same frames
//   late_ms        ms per frame over frames 251..300
//   x_memcpy_late  its multiple of the memcpy over those frames
//   max_ms         the slowest frame of the 300
//   cpu_ms         the processor time of frames 1..50 per frame, and late_cpu_ms of frames
//                  251..300: on a busy machine steadier than the wall times, the figures to
//                  compare two builds by
//
// Every row plays from its load again, so a row is timed alone (--benchmark_filter) or with
// repetitions (--benchmark_repetitions: each repetition plays the row anew) and draws the
// same pictures whatever ran before it.
//
// The pictures: frames 1, 50 and 300 of every row are hashed (FNV-1a 64 over the frame's
// pixels, bench/support/frame_shots.h), and a file the row writes (aviplay's vector video) by
// its bytes after the row.
//
//   WL_SOURCES_HASHES=FILE     appends one line "<row> <frame> <hash>" per hash to FILE
//   WL_SOURCES_REFERENCE=FILE  compares every hash with the line of FILE for the same row and
//                              frame: a row with a hash that differs or is missing there fails,
//                              naming the row and the frame, and the program ends with status 1
//   WL_SOURCES_HASH_ONLY=1     renders and hashes only: no memcpy and no time counters (the
//                              quick check after a change)
//   WL_SOURCES_SHOTS=DIR       writes the hashed frames as DIR/<row>-<frame>.pam
//   WL_SOURCES_FRAMES=1        prints "<row> frame <n> <ms> ms <faults> faults" for every frame
//                              on stderr (the page faults the frame's time step and render took,
//                              which a frame touching new memory pays for)
//
// bench/sources_hashes.txt is the reference taken from the code before the modules were made
// faster; bench/sources_hashes.sh makes or checks it, one process per row, four at a time.
#include "bench/support/frame_shots.h"
#include "bench/support/paired.h"
#include "bench/support/source_deck.h"
#include "bench/support/source_rows.h"
#include "bench/support/source_world.h"
#include "core/modules.h"
#include "engine/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int32_t frame_count = 300;
constexpr int32_t frame_ms = 40;
constexpr int32_t window = 50; // frames 1..50 early, 251..300 late
constexpr std::array<int32_t, 3> hashed_frames = {1, 50, 300};

struct options {
    std::string hashes, reference, shots;
    bool hash_only = false;
    bool frames = false;
};

const options &env()
{
    static const options o = [] {
        options v;
        const auto text = [](const char *name) { const char *s = std::getenv(name); return std::string(s ? s : ""); };
        v.hashes = text("WL_SOURCES_HASHES");
        v.reference = text("WL_SOURCES_REFERENCE");
        v.shots = text("WL_SOURCES_SHOTS");
        v.hash_only = text("WL_SOURCES_HASH_ONLY") == "1";
        v.frames = text("WL_SOURCES_FRAMES") == "1";
        return v;
    }();
    return o;
}

// "<row> <frame>" -> hash, from the reference file.
const std::map<std::string, std::string> &reference()
{
    static const std::map<std::string, std::string> lines = [] {
        std::map<std::string, std::string> m;
        std::ifstream in(env().reference);
        std::string row, frame, hash;
        while (in >> row >> frame >> hash)
            m[row + " " + frame] = hash;
        return m;
    }();
    return lines;
}

bool any_mismatch = false;

struct playing {
    std::string error;
    double early = 0, late = 0;               // seconds of the module's work in each window
    double early_cpu = 0, late_cpu = 0;       // its processor seconds
    double early_copies = 0, late_copies = 0; // seconds of the memcpys beside them
    double slowest = 0;
    double total = 0;
    std::vector<std::pair<std::string, std::string>> hashes; // frame (or file) -> hash
};

std::string hex(uint64_t h)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string file_hash(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return "missing";
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t size = bytes.size();
    bytes.resize((size + 7) / 8 * 8, 0); // the hash takes whole words: the tail padded with zeros
    return hex(frame_shots::picture_hash(bytes.data(), bytes.size())) + "/" + std::to_string(size);
}

int32_t registry_row_of(const source_row &row)
{
    if (row.direct)
        return -1;
    for (int32_t i = 0; module_registry[i].proc; ++i) {
        const module_entry &m = module_registry[i];
        const bool tool = (m.kind & module_kind_tool) != 0;
        if (std::strcmp(m.name, row.module) == 0 && tool == row.tool)
            return i;
    }
    return -2;
}

void remove_files(const source_row &row)
{
    std::error_code ec;
    for (const std::string &name : row.files)
        std::filesystem::remove(name, ec);
}

// Plays the row once: load, reset, setting, 300 frames; times them when timed.
playing play(const source_row &row, bool timed)
{
    playing p;
    if (const char *why = source_world::start()) {
        p.error = why;
        return p;
    }
    const int32_t registry_row = registry_row_of(row);
    if (registry_row == -2) {
        p.error = std::string("no registry row ") + row.module;
        return p;
    }
    if (row.fresh)
        row.fresh();
    source_world::reset(row.spectrum);
    remove_files(row);
    source_deck deck(registry_row, row.direct, row.tool);
    if (!deck.load(row.module)) {
        p.error = std::string(row.module) + " cannot work here (it answered load_error)";
        return p; // a module that failed to load stays unloaded: no other message
    }
    deck.reset();
    for (const std::string &line : row.lines)
        deck.line(line);
    if (row.setup)
        row.setup(deck);
    engine_clock.now_ms = engine_clock.prev_frame_ms = row.start_ms;
    engine_clock.now_fixed = row.start_ms;

    uint32_t **slot = row.tool ? &fader_tool_deck_frame : &deck_image_buffers[0];
    const size_t bytes = static_cast<size_t>(source_world::W) * source_world::H * 4;
    for (int32_t frame = 1; frame <= frame_count; ++frame) {
        if (row.each_frame)
            row.each_frame(deck, frame);
        const double cpu_before = paired::process_cpu_seconds();
        rusage usage_before{};
        if (env().frames)
            getrusage(RUSAGE_SELF, &usage_before);
        const double seconds = paired::seconds_of([&] {
            engine_clock.prev_frame_ms = engine_clock.now_ms;
            engine_clock.now_fixed += frame_ms;
            engine_clock.now_ms = static_cast<int32_t>(engine_clock.now_fixed);
            engine_clock.frame_delta = frame_ms;
            deck.time_step(frame_ms);
            deck.render(slot);
        });
        const double cpu = paired::process_cpu_seconds() - cpu_before;
        if (env().frames) {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::fprintf(stderr, "%s frame %d %.3f ms %ld faults\n", row.name.c_str(), frame, seconds * 1e3,
                         usage.ru_minflt - usage_before.ru_minflt);
        }
        p.total += seconds;
        p.slowest = std::max(p.slowest, seconds);
        if (timed && (frame <= window || frame > frame_count - window)) {
            const double copy = paired::memcpy_frame_seconds();
            (frame <= window ? p.early : p.late) += seconds;
            (frame <= window ? p.early_cpu : p.late_cpu) += cpu;
            (frame <= window ? p.early_copies : p.late_copies) += copy;
        }
        if (std::find(hashed_frames.begin(), hashed_frames.end(), frame) != hashed_frames.end()) {
            p.hashes.emplace_back(std::to_string(frame), hex(frame_shots::picture_hash(*slot, bytes)));
            if (!env().shots.empty()) {
                std::string name = row.name;
                std::replace(name.begin(), name.end(), '/', '-');
                frame_shots::write_pam(env().shots + "/" + name + "-" + std::to_string(frame) + ".pam", *slot,
                                       source_world::W, source_world::H);
            }
        }
    }
    deck.close();
    for (const std::string &name : row.files)
        p.hashes.emplace_back(name, file_hash(name));
    remove_files(row);
    return p;
}

// Writes and checks the row's hashes; the first difference, or empty.
std::string keep_hashes(const source_row &row, const playing &p)
{
    if (!env().hashes.empty()) {
        std::ofstream out(env().hashes, std::ios::app);
        for (const auto &[frame, hash] : p.hashes)
            out << row.name << ' ' << frame << ' ' << hash << '\n';
    }
    if (env().reference.empty())
        return {};
    for (const auto &[frame, hash] : p.hashes) {
        const auto it = reference().find(row.name + " " + frame);
        if (it == reference().end())
            return row.name + ": frame " + frame + " has no reference hash";
        if (it->second != hash)
            return row.name + ": frame " + frame + " differs from the reference (" + hash + ", reference " +
                   it->second + ")";
    }
    return {};
}

void run_row(benchmark::State &state, const source_row &row)
{
    const bool timed = !env().hash_only;
    const playing p = play(row, timed);
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    if (const std::string difference = keep_hashes(row, p); !difference.empty()) {
        any_mismatch = true;
        std::fprintf(stderr, "%s\n", difference.c_str());
        state.SkipWithError(difference.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(timed ? p.early / window : p.total / frame_count);
    state.SetLabel(row.setting);
    if (!timed)
        return;
    state.counters["x_memcpy"] = p.early / p.early_copies;
    state.counters["late_ms"] = 1000.0 * p.late / window;
    state.counters["x_memcpy_late"] = p.late / p.late_copies;
    state.counters["max_ms"] = 1000.0 * p.slowest;
    state.counters["cpu_ms"] = 1000.0 * p.early_cpu / window;
    state.counters["late_cpu_ms"] = 1000.0 * p.late_cpu / window;
}

const bool registered = [] {
    static const std::vector<source_row> rows = source_rows();
    for (const source_row &row : rows)
        benchmark::RegisterBenchmark(row.name.c_str(), [&row](benchmark::State &state) { run_row(state, row); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

// Google Benchmark's main, ending with status 1 when a row's pictures differ from the
// reference.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return any_mismatch ? 1 : 0;
}
