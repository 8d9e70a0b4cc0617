// The fader input getters: each hands a fader type the picture of a deck or of the mix so
// far. With render workers the decks were rendered before the engine frame step (deck 0
// into the work frame, decks 1..3 into their deck images); without them a getter renders
// its deck on demand, once a frame.
//
// A type at position 255 calls only input B and relies on the getter to leave B's picture
// in the work frame, where input A's would lie; in between it calls both and mixes into
// the frame input A returned.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/maps.h"
#include "platform/platform.h"

#include <cstring>

namespace {

uint32_t *&deck_image(int deck)
{
    return deck_image_buffers[deck];
}

void copy_frame(uint32_t *to, const uint32_t *from)
{
    std::memcpy(to, from, mixer_frame_bytes());
}

bool in_mode(uint8_t a, uint8_t b = 255)
{
    return mixer_mode == a || mixer_mode == b;
}

using deck_renderer = void (*)(uint32_t, uint32_t **);

// Renders the deck into its own deck image: the image's buffer stands in for the work
// frame during the render.
void render_into_deck_image(int deck, deck_renderer render = deck_render)
{
    sys_swap_pointers(work_frame, deck_image(deck));
    render(static_cast<uint32_t>(deck), nullptr);
    sys_swap_pointers(work_frame, deck_image(deck));
}

uint8_t &rendered(int deck)
{
    return mixer_state.deck_rendered[deck];
}

// With render workers deck 1, 2 or 3 is already in its deck image; shown alone, the image
// is copied into the work frame, where input A's picture would lie.
uint32_t *rendered_deck_image(int deck, bool shown_alone)
{
    if (!shown_alone)
        return deck_image(deck);
    copy_frame(work_frame, deck_image(deck));
    return work_frame;
}

} // namespace

bool mixer_with_render_workers()
{
    return engine_settings.render_cores != 0;
}

void mixer_preview_render(int deck)
{
    render_into_deck_image(deck);
}

uint32_t *mixer_deck0_image()
{
    if (mixer_with_render_workers())
        return work_frame;
    deck_render(0, nullptr);
    if (in_mode(1, 7))
        copy_frame(deck_image(0), work_frame);
    rendered(0) = 1;
    return work_frame;
}

uint32_t *mixer_deck1_image()
{
    const bool shown_alone = mixer_state.cross_fade_mix == 255;
    if (mixer_with_render_workers())
        return rendered_deck_image(1, shown_alone);
    if (shown_alone) {
        deck_render(1, nullptr);
        if (in_mode(2, 7)) {
            copy_frame(deck_image(1), work_frame);
            rendered(1) = 1;
        }
        return work_frame;
    }
    render_into_deck_image(1);
    rendered(1) = 1;
    return deck_image(1);
}

uint32_t *mixer_fader1_image()
{
    // The first fader's mix was put under deck image 0 before the second fader ran.
    if (mixer_state.cross_fade2_mix != 255)
        sys_swap_pointers(work_frame, deck_image(0));
    return work_frame;
}

uint32_t *mixer_deck2_image()
{
    const bool shown_alone = mixer_state.cross_fade2_mix == 255;
    if (mixer_with_render_workers())
        return rendered_deck_image(2, shown_alone);
    if (rendered(2))
        return deck_image(2);
    rendered(2) = 1;
    if (shown_alone) {
        deck_render(2, nullptr);
        if (in_mode(3, 7))
            copy_frame(deck_image(2), work_frame);
        return work_frame;
    }
    render_into_deck_image(2);
    return deck_image(2);
}

uint32_t *mixer_deck3_image()
{
    const bool shown_alone = mixer_state.cross_fade3_mix == 255;
    if (mixer_with_render_workers()) {
        if (shown_alone)
            copy_frame(output_frame, deck_image(3));
        return rendered_deck_image(3, shown_alone);
    }
    if (rendered(3))
        return deck_image(3);
    rendered(3) = 1;
    // Deck 3's own posteffects run only when it renders with them; otherwise the master
    // posteffects run over the whole mix later.
    const deck_renderer render = engine_settings.master_with_fx ? deck_render : deck_render_source;
    if (shown_alone) {
        render(3, nullptr);
        copy_frame(output_frame, work_frame);
        if (in_mode(4))
            copy_frame(deck_image(3), output_frame);
        return work_frame;
    }
    sys_swap_pointers(work_frame, deck_image(3));
    render(3, nullptr);
    // In the master deck's view the frame the work frame named on entry shows it too.
    if (in_mode(4))
        copy_frame(deck_image(3), work_frame);
    sys_swap_pointers(work_frame, deck_image(3));
    return deck_image(3);
}

uint32_t *mixer_work_image()
{
    return work_frame;
}

uint32_t *mixer_output_image()
{
    return output_frame;
}
