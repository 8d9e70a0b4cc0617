// Fuzz target: the AVI clip reader over the platform's FFmpeg layer, and aviplay's use of
// what it decodes. Each input is written as "clip.avi" in a private folder and opened; its
// frames are fetched out of order and past both ends, and every pixel of a decoded frame
// is read (width x height, as the reader promises). Then the file plays as aviplay's only
// clip, plain, deinterlaced, centred (nostretch) and zoomed, at render sizes that take the
// placements of the frame (16 x 12; the clip's own width; twice it), and its thumbnail is
// made from the middle frame. A damaged frame may decode far larger than the stream's size
// (FFmpeg's choice, scaled down by the reader), so a few inputs take seconds.
#include "core/frames.h"
#include "gfx/resample.h"
#include "gfx/tables.h"
#include "sources/aviplay/avi_reader.h"
#include "sources/aviplay/aviplay.h"
#include "sources/kit/kit.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int32_t clock_ms = 0;

int32_t now_ms()
{
    return clock_ms;
}

bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    coltab_fill_default();
    bilinear_weights_init();
    source_links = {now_ms, nullptr, nullptr};
    return true;
}

void fetch_all(avi_reader &reader)
{
    const int32_t n = reader.frame_count;
    const int32_t order[] = {n / 2, 0, 1, n - 1, 0, n, -1, n / 2 + 1, INT32_MAX};
    const size_t pixels = static_cast<size_t>(reader.width) * static_cast<size_t>(reader.height);
    for (int32_t index : order) {
        const uint32_t *frame = avi_reader_fetch(&reader, index);
        if (!frame)
            continue;
        uint32_t sum = 0;
        for (size_t i = 0; i < pixels; ++i)
            sum += frame[i];
        volatile uint32_t keep = sum;
        (void)keep;
    }
}

enum class variant { plain, deinterlace, nostretch, zoom_all };

// The clip as the list parser would leave it for "0 a clip.avi <option>".
void clip_make(variant v)
{
    aviplay_clip &c = aviplay_clips[0];
    aviplay_clip_buffers_free(c);
    aviplay_thumb_free(c);
    std::memset(&c, 0, sizeof c);
    c.loop = 1;
    c.start_frame = c.end_frame = c.start_time = c.end_time = c.midi_controller = -1;
    std::strcpy(c.path, "clip.avi");
    std::strcpy(c.thumb_path, "clip.tga");
    std::strcpy(c.name, "clip");
    c.deinterlace = v == variant::deinterlace;
    c.nostretch = v == variant::nostretch;
    c.zoom_all = v == variant::zoom_all;
    aviplay_clip_count = 1;
}

void play(int32_t width, int32_t height)
{
    render_size = {width, height};
    std::vector<uint32_t> frame(static_cast<size_t>(width) * (height + 1), 0);
    uint32_t *holder = frame.data();
    aviplay_state inst;
    aviplay_state_reset(inst);
    aviplay_clip_open(inst, 0);
    for (int step = 0; step < 4 && inst.clip >= 0; ++step) {
        clock_ms += 40;
        module_msg msg{};
        msg.time = 40;
        msg.instance = &inst;
        msg.frame = &holder;
        aviplay_tick(&msg, inst);
        aviplay_render(&msg, inst);
    }
    aviplay_clip_release(inst);
    aviplay_render_frames_free();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter();
    if (!ready)
        return 0;
    fuzz_private_folder::write_input("clip.avi", data, size);
    avi_reader reader{};
    avi_reader_open("clip.avi", &reader);
    if (!reader.open)
        return 0;
    fetch_all(reader);
    const int64_t w = reader.width, h = reader.height;
    avi_reader_close(&reader);

    // Each variant at render sizes where its placement applies, while frames stay small:
    // plain through the zoom map (16 x 12), between bands (the clip's own width) and doubled
    // (twice it); deinterlaced through the map; centred and zoomed at the clip's own width.
    const bool own_fits = w * (h + 2) <= 65536, twice_fits = 4 * w * h <= 65536;
    const int32_t own_w = static_cast<int32_t>(w), own_h = static_cast<int32_t>(h + 2);
    clip_make(variant::plain);
    play(16, 12);
    if (own_fits)
        play(own_w, own_h);
    if (twice_fits)
        play(static_cast<int32_t>(2 * w), static_cast<int32_t>(2 * h));
    clip_make(variant::deinterlace);
    play(16, 12);
    for (variant v : {variant::nostretch, variant::zoom_all}) {
        clip_make(v);
        if (own_fits)
            play(own_w, own_h);
    }
    aviplay_thumb_from_frame(aviplay_clips[0], std::nullopt);
    aviplay_clip_buffers_free(aviplay_clips[0]);
    aviplay_thumb_free(aviplay_clips[0]);
    aviplay_clip_count = 0;
    return 0;
}
