// The band median, row sorts and Lanczos zoom on a 1280x720 frame, each beside a memcpy of
// the frame (paired.h). OpenCV's medianBlur, when installed, is a 2-D median (a k x k
// square): it is the peer of our 2-D pass, the median along the rows followed by the median
// down the columns (a separable median, not the same values), never of a 1-D median.
#include "bench/support/paired.h"
#include "gfx/picture.h"
#include "kernels/median_sort.h"

#ifdef WL_HAVE_OPENCV
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstring>
#include <vector>

namespace {

constexpr int W = paired::frame_width, H = paired::frame_height;

struct frames {
    std::vector<uint32_t> a, b, c;
    frames() : a(static_cast<size_t>(W) * (H + 1)), b(a.size()), c(a.size())
    {
        render_size = {W, H};
        uint32_t seed = 7;
        for (auto &p : a)
            p = seed = seed * 1664525u + 1013904223u;
    }
};

frames &shared()
{
    static frames f;
    return f;
}

void median_rows(benchmark::State &state)
{
    frames &f = shared();
    paired::run(state, [&] { median_filter_1d(f.b.data(), f.a.data(), static_cast<int32_t>(state.range(0)), 0); });
}
PAIRED_BENCHMARK(median_rows)->Arg(1)->Arg(2)->Arg(8)->Arg(64);

void median_columns(benchmark::State &state)
{
    frames &f = shared();
    // The vertical median may use its source frame as scratch: every call starts afresh.
    paired::run(
        state, [&] { std::memcpy(f.c.data(), f.a.data(), paired::frame_bytes); },
        [&] { median_filter_1d(f.b.data(), f.c.data(), static_cast<int32_t>(state.range(0)), 1); });
}
PAIRED_BENCHMARK(median_columns)->Arg(1)->Arg(2)->Arg(8);

// Rows, then columns, with r = 1 and 2 (3 x 3 and 5 x 5 windows).
void median_2d_separable(benchmark::State &state)
{
    frames &f = shared();
    const auto r = static_cast<int32_t>(state.range(0));
    auto ours = [&] {
        median_filter_1d(f.b.data(), f.a.data(), r, 0);
        median_filter_1d(f.c.data(), f.b.data(), r, 1);
    };
#ifdef WL_HAVE_OPENCV
    cv::setNumThreads(1); // like for like: ours runs on one thread
    cv::Mat src(H, W, CV_8UC4, f.a.data()), dst(H, W, CV_8UC4, f.c.data());
    const int k = 2 * static_cast<int>(r) + 1;
    paired::run(
        state, [] {}, ours, [&] { cv::medianBlur(src, dst, k); }, "OpenCV medianBlur (2-D square)");
#else
    paired::run(state, ours);
#endif
}
PAIRED_BENCHMARK(median_2d_separable)->Arg(1)->Arg(2);

void pixel_sort(benchmark::State &state)
{
    frames &f = shared();
    paired::run(
        state, [&] { std::memcpy(f.b.data(), f.a.data(), paired::frame_bytes); },
        [&] { pixel_sort_rows(f.b.data(), static_cast<int32_t>(state.range(0))); });
}
PAIRED_BENCHMARK(pixel_sort)->Arg(0)->Arg(2);

void zoom_lanczos(benchmark::State &state)
{
    frames &f = shared();
    paired::run(state, [&] { zoom_crop_lanczos(f.b.data(), f.a.data(), 100); });
}
PAIRED_BENCHMARK(zoom_lanczos);

} // namespace
