/*
 * Builds small AVI files in memory, along with the frame data that goes into them. A caller fills
 * an avi_clip_layout, with chunks from dib_frame or mjpeg_frame or through mpeg4_frames.
 * avi_file_bytes then turns it into one byte vector, which write_file_bytes can put on disk.
 * Chunks are written front to back and a size is patched in once its content is known, so nested
 * lists must close innermost first.
 */
#include "tests/support/avi_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Numbers go in low byte first, as RIFF wants: u16(0x1234) appends 0x34, then 0x12.
struct bytes_out {
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    // Always appends four bytes, filling a shorter name with zeros and cutting a longer one, so
    // the fields behind it keep their places.
    void cc(const char *four)
    {
        char c[4] = {0, 0, 0, 0};
        std::memcpy(c, four, std::min<size_t>(4, std::strlen(four)));
        for (char ch : c)
            u8(uint8_t(ch));
    }
    // Returns the place of the size field for close. It is an index and not a pointer because b
    // may move its storage as it grows.
    size_t open(const char *four)
    {
        cc(four);
        size_t at = b.size();
        u32(0);
        return at;
    }
    // The size leaves out the id, the size field and the pad byte. With at = 4 and 3 content
    // bytes, b holds 11 bytes: the size is 11 - 4 - 4 = 3, and one zero brings the end to 12. An
    // enclosing list closes later and so does count that pad.
    void close(size_t at)
    {
        uint32_t size = uint32_t(b.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(size >> (8 * i));
        if (b.size() & 1)
            u8(0);
    }
};

} // namespace

std::vector<uint8_t> avi_file_bytes(const avi_clip_layout &layout)
{
    bytes_out o;
    const uint32_t frames = uint32_t(layout.frames.size());
    size_t riff = o.open("RIFF");
    o.cc("AVI ");
    size_t hdrl = o.open("LIST");
    o.cc("hdrl");
    size_t avih = o.open("avih");
    // Microseconds per frame: rate 25 and scale 1 give 40000. The ull constant makes the product
    // 64 bits wide, and a rate of 0 skips the division.
    o.u32(layout.rate ? uint32_t(1000000ull * layout.scale / layout.rate) : 0);
    o.u32(0);
    o.u32(0);
    o.u32(layout.index ? 0x10 : 0);
    o.u32(frames);
    o.u32(0);
    o.u32(1);
    o.u32(0);
    o.u32(uint32_t(layout.width));
    o.u32(uint32_t(layout.height));
    for (int i = 0; i < 4; ++i)
        o.u32(0);
    o.close(avih);
    size_t strl = o.open("LIST");
    o.cc("strl");
    size_t strh = o.open("strh");
    o.cc(layout.audio ? "auds" : "vids");
    o.cc(layout.audio ? "" : layout.compression);
    o.u32(0);
    o.u16(0);
    o.u16(0);
    o.u32(0);
    // Audio time runs in samples: 16000 / 2 is 8000 a second, as in the format below. The length
    // counts 100 samples per chunk, which fits chunks of 200 bytes.
    o.u32(layout.audio ? 2 : layout.scale);
    o.u32(layout.audio ? 16000 : layout.rate);
    o.u32(layout.start);
    o.u32(layout.audio ? frames * 100 : frames);
    o.u32(0);
    o.u32(0xFFFFFFFF);
    o.u32(layout.audio ? 2 : 0);
    o.u16(0);
    o.u16(0);
    o.u16(uint16_t(layout.width));
    o.u16(uint16_t(layout.height));
    o.close(strh);
    size_t strf = o.open("strf");
    if (layout.audio) {
        o.u16(1);
        o.u16(1);
        o.u32(8000);
        o.u32(16000);
        o.u16(2);
        o.u16(16);
        o.u16(0);
    } else {
        // For uncompressed video a positive height means bottom-up rows, the order in which
        // dib_frame packs them.
        o.u32(40);
        o.u32(uint32_t(layout.width));
        o.u32(uint32_t(layout.height));
        o.u16(1);
        o.u16(layout.bits);
        o.cc(layout.compression);
        o.u32(0);
        o.u32(0);
        o.u32(0);
        o.u32(0);
        o.u32(0);
    }
    o.close(strf);
    o.close(strl);
    o.close(hdrl);

    size_t movi = o.open("LIST");
    // Index offsets count from the "movi" name, so this is taken after open and before cc. The
    // first chunk is at 4; if it holds 11 bytes, the next is at 4 + 8 + 11 + 1 = 24.
    const size_t movi_at = o.b.size();
    o.cc("movi");
    std::vector<std::pair<uint32_t, uint32_t>> where;
    const char *id = layout.audio ? "00wb" : (layout.compression[0] ? "00dc" : "00db");
    for (const auto &frame : layout.frames) {
        where.emplace_back(uint32_t(o.b.size() - movi_at), uint32_t(frame.size()));
        size_t chunk = o.open(id);
        o.b.insert(o.b.end(), frame.begin(), frame.end());
        o.close(chunk);
    }
    o.close(movi);
    if (layout.index) {
        size_t idx = o.open("idx1");
        for (size_t i = 0; i < where.size(); ++i) {
            const auto &[offset, size] = where[i];
            o.cc(id);
            // An empty key list marks all chunks; one shorter than the frames leaves the rest
            // unmarked.
            o.u32(layout.key.empty() || (i < layout.key.size() && layout.key[i]) ? 0x10 : 0);
            o.u32(offset);
            o.u32(size);
        }
        o.close(idx);
    }
    o.close(riff);
    return o.b;
}

std::vector<uint8_t> dib_frame(const std::vector<uint32_t> &top_down, int32_t w, int32_t h, int bits)
{
    const int bytes = bits / 8;
    // Rounds up to a multiple of 4: 3 pixels of 24 bits take 9 bytes and get a stride of 12.
    const size_t stride = (size_t(w) * bytes + 3) & ~size_t(3);
    std::vector<uint8_t> out(stride * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t *row = out.data() + size_t(h - 1 - y) * stride;
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c = top_down[size_t(y) * w + x];
            row[x * bytes + 0] = uint8_t(c);
            row[x * bytes + 1] = uint8_t(c >> 8);
            row[x * bytes + 2] = uint8_t(c >> 16);
            if (bytes == 4)
                row[x * bytes + 3] = 0;
        }
    }
    return out;
}

std::vector<uint8_t> mjpeg_frame(const std::vector<uint32_t> &top_down, int32_t w, int32_t h)
{
    std::vector<uint8_t> out;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext *ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    // BGR0 fits 0x00RRGGBB words as a little-endian machine stores them, blue byte first.
    SwsContext *sws = sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, AV_PIX_FMT_YUVJ420P, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    if (ctx && frame && packet && sws) {
        ctx->width = w;
        ctx->height = h;
        ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
        ctx->time_base = AVRational{1, 25};
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        frame->format = ctx->pix_fmt;
        frame->width = w;
        frame->height = h;
        frame->quality = FF_QP2LAMBDA * 2;
        // The frame's format and size must be set before av_frame_get_buffer, which allocates from
        // them. If a step fails, out stays empty, and that is the caller's only sign.
        if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            const uint8_t *src[4] = {reinterpret_cast<const uint8_t *>(top_down.data()), nullptr, nullptr, nullptr};
            int src_stride[4] = {w * 4, 0, 0, 0};
            sws_scale(sws, src, src_stride, 0, h, frame->data, frame->linesize);
            if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_receive_packet(ctx, packet) >= 0)
                out.assign(packet->data, packet->data + packet->size);
        }
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

// Reads width and height from layout, so they must be set first. Compression, frames and keys are
// replaced even when encoding then fails.
void mpeg4_frames(avi_clip_layout &layout, const std::vector<std::vector<uint32_t>> &pictures, int gop)
{
    const int w = layout.width, h = layout.height;
    std::memcpy(layout.compression, "FMP4", 5);
    layout.frames.clear();
    layout.key.clear();
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVCodecContext *ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    SwsContext *sws = sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    // Collects the packets that are ready, possibly none. Frame and key flag are pushed together,
    // so both lists stay equally long for the index.
    auto take = [&] {
        while (avcodec_receive_packet(ctx, packet) >= 0) {
            layout.frames.emplace_back(packet->data, packet->data + packet->size);
            layout.key.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
            av_packet_unref(packet);
        }
    };
    if (ctx && frame && packet && sws) {
        ctx->width = w;
        ctx->height = h;
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        ctx->time_base = AVRational{1, 25};
        ctx->gop_size = gop;
        // Without B-frames the packets come out in picture order, the order of the chunks.
        ctx->max_b_frames = 0;
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        frame->format = ctx->pix_fmt;
        frame->width = w;
        frame->height = h;
        if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            for (size_t i = 0; i < pictures.size(); ++i) {
                // The encoder may still hold the previous picture's buffer, so the frame needs one
                // of its own before sws_scale writes into it.
                if (av_frame_make_writable(frame) < 0)
                    break;
                const uint8_t *src[4] = {reinterpret_cast<const uint8_t *>(pictures[i].data()), nullptr, nullptr,
                                         nullptr};
                int src_stride[4] = {w * 4, 0, 0, 0};
                sws_scale(sws, src, src_stride, 0, h, frame->data, frame->linesize);
                frame->pts = int64_t(i);
                frame->quality = FF_QP2LAMBDA * 2;
                if (avcodec_send_frame(ctx, frame) >= 0)
                    take();
            }
            // A null frame ends the input, and the last take picks up packets held back until
            // then.
            avcodec_send_frame(ctx, nullptr);
            take();
        }
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

std::vector<uint32_t> marked_picture(int32_t w, int32_t h, uint32_t colour, uint32_t marker, int32_t m)
{
    std::vector<uint32_t> p(size_t(w) * h, colour);
    for (int32_t y = 0; y < m && y < h; ++y)
        for (int32_t x = 0; x < m && x < w; ++x)
            p[size_t(y) * w + x] = marker;
    return p;
}

bool write_file_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed after a short write too. Its result counts
    // because buffered bytes may fail only when flushed.
    return std::fclose(f) == 0 && ok;
}
