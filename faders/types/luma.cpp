// The luma types: how much of input B replaces input A follows B's brightness, either of the
// whole pixel (parameter "luma", the default) or of each colour channel alone ("rgb").
#include "faders/types/types.h"

#include "faders/luma_key.h"
#include "faders/luma_cut.h"
#include "faders/pixels.h"
#include "gfx/tables.h"

#include <cstring>

using namespace fader_pixels;

namespace {

enum class key_mode { luma, rgb, none };

// "luma" or the empty text, "rgb"; "lumacut" also names luma mode where accepted.
key_mode mode_of(const char *param, bool lumacut_is_luma)
{
    if (param[0] == 0 || std::strcmp(param, "luma") == 0 || (lumacut_is_luma && std::strcmp(param, "lumacut") == 0))
        return key_mode::luma;
    if (std::strcmp(param, "rgb") == 0)
        return key_mode::rgb;
    return key_mode::none;
}

// A's B, G and R bytes through fn(c, a byte, b byte); A's alpha stays.
template <typename Channel>
void per_channel(uint32_t *a, const uint32_t *b, Channel fn)
{
    const int64_t n = frame_pixels();
    for (int64_t i = 0; i < n; ++i) {
        uint32_t out = a[i] & 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            out |= uint32_t(fn(c, channel(a[i], c), channel(b[i], c)) & 0xFF) << (8 * c);
        a[i] = out;
    }
}

// The luma-key set of the fader being rendered, rebuilt for the fader's key level.
int32_t fader_key_set(const fader_msg *msg)
{
    const int32_t set = 4 + fader_slot_index(msg);
    luma_key_tables_build(set, *fader_current().key_level);
    return set;
}

// Render: the mode from the parameter (any other text renders nothing, fetching no input),
// then the ends, then keyed(mode, A, B) between them. Key-level types rebuild their set
// first, handed to keyed as set (else -1).
template <typename Keyed>
void render(fader_msg *msg, bool lumacut_is_luma, bool keyed_by_level, Keyed keyed)
{
    const key_mode mode = mode_of(msg->param, lumacut_is_luma);
    if (mode == key_mode::none)
        return;
    const int32_t p = msg->position;
    const int32_t set = keyed_by_level && p > 0 && p < 255 ? fader_key_set(msg) : -1;
    fader_pictures pictures;
    if (fader_fetch_both(p, pictures))
        keyed(mode, set, pictures.a, pictures.b, p);
}

// Start writes "luma"; edit: Z "luma", X "rgb", and for the key-level types A S D F G H J K L
// set the key level 0, 16, ..., 112, 127. Answers true for a render message.
bool handle_control(uint8_t message, fader_msg *msg, bool level_keys)
{
    if (message == fader_start) {
        std::strcpy(msg->param, "luma");
    } else if (message == fader_edit) {
        const char key = fader_key_pressed(msg->input);
        static constexpr char level_keys_in_order[] = "ASDFGHJKL";
        const char *at = key ? std::strchr(level_keys_in_order, key) : nullptr;
        if (key == 'Z')
            std::strcpy(msg->param, "luma");
        else if (key == 'X')
            std::strcpy(msg->param, "rgb");
        else if (level_keys && at)
            *fader_current().key_level = key == 'L' ? 127 : int32_t(at - level_keys_in_order) * 16;
    }
    return message == fader_render;
}

// The hard cuts: above (lumacut) or below (lumacutinv) the threshold, with the optional
// outline in the fader's colour around what is let through.
void cut(key_mode mode, uint32_t *a, const uint32_t *b, int32_t p, bool above)
{
    const bool outline = *fader_current().outline != 0;
    const uint32_t colour = fader_outline_pixel();
    if (mode == key_mode::luma) {
        const int32_t t = above ? 765 - 3 * p : 3 * p;
        if (outline)
            luma_cut_outline(a, b, t, above, colour);
        luma_cut_copy(a, b, t, above);
    } else {
        const int32_t t = above ? 255 - p : p;
        if (outline)
            channel_cut_outline(a, b, t, above, colour);
        channel_cut_copy(a, b, t, above);
    }
}

} // namespace

void fader_proc_lumakey(uint8_t message, fader_msg *msg)
{
    if (!handle_control(message, msg, true))
        return;
    render(msg, false, true, [](key_mode mode, int32_t set, uint32_t *a, const uint32_t *b, int32_t p) {
        if (mode == key_mode::luma) {
            pix_blend_luma_key(set, a, b, p, -1);
            return;
        }
        const int32_t *offsets = luma_key_tables[set].offsets1 + 2 * p;
        per_channel(a, b, [&](int, int32_t x, int32_t y) {
            const int32_t r = offsets[y] >> 8;
            return coltab[127 - r][x] + coltab[r][y];
        });
    });
}

void fader_proc_lumashade(uint8_t message, fader_msg *msg)
{
    if (!handle_control(message, msg, true))
        return;
    render(msg, false, true, [](key_mode mode, int32_t set, uint32_t *a, const uint32_t *b, int32_t p) {
        if (mode == key_mode::luma) {
            luma_key_shade(set, a, b, p);
            return;
        }
        const int32_t *offsets = luma_key_tables[set].offsets1 + 2 * p;
        per_channel(a, b, [&](int, int32_t x, int32_t y) { return coltab[127 - (offsets[y] >> 8)][x]; });
    });
}

void fader_proc_lumacut(uint8_t message, fader_msg *msg)
{
    if (!handle_control(message, msg, false))
        return;
    render(msg, true, false, [](key_mode mode, int32_t, uint32_t *a, const uint32_t *b, int32_t p) {
        cut(mode, a, b, p, true);
    });
}

void fader_proc_lumacutinv(uint8_t message, fader_msg *msg)
{
    if (!handle_control(message, msg, false))
        return;
    render(msg, false, false, [](key_mode mode, int32_t, uint32_t *a, const uint32_t *b, int32_t p) {
        cut(mode, a, b, p, false);
    });
}
