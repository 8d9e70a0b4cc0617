// The izocube source's render of one 1280 x 720 frame with 1024 boxes, beside a memcpy of
// the frame (paired.h): its default waves and sizes, and large boxes (size 96) that cover the
// frame many times over. The faces are coloured so that the fills write distinct pixels. The
// clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "sources/izocube/izocube.h"
#include "sources/kit/kit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

std::vector<uint32_t> &the_frame()
{
    static std::vector<uint32_t> frame = [] {
        render_size = {W, H};
        source_links.now_ms = [] { return bench_clock; };
        return std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    }();
    return frame;
}

izocube_state coloured(int32_t size)
{
    izocube_state st{};
    izocube_defaults(st);
    st.num = izocube_max_boxes;
    st.size = size;
    st.col1[2] = 200;
    st.col2[1] = 200;
    st.col3[0] = 200;
    st.col4[0] = st.col4[1] = st.col4[2] = 16;
    return st;
}

void run(benchmark::State &state, const izocube_state &st, const char *label)
{
    std::vector<uint32_t> &frame = the_frame();
    paired::run(state, [&] {
        bench_clock += 40;
        izocube_render(st, frame.data());
    });
    state.SetLabel(label);
}

void izocube_frame_1024_boxes(benchmark::State &state)
{
    run(state, coloured(16), "1024 boxes, default waves");
}

void izocube_frame_1024_large_boxes(benchmark::State &state)
{
    run(state, coloured(96), "1024 boxes of size 96");
}

PAIRED_BENCHMARK(izocube_frame_1024_boxes);
PAIRED_BENCHMARK(izocube_frame_1024_large_boxes);

} // namespace
