// gen_q42: writes the q42 source's score.
//
//   gen_q42 OUTPUT      the score, inst.dat
//
// inst.dat: exactly 11,677 records of six little-endian int32 (time in ms, channel, trigger
// flag, on, param, param2), 280,248 bytes, no header, in non-decreasing time. The music runs
// at 125 beats a minute on a grid of sixteenth notes (120 ms) in sections of eight bars. Each
// section plays its own set of channels among 1, 2, 3, 5..10, 12 and 13: a channel entering
// starts with a trigger record (trigger 1, on 1) and retriggers on its rhythm, one leaving
// gets an "off" record (trigger 0, on 0) at the section's start. The trail (channel 1) plays
// in every section; the first three sections bring in the other figures a few at a time, so
// that every figure has come in by 31 s, and later sections choose theirs at random. The
// rhythms are dense enough for the figures that show their shape only with several parts
// alive at once: star-tunnel rings on most beats (a ring lives about two seconds), sparks in
// pairs of sixteenths, bead-chain beads on the eighths. param is a number 0..95 as the
// letter keys draw it; param2 sizes the sun's rays on channel 7 (40..112) and the mirror
// net's cube on channel 12 (2..6), 0 elsewhere. Made by a fixed linear congruential
// generator, so every build writes the same bytes; the score ends where the count is full.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

uint32_t seed = 4242u;

uint32_t next()
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

constexpr int records_wanted = 11677;
constexpr int32_t step_ms = 120; // a sixteenth note at 125 beats a minute

struct channel_rhythm {
    int32_t channel;
    uint16_t steps;      // bit k: a hit on sixteenth k of the bar
    uint8_t chance;      // of 16: how often a hit is played
    uint8_t every_bars;  // hits only in bars divisible by this
};

// The rhythm each channel plays while its section has it.
constexpr channel_rhythm rhythms[] = {
    {1, 0x0101, 16, 1},  // trail: on beats 1 and 3
    {2, 0x1111, 14, 1},  // star tunnel: a ring on most beats, so that rings overlap
    {3, 0x6666, 12, 1},  // sparks: pairs of offbeat sixteenths, two sparks flying at once
    {5, 0x0001, 16, 2},  // spiral burst: every other downbeat
    {6, 0x5555, 10, 1},  // bubbles: eighths
    {7, 0x0010, 16, 2},  // sun burst: beat 2 of every other bar
    {8, 0x0100, 16, 4},  // orbit flower: beat 3 every four bars
    {9, 0x5555, 14, 2},  // bead chains: eighths of every other bar, beads drifting together
    {10, 0x1000, 16, 1}, // branch burst: beat 4
    {12, 0x0001, 16, 4}, // mirror net: every four bars
    {13, 0xFFFF, 9, 1},  // corner marks: sixteenths, now and then
};
constexpr int rhythm_count = sizeof rhythms / sizeof rhythms[0];

// The bit of rhythms[] that plays channel ch.
constexpr uint32_t playing_bit(int32_t ch)
{
    for (int k = 0; k < rhythm_count; ++k)
        if (rhythms[k].channel == ch)
            return 1u << k;
    return 0;
}

// The opening sections: the trail with a few figures each, every figure in one of them.
const uint32_t opening[] = {
    playing_bit(1) | playing_bit(2) | playing_bit(3) | playing_bit(5),
    playing_bit(1) | playing_bit(6) | playing_bit(7) | playing_bit(9),
    playing_bit(1) | playing_bit(8) | playing_bit(10) | playing_bit(12) | playing_bit(13),
};
constexpr int opening_count = sizeof opening / sizeof opening[0];

struct record {
    int32_t v[6];
};

void put(std::vector<record> &out, int32_t time, int32_t channel, int32_t trigger, int32_t on)
{
    if (static_cast<int>(out.size()) >= records_wanted)
        return;
    int32_t param = static_cast<int32_t>(next() % 96);
    int32_t param2 = 0;
    if (channel == 7)
        param2 = 40 + static_cast<int32_t>(next() % 73);
    else if (channel == 12)
        param2 = 2 + static_cast<int32_t>(next() % 5);
    if (!on) {
        param = 0;
        param2 = 0;
    }
    out.push_back({{time, channel, trigger, on, param, param2}});
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_q42 OUTPUT\n");
        return 2;
    }
    std::vector<record> out;
    uint32_t playing = 0; // bit k: rhythms[k] plays in this section
    for (int32_t bar = 0; static_cast<int>(out.size()) < records_wanted; ++bar) {
        const int32_t bar_ms = bar * 16 * step_ms;
        if (bar % 8 == 0) {
            // A new section: the trail always plays; the opening sections bring the others
            // in, after them they come and go at random.
            const int32_t section = bar / 8;
            uint32_t chosen = playing_bit(1);
            if (section < opening_count)
                chosen = opening[section];
            else
                for (int k = 1; k < rhythm_count; ++k)
                    if (next() % 16 < 9)
                        chosen |= 1u << k;
            for (int k = 0; k < rhythm_count; ++k)
                if ((playing & (1u << k)) && !(chosen & (1u << k)))
                    put(out, bar_ms, rhythms[k].channel, 0, 0);
            playing = chosen;
        }
        for (int32_t s = 0; s < 16; ++s)
            for (int k = 0; k < rhythm_count; ++k) {
                const channel_rhythm &r = rhythms[k];
                if (!(playing & (1u << k)) || bar % r.every_bars != 0 || !(r.steps & (1u << s)))
                    continue;
                if (next() % 16 < r.chance)
                    put(out, bar_ms + s * step_ms, r.channel, 1, 1);
            }
    }
    FILE *f = std::fopen(argv[1], "wb");
    if (!f)
        return 1;
    bool ok = true;
    for (const record &r : out)
        for (int32_t v : r.v) {
            const uint32_t u = static_cast<uint32_t>(v);
            const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                            static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
            ok = ok && std::fwrite(bytes, 1, 4, f) == 4;
        }
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
