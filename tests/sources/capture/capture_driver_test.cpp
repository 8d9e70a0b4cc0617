// The driver session: connect attempts, setup, the format table and its log lines, the
// failures, and the real V4L2 path's failure on a machine without a camera.
#include "sources/capture/capture.h"
#include "sources/module_procs.h"
#include "tests/sources/capture/synthetic_driver.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The configured index is tried once, then its remainder modulo 8 up to eight times. Trying stops
// at the first device that connects.
TEST(CaptureDriver, NineConnectAttemptsTheIndexThenItsRemainderModEight)
{
    struct attempt_case {
        std::vector<const char *> config;
        std::set<int> present;
        std::vector<int> attempts;
        bool connects;
    };
    // 12 modulo 8 is 4.
    const std::vector<int> nine_fours = {12, 4, 4, 4, 4, 4, 4, 4, 4};
    const attempt_case cases[] = {
        {{"capture_device=12"}, {}, nine_fours, false},
        {{"capture_device=12"}, {4}, {12, 4}, true},
        {{"capture_device=12"}, {12}, {12}, true},
        {{}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{"capture_device=", "capture=3"}, {3}, {3}, true},   // an empty capture_device yields
        {{"capture_device=99"}, {15}, {15}, true},            // held to 0..15
        {{"capture=-4"}, {0}, {0}, true},
    };
    for (const attempt_case &c : cases) {
        // A new world for each case: the attempts and disconnects are compared as totals, so
        // nothing may carry over from the case before.
        capture_world world{};
        for (const char *line : c.config)
            config_add_line(line);
        synthetic_driver::present = c.present;
        log_capture log;
        int32_t w = 0, h = 0, bits = 0, kind = 0;
        EXPECT_EQ(capture_window_open(&w, &h, &bits, &kind), c.connects ? 1 : 0);
        EXPECT_EQ(synthetic_driver::attempts, c.attempts);
        // The error is logged only when all nine attempts fail; in the second case device 12 is
        // missing but 4 answers, and no line appears.
        EXPECT_EQ(log.has("error driver connect"), !c.connects);
        if (!c.connects) {
            EXPECT_EQ(synthetic_driver::disconnects, 1); // the session is ended
        }
        // The window exists whether or not a device connected.
        EXPECT_NE(capture_window, 0);
    }
}

TEST(CaptureDriver, AsksForTwentyFiveFramesASecondAndTenBuffers)
{
    capture_world world{};
    int32_t w = 0, h = 0, bits = 0, kind = 0;
    ASSERT_EQ(capture_window_open(&w, &h, &bits, &kind), 1);
    // 1000000 microseconds / 25 frames = 40000 for each frame.
    EXPECT_EQ(synthetic_driver::asked_us, 40000);
    EXPECT_EQ(synthetic_driver::asked_buffers, 10);
    // The receive callback has to be handed over during the open, since frames reach the source
    // through it.
    EXPECT_NE(synthetic_driver::receive, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bits, 24);
    // Kind 0 is RGB.
    EXPECT_EQ(kind, 0);
    capture_window_close();
    EXPECT_EQ(synthetic_driver::stops, 1);
    EXPECT_EQ(synthetic_driver::disconnects, 1);
    capture_window_close(); // closed already: nothing more
    EXPECT_EQ(synthetic_driver::stops, 1);
}

TEST(CaptureDriver, FormatsAreNamedInTheLogAndCheckedByTheSource)
{
    struct format_case {
        uint32_t compression;
        int32_t bits;
        const char *line;
        int32_t kind;
        bool loads;
    };
    // The four-character codes are stored low byte first: 0x32323456 holds 56 34 32 32, which
    // reads "V422". Three different codes are treated as YUY2. The 8-bit RGB row shows that a
    // known kind is not enough to load, because the source checks the bit count too.
    const format_case cases[] = {
        {0, 16, "capture format RGB (16 bits)", 0, true},
        {0, 24, "capture format RGB (24 bits)", 0, true},
        {0, 32, "capture format RGB (32 bits)", 0, true},
        {0, 8, "capture format RGB (8 bits)", 0, false},
        {sys_capture_yuy2, 16, "capture format YUY2 (16 bits)", 1, true},
        {0x32323456, 16, "capture format YUY2 (16 bits)", 1, true}, // "V422"
        {0x49595559, 16, "capture format YUY2 (16 bits)", 1, true}, // "YUYI"
        {sys_capture_i420, 12, "capture format I420 (12 bits)", 2, true},
        {sys_capture_uyvy, 16, "capture format UYVY (16 bits)", 3, true},
        {0x47504A4D, 0, "capture unknown format 47504a4d (0 bits)", -1, false}, // "MJPG"
    };
    const char *refusal = "capture error: please use uncompressed 16,24,32 bit RGB, UYVY, YUY2 or I420 modes.";
    for (const format_case &c : cases) {
        capture_world world{};
        source_env env(16, 8);
        // Set before the load, which is when the source asks the driver for its format.
        synthetic_driver::format = {4, 2, c.bits, c.compression};
        EXPECT_EQ(capture_format_kind(c.compression), c.kind);
        log_capture log;
        source_deck deck(env, capture_proc, 0);
        EXPECT_EQ(deck.load("capture"), c.loads) << c.line;
        // The format is logged before the source accepts or refuses it, so the line is there for
        // refused formats as well.
        EXPECT_TRUE(log.has(c.line)) << c.line;
        EXPECT_EQ(log.has(refusal), !c.loads) << c.line;
        EXPECT_EQ(capture_ring.running.load(), c.loads ? 1 : 0);
        EXPECT_EQ(deck.state_size(), 16); // answered after a failed load too
        if (!c.loads) {
            EXPECT_EQ(synthetic_driver::stops, 0); // the session stays open until message 9
        }
    }
}

TEST(CaptureDriver, EachFailingStepLogsItsLineAndLeavesTheSessionAsDocumented)
{
    // The three steps run in this order. Only a failed setup disconnects at once; after a refused
    // format or a failed start the session stays open until the shutdown message.
    struct failure_case {
        bool setup_ok, set_format_ok, start_ok;
        const char *line;   // null: no line
        int disconnects_at_once;
    };
    const failure_case cases[] = {
        {false, true, true, "capture set setup error", 1},
        {true, false, true, "capture unsupported video format", 0},
        {true, true, false, nullptr, 0},
    };
    for (const failure_case &c : cases) {
        capture_world world{};
        source_env env(16, 8);
        synthetic_driver::setup_ok = c.setup_ok;
        synthetic_driver::set_format_ok = c.set_format_ok;
        synthetic_driver::start_ok = c.start_ok;
        log_capture log;
        source_deck deck(env, capture_proc, 0);
        EXPECT_FALSE(deck.load("capture"));
        if (c.line) {
            EXPECT_TRUE(log.has(c.line)) << c.line;
        }
        // That refusal is for formats the driver delivers but the source cannot use, not for
        // failures of the driver itself.
        EXPECT_FALSE(log.contains("please use uncompressed"));
        EXPECT_EQ(synthetic_driver::disconnects, c.disconnects_at_once);
        // Message 9 closes what was left open, and only that.
        deck.send(module_msg_shutdown);
        // One disconnect in total in each case: the shutdown adds none after the failed setup,
        // which already made its own, and adds the only one in the other two.
        EXPECT_EQ(synthetic_driver::disconnects, 1);
    }
}

// The real V4L2 path where no camera exists, as on the build machines.
TEST(CaptureDriver, WithoutACameraTheRealDriverFailsAfterNineAttempts)
{
    // The driver can reach indexes 0 to 15, so a device at any of them could connect and spoil the
    // expected failure.
    for (int i = 0; i < 16; ++i)
        if (std::filesystem::exists("/dev/video" + std::to_string(i)))
            GTEST_SKIP() << "a video device exists on this machine";
    capture_world world{"capture_device=12"};
    // Has to follow the world's construction, so that the real driver is the one in place when the
    // deck loads.
    capture_driver = capture_driver_v4l2;
    source_env env(16, 8);
    log_capture log;
    source_deck deck(env, capture_proc, 0);
    EXPECT_FALSE(deck.load("capture"));
    EXPECT_TRUE(log.has("error driver connect"));
    EXPECT_EQ(capture_ring.running.load(), 0);
    // Reset, render and shutdown must all work after a failed load.
    deck.reset();
    // Filled with white first, so a black pixel afterwards can only come from the render clearing
    // the frame.
    deck.fill(0xFFFFFFFFu);
    deck.render();
    EXPECT_EQ(deck.pixel(3, 3), 0u); // not running: the frame is cleared
    deck.send(module_msg_shutdown);
}

} // namespace
