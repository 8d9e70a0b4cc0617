// Fuzz target of mk-3d's model list. The input's parts (separated by lines "=="):
// "3dview\list.txt", the models "3dview\f.3d" and "3dview\f.3ds", then state lines. The
// folder also holds a triangle and a cube (the model readers' seeds). The source loads the
// list with its keyframe families, takes a registered texture, and a deck reads the lines,
// steps through models, textures and passes by key and renders at several engine times, so
// that families play their poses.
#include "gfx/imgcache.h"
#include "sources/mk3d/mk3d.h"
#include "sources/module_procs.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>
#include <filesystem>

namespace {

picture texture{};

bool ready()
{
    if (!fuzz_module_files::enter())
        return false;
    std::error_code ec;
    const std::string corpus = std::string(WL_SOURCE_DIR) + "/tests/fuzz/corpus/";
    std::filesystem::create_directories(sys_data_file_path("3dview"), ec);
    std::filesystem::copy_file(corpus + "model3d/triangle.3d", sys_data_file_path("3dview\\triangle.3d"), ec);
    std::filesystem::copy_file(corpus + "model3ds/cube.3ds", sys_data_file_path("3dview\\cube.3ds"), ec);
    return !ec && img_alloc_rgba(&texture, 16, 16) == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = ready();
    if (!entered)
        return 0;
    const auto parts = fuzz_input_parts::split(data, size, 4);
    fuzz_module_files::put("3dview\\list.txt", parts[0]);
    fuzz_module_files::put("3dview\\f.3d", parts[1]);
    fuzz_module_files::put("3dview\\f.3ds", parts[2]);
    imgcache_reset();
    imgcache_register(&texture, "texture", "fuzz");
    {
        source_env env(64, 48);
        source_deck deck(env, mk3d_proc, 1);
        deck.load("mk-3d");
        deck.send(module_msg_all_loaded);
        env.set_clock(0);
        deck.reset();
        fuzz_module_files::read_lines(deck, parts[3]);
        for (uint8_t key : {'W', 'R', 'S', 'F', 'T', 'W', 'Y', 'M'}) {
            deck.key_down(key);
            env.set_clock(env.clock() + 250);
            deck.time_step(40);
            deck.render();
        }
        deck.write_state();
        deck.send(module_msg_close);
    }
    imgcache_reset();
    return 0;
}
