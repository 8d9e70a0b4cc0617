// Fuzz target of the poemviz source's list, texts and fonts and of its state lines. The
// input's parts (separated by lines "=="): "poemviz\list.txt", the texts "poemviz\night.txt" and
// "poemviz\river.txt", a font "fonts\f.ttf" (none when empty), then state lines, the "load"
// line among them. The fonts folder also holds DejaVu fonts as poemviz_serif.ttf and
// poemviz_sans.ttf. The source loads the list, a deck reads the lines, the four layout
// keys, Q, W and Ctrl with a text's key choose layouts and texts, and time steps and
// renders fly the words.
#include "gfx/truetype.h"
#include "sources/module_procs.h"
#include "sources/poemviz/poemviz.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>

namespace {

bool ready()
{
    return fuzz_module_files::enter() && fuzz_module_files::put_font("fonts\\poemviz_serif.ttf", "DejaVuSerif.ttf") &&
           fuzz_module_files::put_font("fonts\\poemviz_sans.ttf", "DejaVuSans.ttf");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = ready();
    if (!entered)
        return 0;
    const auto parts = fuzz_input_parts::split(data, size, 5);
    fuzz_module_files::put("poemviz\\list.txt", parts[0]);
    fuzz_module_files::put("poemviz\\night.txt", parts[1]);
    fuzz_module_files::put("poemviz\\river.txt", parts[2]);
    fuzz_module_files::remove("fonts\\f.ttf");
    if (!parts[3].empty())
        fuzz_module_files::put("fonts\\f.ttf", parts[3]);
    // Faces stay cached by name: a fresh cache reads this input's font.
    font_truetype_release();
    font_truetype_init();
    {
        source_env env(64, 48);
        source_deck deck(env, poemviz_proc, 0);
        deck.load("poemviz");
        deck.reset();
        fuzz_module_files::read_lines(deck, parts[4]);
        deck.key_down('R', source_deck::lctrl);
        for (uint8_t key : {'1', '2', 'W', '3', '4', 'Q'}) {
            deck.key_down(key);
            env.set_clock(env.clock() + 40);
            deck.time_step(40);
            deck.render();
        }
        deck.mouse(10, 10, 1);
        deck.render();
        deck.write_state();
        deck.send(module_msg_shutdown);
    }
    return 0;
}
