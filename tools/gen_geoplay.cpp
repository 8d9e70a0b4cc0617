// gen_geoplay: writes the geoplay source's list and its vector videos.
//
//   gen_geoplay OUTPUT list|tide|ember|moss
//
// list: "geoplay\list.txt", naming the three videos.
// tide.vec, ember.vec, moss.vec: line recordings of 96 frames each, as aviplay's vector mode
// makes them of a clip: the recorder (sources/vecvideo/) is fed what the stroke painter would
// report at a render size of 640 x 480 (96 walks of up to six 14-pixel segments a frame, each
// in the colour of the picture where it starts, following the picture's flow) and closes each
// frame with the picture's 30 x 17 colour grid. The "picture" is a moving colour field of its
// own per video: sea bands (tide), a glowing core drifting on a dark ground (ember), and
// green diagonal stripes (moss). Random start points come from a fixed generator, so every
// run writes the same bytes.
#include "core/frames.h"
#include "core/log.h"
#include "platform/platform.h"
#include "sources/vecvideo/vecvideo.h"
#include "tools/kind_generator.h"
#include "tools/text_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int32_t width = 640, height = 480;
constexpr int frames = 96, walks = 96, steps = 6;
constexpr double step_length = 14;

struct colour {
    double r, g, b;
};

// A video's picture: its colour and flow direction (radians) at (x, y) at phase t (0..2 pi).
struct clip {
    colour (*at)(double x, double y, double t);
    double (*flow)(double x, double y, double t);
};

double wave(double v)
{
    return 0.5 + 0.5 * std::sin(v);
}

const clip tide = {
    [](double x, double y, double t) {
        return colour{20 + 60 * wave(y / 40 + t), 90 + 80 * wave(x / 70 - 1.3 * t), 150 + 100 * wave((x + y) / 90 + t)};
    },
    [](double x, double y, double t) { return 0.6 * std::sin(x / 80 + t) + 0.3 * std::cos(y / 50 - t); },
};

const clip ember = {
    [](double x, double y, double t) {
        const double cx = 320 + 140 * std::cos(t), cy = 240 + 90 * std::sin(2 * t);
        const double d = std::hypot(x - cx, y - cy);
        const double glow = std::exp(-d / 140);
        return colour{30 + 225 * glow, 10 + 170 * glow * glow, 15 + 40 * wave(d / 25 - 3 * t)};
    },
    [](double x, double y, double t) {
        const double cx = 320 + 140 * std::cos(t), cy = 240 + 90 * std::sin(2 * t);
        return std::atan2(y - cy, x - cx) + pi / 2 + 0.4 * std::sin(t);
    },
};

const clip moss = {
    [](double x, double y, double t) {
        const double s = wave((x - y) / 35 + 2 * t);
        return colour{25 + 60 * s, 80 + 150 * s * wave(y / 120 + t), 30 + 50 * wave(x / 60)};
    },
    [](double x, double y, double t) { return pi / 4 + 0.5 * std::sin(y / 60 + t) + 0.2 * std::cos(x / 90); },
};

uint8_t channel(double v)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

void discard_log(const char *, void *) {}

bool write_video(const char *output, const clip &c, uint32_t seed)
{
    render_size = {width, height};
    log_set_sink(discard_log, nullptr); // the recorder logs every frame
    vector_recorder rec;
    rec.handle = sys_file_create(output);
    if (rec.handle < 0)
        return false;
    rec.kind = vector_recording::lines;
    uint32_t random = seed; // the runtime's generator, seeded once a video: the same points every run
    bool ok = true;
    for (int f = 0; f < frames && ok; ++f) {
        const double t = 2 * pi * f / frames;
        for (int w = 0; w < walks; ++w) {
            int32_t x = sys_rand_next(&random) % width, y = sys_rand_next(&random) % height;
            const colour col = c.at(x, y, t);
            const uint8_t rgb[3] = {channel(col.r), channel(col.g), channel(col.b)};
            for (int s = 0; s < steps; ++s) {
                const double a = c.flow(x, y, t);
                const auto nx = static_cast<int32_t>(std::lround(x + step_length * std::cos(a)));
                const auto ny = static_cast<int32_t>(std::lround(y + step_length * std::sin(a)));
                if (nx < 0 || nx >= width || ny < 0 || ny >= height)
                    break;
                ok = ok && vector_recorder_primitive(rec, vector_kind_segment, x, y, nx, ny, 0, 0, rgb, 255);
                x = nx;
                y = ny;
            }
        }
        uint32_t grid[vector_video_grid_cells];
        for (int r = 0; r < vector_video_grid_height; ++r)
            for (int k = 0; k < vector_video_grid_width; ++k) {
                const colour g = c.at((k + 0.5) * width / vector_video_grid_width,
                                      (r + 0.5) * height / vector_video_grid_height, t);
                grid[r * vector_video_grid_width + k] =
                    static_cast<uint32_t>(channel(g.r)) << 16 | static_cast<uint32_t>(channel(g.g)) << 8 | channel(g.b);
            }
        ok = ok && vector_recorder_frame_end(rec, grid);
    }
    vector_recorder_close(rec);
    return ok;
}

bool write_list(const char *output)
{
    return write_text_file(output,
                           "# geoplay's videos: line recordings of aviplay's vector mode\ntide.vec\nember.vec\nmoss.vec\n");
}

int write(const char *output, const char *kind)
{
    const std::string k = kind;
    if (k == "list")
        return write_list(output) ? 0 : 1;
    if (k == "tide")
        return write_video(output, tide, 1) ? 0 : 1;
    if (k == "ember")
        return write_video(output, ember, 2) ? 0 : 1;
    if (k == "moss")
        return write_video(output, moss, 3) ? 0 : 1;
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_geoplay", "list|tide|ember|moss", write);
}
