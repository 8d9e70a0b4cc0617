// Fuzz target of the noise and twister picture lists. The input's first byte picks the
// source (bit 0) and for noise whether the key "noise_list" names the list (bit 1); the rest
// up to a line "==" is the list, after it the "noise_list" value, then state lines (one a
// line). The source loads the list, a deck reads the lines, steps and renders.
// noise's folder holds a picture of the frame's size, a narrower one that is scaled to the
// frame width, a low one that is refused, an 8-bit one and a tall one; twister's holds a
// 1024 x 1024 picture and a smaller one; both hold a 2 x 2 colour-mapped "mapped.tga".
// Twister's shading is built once at start from a pattern (reading the 1536 x 1536 file
// each time would make each run slow), so its loads find no "d.tga" and the target marks
// the tables ready again to draw the list's pictures.
#include "core/config.h"
#include "gfx/imgcache.h"
#include "sources/module_procs.h"
#include "sources/noise/noise.h"
#include "sources/twister/twister.h"
#include "tests/fuzz/module_files.h"
#include "tests/support/source_harness.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool ready()
{
    if (!fuzz_module_files::enter())
        return false;
    using fuzz_module_files::flat_tga;
    using fuzz_module_files::put;
    put("noise\\wide.tga", flat_tga(64, 48, 0x336699));
    put("noise\\narrow.tga", flat_tga(32, 40, 0x996633));
    put("noise\\low.tga", flat_tga(80, 6, 0x123456));
    put("noise\\grey.tga", flat_tga(64, 48, 0x80, true));
    put("noise\\tall.tga", flat_tga(64, 300, 0x654321));
    put("twister\\t.tga", flat_tga(1024, 1024, 0x102030));
    put("twister\\small.tga", flat_tga(16, 16, 0x302010));
    put("noise\\mapped.tga", tga_colour_mapped(2, 2));
    put("twister\\mapped.tga", tga_colour_mapped(2, 2));
    std::vector<uint8_t> shade(1536 * 1536);
    for (size_t i = 0; i < shade.size(); ++i)
        shade[i] = static_cast<uint8_t>(i % 1536 + 2 * (i / 1536));
    twister_tables_build(shade.data());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool entered = ready();
    if (!entered || size < 1)
        return 0;
    const bool twister = data[0] & 1;
    const auto parts = fuzz_input_parts::split(data + 1, size - 1, 3);
    const config_store saved = config_table;
    imgcache_reset();
    if (twister) {
        fuzz_module_files::put("twister\\list.txt", parts[0]);
        // At most two 4 MiB pictures for one input.
        twister_pictures.cap = 2;
    } else {
        fuzz_module_files::put("noise\\list.txt", parts[0]);
        if (data[0] & 2)
            config_add_line(("noise_list=" + std::string(parts[1].substr(0, 200))).c_str());
    }
    {
        source_env env(64, 48);
        source_deck deck(env, twister ? twister_proc : noise_proc, 0);
        deck.load(twister ? "twister" : "noise");
        if (twister)
            twister_ready = true;
        deck.send(module_msg_all_loaded);
        deck.reset();
        fuzz_module_files::read_lines(deck, parts[2]);
        for (int frame = 0; frame < 3; ++frame) {
            env.set_clock(frame * 40);
            deck.time_step(40);
            deck.render();
        }
    }
    config_table = saved;
    imgcache_reset();
    if (twister)
        twister_forget_pictures();
    else
        noise_forget_pictures();
    return 0;
}
