// picliner_line_draws.h: a set's draws made from each line's frame place and drift as they are
// asked for.
//
// A set of 100000 lines kept as one picliner_draw a line takes 2.8 MB, which the first frame
// after a setting change touches page by page (each page a fault, some 25-120 us here). Its
// draws follow from what the render keeps a line anyway: the line's frame column or strip row
// (4 bytes) and its drift and alpha (shared by both sets). So the set's steps read the draws
// through this record instead, which makes each one with the same expressions as the render
// did when it stored them.
#pragma once

#include "sources/picliner/picliner.h"
#include "sources/picliner/picliner_hidden.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

// a brought into 0 .. n - 1 (n > 0) by whole multiples of n.
inline int32_t picliner_wrap(int64_t a, int32_t n)
{
    if (a >= 0 && a < n)
        return static_cast<int32_t>(a);
    const int64_t r = a % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

inline int32_t picliner_held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The draws of one set of lines: line k at frame column places[k] (the column set) or frame
// row places[k] (the strip set), with drifts[k], from a photo of photo_width x photo_height
// into a frame of frame_width x frame_height. Or, where records is set, the lines draws as
// given (records[0 .. lines - 1]), as the tests give them.
struct picliner_line_draws {
    bool columns;
    const int32_t *places;
    const picliner_drift *drifts;
    size_t lines;
    int32_t frame_width, frame_height, photo_width, photo_height;
    const picliner_draw *records = nullptr;

    size_t size() const { return lines; }

    picliner_draw operator[](size_t k) const
    {
        if (records)
            return records[k];
        const picliner_drift &d = drifts[k];
        const int32_t place = places[k];
        if (columns)
            return {place, 0, 1, frame_height, picliner_wrap(int64_t{place} + d.xoff, photo_width),
                    picliner_wrap(d.yoff, photo_height), static_cast<uint8_t>(d.alpha)};
        // A strip across the frame: a drift to the left cuts its first columns off, one to
        // the right reads the photo from that column on.
        const int32_t column = d.xoff >= 0 ? 0 : picliner_held(-int64_t{d.xoff});
        const int32_t source_column = d.xoff >= 0 ? d.xoff : 0;
        return {column, place, frame_width, 11, source_column, picliner_held(int64_t{d.yoff} + place),
                static_cast<uint8_t>(d.alpha)};
    }
};
