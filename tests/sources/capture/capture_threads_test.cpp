// The driver's thread storing frames while four decks render the source on four threads.
#include "sources/capture/capture.h"
#include "sources/module_procs.h"
#include "tests/sources/capture/synthetic_driver.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(CaptureThreads, FramesStoredOnTheDriversThreadWhileFourDecksRender)
{
    capture_world world{"capture_16:9", "capture_buffer_size=5"}; // an odd ring: each slot sees both frames
    synthetic_driver::format = {256, 192, 16, sys_capture_yuy2};
    source_env env(64, 48);
    std::array<std::unique_ptr<source_deck>, 4> decks;
    for (uint8_t row = 0; row < 4; ++row)
        decks[row] = std::make_unique<source_deck>(env, capture_proc, row);
    ASSERT_TRUE(decks[0]->load("capture"));
    for (uint8_t row = 0; row < 4; ++row) {
        decks[row]->reset();
        decks[row]->instance_as<capture_state>().frame_delay = row; // all rows reach the ring
        decks[row]->instance_as<capture_state>().random_pick = row == 3;
    }

    // Grey 128 (Y 126) and black (Y 16) frames in turn, U = V = 128, from the driver's own
    // thread. A frame read while the driver writes it would show both: each render must show
    // one whole frame, the same colour in the top and bottom rows of its
    // picture (between the 16:9 bars).
    std::vector<uint8_t> grey_frame(256 * 192 * 2), black_frame(256 * 192 * 2);
    for (size_t i = 0; i < grey_frame.size(); i += 2) {
        grey_frame[i] = 126, black_frame[i] = 16;
        grey_frame[i + 1] = black_frame[i + 1] = 128;
    }
    synthetic_driver::stream_on_thread({grey_frame, black_frame});
    while (synthetic_driver::frames_sent.load() < 40)
        std::this_thread::yield();

    std::array<int, 4> whole{};
    std::vector<std::thread> renders;
    for (int row = 0; row < 4; ++row)
        renders.emplace_back([&, row] {
            for (int i = 0; i < 60; ++i) {
                decks[row]->render();
                const uint32_t top = decks[row]->pixel(32, 8) & 0xFFFFFF;
                const uint32_t bottom = decks[row]->pixel(32, 39) & 0xFFFFFF;
                if (top == bottom && (top == 0x808080 || top == 0x000000))
                    ++whole[row];
            }
        });
    for (std::thread &t : renders)
        t.join();
    capture_window_close(); // joins the driver's thread
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(whole[row], 60) << row;
    for (uint8_t row = 0; row < 4; ++row)
        decks[row]->send(module_msg_close);
    EXPECT_EQ(capture_ring.instances.load(), 0);
}

} // namespace
