// music_decoder.h: reading a sound file as float samples through libsndfile (internal).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class music_decoder {
public:
    // Opens the file; null when libsndfile cannot read it as sound (*error tells why).
    static std::unique_ptr<music_decoder> open(const std::string &path, std::string *error);
    ~music_decoder();
    music_decoder(const music_decoder &) = delete;
    music_decoder &operator=(const music_decoder &) = delete;

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    int64_t frames() const { return frames_; }

    // Reads up to count frames of interleaved samples (channels() a frame) into out; the
    // frames read, 0 at the end of the file or on a read error.
    int64_t read(float *out, int64_t count);

    // Moves to frame (limited to 0..frames()); false when the file cannot seek there.
    bool seek(int64_t frame);

private:
    explicit music_decoder(void *file) : file_(file) {}
    void *file_;
    int channels_ = 0;
    int rate_ = 0;
    int64_t frames_ = 0;
};
