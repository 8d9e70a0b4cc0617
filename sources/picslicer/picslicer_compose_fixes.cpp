// The exact ends of the bytes whose row band is not kept (picslicer_compose_fixes.h).
#include "sources/picslicer/picslicer_compose_fixes.h"
#include "sources/picslicer/picslicer_compose_walks.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The columns' walks back take blend steps times pairs. With the AVX-512 lanes they go 32 pairs
// to a vector, some 100 to 200 pair steps a nanosecond, while the columns' own blends, which
// the bands spare on every frame the layout holds, take blend steps times frame rows, 16
// pixels to a vector. So there the walks cost at most half of those blends wherever there are
// no more pairs than rows (the sequences, one a frame row): at 1280 x 720, 1-pixel strips with
// edges far wider than the frame give some 700 pairs, walked in about 6 ms once, where their
// columns' blends take over 100 ms every frame. Otherwise up to most_pairs pairs are walked
// while the walks stay within most_steps: a few ms in vectors, some 200 ms one by one, paid
// once while the layout holds, as the bands' search is. The pairs' index is 16 bits.
//
// Faint blends leave most of a row's source bytes unkept, several levels apart, and their
// pairs come to a few per row: 1-pixel strips at photo_alfa 32 with edges 2000 pixels a side
// give some 6900 pairs over 720 rows. With the AVX-512 lanes up to picslicer_pairs_a_row pairs
// a row are walked, for a new layout as for one that has held: the drawing they spare blends
// every pixel through its column's and its row's edges, some 2000 blends a pixel with such
// edges, so that even a layout that changes every frame is drawn sooner with the walks (1-pixel
// strips at photo_alfa 64 with edges 10000 pixels a side swinging in size: some 40 ms a frame
// with them, 120-170 without).
constexpr size_t most_pairs = 256;
constexpr int64_t most_steps = int64_t{1} << 28;
constexpr size_t most_pairs_indexed = 65535;

// Levels whose least byte is 0 at every column are reached from every byte, and those at 256
// from none: each fix takes the first into its low end and leaves both out, and only the pairs
// whose least bytes differ keep their thresholds, renumbered in order. Faint rows' fixes have
// most of their pairs so (at 1280 x 720 with edges far wider than the frame some 1900 of 2000
// pairs, some 40 % of the fixes' levels), which spares the drawing those levels and keeps the
// thresholds small enough to stay near the processor.
void fold_constant_levels(picslicer_band_fixes &fixes, size_t pairs)
{
    const auto width = static_cast<size_t>(fixes.width);
    constexpr uint32_t always = 0x10000, never = 0x10001; // in renumbered, past any pair's index
    std::vector<uint32_t> renumbered(pairs);
    size_t kept = 0;
    for (size_t p = 0; p < pairs; ++p) {
        const uint16_t *least = fixes.thresholds.data() + p * width;
        const bool none = std::all_of(least, least + width, [](uint16_t v) { return v == 256; });
        const bool all = std::all_of(least, least + width, [](uint16_t v) { return v == 0; });
        if (none || all) {
            renumbered[p] = none ? never : always;
            continue;
        }
        if (kept != p)
            std::copy_n(least, width, fixes.thresholds.data() + kept * width);
        renumbered[p] = static_cast<uint32_t>(kept++);
    }
    fixes.thresholds.resize(kept * width + 1);
    fixes.thresholds.back() = 0;
    for (picslicer_band_fix &f : fixes.fixes) {
        uint32_t levels = 0;
        for (uint32_t l = 0; l < f.levels; ++l) {
            const uint32_t p = renumbered[f.pair[l]];
            if (p == always)
                ++f.lo;
            else if (p != never)
                f.pair[levels++] = static_cast<uint16_t>(p);
        }
        std::fill(f.pair + levels, f.pair + picslicer_most_fix_levels, uint16_t{0});
        f.levels = static_cast<uint8_t>(levels);
    }
}

} // namespace

bool picslicer_band_fixes_make(picslicer_width lanes, const std::vector<picslicer_sequence> &seq,
                               const std::vector<picslicer_sequence> &columns, int32_t width,
                               const std::vector<picslicer_unkept> &unkept, picslicer_band_fixes &fixes)
{
    fixes.clear();
    fixes.width = width;
    fixes.row_slot.assign(seq.size(), -1);
    std::vector<uint8_t> pair_s;
    std::vector<uint16_t> pair_t;
    std::unordered_map<uint32_t, uint16_t> pair_of; // s x 256 + t
    const bool in_vectors = lanes == picslicer_width::avx512;
    // Pairs walked in vectors whatever their steps: up to picslicer_pairs_a_row a row.
    const size_t pairs_in_vectors = in_vectors ? seq.size() * picslicer_pairs_a_row : 0;
    const size_t pairs_at_most = std::min(std::max(most_pairs, pairs_in_vectors), most_pairs_indexed);
    // Each unkept byte names a row of seq (its slot is indexed by it) and at most the levels a fix holds.
    for (const picslicer_unkept &u : unkept)
        if (u.row < 0 || static_cast<size_t>(u.row) >= seq.size() ||
            u.hi - u.lo > static_cast<int32_t>(picslicer_most_fix_levels))
            return false;
    // The least byte from which a row's run takes each unkept byte to each of its levels, in
    // the order of unkept and its levels: a row's levels walked back together, and with the
    // AVX-512 lanes, up to 4 rows of at most 32 levels at once.
    std::vector<uint32_t> least_of_level;
    {
        std::vector<uint32_t> level_s;
        struct row_levels {
            int32_t row;
            size_t first, count; // in least_of_level
        };
        std::vector<row_levels> rows;
        for (size_t first = 0, last = 0; first < unkept.size(); first = last) {
            rows.push_back({unkept[first].row, least_of_level.size(), 0});
            for (last = first; last < unkept.size() && unkept[last].row == unkept[first].row; ++last)
                for (uint32_t level = unkept[last].lo + 1u; level <= unkept[last].hi; ++level) {
                    level_s.push_back(unkept[last].s);
                    least_of_level.push_back(level);
                }
            rows.back().count = least_of_level.size() - rows.back().first;
        }
        std::vector<picslicer_levels_walk> walks;
        for (const row_levels &r : rows)
            walks.push_back({&seq[static_cast<size_t>(r.row)], level_s.data() + r.first,
                             least_of_level.data() + r.first, r.count});
        picslicer_walk_back_each(lanes, walks);
    }
    size_t next_level = 0;
    for (const picslicer_unkept &u : unkept) {
        int32_t &slot = fixes.row_slot[static_cast<size_t>(u.row)];
        if (slot < 0) {
            slot = static_cast<int32_t>(fixes.slot_first.size());
            fixes.slot_first.push_back(static_cast<int32_t>(fixes.fixes.size()));
            fixes.which.resize(fixes.which.size() + 256, 0);
        }
        const size_t in_slot = fixes.fixes.size() - static_cast<size_t>(fixes.slot_first[static_cast<size_t>(slot)]);
        if (in_slot >= 255)
            return false;
        fixes.which[static_cast<size_t>(slot) * 256 + u.s] = static_cast<uint8_t>(in_slot + 1);
        picslicer_band_fix f;
        f.lo = u.lo;
        for (uint32_t level = u.lo + 1u; level <= u.hi; ++level) {
            const uint32_t least = least_of_level[next_level++];
            const auto [at, fresh] = pair_of.try_emplace(u.s * 256 + least, static_cast<uint16_t>(pair_s.size()));
            if (fresh) {
                if (pair_s.size() == pairs_at_most)
                    return false;
                pair_s.push_back(u.s);
                pair_t.push_back(static_cast<uint16_t>(least));
            }
            f.pair[f.levels++] = at->second;
        }
        fixes.fixes.push_back(f);
    }
    // Each column's least bytes for every pair at once, walked back blend by blend.
    const size_t pairs = pair_s.size();
    fixes.thresholds.assign(pairs * static_cast<size_t>(width) + 1, 0);
    int64_t steps = 0;
    for (int32_t x = 0; x < width; ++x)
        steps += static_cast<int64_t>(columns.empty() ? 0 : columns[static_cast<size_t>(x)].size());
    if (pairs > pairs_in_vectors && steps * static_cast<int64_t>(pairs) > most_steps)
        return false;
    if (columns.empty()) {
        for (size_t p = 0; p < pairs; ++p)
            std::fill_n(fixes.thresholds.begin() + static_cast<ptrdiff_t>(p * static_cast<size_t>(width)), width,
                        pair_t[p]);
    } else {
        const std::vector<uint32_t> s(pair_s.begin(), pair_s.end()), t(pair_t.begin(), pair_t.end());
        picslicer_walk_columns(lanes, std::span(columns).first(static_cast<size_t>(width)), s.data(), t.data(), pairs,
                               fixes.thresholds.data());
    }
    fold_constant_levels(fixes, pairs);
    return true;
}
