// Fuzz target: the slider's bank list, its banks' picture lists and the bank thumbnail
// cache, then the banks played. The input holds five parts (tests/fuzz/input_parts.h):
// "slider\list.txt", "slider\a\list.txt", "slider\b\list.txt", the picture
// "slider\a\p.tga" and the cached thumbnail of a bank whose first picture is p.tga
// ("slider\a\p_t.tga"). Beside them every bank folder a, b holds a valid 8 x 6 picture
// q.tga. Message 0 runs as with the GUI on a display, so the thumbnails are read or made
// and written; then every playable bank plays in deck rows 0 and 1 (list and random order,
// the three transitions, scroll on and off) at a render size of 16 x 12.
#include "core/engine_settings.h"
#include "core/frames.h"
#include "gfx/resample.h"
#include "gfx/scale.h"
#include "gfx/tables.h"
#include "sources/slider/slider.h"
#include "tests/fuzz/input_parts.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An uncompressed 24-bit TGA of 8 x 6 pixels, rows bottom-up, a colour ramp.
std::string small_tga()
{
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = 8;
    t[14] = 6;
    t[16] = 24;
    for (int i = 0; i < 8 * 6; ++i)
        t += {static_cast<char>(i * 5), static_cast<char>(i * 3), static_cast<char>(255 - i)};
    return t;
}

bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    coltab_fill_default();
    gfxlib_bilinear_weights_fill();
    bilinear_weights_init();
    render_size = {16, 12};
    engine_settings.gui_shown = 1;
    return true;
}

void play(int32_t bank, uint32_t row, std::vector<uint32_t> &frame)
{
    slider_state st;
    slider_defaults(st);
    slider_bank_start(st, bank);
    const int32_t steps[] = {0, 20, 255, 1, 40, 255, 255, 7};
    for (uint8_t transition = 0; transition < 3; ++transition) {
        slider_banks[bank].transition = transition;
        st.scroll = transition != 1;
        for (int32_t ms : steps) {
            slider_time_step(st, row, ms);
            slider_render(st, frame.data(), row);
        }
    }
    // A clock set from outside and shifted by the touchpad's offsets.
    slider_line_read("time,-7", st);
    st.speed_offset = -320;
    st.position_offset = -1;
    slider_time_step(st, row, 20);
    slider_render(st, frame.data(), row);
    slider_records_empty(st, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter();
    if (!ready)
        return 0;
    std::error_code ec;
    std::filesystem::remove_all("dat", ec);
    const std::vector<std::string_view> parts = fuzz_input_parts::split(data, size, 5);
    fuzz_input_parts::write("dat/slider/list.txt", parts[0]);
    fuzz_input_parts::write("dat/slider/a/list.txt", parts[1]);
    fuzz_input_parts::write("dat/slider/b/list.txt", parts[2]);
    fuzz_input_parts::write("dat/slider/a/p.tga", parts[3]);
    fuzz_input_parts::write("dat/slider/a/p_t.tga", parts[4]);
    const std::string q = small_tga();
    fuzz_input_parts::write("dat/slider/a/q.tga", q);
    fuzz_input_parts::write("dat/slider/b/q.tga", q);

    slider_load();
    std::vector<uint32_t> frame(static_cast<size_t>(16) * 13, 0);
    for (int32_t bank = 0; bank < slider_bank_count; ++bank)
        if (slider_bank_playable(bank))
            for (uint32_t row : {0u, 1u})
                play(bank, row, frame);
    return 0;
}
