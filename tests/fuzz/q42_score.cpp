// Fuzz target: q42's score "demos\q42\inst.dat" and the figures it drives. Each input is
// read as the score file twice: as it stands (a file shorter than the 280,248 bytes of a
// score gives an empty score), and repeated end to end up to exactly that size, so that a
// few records of the input make a whole score. The whole score then plays in deck row 0 at
// a render size of 64 x 48: a reset, then renders at clock times that bring the records
// due bit by bit and at last all of them, with 1, 3 and 256 steps a render.
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/q42/q42.h"
#include "tests/fuzz/input_parts.h"
#include "tests/fuzz/private_folder.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

int32_t clock_ms = 0;

int32_t now_ms()
{
    return clock_ms;
}

bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    coltab_fill_default();
    source_links = {now_ms, nullptr, nullptr};
    render_size = {64, 48};
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter();
    if (!ready)
        return 0;
    const char *score = "dat/demos/q42/inst.dat";
    fuzz_input_parts::write(score, std::string_view(reinterpret_cast<const char *>(data), size));
    q42_load();
    if (size == 0)
        return 0;
    std::string whole(q42_score_bytes, '\0');
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = static_cast<char>(data[i % size]);
    fuzz_input_parts::write(score, whole);
    q42_load();

    clock_ms = 0;
    module_msg reset{};
    reset.row = 0;
    q42_reset(&reset);
    q42_state st = q42_working;
    std::vector<uint32_t> frame(static_cast<size_t>(64) * 49, 0);
    const struct {
        int32_t clock, steps;
    } renders[] = {{0, 1}, {20, 1}, {120, 3}, {1000, 3}, {60000, 256}, {3600000, 1}, {INT32_MAX, 3}, {INT32_MAX, 256}};
    for (const auto &r : renders) {
        clock_ms = r.clock;
        st.steps = r.steps;
        q42_render(st, q42_rows[0], frame.data());
    }
    return 0;
}
