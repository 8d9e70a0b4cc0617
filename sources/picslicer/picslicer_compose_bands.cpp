// Shaded strips drawn as a clamp of the frame's bytes to the bands their last blends leave
// (picslicer_compose_bands.h).
#include "sources/picslicer/picslicer_compose_bands.h"
#include "sources/picslicer/picslicer_compose_band_filter.h"
#include "sources/picslicer/picslicer_compose_band_runs.h"
#include "sources/picslicer/picslicer_compose_kept.h"

#include "sources/picslicer/picslicer_lanes.h"
#include "sources/picslicer/picslicer_work.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <functional>
#include <memory>
#include <unordered_map>

namespace {

constexpr size_t first_tried = 16;
// The blend rows run for one direction's tables, at most, each counted for the share of the
// 256 source bytes that it takes (a 1280 x 720 frame's 1-pixel strips with edges as wide as it
// take some 195,000 across the rows, about 2.5 ms, and with the vertical strips alone some
// 523,000 down the columns, about 5 ms; faint 1-pixel strips, at photo_alfa 32 with edges 2000
// pixels a side, between one and two million; the drawings they spare take hundreds of ms).
// Sequences whose bands need longer runs are left to the other drawings before the search
// costs more than it can save. Where the same sequences come again (the layout held from one
// render to the next), the search goes on up to most_steps_kept, as its outcome is then kept
// and taken again while the layout holds.
constexpr int64_t most_steps = int64_t{1} << 21;
constexpr int64_t most_steps_kept = int64_t{1} << 22;

// The rows seq[0 .. n) run over the frame bytes 0 and 255 for the N source bytes of sources at
// once, in 16-bit lanes: low[i] and high[i] their ends for sources[i]. Under the built-in table
// a blend at row h gives floor(h s / 127) + floor((127 - h) d / 127); the second term is the
// high half of d times builtin_blend_multiplier(127 - h) for rows 1 .. 126, and row 127 (multiplier
// 0) takes s. N is fixed for each copy, so that the lanes stay in registers through the run.
template <size_t N>
[[gnu::always_inline]] inline void run_ends(const uint8_t *seq, size_t n, const uint16_t *sources, uint16_t *low_out,
                                            uint16_t *high_out)
{
    alignas(64) uint16_t low[N], high[N], source[N];
    for (size_t i = 0; i < N; ++i) {
        low[i] = 0;
        high[i] = 255;
        source[i] = sources[i];
    }
    for (size_t k = 0; k < n; ++k) {
        const uint16_t h = seq[k];
        const uint32_t m = builtin_blend_multiplier(127u - h);
        for (size_t i = 0; i < N; ++i) {
            const auto add = static_cast<uint16_t>(static_cast<uint16_t>(h * source[i]) / 127);
            low[i] = static_cast<uint16_t>(add + ((low[i] * m) >> 16));
            high[i] = static_cast<uint16_t>(add + ((high[i] * m) >> 16));
        }
    }
    for (size_t i = 0; i < N; ++i) {
        low_out[i] = low[i];
        high_out[i] = high[i];
    }
}

// The source bytes are taken in groups of this many, a vector of 16-bit lanes.
constexpr size_t group = 32;
// The whole runs taken together at most (picslicer_compose_band_runs.h).
constexpr size_t runs_together = 4;

// run_ends for count sources (a multiple of group, at most 256), under the lanes given.
#define PICSLICER_RUN_ENDS_BY_COUNT(name)                                                                              \
    switch (count / group) {                                                                                           \
    case 1: return run_ends<32>(seq, n, sources, low, high);                                                           \
    case 2: return run_ends<64>(seq, n, sources, low, high);                                                           \
    case 3: return run_ends<96>(seq, n, sources, low, high);                                                           \
    case 4: return run_ends<128>(seq, n, sources, low, high);                                                          \
    case 5: return run_ends<160>(seq, n, sources, low, high);                                                          \
    case 6: return run_ends<192>(seq, n, sources, low, high);                                                          \
    case 7: return run_ends<224>(seq, n, sources, low, high);                                                          \
    default: return run_ends<256>(seq, n, sources, low, high);                                                         \
    }

// run_ends in AVX-512 lanes, V vectors of 32 sources. The blends of a run of equal rows share
// floor(h s / 127), so it is found once for the run; each blend then takes a multiply and an
// add a vector for each end.
template <size_t V>
[[gnu::always_inline]] PICSLICER_AVX512 inline void
run_ends_lanes(const uint8_t *seq, size_t n, const uint16_t *sources, uint16_t *low_out, uint16_t *high_out)
{
    __m512i source[V], low[V], high[V], add[V];
#pragma GCC unroll 8
    for (size_t v = 0; v < V; ++v) {
        source[v] = _mm512_loadu_si512(sources + v * group);
        low[v] = _mm512_setzero_si512();
        high[v] = _mm512_set1_epi16(255);
    }
    for (size_t k = 0; k < n;) {
        const uint8_t h = seq[k];
        size_t end = k + 1;
        while (end < n && seq[end] == h)
            ++end;
        const __m512i times_h = _mm512_set1_epi16(h),
                      m = _mm512_set1_epi16(static_cast<int16_t>(builtin_blend_multiplier(127u - h)));
#pragma GCC unroll 8
        for (size_t v = 0; v < V; ++v)
            add[v] = picslicer_lanes::div127(_mm512_mullo_epi16(source[v], times_h));
        for (; k < end; ++k) {
#pragma GCC unroll 8
            for (size_t v = 0; v < V; ++v) {
                low[v] = _mm512_add_epi16(add[v], _mm512_mulhi_epu16(low[v], m));
                high[v] = _mm512_add_epi16(add[v], _mm512_mulhi_epu16(high[v], m));
            }
        }
    }
#pragma GCC unroll 8
    for (size_t v = 0; v < V; ++v) {
        _mm512_storeu_si512(low_out + v * group, low[v]);
        _mm512_storeu_si512(high_out + v * group, high[v]);
    }
}

PICSLICER_AVX512 void run_ends_avx512(const uint8_t *seq, size_t n, const uint16_t *sources, size_t count,
                                      uint16_t *low, uint16_t *high)
{
    switch (count / group) {
    case 1: return run_ends_lanes<1>(seq, n, sources, low, high);
    case 2: return run_ends_lanes<2>(seq, n, sources, low, high);
    case 3: return run_ends_lanes<3>(seq, n, sources, low, high);
    case 4: return run_ends_lanes<4>(seq, n, sources, low, high);
    case 5: return run_ends_lanes<5>(seq, n, sources, low, high);
    case 6: return run_ends_lanes<6>(seq, n, sources, low, high);
    case 7: return run_ends_lanes<7>(seq, n, sources, low, high);
    default: return run_ends_lanes<8>(seq, n, sources, low, high);
    }
}

__attribute__((target("avx2"))) void run_ends_avx2(const uint8_t *seq, size_t n, const uint16_t *sources, size_t count,
                                                   uint16_t *low, uint16_t *high)
{
    PICSLICER_RUN_ENDS_BY_COUNT(avx2)
}

void run_ends_plain(const uint8_t *seq, size_t n, const uint16_t *sources, size_t count, uint16_t *low, uint16_t *high)
{
    PICSLICER_RUN_ENDS_BY_COUNT(plain)
}

#undef PICSLICER_RUN_ENDS_BY_COUNT

void ends_of(picslicer_width lanes, const uint8_t *seq, size_t n, const uint16_t *sources, size_t count, uint16_t *low,
             uint16_t *high)
{
    switch (lanes) {
    case picslicer_width::avx512: return run_ends_avx512(seq, n, sources, count, low, high);
    case picslicer_width::avx2: return run_ends_avx2(seq, n, sources, count, low, high);
    case picslicer_width::sse2: return run_ends_plain(seq, n, sources, count, low, high);
    }
}

// The kept bytes of the rows of the last search, kept on the thread while the rows stay.
struct kept_bytes_work {
    std::unique_ptr<picslicer_kept_bytes> kept_for_rows;
};

enum class outcome { banded, unkept, not_banded, out_of_steps, deferred };

// The whole run's ends of the source bytes a run took, into out, and those the run leaves
// unkept into unkept, as band_table's last try gives them.
void finish_run(const picslicer_whole_run &run, picslicer_kept_bytes &kept, uint8_t *out, int32_t row,
                std::vector<picslicer_unkept> &unkept)
{
    for (size_t i = 0; i < run.count; ++i) {
        const uint32_t s = run.sources[i];
        out[s] = static_cast<uint8_t>(run.low[i]);
        out[256 + s] = static_cast<uint8_t>(run.high[i]);
        if (run.low[i] != run.high[i] && !kept.band_kept(s, run.low[i], run.high[i]))
            unkept.push_back({row, static_cast<uint8_t>(s), out[s], out[256 + s]});
    }
}

// Tries the last 16 rows for every source byte s, then twice as many for the bytes not yet in
// a kept band, and so on, the whole sequence last; each s takes the band of the first run that
// does for it. A longer run's band lies within a shorter one's (each blend sends 0 .. 255 into
// 0 .. 255 and never falls as d rises, so the run before the last K blends sends 0 and 255
// into lo .. hi of those K), so once a run does for s every longer one does too, and the
// whole sequence leaves s unkept exactly when no run does. Those bytes go to unkept (when
// given) with the whole run's ends. A try costs its blends times the share of the 256 bytes
// it takes, in vectors. Once the bytes left fit in one vector, the whole sequence is tried
// next: in one vector each blend waits on the one before, so the doubled tries would each cost
// about as long as their blends, and the whole run's band does for every byte that a shorter
// run's does. With `defer` given, that last try is handed to it (charged, not run) and the
// outcome is deferred; finish_run ends it.
outcome band_table(picslicer_width lanes, const picslicer_sequence &seq, picslicer_kept_bytes &kept,
                   int64_t &steps_left, uint8_t *out, int32_t row = 0, std::vector<picslicer_unkept> *unkept = nullptr,
                   picslicer_whole_run *defer = nullptr)
{
    const size_t n = seq.size();
    if (n == 0)
        return outcome::not_banded;
    const auto *rows = reinterpret_cast<const uint8_t *>(seq.data());
    alignas(64) uint16_t pending[256], low[256], high[256];
    size_t count = 256;
    for (uint16_t s = 0; s < 256; ++s)
        pending[s] = s;
    // With the AVX-512 lanes, each try's ends go to ends (lo | hi << 16 by s) and to out as
    // the search returns.
    const bool wide = lanes == picslicer_width::avx512;
    alignas(64) uint32_t ends[256];
    auto ended = [&](outcome o) {
        if (wide)
            picslicer_band_ends(ends, out);
        return o;
    };
    for (size_t k = std::min(first_tried, n);; k = count <= group ? n : std::min(2 * k, n)) {
        const size_t tried = (count + group - 1) / group * group;
        steps_left -= static_cast<int64_t>(k * tried / 256);
        if (steps_left < 0)
            return outcome::out_of_steps;
        if (defer != nullptr && k == n && tried == group) {
            defer->rows = rows;
            defer->n = n;
            defer->count = count;
            std::copy_n(pending, count, defer->sources);
            std::fill(defer->sources + count, defer->sources + group, uint16_t{0});
            return ended(outcome::deferred);
        }
        // The lanes past count take s = 0 again; their ends are not read.
        std::fill(pending + count, pending + tried, uint16_t{0});
        ends_of(lanes, rows + (n - k), k, pending, tried, low, high);
        size_t left = 0;
        if (wide) {
            left = picslicer_band_filter(pending, low, high, count, kept.every_last_kept(), ends);
        } else {
            for (size_t i = 0; i < count; ++i) {
                const uint32_t s = pending[i];
                out[s] = static_cast<uint8_t>(low[i]);
                out[256 + s] = static_cast<uint8_t>(high[i]);
                if (low[i] != high[i] && !kept.band_kept(s, low[i], high[i]))
                    pending[left++] = static_cast<uint16_t>(s);
            }
        }
        count = left;
        if (count == 0)
            return ended(outcome::banded);
        if (k == n) {
            if (unkept == nullptr)
                return ended(outcome::not_banded);
            ended(outcome::unkept);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t s = pending[i];
                unkept->push_back({row, static_cast<uint8_t>(s), out[s], out[256 + s]});
            }
            return outcome::unkept;
        }
    }
}

// Where a search stands: the sequences before `next` are done, their tables written and their
// unkept bytes gathered, and `spent` blend steps were charged for them.
struct search_progress {
    size_t next = 0;
    int64_t spent = 0;
};

// The tables of every sequence, searched up to `steps` blend steps from where `at` stands (the
// tables and unkept bytes of the sequences before it as an earlier search of the same
// sequences left them); with unkept given, the unkept bytes of each sequence (those of equal
// sequences repeated for each). A search that runs out of steps leaves `at` at the sequence it
// ran out in, so that a longer search may go on from there as if it had run from the start.
outcome search_tables(picslicer_width lanes, const std::vector<picslicer_sequence> &seq,
                      std::span<const uint8_t> all_rows, std::vector<uint8_t> &tables, int64_t steps,
                      std::vector<picslicer_unkept> *unkept, search_progress &at)
{
    constexpr size_t table = 512;
    tables.resize(seq.size() * table);
    std::unique_ptr<picslicer_kept_bytes> &kept_for_rows = picslicer_thread_work<kept_bytes_work>().kept_for_rows;
    if (!kept_for_rows || !kept_for_rows->made_for(all_rows, lanes))
        kept_for_rows = std::make_unique<picslicer_kept_bytes>(all_rows, lanes);
    picslicer_kept_bytes &kept = *kept_for_rows;
    int64_t steps_left = steps - at.spent;
    // Each distinct sequence's first row, and its unkept bytes' run in unkept.
    struct first_found {
        size_t row, unkept_from, unkept_to;
        bool running = false; // its whole run not yet ended
    };
    std::unordered_map<std::string_view, first_found> found;
    // The sequences already done, with their unkept bytes (in order of rows).
    for (size_t i = 0, u = 0; i < at.next; ++i) {
        const size_t from = u;
        while (unkept != nullptr && u < unkept->size() && (*unkept)[u].row == static_cast<int32_t>(i))
            ++u;
        found.try_emplace(seq[i], first_found{i, from, u});
    }
    // With the AVX-512 lanes and the unkept bytes gathered, the whole runs of the last few
    // bytes of several sequences are run together (picslicer_compose_band_runs.h), charged in
    // turn as they come; each sequence's unkept bytes are gathered as its run ends, and put
    // back in the order of rows as the search returns.
    const bool together = unkept != nullptr && lanes == picslicer_width::avx512;
    struct run_for {
        uint8_t *out;
        int32_t row;
        first_found *found;
    };
    struct runs_work {
        std::vector<picslicer_whole_run> runs;
        std::vector<run_for> runs_for;
    };
    runs_work &work = picslicer_thread_work<runs_work>();
    std::vector<picslicer_whole_run> &runs = work.runs;
    std::vector<run_for> &runs_for = work.runs_for;
    runs.clear();
    runs_for.clear();
    auto finish_runs = [&] {
        picslicer_whole_runs(lanes, runs);
        for (size_t r = 0; r < runs.size(); ++r) {
            const run_for &f = runs_for[r];
            f.found->unkept_from = unkept->size();
            finish_run(runs[r], kept, f.out, f.row, *unkept);
            f.found->unkept_to = unkept->size();
            f.found->running = false;
        }
        runs.clear();
        runs_for.clear();
    };
    auto done = [&](outcome o) {
        if (together) {
            finish_runs();
            std::stable_sort(unkept->begin(), unkept->end(),
                             [](const picslicer_unkept &a, const picslicer_unkept &b) { return a.row < b.row; });
        }
        return o;
    };
    for (size_t i = at.next; i < seq.size(); ++i) {
        uint8_t *out = tables.data() + i * table;
        const size_t unkept_from = unkept != nullptr ? unkept->size() : 0;
        const auto [first, fresh] = found.try_emplace(seq[i], first_found{i, unkept_from, unkept_from});
        if (!fresh) {
            if (first->second.running)
                finish_runs();
            std::copy_n(tables.data() + first->second.row * table, table, out);
            for (size_t u = first->second.unkept_from; u < first->second.unkept_to; ++u) {
                picslicer_unkept again = (*unkept)[u];
                again.row = static_cast<int32_t>(i);
                unkept->push_back(again);
            }
            continue;
        }
        at = {i, steps - steps_left};
        const outcome o = band_table(lanes, seq[i], kept, steps_left, out, static_cast<int32_t>(i), unkept,
                                     together ? &runs.emplace_back() : nullptr);
        if (o == outcome::deferred) {
            runs_for.push_back({out, static_cast<int32_t>(i), &first->second});
            first->second.running = true;
            if (runs.size() == runs_together)
                finish_runs();
            continue;
        }
        if (together)
            runs.pop_back();
        if (o == outcome::out_of_steps || o == outcome::not_banded)
            return done(o);
        first->second.unkept_to = unkept != nullptr ? unkept->size() : 0;
    }
    at = {seq.size(), steps - steps_left};
    done(outcome::banded);
    return unkept != nullptr && !unkept->empty() ? outcome::unkept : outcome::banded;
}

// The last searches' sequences, rows and outcomes, kept from render to render on the thread:
// strips that keep their sizes and offsets give the same sequences every render, and a render
// may search for both directions, then for each alone.
struct kept_search {
    bool used = false;
    // The sequences, or where the caller gave one, the key that stands for them.
    std::vector<picslicer_sequence> seq;
    std::vector<uint8_t> seq_key;
    bool keyed = false;
    std::vector<uint8_t> all_rows, tables, before_key;
    bool with_fixes = false;
    int32_t width = 0; // the columns the fixes are kept for
    picslicer_width lanes = picslicer_width::sse2; // the lanes it was searched in
    bool banded = false;
    bool out_of_steps = false; // searched up to most_steps only
    picslicer_band_fixes fixes;
    // Where a search that ran out of steps stopped, with the tables and unkept bytes it found,
    // for the longer search to go on from.
    search_progress progress;
    std::vector<picslicer_unkept> unkept;
};
constexpr size_t searches_kept = 3;
struct searches_work {
    std::array<kept_search, searches_kept> searches;
    size_t next_search = 0;
    // The columns' sequences for the fixes, kept so that they keep their room from one layout
    // to the next.
    std::vector<picslicer_sequence> column_sequences;
};

// The columns' sequences as before gathers them, or none where it is not given.
const std::vector<picslicer_sequence> &
columns_for_fixes(const std::function<void(std::vector<picslicer_sequence> &)> &before)
{
    std::vector<picslicer_sequence> &column_sequences = picslicer_thread_work<searches_work>().column_sequences;
    if (before)
        before(column_sequences);
    else
        column_sequences.clear();
    return column_sequences;
}

} // namespace

bool picslicer_band_tables(picslicer_width lanes, const std::vector<picslicer_sequence> &seq,
                           std::span<const uint8_t> all_rows, std::vector<uint8_t> &tables, picslicer_band_fixes *fixes,
                           int32_t width, std::span<const uint8_t> before_key,
                           const std::function<void(std::vector<picslicer_sequence> &)> &before,
                           std::span<const uint8_t> seq_key)
{
    const bool with_fixes = fixes != nullptr;
    const bool keyed = !seq_key.empty();
    auto same_sequences = [&](const kept_search &k) {
        return keyed ? k.keyed && std::equal(k.seq_key.begin(), k.seq_key.end(), seq_key.begin(), seq_key.end())
                     : !k.keyed && k.seq == seq;
    };
    searches_work &work = picslicer_thread_work<searches_work>();
    kept_search *again = nullptr;
    for (kept_search &k : work.searches)
        if (k.used && same_sequences(k) && k.with_fixes == with_fixes && k.width == width && k.lanes == lanes &&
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
    kept_search &k = again != nullptr ? *again : work.searches[work.next_search];
    if (again == nullptr)
        work.next_search = (work.next_search + 1) % searches_kept;
    // A search that ran out of steps goes on where it stopped, with the longer allowance.
    std::vector<picslicer_unkept> unkept;
    search_progress progress;
    if (again != nullptr) {
        tables = std::move(k.tables);
        unkept = std::move(k.unkept);
        progress = k.progress;
    }
    const outcome o = search_tables(lanes, seq, all_rows, tables, again != nullptr ? most_steps_kept : most_steps,
                                    with_fixes ? &unkept : nullptr, progress);
    k.banded = o == outcome::banded;
    k.out_of_steps = o == outcome::out_of_steps && again == nullptr;
    k.progress = k.out_of_steps ? progress : search_progress{};
    k.unkept = k.out_of_steps ? std::move(unkept) : std::vector<picslicer_unkept>{};
    k.fixes.clear();
    if (o == outcome::unkept && with_fixes)
        k.banded = picslicer_band_fixes_make(lanes, seq, columns_for_fixes(before), width, unkept, k.fixes);
    k.used = true;
    k.keyed = keyed;
    if (keyed) {
        k.seq.clear();
        k.seq_key.assign(seq_key.begin(), seq_key.end());
    } else {
        k.seq = seq;
        k.seq_key.clear();
    }
    k.with_fixes = with_fixes;
    k.width = width;
    k.lanes = lanes;
    k.all_rows.assign(all_rows.begin(), all_rows.end());
    k.before_key.assign(before_key.begin(), before_key.end());
    k.tables = k.banded || k.out_of_steps ? tables : std::vector<uint8_t>{};
    if (with_fixes)
        *fixes = k.fixes;
    return k.banded;
}
