// The picliner render (message 4): the column and strip sets sweeping over the photo.
#include "sources/picliner/picliner.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"
#include "sources/picliner/picliner_columns.h"
#include "sources/picliner/picliner_drifts.h"
#include "sources/picliner/picliner_hidden.h"
#include "sources/picliner/picliner_line_draws.h"
#include "sources/picliner/picliner_paths.h"
#include "sources/picliner/picliner_strips.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

int64_t half(int64_t a) { return a / 2; }

// Whether a and n > 0 fit 32 bits, so that a % n may take the shorter 32-bit division (two
// of them a line, for every one of up to 100000 lines of each set).
bool short_division(int64_t a, int64_t n) { return a >= 0 && a <= INT32_MAX && n > 0 && n <= INT32_MAX; }

// a rem n and a / n where a period or size of 0 (a state line's) counts as 1.
int64_t rem(int64_t a, int64_t n)
{
    if (short_division(a, n))
        return static_cast<uint32_t>(a) % static_cast<uint32_t>(n);
    return n == 0 ? 0 : a % n;
}
int64_t div(int64_t a, int64_t n) { return n == 0 ? a : a / n; }

// A sine of one period that gives its last value again when asked for the same phase: without
// a lag (v5, v9_m and v9_a, v13 at 0) every line of a frame asks for the same one.
struct last_sine {
    int32_t period;
    int64_t p = 0;
    double value = 0;
    bool known = false;

    double at(int64_t phase)
    {
        if (!known || phase != p)
            p = phase, value = source_sine(phase, period), known = true;
        return value;
    }
};

// How far the sweep has carried the lines at time now in a frame dimension of size n: once
// across per v2 ms.
int64_t travel(const picliner_state &st, int32_t now, int32_t n) { return div(rem(now, st.v2) * n, st.v2); }

// The sweep position of line i in a frame dimension of size n: offset, spacing, the sweep
// (travel(st, now, n)), and the wobble of 0 .. v4.
int64_t sweep(const picliner_state &st, int32_t i, int32_t now, int64_t travelled, last_sine &wobble)
{
    const int64_t whole = st.v6 + int64_t{i} * st.v7 + travelled;
    return source_trunc(static_cast<double>(whole) +
                        static_cast<double>(half(st.v4)) * (1.0 + wobble.at(now - int64_t{i} * st.v5)));
}

int32_t column_of(const picliner_state &st, int32_t i, int32_t now, int64_t travelled, last_sine &wobble)
{
    const int32_t fw = render_size.width;
    const auto c = static_cast<int32_t>(rem(sweep(st, i, now, travelled, wobble), fw));
    return st.dirh ? fw - 1 - c : c;
}

int32_t strip_row_of(const picliner_state &st, int32_t i, int32_t now, int64_t travelled, last_sine &wobble)
{
    const int32_t fh = render_size.height;
    return static_cast<int32_t>(rem(sweep(st, i, now, travelled, wobble), fh));
}

// What a render keeps from frame to frame, so that nothing is allocated per frame once it has
// grown: the lines' places and drifts, the hidden lines, and the column and strip sets' work.
// One record a deck row: a row renders on one thread at a time (message 4 runs on up to four
// threads at once, one deck each), so rows never share one. Bounded by the set's lines (at
// most 100000, the state lines' limit) and the frame size; released by message 9.
struct render_work {
    big_page_vector<int32_t> line_columns, line_rows;
    std::vector<picliner_drift> drifts;
    picliner_drift_work drift_work;
    picliner_hidden column_hidden, strip_hidden;
    picliner_column_work column_work;
    picliner_strip_work strip_work;
};

// The deck rows with a background frame of their own (source_bg_frame): rows 0 .. 6.
constexpr uint32_t work_rows = 7;
std::unique_ptr<render_work> row_work[work_rows];

} // namespace

void picliner_render_work_free()
{
    for (std::unique_ptr<render_work> &w : row_work)
        w.reset();
}

int32_t picliner_render_work_rows()
{
    int32_t held = 0;
    for (const std::unique_ptr<render_work> &w : row_work)
        held += w != nullptr;
    return held;
}

int32_t picliner_column(const picliner_state &st, int32_t i, int32_t now)
{
    last_sine wobble{st.v3};
    return column_of(st, i, now, travel(st, now, render_size.width), wobble);
}

int32_t picliner_strip_row(const picliner_state &st, int32_t i, int32_t now)
{
    last_sine wobble{st.v3};
    return strip_row_of(st, i, now, travel(st, now, render_size.height), wobble);
}

void picliner_render(const picliner_state &st, uint32_t *frame, uint32_t row, int32_t now)
{
    if (source_picture_count(picliner_photos) == 0) {
        frame_clear(frame);
        return;
    }
    const int32_t fw = render_size.width, fh = render_size.height;
    const size_t n = static_cast<size_t>(fw) * static_cast<size_t>(fh);
    // With keep_bg the lines are drawn into the kept frame itself, which the frame then copies:
    // the same bytes in both as restoring, drawing and storing, with one copy instead of two.
    uint32_t *kept = st.keep_bg ? source_bg_frame(row) : nullptr;
    uint32_t *const output = frame;
    if (kept)
        frame = kept;

    const picture *p = source_choice_entry(picliner_photos, st.photo);
    if (p && p->type == 2 && p->pixels && p->width > 0 && p->height > 0) {
        const int32_t pw = p->width, ph = p->height;
        // Columns first, then strips over them; line i + 1 over line i. The blits cut
        // whatever part of a line's source lies outside the photo (a drift past its edges).
        // Lines that a later opaque line of their set overwrites whole are left out.
        // Both sets take line i's drift and alpha: they are worked out once.
        // The row's own work; a row past the kept ones (none renders there) takes one for
        // this render alone.
        std::optional<render_work> once;
        if (row < work_rows && !row_work[row])
            row_work[row] = std::make_unique<render_work>();
        render_work &w = row < work_rows ? *row_work[row] : once.emplace();
        auto &[line_columns, line_rows, drifts, drift_work, column_hidden, strip_hidden, column_work, strip_work] = w;
        const int32_t lines = st.hor || st.ver ? std::max(st.v1, 0) : 0;
        picliner_line_drifts(st, now, pw, ph, lines, drift_work, drifts);
        // Each line's frame column and strip row; the sets' draws are made from them and the
        // drifts as they are read (picliner_line_draws.h), not kept a record a line.
        line_columns.resize(st.hor ? static_cast<size_t>(lines) : 0);
        line_rows.resize(st.ver ? static_cast<size_t>(lines) : 0);
        last_sine wobble{st.v3};
        const int64_t across = travel(st, now, fw), down = travel(st, now, fh);
        // Line i of both sets in one step: its wobble worked out once.
        for (int32_t i = 0; i < lines; ++i) {
            if (st.hor)
                line_columns[static_cast<size_t>(i)] = column_of(st, i, now, across, wobble);
            if (st.ver)
                line_rows[static_cast<size_t>(i)] = strip_row_of(st, i, now, down, wobble);
        }
        const picliner_line_draws strips{false, line_rows.data(), drifts.data(), line_rows.size(), fw, fh, pw, ph};
        const picliner_line_draws columns{true, line_columns.data(), drifts.data(), line_columns.size(), fw, fh, pw, ph};
        // The bodies every stage below takes, chosen here once (picliner.h's map).
        const picliner_paths paths = picliner_paths_now();
        // The pixels that the strips settle whatever lies under them are worked out first:
        // they are final (colours that no start value changes, A raised to 255 by the strips
        // alone), so the columns are not drawn into them, and the columns' hidden-line fix,
        // which sets A bytes to 255, leaves them as they are.
        picliner_find_hidden(strips, *p, false, strip_hidden);
        picliner_list_strips(*p, strips, strip_hidden.hidden, paths, strip_work);
        picliner_settle_strips(frame, *p, strip_work);
        picliner_find_hidden(columns, *p, true, column_hidden);
        picliner_draw_columns(frame, *p, columns, column_hidden.hidden, paths, column_work,
                              strip_work.any_settled ? std::span<const uint8_t>(strip_work.settled)
                                                     : std::span<const uint8_t>());
        picliner_hidden_fix(frame, true, column_hidden);
        picliner_finish_strips(frame, *p, strip_work);
        picliner_hidden_fix(frame, false, strip_hidden);
    }
    if (kept)
        std::memcpy(output, kept, n * sizeof(uint32_t));
}
