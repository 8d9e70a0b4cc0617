// The show as the program plays it ("win", the output in a window of the window system;
// under bench/run.sh a virtual X display), on the fixed-step clock (40 ms of show a frame,
// "fps25") and without sound: the program's own start-up, core thread, render workers and
// shut-down, run in this process with a clock read around the stages of every frame. Each
// section of the show (tools/demo_show.h) is one row: its milliseconds per frame, split into
//
//   gl_ms        the demo part's scene: from the nuv source's render to the end of its
//                OpenGL drawing (the benchmark waits for the driver to finish there, so that
//                the drawing is not counted as read-back; the read-back would wait anyway),
//   readback_ms  the picture's copy into the part's texture and its read-back into memory,
//   swap_ms      the hidden OpenGL window's buffer swap with the 1 ms pause after it,
//   present_ms   the output frame's presentation in the window,
//   engine_ms    the rest: window messages, clock, the deck phase besides the nuv render
//                (the other decks on the render workers), the nuv source's copy of the
//                picture, the mixer, posteffects and records;
//   cpu_ms       the processor time of all the process's threads over the frame (the
//                driver's own threads among them): steadier than the wall times on a busy
//                machine, the figure to compare two builds by;
//
// with the frame count and the frame's multiple of a memcpy of a 1280x720 frame timed
// between frames (paired.h's yardstick). Row "show" is the whole show. One playing serves
// every row (about 5,700 frames); repetitions repeat its report, not the playing.
//
// The pictures: WL_SHOW_SHOTS=DIR writes DIR/hashes.txt (per frame: its number, the engine
// time, a hash of the output frame and one of the demo part's read-back) and the output frame
// of every 100th frame as DIR/frame-NNNNN.pam; WL_SHOW_SHOTS_REFERENCE=DIR compares each
// frame's hashes with those of an earlier playing in DIR and fails the "show" row, naming the
// first frames that differ, unless every frame is equal.
#include "bench/support/frame_shots.h"
#include "bench/support/paired.h"

#include "app/gl_window.h"
#include "app/shell.h"
#include "app/shell_links.h"
#include "core/config.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/modules.h"
#include "core/shell_gl.h"
#include "demo/part/demo_part.h"
#include "engine/clock.h"
#include "platform/gl.h"
#include "tools/demo_show.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_between(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// ---- One frame's stages -----------------------------------------------------------------

struct frame_times {
    int32_t engine_ms = 0; // the engine time of the frame
    double total = 0, gl = 0, readback = 0, swap = 0, present = 0, cpu = 0;
};

struct playing {
    bool done = false;
    std::string error;
    std::vector<frame_times> frames;
    std::vector<double> copies; // memcpy of a frame, timed between frames
    std::string shot_mismatch;  // empty when the pictures matched (or were not compared)
};
playing show;

// Marks of the frame being made (core thread only).
struct frame_marks {
    bool open = false;
    clock_type::time_point start, nuv_start, draw_end, swap_start, swap_end, engine_end;
    bool nuv = false, drawn = false;
    double aside = 0;     // the benchmark's own work inside the frame (hashes, pictures)
    double cpu_start = 0; // paired::process_cpu_seconds() at the start
    double cpu_aside = 0; // the processor time of that work
};
frame_marks marks;

void (*real_tick)() = nullptr;
void (*real_engine_frame)() = nullptr;
void (*real_part_create)() = nullptr;
module_proc real_nuv = nullptr;
PFNGLBLITFRAMEBUFFEREXTPROC real_blit = nullptr;

// ---- Pictures -------------------------------------------------------------------------------

std::string shots_dir, reference_dir;
std::ofstream hashes;
std::map<int64_t, std::string> reference; // frame number -> its line in the reference
int64_t mismatches = 0;
int64_t hashed = 0; // frames hashed (the last one too, which has no times)
std::string first_mismatches;

void load_reference()
{
    std::ifstream in(reference_dir + "/hashes.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int64_t frame = -1;
        fields >> frame;
        reference[frame] = line;
    }
}

// Hashes (and keeps or compares) the frame's pictures.
void picture_step(int64_t frame)
{
    if (shots_dir.empty() && reference_dir.empty())
        return;
    ++hashed;
    const size_t bytes = static_cast<size_t>(render_size.width) * render_size.height * 4;
    const uint64_t out_hash = output_frame ? frame_shots::picture_hash(output_frame, bytes) : 0;
    const uint8_t *part = demo_part_pixels();
    const uint64_t part_hash = part ? frame_shots::picture_hash(part, size_t{demo_part_width} * demo_part_height * 4) : 0;
    char line[96];
    std::snprintf(line, sizeof line, "%lld %d %016llx %016llx", static_cast<long long>(frame), engine_clock.now_ms,
                  static_cast<unsigned long long>(out_hash), static_cast<unsigned long long>(part_hash));
    if (hashes.is_open())
        hashes << line << '\n';
    if (!shots_dir.empty() && frame % 100 == 0 && output_frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05lld.pam", static_cast<long long>(frame));
        frame_shots::write_pam(shots_dir + name, output_frame, render_size.width, render_size.height);
    }
    if (!reference_dir.empty()) {
        const auto it = reference.find(frame);
        if (it == reference.end() || it->second != line) {
            if (++mismatches <= 5) {
                first_mismatches += ' ';
                first_mismatches += std::to_string(frame);
            }
        }
    }
}

// ---- The program's links, timed --------------------------------------------------------

void timed_tick()
{
    // The yardstick between frames, outside both.
    show.copies.push_back(paired::memcpy_frame_seconds());
    const auto now = clock_type::now();
    if (marks.open) {
        frame_times f;
        f.engine_ms = show.frames.empty() ? 0 : show.frames.back().engine_ms;
        f.total = seconds_between(marks.start, now) - marks.aside;
        f.present = seconds_between(marks.engine_end, now) - marks.aside;
        f.cpu = paired::process_cpu_seconds() - marks.cpu_start - marks.cpu_aside;
        if (marks.nuv && marks.drawn) {
            f.gl = seconds_between(marks.nuv_start, marks.draw_end);
            f.readback = seconds_between(marks.draw_end, marks.swap_start);
            f.swap = seconds_between(marks.swap_start, marks.swap_end);
        }
        show.frames.back() = f;
    }
    marks = {};
    marks.open = true;
    marks.start = now;
    marks.cpu_start = paired::process_cpu_seconds();
    real_tick();
    frame_times begun;
    begun.engine_ms = engine_clock.now_ms;
    show.frames.push_back(begun);
}

void timed_engine_frame()
{
    real_engine_frame();
    marks.engine_end = clock_type::now();
    const double cpu_before = paired::process_cpu_seconds();
    picture_step(static_cast<int64_t>(show.frames.size()));
    marks.aside = seconds_between(marks.engine_end, clock_type::now());
    marks.cpu_aside = paired::process_cpu_seconds() - cpu_before;
}

void timed_nuv(uint32_t code, module_msg *msg)
{
    const bool part_frame = (code & 0xFF) == module_msg_render && msg && msg->row == 0;
    if (part_frame) {
        marks.nuv = true;
        marks.nuv_start = clock_type::now();
    }
    real_nuv(code, msg);
}

// The part's first blit follows its scene: the drawing ends there.
void GLAPIENTRY timed_blit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                           GLbitfield mask, GLenum filter)
{
    if (marks.nuv && !marks.drawn) {
        glFinish();
        marks.draw_end = clock_type::now();
        marks.drawn = true;
    }
    real_blit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

void timed_swap()
{
    marks.swap_start = clock_type::now();
    gl_window_swap();
    marks.swap_end = clock_type::now();
}

void timed_part_create()
{
    shell_gl_register({gl_window_create, timed_swap, gl_program_build});
    real_part_create();
    real_blit = __glewBlitFramebufferEXT;
    if (real_blit)
        __glewBlitFramebufferEXT = timed_blit;
    for (module_entry *m = module_registry; m->proc; ++m)
        if (std::strcmp(m->name, "nuv") == 0) {
            real_nuv = m->proc;
            m->proc = timed_nuv;
        }
}

void quiet(const char *, void *) {}

// Plays the show once, in the program's folder (where its data lies).
void play()
{
    show.done = true;
    if (!std::getenv("DISPLAY")) {
        show.error = "no X display (bench/run.sh gives a virtual one)";
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::current_path(fs::path(sys_executable_path()).parent_path(), ec);
    if (ec || !fs::exists("wendarolith.dat")) {
        show.error = "the program's data is not built beside the benchmark";
        return;
    }
    // A lock of its own: a copy of the program running elsewhere does not stop this one.
    const fs::path lock = fs::temp_directory_path() / ("bench_show-" + std::to_string(getpid()));
    fs::create_directories(lock, ec);
    setenv("XDG_RUNTIME_DIR", lock.c_str(), 1);

    if (const char *d = std::getenv("WL_SHOW_SHOTS")) {
        shots_dir = d;
        fs::create_directories(shots_dir, ec);
        hashes.open(shots_dir + "/hashes.txt");
    }
    if (const char *d = std::getenv("WL_SHOW_SHOTS_REFERENCE")) {
        reference_dir = d;
        load_reference();
    }

    config_add_line("fps25");
    config_add_line("nosound");
    real_tick = shell_links.engine_clock_tick;
    real_engine_frame = shell_links.engine_frame;
    real_part_create = shell_links.demo_part_create;
    shell_links.engine_clock_tick = timed_tick;
    shell_links.engine_frame = timed_engine_frame;
    shell_links.demo_part_create = timed_part_create;
    log_set_sink(quiet, nullptr);

    const char *argv[] = {"quillevante", "win", nullptr};
    shell_main(2, const_cast<char **>(argv));

    log_set_sink(nullptr, nullptr);
    fs::remove_all(lock, ec);
    if (!show.frames.empty())
        show.frames.pop_back(); // the last frame has no end mark
    if (show.frames.empty())
        show.error = "no frame was made";
    if (!reference_dir.empty() && (mismatches > 0 || reference.size() != static_cast<size_t>(hashed)))
        show.shot_mismatch = std::to_string(mismatches) + " of " + std::to_string(hashed) +
                             " frames differ from the reference (" + std::to_string(reference.size()) +
                             " frames); the first:" + first_mismatches;
}

// The section of the show at engine time t; past the last bar, the last section.
int section_of(int32_t t)
{
    for (int i = show_section_count - 1; i > 0; --i)
        if (t >= show_bar_ms(show_first_bar(i)))
            return i;
    return 0;
}

// Reports the frames of one section (or of the whole show for -1).
void report(benchmark::State &state, int section)
{
    if (!show.done)
        play();
    if (!show.error.empty()) {
        state.SkipWithError(show.error.c_str());
        return;
    }
    if (section < 0 && !show.shot_mismatch.empty()) {
        state.SkipWithError(show.shot_mismatch.c_str());
        return;
    }
    frame_times sum;
    double copies = 0;
    int64_t n = 0;
    for (size_t i = 0; i < show.frames.size(); ++i) {
        const frame_times &f = show.frames[i];
        if (section >= 0 && section_of(f.engine_ms) != section)
            continue;
        sum.total += f.total;
        sum.gl += f.gl;
        sum.readback += f.readback;
        sum.swap += f.swap;
        sum.present += f.present;
        sum.cpu += f.cpu;
        copies += show.copies[i];
        ++n;
    }
    if (n == 0) {
        state.SkipWithError("no frame in this section");
        return;
    }
    const double frames = static_cast<double>(n);
    for (auto _ : state)
        state.SetIterationTime(sum.total / frames);
    auto ms = [&](double s) { return 1000.0 * s / frames; };
    state.counters["gl_ms"] = ms(sum.gl);
    state.counters["readback_ms"] = ms(sum.readback);
    state.counters["swap_ms"] = ms(sum.swap);
    state.counters["present_ms"] = ms(sum.present);
    state.counters["engine_ms"] = ms(sum.total - sum.gl - sum.readback - sum.swap - sum.present);
    state.counters["cpu_ms"] = ms(sum.cpu);
    state.counters["frames"] = frames;
    state.counters["x_memcpy"] = sum.total / copies;
}

const bool registered = [] {
    for (int i = 0; i < show_section_count; ++i)
        benchmark::RegisterBenchmark((std::string("show/") + show_sections[i].name).c_str(),
                                     [i](benchmark::State &state) { report(state, i); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("show/all", [](benchmark::State &state) { report(state, -1); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
