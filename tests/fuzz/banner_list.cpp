// Fuzz target of the banner source's list, texts and fonts and of its state lines. The
// input's parts (separated by lines "=="): "banner\list.txt", the texts "banner\welcome.txt" and
// "banner\greeting.txt", a font "banner\f.ttf" (none when empty), then state lines, the
// "load" line among them, which takes a list line. The folder also holds DejaVu fonts as
// sans.ttf, serif.ttf and mono.ttf. The source loads the list, a deck reads the lines, keys
// select and show banners, and renders type them in at several engine times.
#include "gfx/truetype.h"
#include "sources/banner/banner.h"
#include "sources/module_procs.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>

namespace {

bool ready()
{
    return fuzz_module_files::enter() && fuzz_module_files::put_font("banner\\sans.ttf", "DejaVuSans-Bold.ttf") &&
           fuzz_module_files::put_font("banner\\serif.ttf", "DejaVuSerif.ttf") &&
           fuzz_module_files::put_font("banner\\mono.ttf", "DejaVuSansMono.ttf");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = ready();
    if (!entered)
        return 0;
    const auto parts = fuzz_input_parts::split(data, size, 5);
    fuzz_module_files::put("banner\\list.txt", parts[0]);
    fuzz_module_files::put("banner\\welcome.txt", parts[1]);
    fuzz_module_files::put("banner\\greeting.txt", parts[2]);
    fuzz_module_files::remove("banner\\f.ttf");
    if (!parts[3].empty())
        fuzz_module_files::put("banner\\f.ttf", parts[3]);
    // Faces stay cached by name: a fresh cache reads this input's font.
    font_truetype_release();
    font_truetype_init();
    {
        source_env env(64, 48);
        source_deck deck(env, banner_proc, 1);
        deck.load("banner");
        deck.reset();
        fuzz_module_files::read_lines(deck, parts[4]);
        for (uint8_t key : {'1', 'S', '2'}) {
            deck.key_down(key);
            for (int32_t ms : {0, 150, 2000}) {
                env.set_clock(ms);
                deck.render();
            }
        }
        deck.write_state();
        deck.send(module_msg_shutdown);
    }
    banner_release_entries();
    return 0;
}
