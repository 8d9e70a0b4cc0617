// Fuzz target: the emulated PC's BIOS image. Each input is written as "bios" in a private
// folder (an "hd.img" of 1 MB beside it) and the machine, emptied first, is reset from it:
// the image's table directory drives the instruction decoder, its code runs. Two slices
// run, with a key pushed between them, and the text screen is drawn at a render size of
// 200 x 150, so that the drawing is cut to a frame smaller than the screen.
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/msdos/msdos.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void no_console(uint8_t) {}

bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    coltab_fill_default();
    render_size = {200, 150};
    msdos_console_out = no_console;
    FILE *hd = std::fopen("hd.img", "wb");
    if (!hd)
        return false;
    const bool sized = std::fseek(hd, (1 << 20) - 1, SEEK_SET) == 0 && std::fputc(0, hd) == 0;
    std::fclose(hd);
    return sized;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter();
    if (!ready)
        return 0;
    fuzz_private_folder::write_input("bios", data, size);
    std::memset(&msdos_pc, 0, sizeof msdos_pc);
    msdos_reset();
    msdos_cpu_run();
    msdos_key_push('a', 30, 0, 0);
    std::vector<uint32_t> frame(static_cast<size_t>(200) * 151, 0);
    msdos_render(frame.data());
    return 0;
}
