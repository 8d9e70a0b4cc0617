// The column set of picliner drawn in bands of rows, runs of equal lines cut short once they
// no longer change the frame.
#include "sources/picliner/picliner_columns.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "sources/picliner/picliner_clip.h"
#include "sources/picliner/picliner_column_block.h"
#include "sources/picliner/picliner_column_chain.h"
#include "sources/picliner/picliner_column_suffix.h"
#include "sources/picliner/picliner_line_draws.h"
#include "sources/picliner/picliner_one_row.h"
#include "sources/picliner/picliner_photo_window.h"
#include "sources/picliner/picliner_repeat.h"
#include "sources/picliner/picliner_turned_photo.h"

#include <algorithm>
#include <climits>

namespace {

// Rows a band: the band's frame and photo cache lines stay in the first-level cache while
// every line blends its part of it.
constexpr int32_t band_rows = 16;

bool same_line(const picliner_column_run &a, const picliner_column_run &b)
{
    return a.x == b.x && a.y == b.y && a.h == b.h && a.sx == b.sx && a.sy == b.sy && a.alpha == b.alpha;
}

// The runs of block b made ready for all its bands: their places in its window and, where
// stride is not 0, in the photo turned on its side from photo column x0 on.
void make_ready(picliner_column_work &work, int32_t b, int32_t x0, int64_t stride)
{
    const auto fw = static_cast<int32_t>(work.columns.size());
    const picliner_block_reads &r = work.reads[static_cast<size_t>(b)];
    const int32_t first = work.columns[static_cast<size_t>(16 * b)].first,
                  end = work.columns[static_cast<size_t>(std::min(fw, 16 * b + 16) - 1)].end;
    for (int32_t k = first; k < end; ++k) {
        const picliner_column_run &run = work.runs[static_cast<size_t>(k)];
        work.ready[static_cast<size_t>(k)] = {
            (run.sx - x0) * stride + picliner_turned_pad + (run.sy - run.y),
            (run.sx - r.sx_lo) * picliner_photo_window::most + (run.sy - run.y - r.offset_lo),
            picliner_column_chain::constants_of(run.alpha, run.count)};
    }
}

// A column's line, its runs counted as they come (see draw_columns): where the line differs
// from the column's last run, which last holds (column_start[c + 1], the runs counted so far,
// tells whether there is one), that run is put in ended and the line starts the next.
void count_line(picliner_column_work &work, const picliner_column_run &line)
{
    const auto c = static_cast<size_t>(line.x);
    if (work.column_start[c + 1] > 0) {
        if (same_line(work.last[c], line)) {
            ++work.last[c].count;
            return;
        }
        work.ended.push_back(work.last[c]);
    }
    ++work.column_start[c + 1];
    work.last[c] = line;
}

// The first pass of draw_columns over draws as records: each draw clipped, then its lines one
// a frame column.
template <class Draws>
void count_lines(const picture &p, const Draws &draws, std::span<const uint8_t> hidden, picliner_column_work &work,
                 int32_t fw, int32_t fh)
{
    for (size_t k = 0; k < draws.size(); ++k) {
        if (hidden[k])
            continue;
        const picliner_draw d = draws[k];
        blit_rect r{d.x, d.y, d.w, d.h, d.sx, d.sy};
        if (!picliner_clip(r, p.width, p.height, fw, fh))
            continue;
        for (int32_t c = r.x; c < r.x + r.w; ++c)
            count_line(work, picliner_column_run{c, r.y, 1, r.h, r.sx + c - r.x, r.sy, d.alpha, 1});
    }
}

// The same for the column lines made from their places and drifts, without the draw and its
// clip. A line at place c in 0 .. fw - 1 reads photo column sx and rows from sy on, both
// wrapped into the photo, so the clip leaves its column and its source as they are and cuts
// only its rows: at the frame's (and the draws') last row or at the photo's, whichever comes
// first; a line at any other place is clipped away. Every line of a column thus has the same
// x, y and w, and its h follows from its sy, so a line is its column's last run again when
// sx, sy and alpha are. Until a column has a run, its last run's sx of -1 (no line's) tells.
void count_lines(const picture &p, const picliner_line_draws &draws, std::span<const uint8_t> hidden,
                 picliner_column_work &work, int32_t fw, int32_t fh)
{
    const int32_t pw = p.width, ph = p.height, rows = std::min(fh, draws.frame_height);
    if (draws.records || !draws.columns || draws.photo_width != pw || draws.photo_height != ph || pw <= 0 ||
        ph <= 0) {
        count_lines<picliner_line_draws>(p, draws, hidden, work, fw, fh);
        return;
    }
    if (rows <= 0)
        return;
    picliner_column_run *last = work.last.data();
    int32_t *column_start = work.column_start.data();
    for (int32_t c = 0; c < fw; ++c)
        last[c].sx = -1;
    for (size_t k = 0; k < draws.lines; ++k) {
        const int32_t c = draws.places[k];
        if (hidden[k] || static_cast<uint32_t>(c) >= static_cast<uint32_t>(fw))
            continue;
        const picliner_drift &d = draws.drifts[k];
        const int32_t sx = picliner_wrap(int64_t{c} + d.xoff, pw), sy = picliner_wrap(d.yoff, ph);
        const auto alpha = static_cast<uint8_t>(d.alpha);
        picliner_column_run &l = last[c];
        if (l.sx == sx && l.sy == sy && l.alpha == alpha) {
            ++l.count;
            continue;
        }
        if (column_start[c + 1] > 0)
            work.ended.push_back(l);
        ++column_start[c + 1];
        l = picliner_column_run{c, 0, 1, std::min(rows, ph - sy), sx, sy, alpha, 1};
    }
}

} // namespace

void picliner_draw_columns(uint32_t *frame, const picture &p, const picliner_line_draws &draws,
                           std::span<const uint8_t> hidden, const picliner_paths &paths, picliner_column_work &work,
                           std::span<const uint8_t> settled)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    // Every frame column's lines in their order (a line wider than one column gives a line to
    // each), equal lines after one another within a column merged into one run. One pass over
    // the draws keeps each column's last run in last, counting its lines, and puts it in ended
    // once the column's next line differs (then the column's runs left in last): ended holds
    // every run whole, each column's in their order. The runs are then placed column by column
    // from ended. (Placing each line as it came, in a second pass over the draws, made every
    // line again and read and wrote its column's last run in the runs, one cache line in each
    // of some 1280 columns, mostly a miss.) Listing every line before placing it took a record
    // a line: at 100000 lines some 6 MB that the first frame touches page by page.
    big_page_vector<picliner_column_run> &runs = work.runs;
    std::vector<picliner_column_run> &last = work.last;
    big_page_vector<picliner_column_run> &ended = work.ended;
    std::vector<picliner_column_lines> &columns = work.columns;
    work.column_start.assign(static_cast<size_t>(fw) + 1, 0);
    columns.assign(static_cast<size_t>(fw), {0, 0, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0});
    work.reads.assign(static_cast<size_t>((fw + 15) / 16), picliner_block_reads{});
    last.resize(static_cast<size_t>(fw));
    // Room for a run a draw, as many as one-column lines make at most, is taken at once (the
    // pages of room not used are not touched): grown to each frame's runs, a later frame with
    // more runs than any before would move them all to new memory, each page a fault.
    ended.reserve(draws.size());
    ended.clear();
    count_lines(p, draws, hidden, work, fw, fh);
    for (size_t c = 0; c < static_cast<size_t>(fw); ++c) {
        if (work.column_start[c + 1] > 0)
            ended.push_back(last[c]);
        work.column_start[c + 1] += work.column_start[c];
        columns[c].first = columns[c].end = work.column_start[c];
    }
    // Each run placed, and the rows that its column's runs cover and what its block reads
    // counted a run rather than a line: the lines merged into a run cover its rows (equal
    // lines have the same) and read what it reads.
    runs.reserve(draws.size()); // as ended
    runs.resize(ended.size());
    // The runs' places lie in some 1280 streams, one a column, mostly missing the cache: each
    // run's place is fetched ahead, while the runs a few before it are placed.
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < ended.size(); ++i) {
        if (i + ahead < ended.size())
            __builtin_prefetch(runs.data() + columns[static_cast<size_t>(ended[i + ahead].x)].end, 1);
        const picliner_column_run &run = ended[i];
        picliner_column_lines &l = columns[static_cast<size_t>(run.x)];
        runs[static_cast<size_t>(l.end++)] = run;
        l.top = std::max(l.top, run.y), l.bottom = std::min(l.bottom, run.y + run.h);
        l.reach_top = std::min(l.reach_top, run.y), l.reach_bottom = std::max(l.reach_bottom, run.y + run.h);
        picliner_block_reads &b = work.reads[static_cast<size_t>(run.x / 16)];
        b.sx_lo = std::min(b.sx_lo, run.sx), b.sx_hi = std::max(b.sx_hi, run.sx);
        b.offset_lo = std::min(b.offset_lo, run.sy - run.y), b.offset_hi = std::max(b.offset_hi, run.sy - run.y);
    }
    // The first window of each column's last runs (all of them for runs of one table row).
    for (picliner_column_lines &l : columns)
        if (l.first < l.end) {
            const auto own = std::span<const picliner_column_run>(runs).subspan(static_cast<size_t>(l.first),
                                                                                 static_cast<size_t>(l.end - l.first));
            l.window = picliner_one_row_window(own, picliner_column_suffix_window(own));
        }
    // Where the runs of the columns worked out from their last runs come round: found once a
    // frame here rather than in each of the column's bands.
    for (picliner_column_lines &l : columns)
        if (l.window > 0)
            l.cycle = picliner_column_suffix_cycle(std::span<const picliner_column_run>(runs).subspan(
                                                       static_cast<size_t>(l.first), static_cast<size_t>(l.end - l.first)),
                                                   l.window);
    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    const bool avx512 = paths.avx512_built_in();
    if (avx512) {
        work.ready.reserve(draws.size()); // as the runs
        work.ready.resize(runs.size());
        work.repeat_tables.begin_frame();
    }
    if (avx512 && picliner_turn_pays(runs, work.columns, work.reads, p.width, p.height)) {
        // Block by block through all bands, each block's runs reading the photo turned on its
        // side: the columns it reads alone where they are a few (they stay in the cache from
        // band to band), else the whole photo, turned once. Each block and band is drawn on
        // its own, so their order leaves the pixels as they are.
        // Where some block needs the whole photo turned (a drift that wraps round the photo
        // inside its columns), every block reads from it: a block's columns lie side by side
        // there as in a turn of their own, with the same zero rows above and below each, so
        // its runs read the same pixels; turning them again would only cost.
        const bool whole = std::ranges::any_of(work.reads, [](const picliner_block_reads &r) {
            return r.sx_lo <= r.sx_hi && r.sx_hi - r.sx_lo >= picliner_photo_window::most;
        });
        if (whole)
            picliner_turn_photo(work.turned, photo, p.width, p.height);
        for (int32_t b = 0; b < static_cast<int32_t>(work.reads.size()); ++b) {
            const picliner_block_reads &r = work.reads[static_cast<size_t>(b)];
            if (r.sx_lo > r.sx_hi)
                continue; // no runs
            int32_t x0 = 0;
            big_page_vector<uint32_t> *turned = &work.turned;
            if (!whole) {
                x0 = r.sx_lo, turned = &work.turned_block;
                picliner_turn_photo(work.turned_block, photo, p.width, p.height, r.sx_lo, r.sx_hi + 1);
            }
            make_ready(work, b, x0, p.height + 2 * picliner_turned_pad);
            for (int32_t y0 = 0; y0 < fh; y0 += 2 * band_rows)
                picliner_column_bands_avx512(frame, fw, photo, p.width, p.height, runs, work.columns, work.reads, y0,
                                           std::min(fh, y0 + 2 * band_rows), settled.empty() ? nullptr : settled.data(),
                                           turned->data(), b, b + 1, x0, work.ready.data(), &work.repeat_tables);
        }
        return;
    }
    if (avx512) { // no turned photo: the runs' places in their blocks' windows alone
        for (int32_t b = 0; b < static_cast<int32_t>(work.reads.size()); ++b)
            make_ready(work, b, 0, 0);
        // Two bands at a time: a block's columns worked out from their last runs take both.
        for (int32_t y0 = 0; y0 < fh; y0 += 2 * band_rows)
            picliner_column_bands_avx512(frame, fw, photo, p.width, p.height, runs, work.columns, work.reads, y0,
                                       std::min(fh, y0 + 2 * band_rows), settled.empty() ? nullptr : settled.data(),
                                       nullptr, 0, INT32_MAX, 0, work.ready.data(), &work.repeat_tables);
        return;
    }
    for (int32_t y0 = 0; y0 < fh; y0 += band_rows) {
        const int32_t y1 = std::min(fh, y0 + band_rows);
        // Blocks are flagged settled only where the sixteen-lane body runs: none are here.
        for (const picliner_column_run &run : runs) {
            const int32_t lo = std::max(y0, run.y), hi = std::min(y1, run.y + run.h);
            if (lo >= hi)
                continue;
            uint32_t *d = frame + static_cast<int64_t>(lo) * fw + run.x;
            const uint32_t *s = photo + static_cast<int64_t>(run.sy + lo - run.y) * p.width + run.sx;
            picliner_composite_repeat_column(d, fw, s, p.width, hi - lo, run.alpha, run.count, run.count > 1,
                                             paths.repeat_lanes());
        }
    }
}
