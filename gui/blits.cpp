// The GUI's blits: clipped copies of 32-bit and 8-bit pictures onto the surface.
#include "gui/draw_internal.h"

#include "core/log.h"
#include "gfx/picture.h"

#include <cstring>

namespace {

// The clipped rectangle of a blit: destination x, y, source sx, sy and the size w x h.
struct blit_span {
    // On entry w and h may be -1 or reach past the edges; the fields are fit for use as loop
    // bounds only once blit_clip has returned true.
    int32_t x, y, w, h, sx, sy;
};

// Clips to the clip rectangle and then to the picture. False when nothing is left to draw
// (or the picture cannot be drawn by a blit of this type).
bool blit_clip(blit_span &s, const picture *pic, uint8_t type)
{
    if (!pic) {
        log_printf("NULLPIC");
        return false;
    }
    if (!gui_state.surface_pixels || !pic->pixels || pic->type != type || s.sx < 0 || s.sy < 0)
        return false;
    // The -1 must be resolved before the clipping below subtracts from w and h. The full width is
    // right even with sx > 0, because the later minimum against width - sx trims it.
    if (s.w == -1)
        s.w = pic->width;
    if (s.h == -1)
        s.h = pic->height;
    // The source offset moves with the edge so that each remaining pixel keeps its place: with
    // clip_x0 = 10, x = 4, w = 20 and sx = 0, the span becomes x = 10, w = 14, sx = 6.
    if (s.x < gui_state.clip_x0) {
        s.sx += gui_state.clip_x0 - s.x;
        s.w -= gui_state.clip_x0 - s.x;
        s.x = gui_state.clip_x0;
    }
    if (s.y < gui_state.clip_y0) {
        s.sy += gui_state.clip_y0 - s.y;
        s.h -= gui_state.clip_y0 - s.y;
        s.y = gui_state.clip_y0;
    }
    // clip_x1 and clip_y1 are inclusive, hence the + 1: x = 90 with clip_x1 = 99 leaves 10
    // columns.
    s.w = std::min(s.w, gui_state.clip_x1 - s.x + 1);
    s.h = std::min(s.h, gui_state.clip_y1 - s.y + 1);
    // This has to follow the left and top clipping, which may have raised sx and sy. An offset
    // past the picture's edge gives a size of zero or less.
    s.w = std::min(s.w, pic->width - s.sx);
    s.h = std::min(s.h, pic->height - s.sy);
    // A rectangle wholly outside the clip rectangle arrives here with a zero or negative size,
    // which the minimums above never raise.
    return s.w > 0 && s.h > 0;
}

// Copies the clipped span, converting each source pixel with convert(v, &out) (false skips
// the pixel), then reports it.
template <typename Source, typename Convert>
void blit_rows(const blit_span &s, const picture *pic, Convert convert)
{
    // Picture rows are taken as packed, pic->width pixels apart with no padding, unlike surface
    // rows, whose distance is a pitch in bytes.
    const Source *src = reinterpret_cast<const Source *>(pic->pixels);
    for (int32_t j = 0; j < s.h; ++j) {
        // The product is formed in pointer width so that a large picture does not overflow 32
        // bits.
        const Source *in = src + static_cast<intptr_t>(s.sy + j) * pic->width + s.sx;
        uint32_t *out = gui_surface_pixel(s.x, s.y + j);
        // The result of convert is not used: it receives the surface pixel by reference and skips
        // it by leaving it unwritten.
        for (int32_t i = 0; i < s.w; ++i)
            convert(in[i], out[i]);
    }
    // The whole clipped rectangle is reported, including pixels that convert skipped.
    gui_report(s.x, s.y, s.w, s.h);
}

void grey_blit(blit_span s, const picture *pic)
{
    // The multiplication repeats the level in all three channels: 0x80 becomes 0x808080.
    if (blit_clip(s, pic, 1))
        blit_rows<uint8_t>(s, pic, [](uint8_t v, uint32_t &out) { out = v * 0x010101u; });
}

void colour_blit(blit_span s, const picture *pic)
{
    if (!blit_clip(s, pic, 2))
        return;
    const uint32_t *src = reinterpret_cast<const uint32_t *>(pic->pixels);
    // Source and surface pixels are both 32 bits wide, so whole rows are copied unconverted, top
    // byte included.
    for (int32_t j = 0; j < s.h; ++j)
        std::memcpy(gui_surface_pixel(s.x, s.y + j), src + static_cast<intptr_t>(s.sy + j) * pic->width + s.sx,
                    static_cast<size_t>(s.w) * 4);
    gui_report(s.x, s.y, s.w, s.h);
}

} // namespace

void gui_blit(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy)
{
    colour_blit({x, y, w, h, sx, sy}, pic);
}

void gui_blit_keyed(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy,
                    uint32_t key)
{
    blit_span s = {x, y, w, h, sx, sy};
    if (!blit_clip(s, pic, 2))
        return;
    // The comparison covers all 32 bits: key 0x00FF00 skips 0xFF00FF00, yet a pixel 0x0000FF00 is
    // still drawn.
    const uint32_t skip = key | 0xFF000000u;
    blit_rows<uint32_t>(s, pic, [skip](uint32_t v, uint32_t &out) {
        if (v != skip)
            out = v;
    });
}

void gui_blit_grey(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy)
{
    grey_blit({x, y, w, h, sx, sy}, pic);
}

void gui_blit_grey_keyed(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy,
                         uint8_t skip)
{
    blit_span s = {x, y, w, h, sx, sy};
    if (!blit_clip(s, pic, 1))
        return;
    blit_rows<uint8_t>(s, pic, [skip](uint8_t v, uint32_t &out) {
        if (v != skip)
            out = v * 0x010101u;
    });
}

void gui_blit_grey_ramp(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy,
                        const uint8_t *rgb)
{
    blit_span s = {x, y, w, h, sx, sy};
    if (!blit_clip(s, pic, 1))
        return;
    // All 256 levels are worked out once per blit, leaving a table lookup per pixel. A component
    // of 200 at level 128 gives 200 * 128 / 255 = 100.
    uint32_t ramp[256];
    for (uint32_t i = 0; i < 256; ++i)
        ramp[i] = (rgb[0] * i / 255) << 16 | (rgb[1] * i / 255) << 8 | (rgb[2] * i / 255);
    blit_rows<uint8_t>(s, pic, [&ramp](uint8_t v, uint32_t &out) { out = ramp[v]; });
}

void gui_blit_grey_recolour(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx,
                            int32_t sy, uint8_t skip, uint8_t colour_level, uint32_t colour)
{
    blit_span s = {x, y, w, h, sx, sy};
    if (!blit_clip(s, pic, 1))
        return;
    blit_rows<uint8_t>(s, pic, [=](uint8_t v, uint32_t &out) {
        // Tested first, so skip wins when it equals colour_level.
        if (v == skip)
            return;
        out = v == colour_level ? colour : v * 0x010101u;
    });
}

void gui_blit_picture_at(int32_t dx, int32_t dy, const picture *pic)
{
    // Cells are 8 pixels wide and high: origin_col 10 with dx 2 starts at pixel column 96.
    const blit_span s = {(gui_state.origin_col + dx) * 8, (gui_state.origin_row + dy) * 8, -1, -1, 0, 0};
    if (pic && pic->type == 1)
        grey_blit(s, pic);
    else if (pic && pic->type == 2)
        colour_blit(s, pic);
    else if (!pic)
        log_printf("NULLPIC");
}

void gui_picture_pixels_free(picture *pic)
{
    if (!pic->pixels)
        return;
    picture_free(pic);
    // The null pointer makes a second call return early and the blits draw nothing.
    pic->pixels = nullptr;
}

void gui_picture_crosshair(picture *pic, int32_t n)
{
    // A picture larger than n is accepted; the cross then lies in its top left n x n pixels.
    if (!pic->pixels || pic->type != 1 || n < 1 || n > pic->width || n > pic->height)
        return;
    // For even n the centre is the later of the two middle pixels: n = 8 uses column 4, n = 5
    // column 2.
    for (int32_t row = 0; row < n; ++row)
        pic->pixels[row * pic->width + n / 2] = 128;
    std::memset(pic->pixels + (n / 2) * pic->width, 128, static_cast<size_t>(n));
}
