// Fuzz target of the vectvid source's vector videos. The input's parts (separated by lines "=="):
// "demos\400pins\aviplay.vec", "demos\400pins\aviplay3.vec" and the model
// "demos\400pins\lotus.3d". The source loads and indexes both videos; a deck plays each by
// key through time steps and renders before, during and after the triangles move towards
// the lotus's faces, then reads "vid" lines.
#include "sources/module_procs.h"
#include "sources/vectvid/vectvid.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = fuzz_module_files::enter();
    if (!entered)
        return 0;
    const auto parts = fuzz_input_parts::split(data, size, 3);
    fuzz_module_files::put("demos\\400pins\\aviplay.vec", parts[0]);
    fuzz_module_files::put("demos\\400pins\\aviplay3.vec", parts[1]);
    fuzz_module_files::put("demos\\400pins\\lotus.3d", parts[2]);
    {
        source_env env(64, 48);
        source_deck deck(env, vectvid_proc, 2);
        deck.load("vectvid");
        env.set_clock(0);
        deck.reset();
        for (uint8_t key : {'1', '2'}) {
            env.set_clock(0);
            deck.key_down(key);
            for (int32_t ms : {0, 20, 3000, 6000, 8000, 30000}) {
                env.set_clock(ms);
                deck.time_step(ms % 256 ? static_cast<uint8_t>(ms % 256) : 40);
                deck.render();
            }
        }
        deck.read_lines({"vid,1", "vid,-3", "vid,7"});
        deck.render();
        deck.send(module_msg_shutdown);
    }
    return 0;
}
