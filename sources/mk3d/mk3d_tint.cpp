// The tinted flat pass of an object, drawn in bands of rows. A large object's faces each tint
// a good part of the frame, one over another: face by face, every face would read and write
// its pixels from memory again (the frame is larger than the processor's caches). Here the
// faces' spans are gathered first, then every band of rows takes the tint of every face in
// the order the faces come, while the band stays in the cache. Each pixel is rewritten by
// the same faces in the same order as face by face, so the picture is the same.
//
// The spans are kept in a store of fixed room, its memory touched once when the channel's
// row starts: a frame whose object grows into more spans than ever before writes no new
// pages (each costs far more than tinting its bytes). When the store fills, what it holds is
// drawn and it starts again; a face may be split there. Every pixel then still takes the
// faces' tints in their order: those gathered before the split all come before those after.
#include "sources/mk3d/mk3d.h"

#include "core/frames.h"
#include "gfx/builtin_blend.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "r3d/face_draw.h"
#include "r3d/triangle.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One row's span of a face: columns first..last (both drawn) of row y.
struct tint_span {
    int32_t y, first, last;
};

// A face of the pass: its shaded colour and its spans (top to bottom) in the channel's list.
struct tint_face {
    uint8_t rgb[3];
    uint32_t begin, end;
};

struct tint_pass {
    uint32_t *frame = nullptr; // what the pass tints
    std::vector<tint_face> faces;
    std::vector<tint_span> spans;
    std::vector<uint32_t> next; // per face, where its spans go on from, band after band
    tint_face adding{};         // the face being added: its colour and its first span
    vector_lanes::lanes lanes = vector_lanes::lanes::sse2; // the channel's, taken at the clear
};
tint_pass tint_passes[mk3d_channel_count];

// Rows tinted together: 16 rows of a 1280-pixel frame are 80 KB.
constexpr int32_t tint_band_rows = 16;

void draw_gathered(tint_pass &pass);

// The face being added, as far as its spans are kept, closes its record.
void close_face(tint_pass &pass)
{
    pass.adding.end = static_cast<uint32_t>(pass.spans.size());
    if (pass.adding.end > pass.adding.begin)
        pass.faces.push_back(pass.adding);
}

// Tints the frame with what the store holds and empties it.
void draw_and_empty(tint_pass &pass)
{
    draw_gathered(pass);
    pass.faces.clear();
    pass.spans.clear();
}

void keep_span(void *user, int32_t y, int32_t first, int32_t last)
{
    tint_pass &pass = *static_cast<tint_pass *>(user);
    if (pass.spans.size() == mk3d_tint_span_room) {
        // The face being added is drawn as far as it is kept and goes on in the empty store.
        close_face(pass);
        draw_and_empty(pass);
        pass.adding.begin = 0;
    }
    pass.spans.push_back({y, first, last});
}

// True when no corner lies two render sizes or more off the frame: then the spans that
// tri_fill_spans hands over are the ones tri_fill_tint draws (both scan alike and differ
// only in how far off a corner may lie).
bool corners_within_two_frames(const obj3d_face &face)
{
    const int64_t xlim = 2 * int64_t{render_size.width}, ylim = 2 * int64_t{render_size.height};
    for (const obj3d_vertex *c : face.corner)
        if (c->screen_x < -xlim || c->screen_x >= xlim || c->screen_y < -ylim || c->screen_y >= ylim)
            return false;
    return true;
}

void collect_tint(void *, int c, obj3d_face *face)
{
    if (c < 0 || c >= mk3d_channel_count)
        return;
    const mk3d_pass &ps = mk3d_pass_settings[c];
    uint8_t rgb[3];
    mk3d_shaded_colour(ps.pass_colour, face->normal->cam_x, ps.pass_flat_level, rgb);
    mk3d_tint_add(c, *face, rgb);
}

// 16-bit values v through floor(v k / 127), k per lane: the built-in rows of coltab
// (gfx/builtin_blend.h).
inline __m128i scaled_sse2(__m128i v16, __m128i k16)
{
    return builtin_blend_div127(_mm_mullo_epi16(v16, k16));
}

__attribute__((target("avx2"))) inline __m256i scaled_avx2(__m256i v16, __m256i k16)
{
    return builtin_blend_div127_avx2(_mm256_mullo_epi16(v16, k16));
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i scaled_avx512(__m512i v16, __m512i k16)
{
    return builtin_blend_div127_avx512(_mm512_mullo_epi16(v16, k16));
}

// Pixels first..last of row through the built-in rows k (B, G, R, 0 per pixel, as 16-bit
// lanes), sixteen at a time, the last ones under a mask. Byte 3 becomes 0 (k 0). The
// unpacking and packing work within each 128-bit quarter, so the pixels keep their places.
__attribute__((target("avx512f,avx512bw"))) void tint_row_avx512(uint32_t *row, int32_t first, int32_t last, __m128i k)
{
    const __m512i k16 = _mm512_set1_epi64(_mm_cvtsi128_si64(k)); // the four lanes B, G, R, 0
    const __m512i zero = _mm512_setzero_si512();
    int32_t x = first;
    for (; x + 15 <= last; x += 16) {
        const __m512i px = _mm512_loadu_si512(row + x);
        _mm512_storeu_si512(row + x, _mm512_packus_epi16(scaled_avx512(_mm512_unpacklo_epi8(px, zero), k16),
                                                         scaled_avx512(_mm512_unpackhi_epi8(px, zero), k16)));
    }
    if (x <= last) {
        const auto mask = static_cast<__mmask16>((1u << (last - x + 1)) - 1);
        const __m512i px = _mm512_maskz_loadu_epi32(mask, row + x);
        _mm512_mask_storeu_epi32(row + x, mask,
                                 _mm512_packus_epi16(scaled_avx512(_mm512_unpacklo_epi8(px, zero), k16),
                                                     scaled_avx512(_mm512_unpackhi_epi8(px, zero), k16)));
    }
}

// Four at a time, then one.
void tint_row_sse2(uint32_t *row, int32_t first, int32_t last, __m128i k)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t x = first;
    for (; x + 3 <= last; x += 4) {
        auto *at = reinterpret_cast<__m128i *>(row + x);
        const __m128i px = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_packus_epi16(scaled_sse2(_mm_unpacklo_epi8(px, zero), k),
                                              scaled_sse2(_mm_unpackhi_epi8(px, zero), k)));
    }
    for (; x <= last; ++x) {
        const __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(row[x])), zero);
        row[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(scaled_sse2(px, k), px)));
    }
}

// The same eight at a time, the rest as above.
__attribute__((target("avx2"))) void tint_row_avx2(uint32_t *row, int32_t first, int32_t last, __m128i k)
{
    const __m256i k16 = _mm256_broadcastsi128_si256(k);
    const __m256i zero = _mm256_setzero_si256();
    int32_t x = first;
    for (; x + 7 <= last; x += 8) {
        auto *at = reinterpret_cast<__m256i *>(row + x);
        const __m256i px = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_packus_epi16(scaled_avx2(_mm256_unpacklo_epi8(px, zero), k16),
                                                    scaled_avx2(_mm256_unpackhi_epi8(px, zero), k16)));
    }
    tint_row_sse2(row, x, last, k);
}

// Pixels first..last of row through whatever coltab holds, a look-up per byte.
void tint_row_table(uint32_t *row, int32_t first, int32_t last, const uint8_t rgb[3])
{
    const uint8_t *tb = coltab[rgb[2] >> 1], *tg = coltab[rgb[1] >> 1], *tr = coltab[rgb[0] >> 1];
    for (int32_t x = first; x <= last; ++x) {
        const uint32_t p = row[x];
        row[x] = static_cast<uint32_t>(tr[(p >> 16) & 255]) << 16 | static_cast<uint32_t>(tg[(p >> 8) & 255]) << 8 |
                 tb[p & 255];
    }
}

enum class tint_body { table, sse2, avx2, avx512 };

void tint_spans(uint32_t *frame, const tint_face &f, const tint_span *from, const tint_span *to, tint_body body)
{
    const int64_t w = render_size.width;
    const auto kb = static_cast<int16_t>(f.rgb[2] >> 1), kg = static_cast<int16_t>(f.rgb[1] >> 1),
               kr = static_cast<int16_t>(f.rgb[0] >> 1);
    const __m128i k = _mm_setr_epi16(kb, kg, kr, 0, kb, kg, kr, 0);
    for (const tint_span *s = from; s != to; ++s) {
        uint32_t *row = frame + s->y * w;
        switch (body) {
        case tint_body::avx512:
            tint_row_avx512(row, s->first, s->last, k);
            break;
        case tint_body::avx2:
            tint_row_avx2(row, s->first, s->last, k);
            break;
        case tint_body::sse2:
            tint_row_sse2(row, s->first, s->last, k);
            break;
        case tint_body::table:
            tint_row_table(row, s->first, s->last, f.rgb);
            break;
        }
    }
}

// Tints the frame with the gathered faces, band by band.
void draw_gathered(tint_pass &pass)
{
    if (pass.faces.empty() || !pass.frame)
        return;
    uint32_t *frame = pass.frame;
    // The built-in rows are worked out; any other table is looked up.
    const tint_body body = !coltab_rows_built_in(128)                 ? tint_body::table
                           : pass.lanes == vector_lanes::lanes::avx512 ? tint_body::avx512
                           : pass.lanes == vector_lanes::lanes::avx2   ? tint_body::avx2
                                                                       : tint_body::sse2;
    std::vector<uint32_t> &next = pass.next;
    next.resize(pass.faces.size());
    int32_t top = render_size.height;
    for (size_t i = 0; i < pass.faces.size(); ++i) {
        next[i] = pass.faces[i].begin;
        top = std::min(top, pass.spans[pass.faces[i].begin].y);
    }
    top -= top % tint_band_rows;
    for (bool more = true; more; top += tint_band_rows) {
        more = false;
        const int32_t bottom = top + tint_band_rows;
        for (size_t i = 0; i < pass.faces.size(); ++i) {
            const tint_face &f = pass.faces[i];
            const tint_span *first = pass.spans.data() + next[i], *end = pass.spans.data() + f.end, *last = first;
            while (last != end && last->y < bottom)
                ++last;
            tint_spans(frame, f, first, last, body);
            next[i] = static_cast<uint32_t>(last - pass.spans.data());
            more = more || last != end;
        }
    }
}

// Gives a list its room, every page of it written once.
template <typename T>
void touch_room(std::vector<T> &list, size_t room)
{
    if (list.capacity() >= room)
        return;
    list.clear();
    list.resize(room);
    list.clear();
}

} // namespace

void mk3d_tint_prepare(int c)
{
    if (c < 0 || c >= mk3d_channel_count)
        return;
    tint_pass &pass = tint_passes[c];
    touch_room(pass.spans, mk3d_tint_span_room);
    touch_room(pass.faces, mk3d_tint_face_room);
    touch_room(pass.next, mk3d_tint_face_room);
    // The check of the colour table that every draw makes builds its reference on first use.
    coltab_rows_built_in(128);
}

void mk3d_tint_clear(int c, uint32_t *frame)
{
    if (c < 0 || c >= mk3d_channel_count)
        return;
    tint_pass &pass = tint_passes[c];
    if (pass.spans.capacity() < mk3d_tint_span_room)
        mk3d_tint_prepare(c);
    pass.frame = frame;
    pass.lanes = mk3d_pass_settings[c].lanes;
    pass.faces.clear();
    pass.spans.clear();
}

void mk3d_tint_add(int c, const obj3d_face &face, const uint8_t rgb[3])
{
    if (c < 0 || c >= mk3d_channel_count)
        return;
    tint_pass &pass = tint_passes[c];
    if (pass.faces.size() == mk3d_tint_face_room)
        draw_and_empty(pass);
    pass.adding = {{rgb[0], rgb[1], rgb[2]}, static_cast<uint32_t>(pass.spans.size()), 0};
    if (corners_within_two_frames(face)) {
        tri_fill_spans(c, &face, keep_span, &pass);
    } else if (tri_edge_scan(c, &face, 8)) {
        // A corner farther off: the tint's own wider reach, row by row.
        for (int32_t y = 0; y < render_size.height; ++y) {
            int32_t first, last;
            if (tri_row_span(c, y, &first, &last))
                keep_span(&pass, y, first, last);
        }
    }
    close_face(pass);
}

mk3d_tint_holding mk3d_tint_held(int c)
{
    if (c < 0 || c >= mk3d_channel_count)
        return {0, 0};
    return {tint_passes[c].faces.size(), tint_passes[c].spans.size()};
}

void mk3d_tint_draw(int c)
{
    if (c < 0 || c >= mk3d_channel_count)
        return;
    draw_and_empty(tint_passes[c]);
}

void mk3d_draw_tinted(uint32_t *frame, int c, obj3d &object, int mode, int32_t n)
{
    if (c < 0 || c >= mk3d_channel_count)
        return;
    mk3d_tint_clear(c, frame);
    r3d_set_face_renderer(c, collect_tint);
    obj3d_draw_clipped(frame, c, &object, mode, n);
    mk3d_tint_draw(c);
}
