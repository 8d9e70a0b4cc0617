// Fuzz target of the picture-list reader that alfapic, rotozoom and picliner share
// (sources/kit/list_file.h): the input's first byte picks the module (and for picliner
// whether the key "picliner_list" names the list), the rest up to a line "==" is the list,
// and after it picliner's "picliner_list" value. The module loads the list, collects the
// registered pictures, and a deck steps through them and renders. The module's folder
// holds a 32-bit picture smaller than the frame, a larger one and an 8-bit one.
#include "core/config.h"
#include "gfx/imgcache.h"
#include "sources/alfapic/alfapic.h"
#include "sources/kit/list_file.h"
#include "sources/module_procs.h"
#include "sources/picliner/picliner.h"
#include "sources/rotozoom/rotozoom.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>
#include <string>

namespace {

struct module {
    const char *name;
    module_proc proc;
    source_picture_list *list;
};

const module modules[] = {
    {"alfapic", alfapic_proc, &alfapic_pictures},
    {"rotozoom", rotozoom_proc, &rotozoom_pictures},
    {"picliner", picliner_proc, &picliner_photos},
};

bool ready()
{
    if (!fuzz_module_files::enter())
        return false;
    for (const module &m : modules) {
        const std::string folder = std::string(m.name) + "\\";
        fuzz_module_files::put(folder + "a.tga", fuzz_module_files::flat_tga(8, 6, 0x204080));
        fuzz_module_files::put(folder + "big.tga", fuzz_module_files::flat_tga(70, 50, 0x806040));
        fuzz_module_files::put(folder + "g.tga", fuzz_module_files::flat_tga(5, 3, 0x90, true));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = ready();
    if (!entered || size < 1)
        return 0;
    const module &m = modules[data[0] % 3];
    const auto parts = fuzz_input_parts::split(data + 1, size - 1, 2);
    const std::string folder = std::string(m.name) + "\\";
    fuzz_module_files::put(folder + "list.txt", parts[0]);

    const config_store saved = config_table;
    if (m.proc == picliner_proc && (data[0] & 8))
        config_add_line(("picliner_list=" + std::string(parts[1].substr(0, 200))).c_str());
    m.list->count = 0;
    {
        source_env env(64, 48);
        source_deck deck(env, m.proc, 1);
        deck.load(m.name);
        deck.send(module_msg_all_loaded);
        deck.reset();
        for (int frame = 0; frame < 3; ++frame) {
            deck.key_down(frame == 1 ? 'Q' : 'W');
            deck.key_down('S');
            deck.store_working();
            env.set_clock(frame * 40);
            deck.time_step(40);
            deck.render();
        }
    }
    config_table = saved;
    m.list->count = 0;
    imgcache_reset();
    source_list_file_forget();
    return 0;
}
