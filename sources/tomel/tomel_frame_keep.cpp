// The tomel source's last frame per deck row: a world that stands still under a view that
// stands still gives the same picture every render, so the picture is drawn once and copied
// after that.
#include "sources/tomel/tomel.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kept_rows = 7;

// The bytes of the instance's scratch entry, which every render writes: they are not part of
// what a frame is drawn from.
constexpr size_t scratch_at[3] = {
    offsetof(tomel_state, palette) + (0 * tomel_palette_entries + tomel_scratch_entry) * 3,
    offsetof(tomel_state, palette) + (1 * tomel_palette_entries + tomel_scratch_entry) * 3,
    offsetof(tomel_state, palette) + (2 * tomel_palette_entries + tomel_scratch_entry) * 3,
};

// Everything a render's picture follows.
struct drawn_from {
    uint64_t world_version;
    const tomel_cell *world;
    frame_size size;
    source_draw_calls draw;
    unsigned char state[sizeof(tomel_state)]; // the instance, its scratch entry zeroed
};
// No padding: two of them compare byte by byte.
static_assert(sizeof(drawn_from) ==
              sizeof(uint64_t) + sizeof(tomel_cell *) + sizeof(frame_size) + sizeof(source_draw_calls) +
                  sizeof(tomel_state));

drawn_from now(const tomel_state &inst)
{
    drawn_from d{};
    d.world_version = tomel_world_version();
    d.world = tomel_world;
    d.size = render_size;
    d.draw = source_draw;
    std::memcpy(d.state, &inst, sizeof inst);
    for (size_t at : scratch_at)
        std::memset(d.state + at, 0, 3);
    return d;
}

struct kept_frame {
    bool valid = false;
    drawn_from from{};
    std::vector<uint32_t> pixels;
    unsigned char scratch[3][3]{}; // the scratch entry as the render left it
};

// One per deck row: the decks of different rows may render at once, on different threads.
kept_frame kept[kept_rows];

} // namespace

void tomel_render_row(uint32_t row, tomel_state &inst, uint32_t *frame)
{
    if (row >= kept_rows || !frame || !tomel_world) {
        tomel_render(inst, frame);
        return;
    }
    kept_frame &k = kept[row];
    const drawn_from d = now(inst);
    const size_t pixels = static_cast<size_t>(d.size.width) * static_cast<size_t>(d.size.height);
    auto *bytes = reinterpret_cast<unsigned char *>(&inst);
    if (k.valid && std::memcmp(&k.from, &d, sizeof d) == 0) {
        std::memcpy(frame, k.pixels.data(), pixels * 4);
        for (int s = 0; s < 3; ++s)
            std::memcpy(bytes + scratch_at[s], k.scratch[s], 3);
        sys_srand(123); // as the render leaves the generator
        return;
    }
    tomel_render(inst, frame);
    k.pixels.assign(frame, frame + pixels);
    k.from = d;
    for (int s = 0; s < 3; ++s)
        std::memcpy(k.scratch[s], bytes + scratch_at[s], 3);
    k.valid = true;
}
