// avi_writer.h: small AVI files written by the tests themselves.
//
// avi_file_bytes lays out a RIFF AVI with one stream (video, or audio for a file without
// video): the main header, the stream header and format, a "movi" list of one chunk per frame
// and an "idx1" index marking every chunk as a key frame. Frames are given as the chunk bytes:
// dib_frame packs a top-down picture as a bottom-up 24- or 32-bit DIB, mjpeg_frame encodes it
// as a JPEG through libavcodec's MJPEG encoder.
//
//     avi_clip_layout layout{.width = 8, .height = 6, .rate = 25, .scale = 1};
//     layout.frames.push_back(dib_frame(pixels, 8, 6, 24));
//     folder.write("clip.avi", avi_file_bytes(layout));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct avi_clip_layout {
    int32_t width = 8;
    int32_t height = 6;
    uint16_t bits = 24;          // biBitCount
    uint32_t rate = 25;          // frames per second are rate / scale
    uint32_t scale = 1;
    uint32_t start = 0;          // dwStart of the stream header
    char compression[5] = "";    // biCompression and fccHandler: "" for BI_RGB, "MJPG", ...
    bool audio = false;          // one PCM audio stream instead of the video stream
    bool index = true;           // write the idx1 index
    std::vector<bool> key;       // per frame: marked as a key frame in the index (empty: all)
    std::vector<std::vector<uint8_t>> frames;
};

// The bytes of the whole file.
std::vector<uint8_t> avi_file_bytes(const avi_clip_layout &layout);

// A picture of w x h pixels 0x00RRGGBB, top row first, as a bottom-up DIB of 24 or 32 bits
// (rows padded to 4 bytes).
std::vector<uint8_t> dib_frame(const std::vector<uint32_t> &top_down, int32_t w, int32_t h, int bits);

// The same picture as one baseline JPEG (full-range 4:2:0, fine quantiser) from libavcodec.
std::vector<uint8_t> mjpeg_frame(const std::vector<uint32_t> &top_down, int32_t w, int32_t h);

// Pictures coded as MPEG-4 Visual ("FMP4") through libavcodec with a key frame every gop
// frames and no B-frames: the packets into layout.frames, their key flags into layout.key.
void mpeg4_frames(avi_clip_layout &layout, const std::vector<std::vector<uint32_t>> &pictures, int gop);

// A w x h picture of one colour with a marker colour in the top-left m x m pixels.
std::vector<uint32_t> marked_picture(int32_t w, int32_t h, uint32_t colour, uint32_t marker, int32_t m = 1);

// Writes bytes to a file (a full Linux path); false when it cannot.
bool write_file_bytes(const std::string &path, const std::vector<uint8_t> &bytes);
