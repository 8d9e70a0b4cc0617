// The crypto source's render: the chain from the deck's mouse position, and the SVG file
// when the deck asks for it.
#include "sources/crypto/crypto.h"

#include "core/fields.h"
#include "core/frames.h"
#include "core/log.h"
#include "gfx/text.h"

void crypto_render(crypto_state &inst, uint32_t *frame)
{
    inst.svg_text[0] = 0;
    const int record = inst.svg_request != 0;
    if (record)
        crypto_svg_header(inst.svg_text, render_size.width, render_size.height);
    if (frame)
        frame_clear(frame);

    // The ring's characters are white; the colour is the thread's, so another source on this
    // thread may have left another one.
    const uint32_t colour = text_colour;
    text_colour = 0x00FFFFFF;
    const auto angle = static_cast<float>(static_cast<double>(static_cast<float>(inst.ang) * 2.0f) * 3.141592653 / 320);
    crypto_chain chain{&inst, frame, 90.0f, crypto_symbols, crypto_message, crypto_marks, angle, record, false};
    // pos is the panel's 0..27; a deck state holding more is held there, so that the teeth
    // counted on from it stay small.
    crypto_draw_puzzle(chain, static_cast<float>(inst.mouse_x), static_cast<float>(inst.mouse_y), 0, 0,
                       clamp_int(inst.pos, 0, crypto_symbols));
    text_colour = colour;

    if (!record)
        return;
    if (chain.svg_cut)
        log_printf("WARNING (crypto) >> puzzle.svg cut at %d bytes", crypto_svg_capacity);
    crypto_svg_end(inst.svg_text);
    crypto_svg_save(inst.svg_text);
    inst.svg_request = 0;
}
