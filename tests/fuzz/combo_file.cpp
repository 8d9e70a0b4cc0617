// Fuzz target: combo files. Each input is the one ".cmb" of the data folder, loaded through
// channel 0's state into the slots; every slot it fills is written out again, each line
// within the writer's bound.
#include "core/decks.h"
#include "core/frames.h"
#include "posteffects/combos.h"
#include "posteffects/posteffects.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

void check_line(void *, const char *line)
{
    if (std::strlen(line) >= static_cast<size_t>(pfx_line_max))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready)
        return 0;
    std::filesystem::create_directories("dat/wendarolith/combos");
    fuzz_private_folder::write_input("dat/wendarolith/combos/f.cmb", data, size);

    const frame_size saved_size = render_size;
    const deck_pfx_glue saved_glue = deck_pfx_channels;
    render_size = {64, 48};
    static pfx_state channel0;
    pfx_state_set_defaults(&channel0, 64, 48);
    deck_pfx_channels.channels[0] = &channel0;
    deck_pfx_channels.state_size = sizeof(pfx_state);

    combos_load_all();
    for (int slot = 0; slot <= combo_default_slot; ++slot)
        if (combo_slots[slot].state)
            combo_write(*combo_slots[slot].state, combo_slots[slot].name, combo_slots[slot].description, slot,
                        "010101-000000", check_line, nullptr);
    combo_slots_clear();

    deck_pfx_channels = saved_glue;
    render_size = saved_size;
    lens_level = twirl_level = 64;
    return 0;
}
