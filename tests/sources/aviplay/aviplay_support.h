// Shared helpers of the aviplay tests: a data tree with clips written by the tests, the
// configuration and the clip table put back after each test.
#pragma once

#include "core/config.h"
#include "gfx/resample.h"
#include "sources/aviplay/aviplay.h"
#include "sources/module_procs.h"
#include "tests/support/avi_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Well-separated colours (0x00RRGGBB), one per frame, that survive JPEG coding.
inline uint32_t frame_colour(int k)
{
    static const uint32_t colours[] = {0xC03020, 0x20C040, 0x3040C0, 0xC0C020, 0x20C0C0, 0xC020C0, 0x808080, 0x404040};
    return colours[k % 8];
}

// An uncompressed clip of `frames` frames, frame k in frame_colour(k) with a white top-left
// pixel.
inline std::vector<uint8_t> plain_clip(int frames, int32_t w = 8, int32_t h = 6, int bits = 24,
                                       uint32_t rate = 25, uint32_t scale = 1)
{
    avi_clip_layout layout;
    layout.width = w;
    layout.height = h;
    layout.bits = uint16_t(bits);
    layout.rate = rate;
    layout.scale = scale;
    for (int k = 0; k < frames; ++k)
        layout.frames.push_back(dib_frame(marked_picture(w, h, frame_colour(k), 0xFFFFFF), w, h, bits));
    return avi_file_bytes(layout);
}

// The same as MJPEG (w and h multiples of 16), the marker an 8 x 8 white block.
inline std::vector<uint8_t> mjpeg_clip(int frames, int32_t w = 32, int32_t h = 16)
{
    avi_clip_layout layout;
    layout.width = w;
    layout.height = h;
    std::memcpy(layout.compression, "MJPG", 5);
    for (int k = 0; k < frames; ++k)
        layout.frames.push_back(mjpeg_frame(marked_picture(w, h, frame_colour(k), 0xFFFFFF, 8), w, h));
    return avi_file_bytes(layout);
}

// An uncompressed 24-bit clip whose pixel (x, y) of frame k (top row first) is
// colour(x, y, k), 0x00RRGGBB.
template <typename Colour>
std::vector<uint8_t> coded_clip(int frames, int32_t w, int32_t h, Colour &&colour, uint32_t rate = 25,
                                uint32_t scale = 1)
{
    avi_clip_layout layout;
    layout.width = w;
    layout.height = h;
    layout.rate = rate;
    layout.scale = scale;
    for (int k = 0; k < frames; ++k) {
        std::vector<uint32_t> picture(size_t(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                picture[size_t(y) * w + x] = colour(x, y, k);
        layout.frames.push_back(dib_frame(picture, w, h, 24));
    }
    return avi_file_bytes(layout);
}

// The colour that tells a picture's pixel: red its row, green its column, blue 0x40.
inline uint32_t xy_colour(int32_t x, int32_t y)
{
    return uint32_t(y) << 16 | uint32_t(x) << 8 | 0x40;
}

// Each of B, G, R within tolerance of the colour 0x00RRGGBB (the fourth byte not compared).
inline bool near_colour(uint32_t pixel, uint32_t colour, int tolerance = 0)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int a = int((pixel >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

class AviplayTest : public ::testing::Test {
protected:
    AviplayTest() : saved_config_(config_table)
    {
        aviplay_free_bank_start = 0;
        aviplay_bank_start = 0;
        bilinear_weights_init(); // the thumbnails' scaler, which the engine's start fills
    }
    ~AviplayTest() override
    {
        config_table = saved_config_;
        for (int32_t i = 0; i < aviplay_clip_count; ++i) {
            aviplay_clip_buffers_free(aviplay_clips[i]);
            aviplay_thumb_free(aviplay_clips[i]);
        }
        aviplay_render_frames_free();
        aviplay_clip_count = 0;
        aviplay_free_bank_start = 0;
        aviplay_into_bank = -1;
    }

    // Loads the module with the main list text (and the HD list when given).
    void load_lists(const std::string &main_list, const char *hd_list = nullptr)
    {
        tree.put("aviplay\\list.txt", main_list);
        if (hd_list) {
            tree.put("aviplay\\hd.txt", std::string(hd_list));
            config_add_line("aviplay_hd_list=hd.txt");
        }
        aviplay_proc(module_msg_load, &load_msg_);
    }

    // Releases the clip a deck still plays (its reader, the clip's buffers), as closing the
    // deck would.
    static void release(source_deck &deck)
    {
        if (deck.instance().size() == sizeof(aviplay_state))
            aviplay_clip_release(deck.instance_as<aviplay_state>());
    }

    std::string native(const std::string &engine_name) const
    {
        std::string path = (tree.path() / "dat").string() + "/" + engine_name;
        for (char &c : path)
            if (c == '\\')
                c = '/';
        return path;
    }

    config_store saved_config_;
    source_env env{64, 48};
    source_data_tree tree;
    module_msg load_msg_{};
};
