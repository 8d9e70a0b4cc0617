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
    capture_world world{"capture_16:9"};
    synthetic_driver::format = {32, 24, 16, 0x32595559}; // YUY2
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

    // Grey 128 everywhere (Y 126, U = V = 128), from the driver's own thread.
    std::vector<uint8_t> frame(32 * 24 * 2);
    for (size_t i = 0; i < frame.size(); i += 2)
        frame[i] = 126, frame[i + 1] = 128;
    synthetic_driver::stream_on_thread(frame);
    while (synthetic_driver::frames_sent.load() < 40)
        std::this_thread::yield();

    std::array<int, 4> grey{};
    std::vector<std::thread> renders;
    for (int row = 0; row < 4; ++row)
        renders.emplace_back([&, row] {
            for (int i = 0; i < 60; ++i) {
                decks[row]->render();
                if ((decks[row]->pixel(32, 24) & 0xFFFFFF) == 0x808080)
                    ++grey[row];
            }
        });
    for (std::thread &t : renders)
        t.join();
    capture_window_close(); // joins the driver's thread
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(grey[row], 60) << row;
    for (uint8_t row = 0; row < 4; ++row)
        decks[row]->send(module_msg_close);
    EXPECT_EQ(capture_ring.instances.load(), 0);
}

} // namespace
