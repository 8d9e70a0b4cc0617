// Tables of a colour byte after many equal opaque blends at a low table row, made by composing
// the one-blend map with itself.
#include "sources/picliner/picliner_repeat_table.h"

#include "gfx/builtin_blend.h"
#include "sources/picliner/picliner_suffix_lanes.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

using byte_map = std::array<uint8_t, 256>;

// first after second: d -> first[second[d]].
byte_map composed(const byte_map &first, const byte_map &second)
{
    byte_map out{};
    for (size_t d = 0; d < 256; ++d)
        out[d] = first[second[d]];
    return out;
}

} // namespace

bool picliner_repeat_table_pays(uint8_t alpha, int32_t count)
{
    const uint32_t row = picliner_suffix::opaque_blends[alpha].row;
    return row >= 1 && row <= picliner_repeat_most_row && count >= picliner_repeat_fewest;
}

void picliner_make_repeat_table(picliner_repeat_table &t, uint8_t row, int32_t count)
{
    t.row = row, t.count = count;
    const int32_t terms = 255 * row / 127 + 1;
    t.after.assign(static_cast<size_t>(terms) * 256 + 3, 0);
    for (int32_t term = 0; term < terms; ++term) {
        // One blend whose photo term is term: at most 254, as term + floor((127 - row) d / 127)
        // stays below 255 for a row of 1 .. 126.
        byte_map power{}, result{};
        for (uint32_t d = 0; d < 256; ++d) {
            power[d] = static_cast<uint8_t>(static_cast<uint32_t>(term) + builtin_blend_term(127 - row, d));
            result[d] = static_cast<uint8_t>(d);
        }
        // The map taken count times: the powers 1, 2, 4, ... of it for count's binary digits
        // (they are powers of one map, so their order does not matter).
        for (int32_t n = count;;) {
            if (n & 1)
                result = composed(power, result);
            n >>= 1;
            if (n == 0)
                break;
            power = composed(power, power);
        }
        std::copy(result.begin(), result.end(), t.after.begin() + static_cast<std::ptrdiff_t>(term) * 256);
    }
}

void picliner_repeat_tables::begin_frame()
{
    if (made.size() > most_kept)
        made.clear(), last = -1;
    made_this_frame = 0;
}

const uint8_t *picliner_repeat_tables::of(uint8_t alpha, int32_t count)
{
    if (!picliner_repeat_table_pays(alpha, count))
        return nullptr;
    const uint8_t row = picliner_suffix::opaque_blends[alpha].row;
    const auto is = [&](const picliner_repeat_table &t) { return t.row == row && t.count == count; };
    if (last >= 0 && is(made[static_cast<size_t>(last)]))
        return made[static_cast<size_t>(last)].after.data();
    const auto found = std::find_if(made.begin(), made.end(), is);
    if (found != made.end()) {
        last = static_cast<int32_t>(found - made.begin());
        return found->after.data();
    }
    if (made_this_frame == most_made)
        return nullptr;
    ++made_this_frame;
    // Moving the tables as the list grows keeps each one's bytes where they are.
    picliner_make_repeat_table(made.emplace_back(), row, count);
    last = static_cast<int32_t>(made.size()) - 1;
    return made.back().after.data();
}
