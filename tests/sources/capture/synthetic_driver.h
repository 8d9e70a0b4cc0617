// synthetic_driver.h: a capture driver for tests behind the source's driver table, and the
// fixture pieces the capture tests share.
//
// The driver connects the indexes listed in `present`, records every connect attempt and
// the setup it was asked for, reports `format`, and streams only on request: deliver()
// hands one frame to the receiver on the calling thread, stream_on_thread() starts a thread
// of its own that delivers its frames in turn, over and over, until stop(), as a device's thread would.
#pragma once

#include "core/config.h"
#include "sources/capture/capture.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

struct synthetic_driver {
    static inline std::set<int> present = {0};
    static inline std::vector<int> attempts;
    static inline int32_t asked_us = 0, asked_buffers = 0;
    static inline bool setup_ok = true, set_format_ok = true, start_ok = true;
    static inline sys_capture_format format{4, 2, 24, 0};
    static inline bool connected = false;
    static inline int stops = 0, disconnects = 0;
    static inline sys_capture_receive_fn receive = nullptr;
    static inline std::thread streamer;
    static inline std::atomic<bool> streaming_on_thread{false};
    static inline std::atomic<int> frames_sent{0};

    static bool connect(int index)
    {
        attempts.push_back(index);
        connected = present.count(index) > 0;
        return connected;
    }
    static bool setup(int32_t us, int32_t buffers)
    {
        asked_us = us, asked_buffers = buffers;
        return connected && setup_ok;
    }
    static bool get_format(sys_capture_format *f)
    {
        *f = format;
        return connected;
    }
    static bool set_format(const sys_capture_format &) { return connected && set_format_ok; }
    static bool start(sys_capture_receive_fn r)
    {
        if (!connected || !start_ok)
            return false;
        receive = r;
        return true;
    }
    static void stop()
    {
        ++stops;
        streaming_on_thread = false;
        if (streamer.joinable())
            streamer.join();
        receive = nullptr;
    }
    static void disconnect()
    {
        ++disconnects;
        connected = false;
    }

    // One frame to the receiver, on the calling thread; nothing while not streaming.
    static void deliver(const std::vector<uint8_t> &frame)
    {
        if (receive)
            receive(frame.data(), static_cast<uint32_t>(frame.size()));
    }
    // Frames delivered in turn, over and over, by a thread of the driver's own until stop().
    static void stream_on_thread(std::vector<std::vector<uint8_t>> frames)
    {
        if (!receive || frames.empty())
            return;
        streaming_on_thread = true;
        streamer = std::thread([fs = std::move(frames)] {
            for (size_t i = 0; streaming_on_thread.load(); i = (i + 1) % fs.size()) {
                receive(fs[i].data(), static_cast<uint32_t>(fs[i].size()));
                ++frames_sent;
                std::this_thread::yield();
            }
        });
    }

    static constexpr capture_driver_calls calls = {connect, setup, get_format, set_format, start, stop, disconnect};
};

// The synthetic driver installed, an empty configuration with the given lines, the module's
// state as a fresh program has it; all put back when it ends.
class capture_world {
public:
    explicit capture_world(std::initializer_list<const char *> config_lines = {})
        : saved_config_(config_table)
    {
        config_table = config_store{};
        for (const char *line : config_lines)
            config_add_line(line);
        synthetic_driver::present = {0};
        synthetic_driver::attempts.clear();
        synthetic_driver::setup_ok = synthetic_driver::set_format_ok = synthetic_driver::start_ok = true;
        synthetic_driver::format = {4, 2, 24, 0};
        synthetic_driver::connected = false;
        synthetic_driver::stops = synthetic_driver::disconnects = 0;
        synthetic_driver::receive = nullptr;
        synthetic_driver::frames_sent = 0;
        capture_driver = synthetic_driver::calls;
        capture_ring.running = 0;
        capture_ring.instances = 0;
        capture_ring.write_index = 0;
        capture_counted_rows = 0;
    }
    ~capture_world()
    {
        capture_shutdown();
        capture_ring.running = 0;
        capture_ring.instances = 0;
        capture_ring.paused = capture_ring.flip = capture_ring.sixteen_nine = capture_ring.wide = 0;
        capture_counted_rows = 0;
        capture_driver = capture_driver_v4l2;
        config_table = saved_config_;
    }
    capture_world(const capture_world &) = delete;
    capture_world &operator=(const capture_world &) = delete;

private:
    config_store saved_config_;
};
