// demo_show.h: the demo's running order, shared by the generators of its timeline
// (gen_show) and of its music (gen_music), so that the scenes change on the music's bars.
//
// The music runs at 85 beats a minute, four beats a bar, the pulse the demo part's beat
// follows. Seven sections play one after the other from the engine clock's 0, each a preset
// "presets\<name>.crs" that the timeline inserts at the section's first bar, most with a
// scene fade of their own kind into them.
#pragma once

#include <cmath>
#include <cstdint>

constexpr double show_bpm = 85.0;
constexpr double show_beat_ms = 60000.0 / show_bpm;

// The engine-clock time of a bar (and a fraction of a bar), in ms.
inline int32_t show_bar_ms(double bar)
{
    return static_cast<int32_t>(std::lround(bar * 4.0 * show_beat_ms));
}

struct show_section {
    const char *name;       // the preset's name, and what the music plays there
    int32_t scene;          // the demo part's scene (the nuv source's "fx")
    int32_t bars;           // length
    const char *transition; // scene fade into the section; null: none
    int32_t transition_ms;
};

constexpr show_section show_sections[] = {
    {"intro", 3, 8, nullptr, 0},                // the intro's layers from above
    {"sculptures", 1, 16, "blow", 2000},        // the sculptures' five windows
    {"walkers", 0, 8, "cross", 1500},           // the row of walkers
    {"shadows", 2, 16, "stripe_shift", 1500},   // five walkers with shadows, running later
    {"tower", 4, 12, "motion", 2000},           // the fly-through tower
    {"heads", 5, 12, "block_move", 1500},       // the heads
    {"outro", 1, 8, "adds_blur", 2000},         // the first sculpture again, fading out
};
constexpr int show_section_count = sizeof show_sections / sizeof show_sections[0];

// The first bar of section i.
constexpr int32_t show_first_bar(int i)
{
    int32_t bar = 0;
    for (int k = 0; k < i; ++k)
        bar += show_sections[k].bars;
    return bar;
}

constexpr int32_t show_bars = show_first_bar(show_section_count);

// The music rings on this long after the last bar; the program ends when it is over.
constexpr int32_t show_tail_ms = 3000;
