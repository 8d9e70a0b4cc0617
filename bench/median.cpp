// The band median, row sorts and Lanczos zoom on a 1280x720 frame, beside memcpy of the
// frame and, when OpenCV is installed, OpenCV's medianBlur of the same frame (a yardstick
// only: nothing else links OpenCV).
#include "bench/support/ratio_reporter.h"
#include "gfx/picture.h"
#include "kernels/median_sort.h"

#ifdef WL_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <cstring>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

struct frames {
    std::vector<uint32_t> a, b;
    frames() : a(static_cast<size_t>(W) * (H + 1)), b(a.size())
    {
        render_size = {W, H};
        uint32_t seed = 7;
        for (auto &p : a)
            p = seed = seed * 1664525u + 1013904223u;
    }
};

void memcpy_frame(benchmark::State &state)
{
    frames f;
    for (auto _ : state) {
        std::memcpy(f.b.data(), f.a.data(), static_cast<size_t>(W) * H * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memcpy_frame)->Repetitions(3);

void median_rows(benchmark::State &state)
{
    frames f;
    for (auto _ : state)
        median_filter_1d(f.b.data(), f.a.data(), static_cast<int32_t>(state.range(0)), 0);
}
BENCHMARK(median_rows)->Arg(1)->Arg(2)->Arg(8)->Arg(64)->Repetitions(3);

void median_columns(benchmark::State &state)
{
    frames f;
    for (auto _ : state)
        median_filter_1d(f.b.data(), f.a.data(), static_cast<int32_t>(state.range(0)), 1);
}
BENCHMARK(median_columns)->Arg(1)->Arg(2)->Arg(8)->Repetitions(3);

void pixel_sort(benchmark::State &state)
{
    frames f;
    for (auto _ : state) {
        state.PauseTiming();
        f.b = f.a;
        state.ResumeTiming();
        pixel_sort_rows(f.b.data(), static_cast<int32_t>(state.range(0)));
    }
}
BENCHMARK(pixel_sort)->Arg(0)->Arg(2)->Repetitions(3);

void zoom_lanczos(benchmark::State &state)
{
    frames f;
    for (auto _ : state)
        zoom_crop_lanczos(f.b.data(), f.a.data(), 100);
}
BENCHMARK(zoom_lanczos)->Repetitions(3);

#ifdef WL_HAVE_OPENCV
void opencv_median_blur(benchmark::State &state)
{
    frames f;
    cv::Mat src(H, W, CV_8UC4, f.a.data()), dst(H, W, CV_8UC4, f.b.data());
    for (auto _ : state)
        cv::medianBlur(src, dst, static_cast<int>(state.range(0)));
}
BENCHMARK(opencv_median_blur)->Arg(3)->Arg(5)->Repetitions(3);
#endif

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_all_against("memcpy_frame", "Best time per 1280x720 frame as a multiple of memcpy");
    std::printf("\nMedian against OpenCV's medianBlur of the same frame:\n");
    reporter.print_pair("median_rows/1", "opencv_median_blur/3");
    reporter.print_pair("median_columns/1", "opencv_median_blur/3");
    reporter.print_pair("median_rows/2", "opencv_median_blur/5");
    reporter.print_pair("median_columns/2", "opencv_median_blur/5");
    benchmark::Shutdown();
    return 0;
}
