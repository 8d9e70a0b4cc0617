// AVI clips through FFmpeg: the "avi" demuxer forced, the first video stream, its decoder and
// a converter to 32-bit B, G, R, x frames stored bottom-up.
//
// Exact positions: AVI video packets carry their frame number as timestamp. A fetch of the
// frame after the one decoded last just decodes on; any other position seeks to the key frame
// at or before it and decodes forward until the frame of that number comes out. When a frame
// number never comes out (an empty chunk that repeats the frame before it), the last frame
// before it stands for it, as the Video for Windows decoder repeated it.
#include "platform/platform.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<int> open_clips{0};

// Frames larger than this are refused: a damaged header must not ask for gigabytes.
constexpr int max_side = 16384;

int64_t frame_number(const AVFrame *frame)
{
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        return frame->best_effort_timestamp;
    if (frame->pts != AV_NOPTS_VALUE)
        return frame->pts;
    return frame->pkt_dts;
}

} // namespace

struct sys_avi_clip_record {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwsContext *scaler = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;    // the frame the decoder handed out last
    AVFrame *earlier = nullptr;  // the one before it, kept while looking for a position
    int stream = -1;
    int32_t width = 0;
    int32_t height = 0;
    int64_t start = 0;
    int64_t length = 0;
    int64_t shown = INT64_MIN;   // the position whose pixels the buffer holds
    int64_t next = INT64_MIN;    // the position the decoder gives next without a seek
    bool drained = false;        // the demuxer is at its end and the decoder was flushed
    std::vector<uint32_t> pixels;
};

namespace {

void clip_free(sys_avi_clip_record *clip)
{
    sws_freeContext(clip->scaler);
    av_frame_free(&clip->frame);
    av_frame_free(&clip->earlier);
    av_packet_free(&clip->packet);
    avcodec_free_context(&clip->codec);
    avformat_close_input(&clip->format);
    delete clip;
}

// Converts the frame into the pixel buffer at the stream's size, bottom-up.
bool convert(sys_avi_clip_record *clip, const AVFrame *frame)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->format < 0)
        return false;
    clip->scaler = sws_getCachedContext(clip->scaler, frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), clip->width, clip->height,
                                        AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    if (!clip->scaler)
        return false;
    const size_t row = size_t(clip->width);
    uint8_t *dst[4] = {reinterpret_cast<uint8_t *>(clip->pixels.data()), nullptr, nullptr, nullptr};
    int dst_stride[4] = {int(row * 4), 0, 0, 0};
    if (sws_scale(clip->scaler, frame->data, frame->linesize, 0, frame->height, dst, dst_stride) != clip->height)
        return false;
    // Top-down from the converter; the callers expect the bottom row first.
    std::vector<uint32_t> swap(row);
    for (int32_t y = 0; y < clip->height / 2; ++y) {
        uint32_t *a = clip->pixels.data() + size_t(y) * row;
        uint32_t *b = clip->pixels.data() + size_t(clip->height - 1 - y) * row;
        std::memcpy(swap.data(), a, row * 4);
        std::memcpy(a, b, row * 4);
        std::memcpy(b, swap.data(), row * 4);
    }
    return true;
}

// The next decoded frame into clip->frame (the previous one moves to clip->earlier). False at
// the end of the stream or on an error that ends decoding.
bool decode_next(sys_avi_clip_record *clip)
{
    for (;;) {
        av_frame_unref(clip->earlier);
        av_frame_move_ref(clip->earlier, clip->frame);
        int got = avcodec_receive_frame(clip->codec, clip->frame);
        if (got == 0)
            return true;
        av_frame_move_ref(clip->frame, clip->earlier);
        if (got == AVERROR_EOF || clip->drained)
            return false;
        if (got != AVERROR(EAGAIN))
            return false;
        // The decoder wants input: the next packet of the stream, or the flush at the end.
        for (;;) {
            int read = av_read_frame(clip->format, clip->packet);
            if (read < 0) {
                clip->drained = true;
                avcodec_send_packet(clip->codec, nullptr);
                break;
            }
            if (clip->packet->stream_index != clip->stream || clip->packet->size == 0) {
                av_packet_unref(clip->packet);
                continue;
            }
            int sent = avcodec_send_packet(clip->codec, clip->packet);
            av_packet_unref(clip->packet);
            if (sent == 0 || sent == AVERROR(EAGAIN))
                break;
            // A packet the decoder refuses (damaged data) is skipped.
        }
    }
}

bool seek(sys_avi_clip_record *clip, int64_t position)
{
    if (av_seek_frame(clip->format, clip->stream, position, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(clip->format, clip->stream, clip->start, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(clip->codec);
    av_frame_unref(clip->frame);
    av_frame_unref(clip->earlier);
    clip->drained = false;
    return true;
}

// Decodes forward to the frame numbered position; false when it does not come.
const uint32_t *decode_to(sys_avi_clip_record *clip, int64_t position)
{
    // A key frame lies at most the whole stream before the position: bound the walk.
    for (int64_t steps = 0; steps <= clip->length + 1; ++steps) {
        if (!decode_next(clip))
            break;
        int64_t number = frame_number(clip->frame);
        if (number == AV_NOPTS_VALUE || number < position)
            continue;
        const AVFrame *use = clip->frame;
        if (number > position) {
            // The position was an empty chunk: the frame before it repeats.
            if (!clip->earlier->buf[0] || frame_number(clip->earlier) > position)
                break;
            use = clip->earlier;
        }
        if (!convert(clip, use))
            break;
        clip->shown = position;
        clip->next = number + 1;
        return clip->pixels.data();
    }
    clip->shown = INT64_MIN;
    clip->next = INT64_MIN;
    return nullptr;
}

} // namespace

sys_avi_clip sys_avi_open(const std::string &path, sys_avi_stream_info *info, sys_avi_failure *failure)
{
    sys_avi_failure dummy;
    sys_avi_failure &why = failure ? *failure : dummy;
    why = sys_avi_failure::none;
    av_log_set_level(AV_LOG_QUIET);

    auto *clip = new (std::nothrow) sys_avi_clip_record;
    if (!clip) {
        why = sys_avi_failure::file;
        return nullptr;
    }
    const AVInputFormat *avi = av_find_input_format("avi");
    if (!avi || avformat_open_input(&clip->format, path.c_str(), avi, nullptr) < 0) {
        clip_free(clip);
        why = sys_avi_failure::file;
        return nullptr;
    }
    for (unsigned i = 0; i < clip->format->nb_streams; ++i)
        if (clip->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            clip->stream = int(i);
            break;
        }
    if (clip->stream < 0) {
        clip_free(clip);
        why = sys_avi_failure::stream;
        return nullptr;
    }
    AVStream *st = clip->format->streams[clip->stream];
    const AVCodecParameters *par = st->codecpar;
    if (par->width <= 0 || par->height <= 0 || par->width > max_side || par->height > max_side) {
        clip_free(clip);
        why = sys_avi_failure::info;
        return nullptr;
    }
    clip->width = par->width;
    clip->height = par->height;
    clip->start = st->start_time != AV_NOPTS_VALUE && st->start_time > 0 ? st->start_time : 0;
    clip->length = st->nb_frames > 0 ? st->nb_frames : 0;

    const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
    clip->codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    clip->packet = av_packet_alloc();
    clip->frame = av_frame_alloc();
    clip->earlier = av_frame_alloc();
    bool ready = clip->codec && clip->packet && clip->frame && clip->earlier &&
                 avcodec_parameters_to_context(clip->codec, par) >= 0;
    if (ready) {
        clip->codec->thread_count = 1;
        ready = avcodec_open2(clip->codec, decoder, nullptr) >= 0;
    }
    if (ready) {
        try {
            clip->pixels.assign(size_t(clip->width) * size_t(clip->height), 0);
        } catch (const std::bad_alloc &) {
            ready = false;
        }
    }
    if (!ready) {
        clip_free(clip);
        why = sys_avi_failure::decoder;
        return nullptr;
    }
    if (info) {
        // The demuxer keeps the header's rate and scale as the stream's time base (scale/rate).
        info->rate = uint32_t(st->time_base.den);
        info->scale = uint32_t(st->time_base.num);
        info->start = clip->start;
        info->length = clip->length;
        info->width = clip->width;
        info->height = clip->height;
    }
    clip->next = clip->start;
    ++open_clips;
    return clip;
}

const uint32_t *sys_avi_frame(sys_avi_clip clip, int64_t position)
{
    if (!clip || position < clip->start || position >= clip->start + clip->length)
        return nullptr;
    if (position == clip->shown)
        return clip->pixels.data();
    try {
        if (position == clip->next) {
            if (const uint32_t *pixels = decode_to(clip, position))
                return pixels;
            // The walk from the decoder's own place failed (a damaged frame on the way, or a
            // timestamp that did not follow): try once more from the key frame.
        }
        if (!seek(clip, position))
            return nullptr;
        return decode_to(clip, position);
    } catch (const std::bad_alloc &) {
        clip->shown = INT64_MIN;
        clip->next = INT64_MIN;
        return nullptr;
    }
}

void sys_avi_close(sys_avi_clip clip)
{
    if (!clip)
        return;
    clip_free(clip);
    --open_clips;
}

int sys_avi_open_count()
{
    return open_clips.load();
}
