// Writing sound files through libsndfile.
#include "platform/platform.h"

#include <sndfile.h>

// Encodes all samples into an MP3 file in one call. Success needs both a full write and a clean
// close; the first failure gives *error.
bool sys_sound_write_mp3(const std::string &path, const float *samples, int64_t frames, int32_t rate,
                         int32_t channels, std::string *error)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        *error = sf_strerror(nullptr);
        return false;
    }
    const sf_count_t written = sf_writef_float(file, samples, frames);
    const bool whole = written == frames;
    if (!whole)
        *error = sf_strerror(file);
    // Closing can fail by itself, and the handle is gone afterwards, so the reason comes from the
    // returned code.
    const int closed = sf_close(file);
    if (whole && closed != 0)
        *error = sf_error_number(closed);
    return whole && closed == 0;
}
