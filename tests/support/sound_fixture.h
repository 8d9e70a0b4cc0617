// sound_fixture.h: small sound files for tests of the music players, written by hand (WAV)
// or by the ffmpeg program (MP3), so that no code under test makes them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// A 16-bit PCM WAV file of the given rate and channels; samples interleaved.
inline std::vector<uint8_t> wav_file(int rate, int channels, const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto text = [&](const char *t) { out.insert(out.end(), t, t + 4); };
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    u32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    text("data");
    u32(data_bytes);
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return out;
}

// seconds of a constant level (every channel) as a WAV file.
inline std::vector<uint8_t> wav_constant(int rate, int channels, double seconds, int16_t level)
{
    const size_t n = static_cast<size_t>(rate * seconds) * static_cast<size_t>(channels);
    return wav_file(rate, channels, std::vector<int16_t>(n, level));
}

// Encodes the WAV file at wav_path as an MP3 file at mp3_path with ffmpeg; true on success.
inline bool mp3_from_wav(const std::string &wav_path, const std::string &mp3_path)
{
    const std::string command =
        "ffmpeg -nostdin -v error -y -i '" + wav_path + "' -c:a libmp3lame -b:a 64k '" + mp3_path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
