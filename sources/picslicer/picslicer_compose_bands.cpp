// Shaded strips drawn as a clamp of the frame's bytes to the bands their last blends leave
// (picslicer_compose_bands.h).
#include "sources/picslicer/picslicer_compose_bands.h"

#include "gfx/vector_lanes.h"
#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace {

constexpr size_t first_tried = 16;
// The blend rows run in lanes for one direction's tables, at most: some 4 million steps of
// 16 lanes each, about what 4 ms of drawing costs. Sequences whose bands need longer runs (edges as
// wide as the frame, whose rows each run several hundred blends) are left to the other
// drawings before the search costs more than it can save.
constexpr int64_t most_steps = int64_t{1} << 18;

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

// Tries the last `from` rows first (the run that did for the sequence before, as neighbouring
// rows and columns need runs of about one length), then twice as many and so on; where the
// first try does, that run is taken, though a shorter one might have done too.
bool band_table(const picslicer_sequence &seq, kept_bytes &kept, size_t from, int64_t &steps_left, uint8_t *out,
                size_t &took)
{
    const size_t n = seq.size();
    const auto *rows = reinterpret_cast<const uint8_t *>(seq.data());
    for (size_t k = std::min(from, n); k > 0; k = std::min(2 * k, n)) {
        steps_left -= static_cast<int64_t>(k);
        if (steps_left < 0)
            return false;
        ends_of(rows + (n - k), k, out);
        bool banded = true;
        for (uint32_t s = 0; s < 256 && banded; ++s)
            banded = out[s] == out[256 + s] || kept.band_kept(s, out[s], out[256 + s]);
        if (banded) {
            took = k;
            return true;
        }
        if (k == n)
            break;
    }
    return false;
}

} // namespace

bool picslicer_band_table(const picslicer_sequence &seq, std::span<const uint8_t> all_rows, uint8_t *out)
{
    kept_bytes kept(all_rows);
    int64_t steps_left = most_steps;
    size_t took = 0;
    return band_table(seq, kept, first_tried, steps_left, out, took);
}

namespace {

// The tables of every sequence, searched afresh.
bool search_tables(const std::vector<picslicer_sequence> &seq, std::span<const uint8_t> all_rows,
                   std::vector<uint8_t> &tables)
{
    constexpr size_t table = 512;
    tables.resize(seq.size() * table);
    kept_bytes kept(all_rows);
    int64_t steps_left = most_steps;
    size_t took = first_tried;
    std::unordered_map<std::string_view, size_t> found;
    for (size_t i = 0; i < seq.size(); ++i) {
        uint8_t *out = tables.data() + i * table;
        const auto [at, fresh] = found.try_emplace(seq[i], i);
        if (!fresh)
            std::copy_n(tables.data() + at->second * table, table, out);
        else if (!band_table(seq[i], kept, took, steps_left, out, took))
            return false;
    }
    return true;
}

// The last searches' sequences, rows and outcomes, kept from render to render on the thread:
// strips that keep their sizes and offsets give the same sequences every render, and a render
// may search for both directions, then for each alone.
struct kept_search {
    std::vector<picslicer_sequence> seq;
    std::vector<uint8_t> all_rows, tables;
    bool banded = false;
};
constexpr size_t searches_kept = 3;
thread_local std::array<kept_search, searches_kept> searches;
thread_local size_t next_search = 0;

} // namespace

bool picslicer_band_tables(const std::vector<picslicer_sequence> &seq, std::span<const uint8_t> all_rows,
                           std::vector<uint8_t> &tables)
{
    for (const kept_search &k : searches)
        if (!k.seq.empty() && k.seq == seq &&
            std::equal(k.all_rows.begin(), k.all_rows.end(), all_rows.begin(), all_rows.end())) {
            tables = k.tables;
            return k.banded;
        }
    kept_search &k = searches[next_search];
    next_search = (next_search + 1) % searches_kept;
    k.banded = search_tables(seq, all_rows, tables);
    k.seq = seq;
    k.all_rows.assign(all_rows.begin(), all_rows.end());
    k.tables = k.banded ? tables : std::vector<uint8_t>{};
    return k.banded;
}

void picslicer_band_tables_release()
{
    searches = {};
    next_search = 0;
}
