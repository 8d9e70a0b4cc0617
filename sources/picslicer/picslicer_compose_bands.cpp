// Shaded strips drawn as a clamp of the frame's bytes to the bands their last blends leave
// (picslicer_compose_bands.h).
#include "sources/picslicer/picslicer_compose_bands.h"

#include "gfx/vector_lanes.h"
#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <functional>
#include <unordered_map>

namespace {

constexpr size_t first_tried = 16;
// The blend rows run in lanes for one direction's tables, at most: some 4 million steps of
// 16 lanes each, about what 4 ms of drawing costs. Sequences whose bands need longer runs (edges as
// wide as the frame, whose rows each run several hundred blends) are left to the other
// drawings before the search costs more than it can save. Where the same sequences come again
// (the layout held from one render to the next), the search is run again up to most_steps_kept,
// as its outcome is then kept and taken again while the layout holds.
constexpr int64_t most_steps = int64_t{1} << 18;
constexpr int64_t most_steps_kept = int64_t{1} << 21;

// The rows seq[0 .. n) run over the frame bytes 0 and 255 for every source byte s at once, in
// 16-bit lanes: out[s] and out[256 + s] their ends. Under the built-in table a blend at row h
// gives floor(h s / 127) + floor((127 - h) d / 127); the second term is the high half of d
// times weight_multiplier(127 - h) for rows 1 .. 126, and row 127 (multiplier 0) takes s.
[[gnu::always_inline]] inline void run_ends(const uint8_t *seq, size_t n, uint8_t *out)
{
    alignas(64) uint16_t low[256], high[256], source[256];
    for (uint16_t s = 0; s < 256; ++s) {
        low[s] = 0;
        high[s] = 255;
        source[s] = s;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint16_t h = seq[i];
        const uint32_t m = picslicer_lanes::weight_multiplier(127u - h);
        for (uint32_t s = 0; s < 256; ++s) {
            const auto add = static_cast<uint16_t>(static_cast<uint16_t>(h * source[s]) / 127);
            low[s] = static_cast<uint16_t>(add + ((low[s] * m) >> 16));
            high[s] = static_cast<uint16_t>(add + ((high[s] * m) >> 16));
        }
    }
    for (uint32_t s = 0; s < 256; ++s) {
        out[s] = static_cast<uint8_t>(low[s]);
        out[256 + s] = static_cast<uint8_t>(high[s]);
    }
}

PICSLICER_WIDE void run_ends_wide(const uint8_t *seq, size_t n, uint8_t *out)
{
    run_ends(seq, n, out);
}

__attribute__((target("avx2"))) void run_ends_avx2(const uint8_t *seq, size_t n, uint8_t *out)
{
    run_ends(seq, n, out);
}

void run_ends_plain(const uint8_t *seq, size_t n, uint8_t *out)
{
    run_ends(seq, n, out);
}

void ends_of(const uint8_t *seq, size_t n, uint8_t *out)
{
    if (vector_lanes::avx512_lanes())
        run_ends_wide(seq, n, out);
    else if (vector_lanes::avx2_lanes())
        run_ends_avx2(seq, n, out);
    else
        run_ends_plain(seq, n, out);
}

// For each source byte s, the bytes that every one of the rows leaves as it is, found when
// first asked for.
class kept_bytes {
public:
    explicit kept_bytes(std::span<const uint8_t> rows)
    {
        std::array<bool, 128> seen{};
        for (const uint8_t h : rows)
            if (h != 0 && h < 128 && !seen[h]) {
                seen[h] = true;
                rows_.push_back(h);
            }
    }

    // Whether every byte of lo .. hi is left as it is for the source byte s.
    bool band_kept(uint32_t s, uint32_t lo, uint32_t hi)
    {
        for (uint32_t v = lo; v <= hi; ++v) {
            uint8_t &known = kept_[s * 256 + v];
            if (known == unknown)
                known = std::all_of(rows_.begin(), rows_.end(),
                                    [&](uint32_t h) { return h * s / 127 + (127 - h) * v / 127 == v; })
                            ? kept
                            : moved;
            if (known == moved)
                return false;
        }
        return true;
    }

private:
    static constexpr uint8_t unknown = 0, kept = 1, moved = 2;
    std::vector<uint32_t> rows_;
    std::vector<uint8_t> kept_ = std::vector<uint8_t>(256 * 256, unknown); // by s x 256 + v
};

enum class outcome { banded, unkept, not_banded, out_of_steps };

// Tries the last `from` rows first (the run that did for the sequence before, as neighbouring
// rows and columns need runs of about one length), then twice as many and so on; where the
// first try does, that run is taken, though a shorter one might have done too. Where even the
// whole sequence leaves some bytes unkept, they go to unkept (when given) with the ends of
// the whole run, and the rest of out holds the whole run's bands.
outcome band_table(const picslicer_sequence &seq, kept_bytes &kept, size_t from, int64_t &steps_left, uint8_t *out,
                   size_t &took, int32_t row = 0, std::vector<picslicer_unkept> *unkept = nullptr)
{
    const size_t n = seq.size();
    const auto *rows = reinterpret_cast<const uint8_t *>(seq.data());
    for (size_t k = std::min(from, n); k > 0; k = std::min(2 * k, n)) {
        steps_left -= static_cast<int64_t>(k);
        if (steps_left < 0)
            return outcome::out_of_steps;
        ends_of(rows + (n - k), k, out);
        bool banded = true;
        for (uint32_t s = 0; s < 256 && banded; ++s)
            banded = out[s] == out[256 + s] || kept.band_kept(s, out[s], out[256 + s]);
        if (banded) {
            took = k;
            return outcome::banded;
        }
        if (k == n) {
            if (unkept == nullptr)
                break;
            took = k;
            for (uint32_t s = 0; s < 256; ++s)
                if (out[s] != out[256 + s] && !kept.band_kept(s, out[s], out[256 + s]))
                    unkept->push_back({row, static_cast<uint8_t>(s), out[s], out[256 + s]});
            return outcome::unkept;
        }
    }
    return outcome::not_banded;
}

} // namespace

bool picslicer_band_table(const picslicer_sequence &seq, std::span<const uint8_t> all_rows, uint8_t *out)
{
    kept_bytes kept(all_rows);
    int64_t steps_left = most_steps;
    size_t took = 0;
    return band_table(seq, kept, first_tried, steps_left, out, took) == outcome::banded;
}

namespace {

// The tables of every sequence, searched afresh up to `steps` blend steps; with unkept given,
// the unkept bytes of each sequence (those of equal sequences repeated for each).
outcome search_tables(const std::vector<picslicer_sequence> &seq, std::span<const uint8_t> all_rows,
                      std::vector<uint8_t> &tables, int64_t steps, std::vector<picslicer_unkept> *unkept)
{
    constexpr size_t table = 512;
    tables.resize(seq.size() * table);
    kept_bytes kept(all_rows);
    int64_t steps_left = steps;
    size_t took = first_tried;
    // Each distinct sequence's first row, and its unkept bytes' run in unkept.
    struct first_found {
        size_t row, unkept_from, unkept_to;
    };
    std::unordered_map<std::string_view, first_found> found;
    for (size_t i = 0; i < seq.size(); ++i) {
        uint8_t *out = tables.data() + i * table;
        const size_t unkept_from = unkept != nullptr ? unkept->size() : 0;
        const auto [at, fresh] = found.try_emplace(seq[i], first_found{i, unkept_from, unkept_from});
        if (!fresh) {
            std::copy_n(tables.data() + at->second.row * table, table, out);
            for (size_t u = at->second.unkept_from; u < at->second.unkept_to; ++u) {
                picslicer_unkept again = (*unkept)[u];
                again.row = static_cast<int32_t>(i);
                unkept->push_back(again);
            }
            continue;
        }
        const outcome o = band_table(seq[i], kept, took, steps_left, out, took, static_cast<int32_t>(i), unkept);
        if (o == outcome::out_of_steps || o == outcome::not_banded)
            return o;
        at->second.unkept_to = unkept != nullptr ? unkept->size() : 0;
    }
    return unkept != nullptr && !unkept->empty() ? outcome::unkept : outcome::banded;
}

// The last searches' sequences, rows and outcomes, kept from render to render on the thread:
// strips that keep their sizes and offsets give the same sequences every render, and a render
// may search for both directions, then for each alone.
struct kept_search {
    std::vector<picslicer_sequence> seq;
    std::vector<uint8_t> all_rows, tables, before_key;
    bool with_fixes = false;
    bool banded = false;
    bool out_of_steps = false; // searched up to most_steps only
    picslicer_band_fixes fixes;
};
constexpr size_t searches_kept = 3;
thread_local std::array<kept_search, searches_kept> searches;
thread_local size_t next_search = 0;

} // namespace

bool picslicer_band_tables(const std::vector<picslicer_sequence> &seq, std::span<const uint8_t> all_rows,
                           std::vector<uint8_t> &tables, picslicer_band_fixes *fixes, int32_t width,
                           std::span<const uint8_t> before_key,
                           const std::function<void(std::vector<picslicer_sequence> &)> &before)
{
    const bool with_fixes = fixes != nullptr;
    kept_search *again = nullptr;
    for (kept_search &k : searches)
        if (!k.seq.empty() && k.seq == seq && k.with_fixes == with_fixes &&
            std::equal(k.all_rows.begin(), k.all_rows.end(), all_rows.begin(), all_rows.end()) &&
            (!with_fixes ||
             std::equal(k.before_key.begin(), k.before_key.end(), before_key.begin(), before_key.end()))) {
            if (k.out_of_steps) {
                again = &k;
                break;
            }
            tables = k.tables;
            if (with_fixes)
                *fixes = k.fixes;
            return k.banded;
        }
    kept_search &k = again != nullptr ? *again : searches[next_search];
    if (again == nullptr)
        next_search = (next_search + 1) % searches_kept;
    std::vector<picslicer_unkept> unkept;
    const outcome o = search_tables(seq, all_rows, tables, again != nullptr ? most_steps_kept : most_steps,
                                    with_fixes ? &unkept : nullptr);
    k.banded = o == outcome::banded;
    k.out_of_steps = o == outcome::out_of_steps && again == nullptr;
    k.fixes.clear();
    if (o == outcome::unkept && with_fixes) {
        std::vector<picslicer_sequence> columns;
        if (before)
            before(columns);
        k.banded = picslicer_band_fixes_make(seq, columns, width, unkept,
                                             k.fixes);
    }
    k.seq = seq;
    k.with_fixes = with_fixes;
    k.all_rows.assign(all_rows.begin(), all_rows.end());
    k.before_key.assign(before_key.begin(), before_key.end());
    k.tables = k.banded ? tables : std::vector<uint8_t>{};
    if (with_fixes)
        *fixes = k.fixes;
    return k.banded;
}

void picslicer_band_tables_release()
{
    searches = {};
    next_search = 0;
}
