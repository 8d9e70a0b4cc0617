// The composed tables' store (picslicer_compose_tables.h).
#include "sources/picslicer/picslicer_compose_tables.h"

#include "sources/picslicer/picslicer_lanes.h"
#include "sources/picslicer/picslicer_work.h"

#include <vector>
#include <memory>
#include <unordered_map>

namespace {

using row_sequence = picslicer_sequence;
constexpr int32_t table_bytes = 256 * 256;

struct table_store {
    std::unique_ptr<uint8_t[]> block;
    std::unordered_map<row_sequence, int32_t> offset_of;
    int32_t used = 0; // tables in the block, table 0 included
};
// The calling thread's block (picslicer_work.h).
table_store &kept_tables()
{
    return picslicer_thread_work<table_store>();
}

// The table of seq, source byte by source byte, each byte's 256 frame values carried through
// the blends together. Under the built-in table a blend at row h gives
// floor(h s / 127) + floor((127 - h) d / 127); the second term is the high half of d times
// builtin_blend_multiplier(127 - h) for rows 1 .. 126, and row 127 takes s.
[[gnu::always_inline]] inline void fill_table(const row_sequence &seq, uint8_t *out)
{
    // Blends before the last one at row 127 are overwritten by it.
    const size_t last_copy = seq.find_last_of(static_cast<char>(127));
    const size_t from = last_copy == row_sequence::npos ? 0 : last_copy + 1;
    // One multiplier a blend: sequences run past 256 blends where edges are wider than 128.
    struct multipliers {
        std::vector<uint16_t> of_blend;
    };
    std::vector<uint16_t> &multiplier = picslicer_thread_work<multipliers>().of_blend;
    multiplier.assign(seq.size() - from, 0);
    for (size_t i = from; i < seq.size(); ++i)
        multiplier[i - from] = builtin_blend_multiplier(127u - static_cast<uint8_t>(seq[i]));
    alignas(64) uint16_t v[256];
    for (uint32_t s = 0; s < 256; ++s) {
        for (uint32_t d = 0; d < 256; ++d)
            v[d] = static_cast<uint16_t>(last_copy == row_sequence::npos ? d : s);
        for (size_t i = from; i < seq.size(); ++i) {
            const auto add = static_cast<uint16_t>(builtin_blend_term(static_cast<uint8_t>(seq[i]), s));
            const uint32_t m = multiplier[i - from];
            for (uint32_t d = 0; d < 256; ++d)
                v[d] = static_cast<uint16_t>(add + ((v[d] * m) >> 16));
        }
        for (uint32_t d = 0; d < 256; ++d)
            out[s * 256 + d] = static_cast<uint8_t>(v[d]);
    }
}

PICSLICER_AVX512 void fill_table_avx512(const row_sequence &seq, uint8_t *out)
{
    fill_table(seq, out);
}

void fill_table_plain(const row_sequence &seq, uint8_t *out)
{
    fill_table(seq, out);
}

// The block, table 0 made, on first use.
void ensure_block()
{
    table_store &kept = kept_tables();
    if (kept.block)
        return;
    kept.block.reset(new uint8_t[(picslicer_most_tables + 1) * table_bytes + 4]);
    uint8_t *unchanged = kept.block.get();
    for (uint32_t s = 0; s < 256; ++s)
        for (uint32_t d = 0; d < 256; ++d)
            unchanged[s * 256 + d] = static_cast<uint8_t>(d);
    kept.used = 1;
}

} // namespace

int32_t picslicer_table_offset(const picslicer_sequence &seq)
{
    table_store &kept = kept_tables();
    const auto at = kept.offset_of.find(seq);
    return at == kept.offset_of.end() ? -1 : at->second;
}

size_t picslicer_tables_kept()
{
    table_store &kept = kept_tables();
    return kept.offset_of.size();
}

void picslicer_tables_restart()
{
    table_store &kept = kept_tables();
    kept.offset_of.clear();
    kept.used = kept.block ? 1 : 0;
}

int32_t picslicer_table_make(picslicer_width lanes, const picslicer_sequence &seq)
{
    table_store &kept = kept_tables();
    ensure_block();
    const int32_t offset = kept.used++ * table_bytes;
    if (lanes == picslicer_width::avx512)
        fill_table_avx512(seq, kept.block.get() + offset);
    else
        fill_table_plain(seq, kept.block.get() + offset);
    kept.offset_of.emplace(seq, offset);
    return offset;
}

int32_t picslicer_table_make_combined(const picslicer_sequence &first, const picslicer_sequence &second)
{
    table_store &kept = kept_tables();
    ensure_block();
    const int32_t offset = kept.used++ * table_bytes;
    uint8_t *out = kept.block.get() + offset;
    const uint8_t *a = kept.block.get() + picslicer_table_offset(first);
    const uint8_t *b = kept.block.get() + picslicer_table_offset(second);
    for (uint32_t s = 0; s < 256; ++s)
        for (uint32_t d = 0; d < 256; ++d)
            out[s * 256 + d] = b[s * 256 + a[s * 256 + d]];
    kept.offset_of.emplace(first + second, offset);
    return offset;
}

const uint8_t *picslicer_tables_block()
{
    table_store &kept = kept_tables();
    ensure_block();
    return kept.block.get();
}
