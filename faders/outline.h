// outline.h: the neighbour walk behind the outlines of the fader types and luma_key_outline
// (internal to faders/).
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// Calls mark(i) for every pixel index i from W + 1 through (H - 1) W - 2 (W x H the render
// size) for which test holds at one of the four neighbours i - 1, i + 1, i - W, i + W. The
// neighbours run in linear order, so the left neighbour of a row's first pixel is the last
// pixel of the row above; rows 0 and H - 1 are never marked.
template <typename Test, typename Mark>
void outline_walk(Test test, Mark mark)
{
    const int64_t w = render_size.width, last = (int64_t{render_size.height} - 1) * w - 2;
    for (int64_t i = w + 1; i <= last; ++i)
        if (test(i - 1) || test(i + 1) || test(i - w) || test(i + w))
            mark(i);
}
