// The btcriver source's render: playback against the engine clock, the fading slots, the
// logo flash of deck row 1 and the MIDI notes of deck row 2.
#include "sources/btcriver/btcriver.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "sources/kit/kit.h"

#include <algorithm>

// Plays the record table against the engine clock. Each render ends overdue notes, starts the
// records that have come due, fades those held in slots, then restarts a finished pass. Slots live
// in the deck's state but their placement times in a table per row, so both must be used together.
sys_midi_out btcriver_midi_out = 0;

namespace {

void send_to_output(uint32_t message)
{
    sys_midi_out_send(btcriver_midi_out, message); // refused without an open output
}

constexpr uint8_t drum_keys[11] = {36, 38, 43, 47, 50, 37, 39, 42, 46, 49, 51};
constexpr uint8_t white[3] = {255, 255, 255};
constexpr int32_t fade_ms = 5000;

void send(uint8_t status, int32_t key, int32_t velocity)
{
    // Status sits in the low byte, then key and velocity: 0x99, 36, 80 packs to 0x502499.
    btcriver_midi_send(status | (static_cast<uint32_t>(key & 0x7F) << 8) |
                       (static_cast<uint32_t>(velocity & 0x7F) << 16));
}

// Clock differences in 64 bits, so that no stored time overflows them.
int64_t since(int32_t now, int32_t then)
{
    return static_cast<int64_t>(now) - then;
}

struct units {
    int32_t whole;      // W
    int32_t hundredths; // H, the ring's radius
};
units split(int32_t v)
{
    // 250000000 splits into 2 whole and 50 hundredths, drawn as a disc of radius 8 and a ring of
    // radius 50.
    return {v / 100000000, (v % 100000000) / 1000000};
}

// Disc of radius r and ring of radius ring at (x, y), each skipped at radius 0.
void draw_pair(uint32_t *frame, int32_t x, int32_t y, int32_t r, int32_t ring, int32_t alpha)
{
    if (r != 0)
        source_draw.disc(frame, x, y, r, white, alpha);
    if (ring != 0)
        source_draw.circle(frame, x, y, ring, white, alpha);
}

void end_notes(btcriver_state &st, int32_t now)
{
    // Drum notes last just over 600 ms and the melodic note 50 ms, checked once per render, so a
    // slow frame rate lengthens them.
    for (int i = 0; i < 11; ++i)
        if (st.drum_on_ms[i] != -1 && since(now, st.drum_on_ms[i]) > 600) {
            st.drum_on_ms[i] = -1;
            send(0x89, drum_keys[i], 80);
        }
    if (st.melody_on_ms != -1 && since(now, st.melody_on_ms) > 50) {
        send(0x80, st.melody_note, 0);
        st.melody_on_ms = -1;
    }
}

void transaction_notes(btcriver_state &st, const btcriver_record &rec)
{
    const units u = split(rec.value);
    const int32_t r = 4 * u.whole;
    if (r != 0)
        btcriver_midi_note(st, 0, r);
    if (u.hundredths != 0)
        btcriver_midi_note(st, 2, u.hundredths);
    const int32_t w2 = rec.value2 / 100000000;
    if (w2 != 0) {
        btcriver_midi_note(st, 0, w2);
        btcriver_midi_note(st, 5, u.hundredths);
    }
}

void fade_slots(btcriver_state &st, uint32_t *frame, const int32_t *placed, int32_t now)
{
    for (int32_t &slot : st.slots) {
        if (slot == -1)
            continue;
        // Slots can outlive the table they index, so a stale index is dropped before it is used.
        if (slot < 0 || slot >= btcriver_record_count || !placed) { // not a record of this table
            slot = -1;
            continue;
        }
        const btcriver_record &rec = btcriver_records[slot];
        // A clock that went back gives negative ages; they are bounded to keep the
        // arithmetic in range.
        const int64_t age = std::max<int64_t>(since(now, placed[slot]), -100000);
        if (age >= fade_ms) {
            slot = -1;
            continue;
        }
        if (!frame)
            continue;
        // Alpha falls from 64 to 0: at age 2500 it is 64 - 32 = 32. Negative ages raise it, hence
        // the cap at 255.
        const int32_t alpha = static_cast<int32_t>(std::min<int64_t>(64 - (64 * age) / fade_ms, 255));
        const int32_t d = static_cast<int32_t>(age / 100);
        const units a = split(rec.value);
        draw_pair(frame, rec.x + d, rec.y, 4 * a.whole, a.hundredths, alpha);
        const units b = split(rec.value2);
        // The value2 shape starts at least 50 pixels to the left and drifts left, while the first
        // drifts right, one pixel per 100 ms.
        draw_pair(frame, rec.x - d - rec.x_shift / 4 - 50, rec.y, 4 * b.whole, b.hundredths, alpha);
    }
}

} // namespace

void (*btcriver_midi_send)(uint32_t message) = send_to_output;

void btcriver_midi_note(btcriver_state &st, int first, int32_t v)
{
    const int32_t now = source_now_ms();
    v = std::max(v, 0); // the note formulas hold for v >= 0
    int voice = std::max(first, 0);
    while (voice <= 10 && st.drum_on_ms[voice] != -1)
        ++voice;
    // With no silent voice left, the first drum key is struck again and the stored times stay as
    // they are.
    if (voice > 10) {
        send(0x89, drum_keys[0], 80);
        send(0x99, drum_keys[0], 80);
        return;
    }
    st.drum_on_ms[voice] = now;
    // Velocity runs from 40 to 103: v = 50 gives 40 + 63 / 2 = 71.
    send(0x99, drum_keys[voice], 40 + std::min(127 * v / 100, 127) / 2);
    if (st.melody_on_ms != -1)
        send(0x80, st.melody_note, 0);
    // Keys stay within 60 to 75; v = 50 gives 62. The previous melodic note was ended above, since
    // only one key is remembered.
    st.melody_note = 60 + v % 16;
    send(0x90, st.melody_note, std::min(127 * v / 200, 127));
    st.melody_on_ms = now;
}

void btcriver_render(btcriver_state &st, uint32_t *frame, uint8_t row)
{
    const int32_t now = source_now_ms();
    if (frame)
        frame_clear(frame);
    // Runs before new notes start, so that expired voices are free for them.
    end_notes(st, now);

    const int32_t count = btcriver_records ? btcriver_record_count : 0;
    int32_t *placed = (btcriver_placed && row < btcriver_rows)
                          ? btcriver_placed + static_cast<size_t>(row) * btcriver_capacity
                          : nullptr;
    const int64_t elapsed = since(now, st.start_ms);
    int32_t n = std::max(st.next_record, 0);
    for (; n < count; ++n) {
        const btcriver_record &rec = btcriver_records[n];
        // With base 100, a record at second 103 with offset 493 is due 3493 ms into the pass.
        const int64_t due = (static_cast<int64_t>(rec.time) - st.base_time) * 1000 + rec.offset_ms;
        // Stops at the first record not yet due, so later ones wait even if their times are
        // earlier.
        if (due >= elapsed)
            break;
        const units u = split(rec.value);
        if (frame)
            draw_pair(frame, rec.x, rec.y, 4 * u.whole, u.hundredths, 255);
        if (row == 2)
            transaction_notes(st, rec);
        if (placed)
            for (int32_t &slot : st.slots)
                if (slot == -1) {
                    // When no slot is free, the record has had its one bright frame and does not
                    // fade.
                    slot = n;
                    placed[n] = now;
                    break;
                }
    }

    fade_slots(st, frame, placed, now);

    // A finished pass restarts from record 0 at the current clock; occupied slots keep fading into
    // the new pass.
    if (n >= count) {
        st.next_record = 0;
        st.start_ms = now;
        st.base_time = count > 0 ? btcriver_records[0].time : 0;
    } else {
        st.next_record = n;
    }

    if (row == 1 && now > st.next_logo_ms) {
        if (frame && btcriver_logo.type == 2)
            img_blit_add_scaled(frame, 0, 0, btcriver_logo.width, btcriver_logo.height, &btcriver_logo, 0, 0, 128);
        const int32_t r = sys_rand();
        // r = 1234 puts the next flash 5000 + 12340 = 17340 ms ahead.
        st.next_logo_ms = static_cast<int32_t>(static_cast<int64_t>(now) + 5000 + 10 * (r % 60000));
        btcriver_midi_note(st, 9, 200);
    }
}
