// Fuzz target of picblur's folder and bank lists. With "picblur_dir=p", the input's parts
// (separated by lines "==") are the top list "pictures\p\list.txt", the bank lists
// "pictures\p\sea\list.txt" and "pictures\p\sky\list.txt", then state lines ("load" and
// "pic" among them). The folders hold stills (a.tga, sea\s.tga, sky\k.tga, and a 2 x 2
// colour-mapped m.tga in the top folder and in sky\), an animation anim.gif and a browse
// folder shots\ with a JPEG (the readers' seeds). The source loads the table; a deck reads
// the lines, picks banks and pictures by key (also the browse steps), and renders, loading
// pictures on first use and releasing them.
#include "core/config.h"
#include "gfx/imgcache.h"
#include "sources/module_procs.h"
#include "sources/picblur/picblur.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>
#include <filesystem>

namespace {

bool ready()
{
    if (!fuzz_module_files::enter())
        return false;
    using fuzz_module_files::flat_tga;
    using fuzz_module_files::put;
    put("pictures\\p\\a.tga", flat_tga(8, 6, 0x204080));
    put("pictures\\p\\sea\\s.tga", flat_tga(80, 20, 0x0000FF));
    put("pictures\\p\\sky\\k.tga", flat_tga(6, 9, 0x80, true));
    put("pictures\\p\\m.tga", tga_colour_mapped(2, 2));
    put("pictures\\p\\sky\\m.tga", tga_colour_mapped(2, 2));
    std::error_code ec;
    const std::string corpus = std::string(WL_SOURCE_DIR) + "/tests/fuzz/corpus/";
    std::filesystem::create_directories(sys_data_file_path("pictures\\p\\shots"), ec);
    std::filesystem::copy_file(corpus + "gif/animated.gif", sys_data_file_path("pictures\\p\\anim.gif"), ec);
    std::filesystem::copy_file(corpus + "jpeg/grey.jpg", sys_data_file_path("pictures\\p\\shots\\1.jpg"), ec);
    std::filesystem::copy_file(corpus + "jpeg/rgb420.jpg", sys_data_file_path("pictures\\p\\shots\\2.jpg"), ec);
    return !ec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = ready();
    if (!entered)
        return 0;
    const auto parts = fuzz_input_parts::split(data, size, 4);
    fuzz_module_files::put("pictures\\p\\list.txt", parts[0]);
    fuzz_module_files::put("pictures\\p\\sea\\list.txt", parts[1]);
    fuzz_module_files::put("pictures\\p\\sky\\list.txt", parts[2]);
    const config_store saved = config_table;
    config_add_line("picblur_dir=p");
    imgcache_reset();
    {
        source_env env(64, 48);
        source_deck deck(env, picblur_proc, 0);
        deck.load("picblur");
        deck.reset();
        fuzz_module_files::read_lines(deck, parts[3]);
        const struct {
            uint8_t key, modifiers;
        } keys[] = {{'3', 0}, {'W', 0}, {'A', source_deck::lctrl}, {'W', source_deck::lalt},
                    {'4', 0}, {'Q', source_deck::lalt}, {'Q', 0}, {'0', 0}};
        for (const auto &k : keys) {
            deck.key_down(k.key, k.modifiers);
            deck.time_step(40);
            deck.render();
        }
        deck.write_state();
        deck.send(module_msg_close);
    }
    config_table = saved;
    picblur_forget();
    picblur_frames_free();
    imgcache_reset();
    return 0;
}
