// Fuzz target of geoplay's list and line recordings. The input's parts (separated by lines "=="):
// "geoplay\list.txt", the recordings "geoplay\tide.vec" and "geoplay\moss.vec", then state
// lines. The source loads the list and indexes the recordings; decks on rows 0 and 5 (one
// that remembers positions, one that does not) read the lines, switch between strokes and
// grid and between videos by key, and play them back and forth through time steps and
// renders.
#include "sources/geoplay/geoplay.h"
#include "sources/module_procs.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = fuzz_module_files::enter();
    if (!entered)
        return 0;
    const auto parts = fuzz_input_parts::split(data, size, 4);
    fuzz_module_files::put("geoplay\\list.txt", parts[0]);
    fuzz_module_files::put("geoplay\\tide.vec", parts[1]);
    fuzz_module_files::put("geoplay\\moss.vec", parts[2]);
    {
        source_env env(64, 48);
        source_deck loader(env, geoplay_proc, 0);
        loader.load("geoplay");
        for (uint8_t row : {0, 5}) {
            source_deck deck(env, geoplay_proc, row);
            deck.reset();
            fuzz_module_files::read_lines(deck, parts[3]);
            for (uint8_t key : {'2', 'W', '1', 'W', 'Q', '2'}) {
                deck.key_down(key);
                for (uint8_t step : {40, 255, 100}) {
                    deck.time_step(step);
                    deck.render();
                }
            }
            deck.write_state();
        }
    }
    return 0;
}
