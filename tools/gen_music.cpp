// gen_music: synthesises the demo's music and writes it as an MP3 file.
//
// Usage: gen_music FOLDER      (writes FOLDER/quillevante.mp3)
//
// 44.1 kHz stereo at 85 beats a minute, bar for bar the running order of tools/demo_show.h,
// then a tail of show_tail_ms in which the last chord rings out. The chords go A minor,
// F, C, G, a bar each. The voices: a pad of detuned saws through a low-pass that opens with
// the music, a plucked arpeggio in sixteenths with an echo, a bass in eighths, kick, snare,
// hi-hats, a saw lead in the louder sections and a noise swell into every scene change.
// Each section sets which voices play and how (the arrangement table below). Everything is
// computed from fixed numbers: the same file on every build.
#include "platform/platform.h"
#include "tools/demo_show.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;
constexpr double beat_s = 60.0 / show_bpm;
constexpr double bar_s = 4 * beat_s;

// Which voices play in a section, and how. From busy_from_bar on a section is one step
// busier: kick on every beat, sixteenth hats, the snare, and the lead when busy_lead is set.
struct arrangement {
    const char *section;
    double pad_from, pad_to; // the pad's low-pass cutoff in Hz over the section
    int arp_from_bar;        // the arpeggio plays from this bar of the section on
    bool bass;
    int kick;  // 0 none, 1 on beats 1 and 3, 2 every beat
    bool snare; // on beats 2 and 4 (with a kick)
    int hats;   // 0 none, 1 eighths, 2 sixteenths
    bool lead;
    int busy_from_bar; // past the section's end: never busy
    bool busy_lead;
    bool roll;     // a snare roll over the last bar
    bool swell;    // a noise swell over the last bar into the next section
    bool fade_out; // the last section only: everything fades over its last four bars and the tail
};

const arrangement arrangements[] = {
    {"intro", 300, 2200, 4, false, 0, false, 0, false, 99, false, false, true, false},
    {"sculptures", 1200, 3000, 0, true, 2, false, 1, false, 8, false, false, true, false},
    {"walkers", 2500, 3500, 0, true, 2, true, 1, false, 99, false, false, true, false},
    {"shadows", 2000, 4000, 0, true, 2, true, 1, false, 8, true, false, true, false},
    {"tower", 900, 2500, 0, false, 1, false, 0, false, 8, false, true, true, false},
    {"heads", 2500, 4500, 0, true, 2, true, 2, true, 99, false, false, true, false},
    {"outro", 3000, 600, 0, false, 1, false, 0, false, 99, false, false, false, true},
};

// The chord of each bar: root (MIDI note) and the three chord tones.
struct chord {
    int root;
    int tones[3];
};
const chord chords[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};

// The lead's phrase over two bars, in eighths: MIDI notes, 0 a rest.
const int lead_phrase[16] = {76, 0, 74, 72, 69, 0, 72, 74, 76, 79, 0, 76, 74, 0, 72, 69};

double note_hz(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// A repeatable noise source.
struct noise {
    uint32_t state = 0x9e3779b9u;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// A band-limited-enough saw from a phase in 0..1.
double saw(double phase)
{
    return 2.0 * (phase - std::floor(phase)) - 1.0;
}

struct stereo {
    std::vector<float> samples;
    void add(int64_t frame, double left, double right)
    {
        if (frame < 0 || 2 * frame + 1 >= static_cast<int64_t>(samples.size()))
            return;
        samples[2 * frame] += static_cast<float>(left);
        samples[2 * frame + 1] += static_cast<float>(right);
    }
};

int64_t frame_at(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * rate));
}

void kick(stereo &out, double at, double level)
{
    double phase = 0;
    for (int64_t i = 0; i < frame_at(0.45); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += (45.0 + 110.0 * std::exp(-t / 0.03)) / rate;
        const double v = level * std::sin(2 * pi * phase) * std::exp(-t / 0.16);
        out.add(frame_at(at) + i, v, v);
    }
}

void snare(stereo &out, noise &n, double at, double level)
{
    double low = 0;
    for (int64_t i = 0; i < frame_at(0.3); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double white = n.next();
        low += 0.35 * (white - low);
        const double body = std::sin(2 * pi * 185.0 * t) * std::exp(-t / 0.04);
        const double v = level * ((white - low) * std::exp(-t / 0.09) * 0.8 + body * 0.6);
        out.add(frame_at(at) + i, v * 0.9, v);
    }
}

void hat(stereo &out, noise &n, double at, double level, double length)
{
    double previous = 0;
    for (int64_t i = 0; i < frame_at(length * 4); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double white = n.next();
        const double v = level * (white - previous) * std::exp(-t / length);
        previous = white;
        out.add(frame_at(at) + i, v, v * 0.85);
    }
}

// A plucked note: a square-ish tone whose brightness and level fall away, panned.
void pluck(stereo &out, double at, double midi, double level, double pan)
{
    const double hz = note_hz(midi);
    double low = 0;
    for (int64_t i = 0; i < frame_at(0.6); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double raw = saw(hz * t) + 0.5 * saw(2 * hz * t + 0.3);
        const double k = 0.05 + 0.5 * std::exp(-t / 0.08);
        low += k * (raw - low);
        const double v = level * low * std::exp(-t / 0.22) * std::min(1.0, t / 0.003);
        out.add(frame_at(at) + i, v * (1 - pan), v * (1 + pan));
    }
}

void bass_note(stereo &out, double at, double midi, double length, double level)
{
    const double hz = note_hz(midi);
    double low = 0;
    for (int64_t i = 0; i < frame_at(length); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double raw = 0.6 * saw(hz * t) + 0.4 * std::sin(2 * pi * hz * t);
        low += 0.08 * (raw - low);
        const double envelope = std::min(1.0, t / 0.005) * std::min(1.0, (length - t) / 0.02);
        const double v = level * low * envelope;
        out.add(frame_at(at) + i, v, v);
    }
}

void lead_note(stereo &out, double at, double midi, double length, double level)
{
    const double hz = note_hz(midi);
    double low = 0, phase = 0;
    for (int64_t i = 0; i < frame_at(length + 0.15); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += hz * (1.0 + 0.004 * std::sin(2 * pi * 5.5 * t) * std::min(1.0, t / 0.3)) / rate;
        const double raw = saw(phase) + saw(phase * 1.006);
        low += 0.12 * (raw - low);
        const double release = t < length ? 1.0 : std::exp(-(t - length) / 0.05);
        const double v = level * low * std::min(1.0, t / 0.02) * release;
        out.add(frame_at(at) + i, v * 0.8, v);
    }
}

// The pad of one bar: the chord's tones as three detuned saws each, through a low-pass.
void pad_bar(stereo &out, double at, const chord &c, double cutoff_from, double cutoff_to, double level,
             double length, double state[2])
{
    const double detune[3] = {-0.11, 0.0, 0.13};
    double hz[3][3];
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 3; ++d)
            hz[k][d] = note_hz(c.tones[k] + detune[d]);
    for (int64_t i = 0; i < frame_at(length); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double time = at + t;
        double left = 0, right = 0;
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 3; ++d) {
                const double v = saw(hz[k][d] * time + 0.37 * d + 0.21 * k);
                (d == 0 ? left : right) += v;
                if (d == 1) {
                    left += 0.5 * v;
                    right += 0.5 * v;
                }
            }
        const double cutoff = cutoff_from + (cutoff_to - cutoff_from) * (t / length);
        const double k = 1.0 - std::exp(-2 * pi * cutoff / rate);
        state[0] += k * (left - state[0]);
        state[1] += k * (right - state[1]);
        out.add(frame_at(time), level * state[0], level * state[1]);
    }
}

void swell(stereo &out, noise &n, double at, double length, double level)
{
    double low = 0;
    for (int64_t i = 0; i < frame_at(length); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double rise = t / length;
        low += (0.02 + 0.5 * rise * rise) * (n.next() - low);
        const double v = level * low * rise * rise;
        out.add(frame_at(at + t), v, v);
    }
}

// Adds the echo of a voice: a dotted eighth later, fed back, alternating sides.
void echo(std::vector<float> &dry, stereo &out)
{
    const int64_t delay = frame_at(0.75 * beat_s);
    const int64_t frames = static_cast<int64_t>(dry.size() / 2);
    std::vector<float> wet(dry.size(), 0.0f);
    for (int64_t f = delay; f < frames; ++f) {
        wet[2 * f] = 0.45f * (dry[2 * (f - delay) + 1] + wet[2 * (f - delay) + 1]);
        wet[2 * f + 1] = 0.45f * (dry[2 * (f - delay)] + wet[2 * (f - delay)]);
    }
    for (size_t i = 0; i < dry.size(); ++i)
        out.samples[i] += dry[i] + 0.5f * wet[i];
}

const arrangement *arrangement_of(const char *section)
{
    for (const arrangement &a : arrangements)
        if (std::strcmp(a.section, section) == 0)
            return &a;
    return nullptr;
}

constexpr double length = show_bars * bar_s + show_tail_ms / 1000.0;

std::vector<float> compose(bool *ok)
{
    stereo mix{std::vector<float>(2 * static_cast<size_t>(frame_at(length) + 1), 0.0f)};
    stereo arp{std::vector<float>(mix.samples.size(), 0.0f)};
    noise n;
    double pad_state[2] = {0, 0};
    *ok = true;
    for (int s = 0; s < show_section_count; ++s) {
        const show_section &section = show_sections[s];
        const arrangement *a = arrangement_of(section.name);
        if (!a) {
            std::fprintf(stderr, "gen_music: no arrangement for %s\n", section.name);
            *ok = false;
            return {};
        }
        const int first = show_first_bar(s);
        for (int b = 0; b < section.bars; ++b) {
            const double start = (first + b) * bar_s;
            const chord &c = chords[(first + b) % 4];
            const bool busy = b >= a->busy_from_bar;
            const bool last = s == show_section_count - 1 && b == section.bars - 1;
            const double from = a->pad_from + (a->pad_to - a->pad_from) * b / section.bars;
            const double to = a->pad_from + (a->pad_to - a->pad_from) * (b + 1) / section.bars;
            pad_bar(mix, start, c, from, to, 0.035, last ? bar_s + show_tail_ms / 1000.0 : bar_s, pad_state);

            for (int step = 0; step < 16; ++step) {
                const double at = start + step * beat_s / 4;
                const int beat = step / 4;
                const bool on_beat = step % 4 == 0;
                if (b >= a->arp_from_bar) {
                    const int order[4] = {0, 1, 2, 1};
                    const int octave = (step / 4) % 2 ? 12 : 0;
                    pluck(arp, at, c.tones[order[step % 4]] + octave, (on_beat ? 0.13 : 0.09),
                          step % 2 ? 0.4 : -0.4);
                }
                if (a->bass && step % 2 == 0) {
                    const int offset = step % 8 == 6 ? 12 : 0;
                    bass_note(mix, at, c.root - 12 + offset, beat_s / 2 * 0.9, 0.32);
                }
                const int kick_mode = busy ? std::max(a->kick, 2) : a->kick;
                if (on_beat && (kick_mode == 2 || (kick_mode == 1 && beat % 2 == 0)))
                    kick(mix, at, 0.75);
                if (on_beat && (a->snare || busy) && beat % 2 == 1 && kick_mode > 0)
                    snare(mix, n, at, 0.32);
                const int hat_mode = busy ? 2 : a->hats;
                if (hat_mode == 2 || (hat_mode == 1 && step % 2 == 0))
                    hat(mix, n, at, (step % 4 == 2 ? 0.16 : 0.08), step % 4 == 2 ? 0.05 : 0.02);
                if ((a->lead || (busy && a->busy_lead)) && step % 2 == 0) {
                    const int note = lead_phrase[((first + b) % 2) * 8 + step / 2];
                    if (note)
                        lead_note(mix, at, note, beat_s / 2 * 0.85, 0.05);
                }
            }
            if (a->roll && b == section.bars - 1)
                for (int step = 0; step < 16; ++step)
                    snare(mix, n, start + step * beat_s / 4, 0.08 + 0.02 * step);
            if (a->swell && b == section.bars - 1)
                swell(mix, n, start, bar_s, 0.25);
        }
    }
    echo(arp.samples, mix);
    // A fading last section falls to silence over its last four bars and the tail.
    if (arrangement_of(show_sections[show_section_count - 1].name)->fade_out) {
        const int64_t from = frame_at((show_bars - 4) * bar_s), to = frame_at(length);
        for (int64_t f = from; f < to; ++f) {
            const double x = static_cast<double>(f - from) / static_cast<double>(to - from);
            const float gain = static_cast<float>(0.5 + 0.5 * std::cos(pi * x));
            mix.samples[2 * f] *= gain;
            mix.samples[2 * f + 1] *= gain;
        }
    }
    return mix.samples;
}

// Soft saturation, then the whole scaled to peak at -1 dB.
void master(std::vector<float> &samples)
{
    float peak = 0.0f;
    for (float &v : samples) {
        v = static_cast<float>(std::tanh(1.2 * v));
        peak = std::max(peak, std::fabs(v));
    }
    if (peak <= 0.0f)
        return;
    const float gain = 0.891f / peak;
    for (float &v : samples)
        v *= gain;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    bool ok = false;
    std::vector<float> samples = compose(&ok);
    if (!ok)
        return 1;
    master(samples);
    const std::string path = std::string(argv[1]) + "/quillevante.mp3";
    std::string error;
    if (!sys_sound_write_mp3(path, samples.data(), static_cast<int64_t>(samples.size() / 2), rate, 2, &error)) {
        std::fprintf(stderr, "gen_music: cannot write %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
