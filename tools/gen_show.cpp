// gen_show: writes the demo's running order as the engine's own scripts.
//
//   gen_show OUTPUT timeline   "timeline.ctd": one entry per section of tools/demo_show.h,
//                              its preset inserted at its first bar with its scene fade
//   gen_show OUTPUT replay     "timeline_nuv.ctl": the record script loaded at engine start:
//                              the mixer's look for the whole show, the fade to black at the
//                              end and the end of the program when the music is over
//   gen_show OUTPUT <section>  "presets\<section>.crs": what the section does, from its first
//                              bar on (times relative to it)
//
// A section's preset puts the demo part's source into deck "down" (the first preset) or
// switches its scene ("state,down,fx,N" restarts the part's clock), sets the part's clock
// and sliders, and moves the posteffects, faders and overlays on the music's bars and beats.
// Record lines are at most 127 characters; every script ends with "EOF".
#include "tools/demo_show.h"
#include "tools/kind_generator.h"
#include "tools/text_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t bar_ms = 4 * 60000 / 85; // a bar in whole ms, for the slider periods (2823)

// Set when a script came out wrong (said on standard error); nothing is written then.
bool script_faulty = false;

// A record script: lines put at bars (in any order) come out in time order (lines of one
// time in the order they were put), the first of a time plain (at the section's start) or
// "+<ms>," after the line before.
class script {
public:
    void at(double bar, const std::string &command) { lines_.push_back({show_bar_ms(bar), command}); }
    // One line at a beat of a bar (beat 0..3, fractions allowed).
    void beat(double bar, double beat, const std::string &command) { at(bar + beat / 4.0, command); }
    std::string text() const
    {
        std::vector<timed> lines = lines_;
        std::stable_sort(lines.begin(), lines.end(), [](const timed &a, const timed &b) { return a.ms < b.ms; });
        std::string text;
        int32_t now = 0;
        for (const timed &l : lines) {
            const std::string line = l.ms == now ? l.command : "+" + std::to_string(l.ms - now) + "," + l.command;
            if (line.size() > 127) {
                std::fprintf(stderr, "gen_show: line too long: %s\n", line.c_str());
                script_faulty = true;
            }
            text += line + "\r\n";
            now = l.ms;
        }
        return text + "EOF\r\n";
    }

private:
    struct timed {
        int32_t ms;
        std::string command;
    };
    std::vector<timed> lines_;
};

std::string nuv(const std::string &line)
{
    return "state,down," + line;
}

std::string pfx(const std::string &command)
{
    return "posteffect,down," + command;
}

// The part's scene with its clock (speed in thousandths, the part time to start at in ms),
// and the deck's posteffects cleared.
void scene(script &s, int32_t fx, int32_t speed, int32_t shift_ms)
{
    s.at(0, nuv("fx," + std::to_string(fx))); // restarts the clock: wrap 60 s, shift 0
    s.at(0, nuv("time_wrap,255"));
    s.at(0, nuv("speed," + std::to_string(speed)));
    s.at(0, nuv("time_shift," + std::to_string(shift_ms)));
    s.at(0, pfx("reset"));
}

// The two shader sliders (0..1024), each swinging by amp over its period in ms; and the gait
// (0 walk, 1024 run).
void sliders(script &s, double bar, int32_t s1, int32_t amp1, int32_t per1, int32_t s2, int32_t amp2, int32_t per2,
             int32_t gait)
{
    const int32_t values[] = {s1, per1, amp1, s2, per2, amp2, gait};
    const char *keys[] = {"slider1", "sld1_per", "sld1_amp", "slider2", "sld2_per", "sld2_amp", "slider3"};
    for (int i = 0; i < 7; ++i)
        s.at(bar, nuv(std::string(keys[i]) + "," + std::to_string(values[i])));
}

// A white flash on the beat, gone within half a beat.
std::string flash(int32_t level)
{
    return "fx_overlay,0-0-340,0-" + std::to_string(level) + ",flash";
}

// The first fader's mix with the empty deck "up": 0 shows the part, 255 black.
std::string cross(int32_t value)
{
    return "mixer,cross_fade," + std::to_string(value);
}

std::string intro()
{
    script s;
    s.at(0, "source,down,nuv");
    scene(s, 3, 1000, 0);
    sliders(s, 0, 256, 256, 4 * bar_ms, 0, 0, 1, 0);
    s.at(0, "fx_overlay,2800-0-0,0-100,fade"); // in from black over the first bar
    for (int bar = 4; bar < 8; ++bar)
        s.at(bar, flash(bar == 4 ? 60 : 30));
    s.at(6, pfx("kaleido,on"));
    s.at(7.5, pfx("kaleido,off"));
    return s.text();
}

std::string sculptures()
{
    script s;
    scene(s, 1, 1800, 0); // the five windows, to a part time of 81 s, in 16 bars
    sliders(s, 0, 512, 384, 2 * bar_ms, 256, 256, 8 * bar_ms, 0);
    for (int bar = 0; bar < 16; bar += 2)
        s.at(bar, flash(bar % 4 == 0 ? 45 : 25));
    // Windows 3 and 4 (part time 35 s, bar 6.9): the layers split into their colours.
    s.at(7, pfx("rgb_split,on"));
    s.at(10.5, pfx("rgb_split,off"));
    // Window 5 (part time 53 s, bar 10.4): a mirrored spiral, its trails kept.
    s.at(10.5, pfx("mirror_hor,on"));
    s.at(11, pfx("feedback,70"));
    s.at(15.5, pfx("feedback,off"));
    s.at(15.5, pfx("mirror_hor,off"));
    return s.text();
}

std::string walkers()
{
    script s;
    scene(s, 0, 1000, 0);
    sliders(s, 0, 700, 300, bar_ms, 512, 512, 2 * bar_ms, 0);
    // The row steps through horizontal stripes on every second beat of the last four bars.
    s.at(0, "fader,hstripes");
    for (int bar = 4; bar < 8; ++bar) {
        s.beat(bar, 1, cross(96));
        s.beat(bar, 1.5, cross(0));
        s.beat(bar, 3, cross(160));
        s.beat(bar, 3.5, cross(0));
    }
    s.at(8, "fader,cross");
    return s.text();
}

std::string shadows()
{
    script s;
    scene(s, 2, 1000, 0);
    sliders(s, 0, 300, 300, 4 * bar_ms, 200, 200, 2 * bar_ms, 0);
    for (int bar = 0; bar < 16; bar += 4)
        s.at(bar, flash(35));
    s.at(4, pfx("mirror_hor,on"));
    s.at(7.75, pfx("mirror_hor,off"));
    // The second half runs.
    s.at(8, nuv("slider3,1024"));
    s.at(8, flash(70));
    s.at(8, pfx("rgb_split,on"));
    s.at(12, pfx("rgb_split,off"));
    s.at(12, pfx("tile,2"));
    s.at(14, pfx("tile,off"));
    return s.text();
}

std::string tower()
{
    script s;
    scene(s, 4, 1000, 6000); // the figure comes in at part time 16 s, bar 3.5
    sliders(s, 0, 200, 200, 4 * bar_ms, 512, 400, bar_ms, 1024);
    s.at(0, pfx("3dsphere,90"));
    s.at(4, pfx("3dsphere,off"));
    s.at(8, pfx("kaleido,on"));
    s.at(10, pfx("kaleido,off"));
    // The build-up: flashes on every beat of the last two bars.
    for (int beat = 0; beat < 8; ++beat)
        s.beat(10 + beat / 4, beat % 4, flash(15 + 8 * beat));
    return s.text();
}

std::string heads()
{
    script s;
    scene(s, 5, 1000, 12000); // the camera turns along the line at part time 20 s, bar 2.8
    sliders(s, 0, 0, 512, bar_ms, 0, 0, 1, 0);
    s.at(0, flash(80));
    s.at(0, pfx("mirror_hor,on")); // the heads passing by from both sides
    s.at(2.75, pfx("mirror_hor,off"));
    s.at(4, pfx("crt,on"));
    s.at(8, pfx("crt,off"));
    // The line of heads under blocks swapping on each bar's first beat.
    for (int bar = 8; bar < 12; ++bar) {
        s.at(bar, pfx("block_swap,on"));
        s.beat(bar, 0.5, pfx("block_swap,off"));
    }
    return s.text();
}

std::string outro()
{
    script s;
    scene(s, 1, 600, 0); // the first window, slowly turning
    sliders(s, 0, 256, 128, 4 * bar_ms, 0, 0, 1, 0);
    s.at(2, pfx("feedback,40"));
    return s.text();
}

std::string timeline()
{
    std::string text;
    for (int i = 0; i < show_section_count; ++i) {
        const show_section &c = show_sections[i];
        const bool fade = c.transition != nullptr;
        char line[200];
        std::snprintf(line, sizeof line, "presets\\%s.crs %d %d %d %s 1\r\n", c.name, show_bar_ms(show_first_bar(i)),
                      fade ? 1 : 0, c.transition_ms, fade ? c.transition : "cross");
        text += line;
    }
    return text;
}

std::string replay()
{
    script s;
    // The part's picture reaches 127 a channel: the colour stage lightens it.
    s.at(0, "mixer,brightness,127");
    s.at(0, "fader,cross");
    s.at(0, cross(0));
    // The music fades over the last four bars; the picture goes with it, stays black while
    // the music rings on, and the program ends.
    const int32_t fade_ms = show_bar_ms(4);
    s.at(show_bars - 4, "fx_overlay," + std::to_string(fade_ms) + "-" + std::to_string(show_tail_ms + 2000) +
                            "-0,100-0,fade");
    s.at(show_bars + show_tail_ms / (4.0 * show_beat_ms), "end");
    return s.text();
}

int write(const char *output, const char *kind)
{
    struct maker {
        const char *kind;
        std::string (*make)();
    };
    const maker makers[] = {{"timeline", timeline}, {"replay", replay},   {"intro", intro},
                            {"sculptures", sculptures}, {"walkers", walkers}, {"shadows", shadows},
                            {"tower", tower},       {"heads", heads},     {"outro", outro}};
    for (const maker &m : makers)
        if (std::strcmp(kind, m.kind) == 0) {
            const std::string text = m.make();
            return !script_faulty && write_text_file(output, text) ? 0 : 1;
        }
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_show", "timeline|replay|<section>", write);
}
