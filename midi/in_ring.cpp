// The MIDI-in ring and its producer, the MIDI input callback.
#include "midi/midi.h"
#include "midi/midi_internal.h"

#include "core/config.h"

// Carries controller messages from the MIDI input callback to the frame step without a lock. The
// callback owns the write index and midi_in_ring_take the read index; each names the slot last
// written or last taken, so equal indexes mean empty. Repeated messages of one controller are
// merged into the newest entry while it is still unread, which keeps a fast knob from filling the
// ring.
midi_in_ring_block midi_in_ring = {};
std::atomic<int32_t> midi_in_clock_ms{0};
std::atomic<uint8_t> midi_in_enabled{1};

namespace {

// Wrapping by mask requires midi_ring_size to be a power of two.
constexpr int32_t ring_mask = midi_ring_size - 1;

// Adds an entry unless the ring is full.
void ring_append(int32_t w, uint32_t now, uint8_t controller, uint8_t value, uint8_t device)
{
    midi_in_ring_block &r = midi_in_ring;
    const int32_t next = (w + 1) & ring_mask;
    // One slot stays unused, since a full ring would otherwise look empty. A message that finds
    // the ring full is dropped.
    if (next == r.read_index.load(std::memory_order_acquire))
        return;
    r.time[next] = now;
    r.controller[next] = controller;
    r.device[next] = device;
    r.value[next].store(value, std::memory_order_relaxed);
    // Stored last, with release, so that a consumer seeing the new index also sees the slot's
    // fields.
    r.write_index.store(next, std::memory_order_release);
}

} // namespace

void midi_in_ring_clear()
{
    midi_in_ring_block &r = midi_in_ring;
    for (int32_t i = 0; i < midi_ring_size; ++i) {
        r.time[i] = 0;
        r.controller[i] = 0;
        r.device[i] = 0;
        r.value[i].store(midi_ring_taken, std::memory_order_relaxed);
    }
    r.read_index.store(0, std::memory_order_relaxed);
    r.write_index.store(0, std::memory_order_release);
}

void midi_in_callback(uint32_t message, uint32_t instance)
{
    if (!midi_in_enabled.load(std::memory_order_relaxed))
        return;
    // Without this key the input switches itself off, and later messages stop at the first test.
    if (!config_has("interactive")) {
        midi_in_enabled.store(0, std::memory_order_relaxed);
        return;
    }
    const auto status = static_cast<uint8_t>(message);
    const auto controller = static_cast<uint8_t>(message >> 8);
    const auto value = static_cast<uint8_t>(message >> 16 & 0x7F);

    const int32_t pad = launchpad_device.load(std::memory_order_relaxed);
    if (pad != -1 && static_cast<uint32_t>(pad) == instance) {
        launchpad_midi_in(status, controller, value);
        return;
    }

    // Only this thread writes the write index: its own value needs no ordering.
    midi_in_ring_block &r = midi_in_ring;
    const int32_t w = r.write_index.load(std::memory_order_relaxed);
    const auto now = static_cast<uint32_t>(midi_in_clock_ms.load(std::memory_order_relaxed));
    uint8_t newest = r.value[w].load(std::memory_order_acquire);
    // Both tests are needed: the consumer marks the value taken before it moves the read index, so
    // in between the index alone would still show the entry as unread.
    const bool unread = w != r.read_index.load(std::memory_order_acquire) && newest != midi_ring_taken;
    if (unread && r.controller[w] == controller) {
        // Steps are fixed, not measured from the entry: 105 and 119 share step 5, while 119 and
        // 120 fall into steps 5 and 6. In a later step an equal value is dropped and a different
        // one gets its own entry.
        if (r.time[w] / 20 == now / 20) {
            // Same 20 ms step: the value is replaced, unless the consumer takes the entry
            // first, in which case the message needs an entry of its own.
            if (r.value[w].compare_exchange_strong(newest, value, std::memory_order_acq_rel))
                return;
        } else if (newest == value) {
            return;
        }
    }
    ring_append(w, now, controller, value, static_cast<uint8_t>(instance));
}

bool midi_in_ring_take(uint8_t *controller, uint8_t *value, uint8_t *device, uint32_t *time_ms)
{
    midi_in_ring_block &r = midi_in_ring;
    const int32_t read = r.read_index.load(std::memory_order_relaxed);
    if (read == r.write_index.load(std::memory_order_acquire))
        return false;
    const int32_t slot = (read + 1) & ring_mask;
    *controller = r.controller[slot];
    if (device)
        *device = r.device[slot];
    if (time_ms)
        *time_ms = r.time[slot];
    *value = r.value[slot].exchange(midi_ring_taken, std::memory_order_acq_rel);
    // Moved after the fields are copied, as it hands the slots behind it back to the producer.
    r.read_index.store(slot, std::memory_order_release);
    return true;
}
