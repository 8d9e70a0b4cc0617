// picliner_records.h: the line sets' steps over draws given as records, as the tests write
// them: each a set's draws (picliner_line_draws) that hold the records as they are.
#pragma once

#include "sources/picliner/picliner_columns.h"
#include "sources/picliner/picliner_hidden.h"
#include "sources/picliner/picliner_line_draws.h"
#include "sources/picliner/picliner_strips.h"

#include <span>

inline picliner_line_draws picliner_records(std::span<const picliner_draw> draws)
{
    return {false, nullptr, nullptr, draws.size(), 0, 0, 0, 0, draws.data()};
}

inline void picliner_find_hidden(std::span<const picliner_draw> draws, const picture &p, bool columns,
                                 picliner_hidden &out)
{
    picliner_find_hidden(picliner_records(draws), p, columns, out);
}

inline void picliner_list_strips(const picture &p, std::span<const picliner_draw> draws, std::span<const uint8_t> hidden,
                                 const picliner_paths &paths, picliner_strip_work &work)
{
    picliner_list_strips(p, picliner_records(draws), hidden, paths, work);
}

inline void picliner_draw_columns(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                                  std::span<const uint8_t> hidden, const picliner_paths &paths,
                                  picliner_column_work &work, std::span<const uint8_t> settled = {})
{
    picliner_draw_columns(frame, p, picliner_records(draws), hidden, paths, work, settled);
}

// The strip set's three steps: listed, the settled pixels stored, the rest finished.
inline void picliner_draw_strips(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                                 std::span<const uint8_t> hidden, const picliner_paths &paths,
                                 picliner_strip_work &work)
{
    picliner_list_strips(p, draws, hidden, paths, work);
    picliner_settle_strips(frame, p, work);
    picliner_finish_strips(frame, p, work);
}
