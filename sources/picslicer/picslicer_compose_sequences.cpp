// The sequences of blend rows down the frame's columns and across its rows
// (picslicer_compose_sequences.h).
#include "sources/picslicer/picslicer_compose_sequences.h"

#include <algorithm>

using row_sequence = picslicer_sequence;

bool picslicer_column_sequences(std::span<const picslicer_column> columns, int32_t width,
                                std::span<const uint8_t> rows_of_edges, int64_t most, std::vector<row_sequence> &seq,
                                std::vector<int32_t> &left)
{
    const auto n = static_cast<int64_t>(rows_of_edges.size());
    if (static_cast<int64_t>(columns.size()) * 2 * n > most)
        return false;
    left.assign(static_cast<size_t>(width), 0);
    // Strips left to right that do not overlap (as the render lays them out): a column's blends
    // are then the edges after the strips that end at or left of it, then the edges before
    // those that start at or right of it, each part in the strips' order (a strip i before
    // j has end_i <= x_j, so no column is after j's end and at or left of i's start). Each
    // column's are written in turn, its sequence kept from the call before.
    bool in_order = true;
    for (size_t i = 1; i < columns.size() && in_order; ++i)
        in_order = int64_t{columns[i - 1].x} + columns[i - 1].size <= columns[i].x;
    if (in_order) {
        seq.resize(static_cast<size_t>(width));
        size_t first_after = 0, first_before = 0;
        auto end_of = [&](size_t i) { return int64_t{columns[i].x} + columns[i].size; };
        for (int64_t x = 0; x < width; ++x) {
            while (first_after < columns.size() && end_of(first_after) <= x - n)
                ++first_after;
            while (first_before < columns.size() && columns[first_before].x < x)
                ++first_before;
            size_t after_to = first_after, before_to = first_before;
            while (after_to < columns.size() && end_of(after_to) <= x)
                ++after_to;
            while (before_to < columns.size() && columns[before_to].x <= x + n - 1)
                ++before_to;
            // Sized for every strip's edge, cut to those of rows other than 0.
            row_sequence &out = seq[static_cast<size_t>(x)];
            out.resize((after_to - first_after) + (before_to - first_before));
            char *at = out.data();
            for (size_t i = first_after; i < after_to; ++i) {
                *at = static_cast<char>(rows_of_edges[static_cast<size_t>(x - end_of(i))]);
                at += *at != 0;
            }
            left[static_cast<size_t>(x)] = static_cast<int32_t>(at - out.data());
            for (size_t i = first_before; i < before_to; ++i) {
                *at = static_cast<char>(rows_of_edges[static_cast<size_t>(columns[i].x - x)]);
                at += *at != 0;
            }
            out.resize(static_cast<size_t>(at - out.data()));
        }
        return true;
    }
    seq.assign(static_cast<size_t>(width), row_sequence{});
    for (const picslicer_column &s : columns) {
        for (int64_t x = std::max<int64_t>(0, s.x - (n - 1)); x <= s.x; ++x)
            if (const uint8_t h = rows_of_edges[static_cast<size_t>(s.x - x)])
                seq[static_cast<size_t>(x)].push_back(static_cast<char>(h));
        const int64_t end = int64_t{s.x} + s.size;
        for (int64_t x = end; x < std::min<int64_t>(width, end + n); ++x)
            if (const uint8_t h = rows_of_edges[static_cast<size_t>(x - end)]) {
                seq[static_cast<size_t>(x)].push_back(static_cast<char>(h));
                left[static_cast<size_t>(x)] = static_cast<int32_t>(seq[static_cast<size_t>(x)].size());
            }
    }
    return true;
}

bool picslicer_row_sequences(std::span<const picslicer_row> rows, int32_t height, uint8_t strip_row,
                             std::span<const uint8_t> rows_of_edges, int64_t most, std::vector<row_sequence> &seq,
                             std::vector<int32_t> &above)
{
    const auto n = static_cast<int64_t>(rows_of_edges.size());
    if (static_cast<int64_t>(rows.size()) * 2 * n > most)
        return false;
    above.assign(static_cast<size_t>(height), 0);
    // Drawn strips top to bottom that do not overlap (as the render lays them out): a row's
    // blends are then the edges after the drawn strips that end at or above it, its own strip's
    // row and, on the strip's first row, its first edge, then the edges before the strips that
    // start below it, each part in the strips' order. Each row's are written in turn, its
    // sequence kept from the call before.
    std::vector<picslicer_row> drawn;
    for (const picslicer_row &s : rows)
        if (s.drawn)
            drawn.push_back(s);
    bool in_order = true;
    for (size_t i = 1; i < drawn.size() && in_order; ++i)
        in_order = int64_t{drawn[i - 1].y} + drawn[i - 1].size <= drawn[i].y;
    if (in_order) {
        seq.resize(static_cast<size_t>(height));
        auto end_of = [&](size_t i) { return int64_t{drawn[i].y} + drawn[i].size; };
        size_t first_after = 0, first_below = 0;
        for (int64_t y = 0; y < height; ++y) {
            while (first_after < drawn.size() && end_of(first_after) <= y - n)
                ++first_after;
            while (first_below < drawn.size() && drawn[first_below].y <= y)
                ++first_below;
            size_t after_to = first_after, below_to = first_below;
            while (after_to < drawn.size() && end_of(after_to) <= y)
                ++after_to;
            while (below_to < drawn.size() && drawn[below_to].y <= y + n - 1)
                ++below_to;
            // Sized for every strip's blend, cut to those of rows other than 0.
            row_sequence &out = seq[static_cast<size_t>(y)];
            out.resize((after_to - first_after) + 2 + (below_to - first_below));
            char *at = out.data();
            for (size_t i = first_after; i < after_to; ++i) {
                *at = static_cast<char>(rows_of_edges[static_cast<size_t>(y - end_of(i))]);
                at += *at != 0;
            }
            // The strip that holds the row, if any: the last that starts at or above it.
            if (first_below > 0 && end_of(first_below - 1) > y) {
                *at = static_cast<char>(strip_row);
                at += *at != 0;
                if (drawn[first_below - 1].y == y && n > 0) {
                    *at = static_cast<char>(rows_of_edges[0]);
                    at += *at != 0;
                }
            }
            above[static_cast<size_t>(y)] = static_cast<int32_t>(at - out.data());
            for (size_t i = first_below; i < below_to; ++i) {
                *at = static_cast<char>(rows_of_edges[static_cast<size_t>(drawn[i].y - y)]);
                at += *at != 0;
            }
            out.resize(static_cast<size_t>(at - out.data()));
        }
        return true;
    }
    seq.assign(static_cast<size_t>(height), row_sequence{});
    auto push = [&](int64_t y, uint8_t h, bool from_above) {
        row_sequence &at = seq[static_cast<size_t>(y)];
        at.push_back(static_cast<char>(h));
        if (from_above)
            above[static_cast<size_t>(y)] = static_cast<int32_t>(at.size());
    };
    for (const picslicer_row &s : rows) {
        if (!s.drawn)
            continue;
        const int64_t after = int64_t{s.y} + s.size;
        for (int64_t y = s.y; y < std::min<int64_t>(height, after) && strip_row != 0; ++y)
            push(y, strip_row, true);
        for (int64_t j = 0; j < n; ++j) {
            const uint8_t h = rows_of_edges[static_cast<size_t>(j)];
            if (h == 0)
                continue;
            if (s.y - j >= 0)
                push(s.y - j, h, j == 0);
            if (after + j < height)
                push(after + j, h, true);
        }
    }
    return true;
}

void picslicer_layout_key(std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                          int32_t width, int32_t height, int32_t column_edges, int32_t row_edges,
                          std::span<const uint8_t> all_rows, std::vector<uint8_t> &key)
{
    key.clear();
    auto put = [&key](std::initializer_list<int32_t> words) {
        for (const int32_t w : words)
            for (int32_t shift = 0; shift < 32; shift += 8)
                key.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> shift));
    };
    put({width, height, column_edges, row_edges, static_cast<int32_t>(columns.size()),
         static_cast<int32_t>(rows.size()), static_cast<int32_t>(all_rows.size())});
    for (const picslicer_column &s : columns)
        put({s.x, s.size, s.sy});
    for (const picslicer_row &s : rows)
        put({s.y, s.size, s.sx, s.drawn ? 1 : 0});
    key.insert(key.end(), all_rows.begin(), all_rows.end());
}
