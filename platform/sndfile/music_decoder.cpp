// Sound files through libsndfile: WAV, AIFF, FLAC, Ogg, MP3 and the rest it reads.
#include "platform/sndfile/music_decoder.h"

#include <sndfile.h>

#include <algorithm>

// Reads a sound file through libsndfile as interleaved floats, counted in frames. A decoder is
// handed out only for a file with channels and a rate, and it owns the open handle until its
// destructor closes it.
std::unique_ptr<music_decoder> music_decoder::open(const std::string &path, std::string *error)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        *error = sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        *error = "no sound in the file";
        return nullptr;
    }
    std::unique_ptr<music_decoder> decoder(new music_decoder(file));
    decoder->channels_ = info.channels;
    decoder->rate_ = info.samplerate;
    // A negative length becomes 0, which keeps the range in seek() valid.
    decoder->frames_ = std::max<int64_t>(info.frames, 0);
    return decoder;
}

music_decoder::~music_decoder()
{
    sf_close(static_cast<SNDFILE *>(file_));
}

int64_t music_decoder::read(float *out, int64_t count)
{
    const sf_count_t n = sf_readf_float(static_cast<SNDFILE *>(file_), out, count);
    return n > 0 ? n : 0;
}

bool music_decoder::seek(int64_t frame)
{
    // With 1000 frames, a seek to 1500 goes to 1000, the end.
    frame = std::clamp<int64_t>(frame, 0, frames_);
    return sf_seek(static_cast<SNDFILE *>(file_), frame, SEEK_SET) >= 0;
}
