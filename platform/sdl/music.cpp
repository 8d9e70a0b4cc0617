// Music players: sound files decoded while they play, mixed into one SDL audio device.
#include "platform/platform.h"

#include "platform/sndfile/music_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int device_rate = 44100;
constexpr int device_channels = 2;
constexpr int chunk_frames = 1024; // frames decoded at a time

struct player {
    std::unique_ptr<music_decoder> decoder;
    SDL_AudioStream *stream = nullptr; // the file's rate and channels to the device's
    int stream_channels = 0;           // 1 for a mono file, else 2 (the first two channels)
    std::vector<float> decoded;        // one chunk as the file holds it
    std::vector<float> picked;         // the same chunk in stream_channels
    bool playing = false;
    bool file_ended = false;           // the decoder gave its last frame
    double start_seconds = 0.0;        // the position set last
    int64_t heard_frames = 0;          // device frames mixed since then

    ~player()
    {
        if (stream)
            SDL_FreeAudioStream(stream);
    }
};

// control_lock orders the calls of this file and guards the device; mix_lock guards the
// players, which the audio callback reads and advances. The player table changes only
// while both are held, so either lock suffices to read it.
std::mutex control_lock;
std::mutex mix_lock;
std::map<sys_music, std::unique_ptr<player>> players;
sys_music last_id = 0;
SDL_AudioDeviceID device = 0;
std::string last_error;

// Decodes until the stream holds bytes bytes or the file has ended.
void fill_stream(player &p, int bytes)
{
    while (!p.file_ended && SDL_AudioStreamAvailable(p.stream) < bytes) {
        const int64_t n = p.decoder->read(p.decoded.data(), chunk_frames);
        if (n == 0) {
            SDL_AudioStreamFlush(p.stream);
            p.file_ended = true;
            break;
        }
        const int c = p.decoder->channels();
        for (int64_t k = 0; k < n; ++k)
            for (int s = 0; s < p.stream_channels; ++s)
                p.picked[k * p.stream_channels + s] = p.decoded[k * c + s];
        SDL_AudioStreamPut(p.stream, p.picked.data(),
                           static_cast<int>(n * p.stream_channels * sizeof(float)));
    }
}

// The audio thread's callback: the sum of every playing player, limited to -1..1.
void mix(void *, Uint8 *out, int len)
{
    static std::vector<float> taken; // audio thread only
    float *dst = reinterpret_cast<float *>(out);
    const int samples = len / static_cast<int>(sizeof(float));
    std::fill(dst, dst + samples, 0.0f);
    taken.resize(static_cast<size_t>(samples));
    std::lock_guard<std::mutex> hold(mix_lock);
    for (auto &entry : players) {
        player &p = *entry.second;
        if (!p.playing)
            continue;
        fill_stream(p, len);
        const int got = std::max(0, SDL_AudioStreamGet(p.stream, taken.data(), len));
        const int got_samples = got / static_cast<int>(sizeof(float));
        for (int i = 0; i < got_samples; ++i)
            dst[i] += taken[static_cast<size_t>(i)];
        p.heard_frames += got_samples / device_channels;
    }
    for (int i = 0; i < samples; ++i)
        dst[i] = std::clamp(dst[i], -1.0f, 1.0f);
}

// Opens the device when none is open. control_lock held.
bool device_start()
{
    if (device != 0)
        return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        last_error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = device_rate;
    want.format = AUDIO_F32SYS;
    want.channels = device_channels;
    want.samples = 1024;
    want.callback = mix;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        last_error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Closes the device once no player is left. control_lock held, mix_lock not (closing waits
// for the callback to return).
void device_stop_when_unused()
{
    if (device == 0 || !players.empty())
        return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The player of a number; null for none. mix_lock held.
player *find(sys_music music)
{
    auto it = players.find(music);
    return it == players.end() ? nullptr : it->second.get();
}

} // namespace

sys_music sys_music_open(const std::string &path)
{
    std::lock_guard<std::mutex> control(control_lock);
    auto p = std::make_unique<player>();
    p->decoder = music_decoder::open(path, &last_error);
    if (!p->decoder)
        return 0;
    p->stream_channels = p->decoder->channels() == 1 ? 1 : 2;
    p->stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(p->stream_channels),
                                   p->decoder->rate(), AUDIO_F32SYS, device_channels, device_rate);
    if (!p->stream) {
        last_error = SDL_GetError();
        return 0;
    }
    p->decoded.resize(static_cast<size_t>(chunk_frames) * p->decoder->channels());
    p->picked.resize(static_cast<size_t>(chunk_frames) * p->stream_channels);
    if (!device_start())
        return 0;
    std::lock_guard<std::mutex> hold(mix_lock);
    const sys_music id = ++last_id;
    players[id] = std::move(p);
    return id;
}

std::string sys_music_error()
{
    std::lock_guard<std::mutex> control(control_lock);
    return last_error;
}

void sys_music_play(sys_music music)
{
    std::lock_guard<std::mutex> control(control_lock);
    std::lock_guard<std::mutex> hold(mix_lock);
    if (player *p = find(music))
        p->playing = true;
}

void sys_music_stop(sys_music music)
{
    std::lock_guard<std::mutex> control(control_lock);
    std::lock_guard<std::mutex> hold(mix_lock);
    if (player *p = find(music))
        p->playing = false;
}

void sys_music_set_position(sys_music music, double seconds)
{
    std::lock_guard<std::mutex> control(control_lock);
    std::lock_guard<std::mutex> hold(mix_lock);
    player *p = find(music);
    if (!p)
        return;
    const int64_t frames = p->decoder->frames();
    const double wanted = seconds * p->decoder->rate();
    // NaN and anything before the start is the start; anything past the end is the end.
    const int64_t frame = wanted >= 0.0 ? (wanted < static_cast<double>(frames) ? static_cast<int64_t>(wanted) : frames)
                                        : 0;
    p->decoder->seek(frame);
    SDL_AudioStreamClear(p->stream);
    p->file_ended = false;
    p->start_seconds = static_cast<double>(frame) / p->decoder->rate();
    p->heard_frames = 0;
}

double sys_music_position(sys_music music)
{
    std::lock_guard<std::mutex> control(control_lock);
    std::lock_guard<std::mutex> hold(mix_lock);
    const player *p = find(music);
    if (!p)
        return -1.0;
    const double length = static_cast<double>(p->decoder->frames()) / p->decoder->rate();
    return std::min(length, p->start_seconds + static_cast<double>(p->heard_frames) / device_rate);
}

void sys_music_close(sys_music music)
{
    std::lock_guard<std::mutex> control(control_lock);
    std::unique_ptr<player> gone;
    {
        std::lock_guard<std::mutex> hold(mix_lock);
        auto it = players.find(music);
        if (it == players.end())
            return;
        gone = std::move(it->second);
        players.erase(it);
    }
    gone.reset();
    device_stop_when_unused();
}
