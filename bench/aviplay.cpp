// aviplay's render of one 1280 x 720 frame from a 640 x 360 MJPEG clip, beside a memcpy of
// the frame (paired.h): the frame decoded under the clip lock and doubled into the deck
// frame, playing forward (the decoder runs on) and backward (each frame sought anew). The
// clip, 25 textured frames, is written at start through libavcodec's MJPEG encoder.
#include "bench/support/mjpeg_clip.h"
#include "bench/support/paired.h"
#include "core/frames.h"
#include "sources/aviplay/aviplay.h"
#include "sources/kit/kit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

struct scene {
    mjpeg_clip clip_file{"aviplay_bench"};
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    uint32_t *frame_slot = nullptr;
    aviplay_state slot{};

    scene()
    {
        render_size = {W, H};
        avi_library_init();
        source_links.now_ms = [] { return int32_t(0); };
        aviplay_clip_count = 1;
        aviplay_clip &clip = aviplay_clips[0];
        clip = {};
        std::snprintf(clip.path, sizeof clip.path, "%s", clip_file.path.c_str());
        clip.loop = 1;
        clip.start_frame = clip.end_frame = clip.start_time = clip.end_time = clip.midi_controller = -1;
        aviplay_state_reset(slot);
        slot.fade_on_switch = 0;
        aviplay_clip_open(slot, 0);
        frame_slot = frame.data();
    }
    ~scene()
    {
        aviplay_clip_release(slot);
        aviplay_render_frames_free();
    }
    void render(int32_t position)
    {
        slot.frame = position;
        module_msg msg{};
        msg.row = 0;
        msg.frame = &frame_slot;
        msg.instance = &slot;
        aviplay_render(&msg, slot);
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void aviplay_mjpeg_640x360(benchmark::State &state, int step)
{
    scene &s = the_scene();
    if (s.slot.clip != 0) {
        state.SkipWithError("the clip did not open");
        return;
    }
    int32_t position = 0;
    paired::run(state, [&] {
        position = (position + step + mjpeg_clip::frames) % mjpeg_clip::frames;
        s.render(position);
    });
    state.SetLabel(step > 0 ? "forward" : "backward");
}

} // namespace

BENCHMARK_CAPTURE(aviplay_mjpeg_640x360, forward, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(aviplay_mjpeg_640x360, backward, -1)->UseManualTime()->Unit(benchmark::kMillisecond);
