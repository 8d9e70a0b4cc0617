// The posteffects chain on 1280x720 frames, beside a memcpy of the frame (paired.h):
//   chain_five_effects         one channel running MIRROR, MOSAIC, BLUR, HUE and RGB SPLIT
//   four_channels_four_threads the four channels' chains at once, one render thread each,
//                              with x_peer = its time over the same four chains run one
//                              after the other on one thread
// An effect whose code is not part of the build is passed over by the chain; the label
// names them, so the numbers say what they measured.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/modules.h"
#include "posteffects/posteffects.h"

#include <barrier>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int W = paired::frame_width, H = paired::frame_height;
constexpr size_t frame_pixels = static_cast<size_t>(W) * (H + 1);
constexpr int five[] = {8, 12, 15, 36, 51}; // MIRROR, MOSAIC, BLUR, HUE, RGB SPLIT

void quiet_log(const char *, void *) {}

// The module started at 1280x720 with four channels whose chains run the five effects,
// a picture-like frame per channel and the channels' work and scratch frames.
struct world {
    std::vector<std::vector<uint32_t>> buffers;
    std::vector<uint32_t> pristine;
    uint32_t *frames[4];
    pfx_state states[4];
    std::string absent;

    world() : pristine(frame_pixels)
    {
        render_size = {W, H};
        log_set_sink(quiet_log, nullptr);
        auto buffer = [this] {
            buffers.emplace_back(frame_pixels);
            return buffers.back().data();
        };
        for (int c = 0; c < 4; ++c) {
            channel_work_frames[c] = buffer();
            channel_work_frames_b[c] = buffer();
            channel_work_frames_c[c] = buffer();
            frames[c] = buffer();
        }
        fill_test_picture(pristine.data(), W, H);
        module_msg msg{};
        posteffects_proc(module_msg_load, &msg);
        for (int c = 0; c < 4; ++c) {
            pfx_state_set_defaults(&states[c], W, H);
            pfx_state &st = states[c];
            st.pos_gen = 0;
            st.mirror_hor = 1;
            st.mosaic_size = 8;
            st.blur_on = 1;
            st.hue_on = 1;
            st.hue_level = 100;
            st.rgb_split_on = 1;
            st.rgb_split_rx = 5;
            st.rgb_split_by = -3;
        }
        for (int e : five)
            if (!pfx_effect_table[e].apply)
                absent += absent.empty() ? std::string("without code: ") + pfx_effect_table[e].display_name
                                         : std::string(", ") + pfx_effect_table[e].display_name;
        log_set_sink(nullptr, nullptr);
    }

    void refill()
    {
        for (uint32_t *f : frames)
            std::memcpy(f, pristine.data(), paired::frame_bytes);
    }

    void chain(int c)
    {
        module_msg msg{};
        msg.row = static_cast<uint8_t>(c);
        msg.instance = &states[c];
        msg.extra_pfx_row = -1;
        msg.frame = &frames[c];
        posteffects_proc(module_msg_render, &msg);
    }
};

world &shared()
{
    static world w;
    return w;
}

void chain_five_effects(benchmark::State &state)
{
    world &w = shared();
    log_set_sink(quiet_log, nullptr);
    paired::run(state, [&] { w.refill(); }, [&] { w.chain(0); });
    log_set_sink(nullptr, nullptr);
    state.SetLabel(w.absent);
}
PAIRED_BENCHMARK(chain_five_effects);

// Three workers and the calling thread, each running one channel's chain per round.
class render_threads {
public:
    explicit render_threads(world &w) : w_(w), start_(4), done_(4)
    {
        for (int c = 1; c < 4; ++c)
            threads_.emplace_back([this, c] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (stop_)
                        return;
                    w_.chain(c);
                    done_.arrive_and_wait();
                }
            });
    }
    ~render_threads()
    {
        stop_ = true;
        start_.arrive_and_wait();
        for (std::thread &t : threads_)
            t.join();
    }
    void round()
    {
        start_.arrive_and_wait();
        w_.chain(0);
        done_.arrive_and_wait();
    }

private:
    world &w_;
    std::barrier<> start_, done_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

void four_channels_four_threads(benchmark::State &state)
{
    world &w = shared();
    log_set_sink(quiet_log, nullptr);
    {
        render_threads threads(w);
        paired::run(
            state, [&] { w.refill(); }, [&] { threads.round(); },
            [&] {
                for (int c = 0; c < 4; ++c)
                    w.chain(c);
            },
            "the four chains on one thread");
    }
    log_set_sink(nullptr, nullptr);
    state.SetLabel(std::string("peer: the four chains on one thread") + (w.absent.empty() ? "" : "; " + w.absent));
}
PAIRED_BENCHMARK(four_channels_four_threads);

} // namespace
