// Fuzz target of btcriver's data file: the input is "btcriver\data.csv". The source loads it
// (with a small logo), and decks on rows 0, 1 and 2 (the row that flashes the logo and the
// one that plays notes) reset and render at engine times running through several seconds,
// so the records come due, take slots, spread and fade.
#include "sources/btcriver/btcriver.h"
#include "sources/module_procs.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>

namespace {

bool ready()
{
    if (!fuzz_module_files::enter())
        return false;
    fuzz_module_files::put("btcriver\\logo.tga", fuzz_module_files::flat_tga(12, 8, 0xFFCC00));
    btcriver_midi_send = [](uint32_t) {};
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = ready();
    if (!entered)
        return 0;
    fuzz_module_files::put("btcriver\\data.csv", std::string_view(reinterpret_cast<const char *>(data), size));
    {
        source_env env(64, 48);
        source_deck loader(env, btcriver_proc, 0);
        loader.load("btcriver");
        for (uint8_t row = 0; row < 3; ++row) {
            source_deck deck(env, btcriver_proc, row);
            env.set_clock(0);
            deck.reset();
            for (int32_t ms : {0, 300, 1100, 2500, 4000, 9000, 30000}) {
                env.set_clock(ms);
                deck.render();
            }
        }
    }
    return 0;
}
