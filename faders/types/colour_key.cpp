// The colour-key type: input B laid over input A with chosen colours of B made transparent,
// like a blue screen, whatever the position. The transparent colours are picked with the
// mouse while the fader is edited and collect in colour_key_set (one byte per colour of six
// bits a channel) until key C clears it. The set, the pick mode and a waiting pick belong to
// the type: every fader using it shares them.
#include "faders/types/types.h"

#include "core/fields.h"
#include "core/frames.h"
#include "faders/maps.h"
#include "faders/pixels.h"

#include <cstring>

using namespace fader_pixels;

namespace {

// Picking is on while the mode is not 0; a picked point waits for the next render, (-1, -1)
// when none waits.
int32_t colorkey_pick_mode = 0;
struct {
    int32_t x, y;
} colorkey_pick_point = {-1, -1};

// The entry of a colour in the key set: six bits of each of B, G and R.
inline uint32_t colour_index(uint32_t p)
{
    return (p >> 2 & 0x3F) | (p >> 10 & 0x3F) << 6 | (p >> 18 & 0x3F) << 12;
}

void picking(int32_t on)
{
    colorkey_pick_mode = on;
    *fader_mixer().mouse_marker = static_cast<uint8_t>(on);
}

// Input B, fetched with deck 1's image buffer standing in for the work frame, so that a
// getter that leaves B's picture in the work frame (as at the far end of a fade) leaves it
// there and not over input A; the work frame the getter leaves becomes deck 1's buffer.
const uint32_t *fetch_b()
{
    uint32_t *&stand_in = deck_image_buffers[1];
    if (!stand_in)
        return fader_inputs.b();
    uint32_t *const a_frame = work_frame;
    work_frame = stand_in;
    const uint32_t *b = fader_inputs.b();
    stand_in = work_frame;
    work_frame = a_frame;
    return b;
}

// Takes a waiting pick: the colour of B's pixel there joins the key set. A point outside the
// frame counts as the nearest pixel of the frame.
void take_pick(const uint32_t *b)
{
    if (colorkey_pick_point.x == -1 && colorkey_pick_point.y == -1)
        return;
    const int32_t x = clamp_int(colorkey_pick_point.x, 0, render_size.width - 1);
    const int32_t y = clamp_int(colorkey_pick_point.y, 0, render_size.height - 1);
    colour_key_set[colour_index(b[int64_t{y} * render_size.width + x])] = 1;
    colorkey_pick_point = {-1, -1};
}

void edit(const input_block *input)
{
    switch (fader_key_pressed(input)) {
    case 'C':
        if (colour_key_set)
            std::memset(colour_key_set, 0, colour_key_set_bytes);
        break;
    case 'X':
        picking(1);
        break;
    case 'Z':
        picking(0);
        return;
    default:
        break;
    }
    if (colorkey_pick_mode && input && input->kind == 3 && input->button1) {
        colorkey_pick_point = {input->mouse_x, input->mouse_y};
    }
}

} // namespace

void fader_proc_colorkey(uint8_t message, fader_msg *msg)
{
    if (message == fader_stop)
        picking(0);
    if (message == fader_edit)
        edit(msg->input);
    // Before the faders' start-up there is no key set to render with.
    if (!fader_empty_start(message, msg) || !colour_key_set)
        return;
    uint32_t *a = fader_inputs.a();
    const uint32_t *b = fetch_b();
    if (!a || !b)
        return;
    take_pick(b);
    const uint8_t *keyed = colour_key_set;
    auto visible = [=](int64_t i) { return keyed[colour_index(b[i])] ? 0u : 0xFFFFFFFFu; };
    // The outline tests every pixel as a neighbour four times: each is looked up once into a
    // plane in the scratch frame (the engine always has one).
    uint8_t *plane = reinterpret_cast<uint8_t *>(channel_work_frames[0]);
    if (!*fader_current().outline || !plane) {
        copy_where(a, b, flag_test_of(visible));
        return;
    }
    const int64_t n = frame_pixels();
    for (int64_t i = 0; i < n; ++i)
        plane[i] = static_cast<uint8_t>(visible(i));
    outline_where(a, fader_outline_pixel(), plane_test{plane});
    copy_where(a, b, plane_test{plane});
}
