// Kernels for different channels run at the same time on the render workers: nothing one
// channel's calls write may reach another's. Four threads run a chain over their own frames
// and must get exactly what one thread gets running the chains one after the other.
#include "kernels/block_swap.h"
#include "kernels/blur.h"
#include "kernels/difference.h"
#include "kernels/emboss_blur.h"
#include "kernels/luma.h"
#include "kernels/mosaic.h"
#include "kernels/pixelate.h"
#include "kernels/vertical3d.h"
#include "platform/platform.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct channel_frames {
    uint32_t *frame, *work, *aux, *history;
};

std::vector<uint32_t> run_chain(kernel_fixture &fx, channel_frames ch, int channel)
{
    for (int round = 0; round < 3; ++round) {
        blur_ring8(&ch.frame, &ch.work);
        luma_blur_rgb(&ch.frame, &ch.work, channel & 1, 40 + channel);
        emboss_blur(&ch.frame, &ch.work, 90);
        mosaic16_bilinear(&ch.frame, &ch.work);
        vertical3d_bars_fade(&ch.frame, &ch.work, 20 + channel);
        frame_difference(ch.history, round % 3, ch.frame);
        block_swap_shuffle(ch.work, ch.frame, ch.aux, channel % 3, 16, 200, 0, static_cast<uint32_t>(channel));
        sys_swap_pointers(ch.frame, ch.work);
        pixelate_interpolate(ch.frame, 30);
        luma_pixelate(&ch.frame, &ch.work, 1, 100);
    }
    return fx.snapshot(ch.frame);
}

} // namespace

TEST(KernelChannels, ConcurrentChannelsMatchSerialRuns)
{
    mosaic_weight_tables_init();
    kernel_fixture fx(64, 48);
    auto setup = [&](int c) {
        channel_frames ch{fx.new_frame(), fx.new_frame(), fx.new_frame(), fx.new_frame()};
        fx.fill_random(ch.frame, 100 + static_cast<uint32_t>(c));
        return ch;
    };
    std::vector<std::vector<uint32_t>> serial(4), parallel(4);
    for (int c = 0; c < 4; ++c)
        serial[c] = run_chain(fx, setup(c), c);
    std::vector<channel_frames> chans;
    for (int c = 0; c < 4; ++c)
        chans.push_back(setup(c));
    std::vector<sys_thread> threads;
    for (int c = 0; c < 4; ++c)
        threads.emplace_back([&, c] { parallel[c] = run_chain(fx, chans[c], c); });
    for (auto &t : threads)
        t.join();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(parallel[c], serial[c]) << "channel " << c;
    EXPECT_NE(serial[0], serial[1]);
}
