// Fuzz target: tomel's scene file. Each input is written as "izoload.dat" in the data
// folder of a private folder and read into the voxel world (256^3 cells, made once) and the
// working state's palette, as the editor's "l" command reads it; the world is then drawn at
// a render size of 320 x 240, so that the loaded sizes, colours and palette reach the box
// drawing. Each run clears and scans the whole world, so runs are slow (tenths of a second).
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/tomel/tomel.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    coltab_fill_default();
    render_size = {320, 240};
    std::error_code ec;
    std::filesystem::create_directories("dat", ec);
    return tomel_world_create();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter();
    if (!ready)
        return 0;
    fuzz_private_folder::write_input("dat/izoload.dat", data, size);
    tomel_reset();
    scene_file_load(tomel_working);
    tomel_state inst = tomel_working;
    std::vector<uint32_t> frame(static_cast<size_t>(320) * 241, 0);
    tomel_render(inst, frame.data());
    return 0;
}
