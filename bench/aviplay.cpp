// aviplay's render of one 1280 x 720 frame from a 640 x 360 MJPEG clip, beside a memcpy of
// the frame (paired.h): the frame decoded under the clip lock and doubled into the deck
// frame, playing forward (the decoder runs on) and backward (each frame sought anew). The
// clip, 25 textured frames, is written at start through libavcodec's MJPEG encoder.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "sources/aviplay/aviplay.h"
#include "sources/kit/kit.h"
#include "tests/support/avi_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;
constexpr int clip_w = 640, clip_h = 360, clip_frames = 25;

struct scene {
    std::string path;
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    uint32_t *frame_slot = nullptr;
    aviplay_state slot{};

    scene()
    {
        render_size = {W, H};
        avi_library_init();
        source_links.now_ms = [] { return int32_t(0); };
        avi_clip_layout layout;
        layout.width = clip_w;
        layout.height = clip_h;
        std::memcpy(layout.compression, "MJPG", 5);
        for (int k = 0; k < clip_frames; ++k) {
            std::vector<uint32_t> picture(static_cast<size_t>(clip_w) * clip_h);
            for (int y = 0; y < clip_h; ++y)
                for (int x = 0; x < clip_w; ++x)
                    picture[static_cast<size_t>(y) * clip_w + x] =
                        uint32_t((x * 3 + k * 9) & 255) << 16 | uint32_t((y * 5 + x) & 255) << 8 | uint32_t((x ^ y) & 255);
            layout.frames.push_back(mjpeg_frame(picture, clip_w, clip_h));
        }
        path = (std::filesystem::temp_directory_path() / ("aviplay_bench_" + std::to_string(getpid()) + ".avi")).string();
        write_file_bytes(path, avi_file_bytes(layout));

        aviplay_clip_count = 1;
        aviplay_clip &clip = aviplay_clips[0];
        clip = {};
        std::snprintf(clip.path, sizeof clip.path, "%s", path.c_str());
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
        std::filesystem::remove(path);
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
        position = (position + step + clip_frames) % clip_frames;
        s.render(position);
    });
    state.SetLabel(step > 0 ? "forward" : "backward");
}

} // namespace

BENCHMARK_CAPTURE(aviplay_mjpeg_640x360, forward, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(aviplay_mjpeg_640x360, backward, -1)->UseManualTime()->Unit(benchmark::kMillisecond);
