// clipboard.h: the clipboard tool, which copies the live mix and pastes chosen parts back.
//
// "copy" stores the whole mixer state, the module and instance state of each of the four
// mixed decks (rows 0..3) and the state of their four posteffects channels. "paste" asks
// the engine's frame step to run clipboard_paste_apply after the mixer frame; the paste
// writes back what the working state selects: the mixer state as a whole, and for each
// deck i its source (module and instance) from copied deck src_choice[i] and its
// posteffects chain from copied channel pfx_choice[i]. One copied deck can so go into
// several decks, and decks can be exchanged through the store. A paste before any copy
// does nothing; the store stays as it is, so a paste can be repeated.
//
// Pasted instances may hold pictures or references of the deck they were copied from: the
// module a paste replaces gets message 7 first (it lets go of what it holds, the keyboard
// among it), and the pasted deck gets message 16, on which modules take their own
// resources as on message 8. A pasted posteffects channel gets message 16 too.
//
// Limits: the store lives in module-wide buffers allocated at the first copy (the size of
// the largest module state, the channel state size and the mixer state) and kept for the
// life of the program; when one cannot be allocated the copy stores nothing and the
// clipboard stays as it was. The tool takes no input, renders nothing and writes no state
// lines; it runs on the core thread only.
//
// The procedure is clipboard_proc (sources/module_procs.h), registry row "clipboard", a
// tool enabled by "tool_clipboard"; the frame step calls clipboard_paste_apply.
#pragma once

#include "core/modules.h"

#include <cstddef>
#include <cstdint>

struct clipboard_state {
    uint8_t spare;
    uint8_t src_choice[4]; // deck i takes the source of copied deck src_choice[i] (0..3)
    uint8_t pfx_choice[4]; // channel i takes the state of copied channel pfx_choice[i]
    uint8_t paste_mixer;   // a paste replaces the mixer state
    uint8_t paste_src[4];  // a paste replaces the source of deck i
    uint8_t paste_pfx[4];  // a paste replaces the posteffects state of channel i
};
static_assert(sizeof(clipboard_state) == 18);
static_assert(offsetof(clipboard_state, paste_mixer) == 9);
static_assert(offsetof(clipboard_state, paste_pfx) == 14);

// What the last copy took. Buffers are null until the first copy allocates them.
struct clipboard_store {
    uint8_t copied;          // 1 once a copy has filled the buffers
    int32_t module[4];       // the registry row deck i held, -1 for an empty deck
    void *instance[4];       // instance_size bytes each: deck i's instance state
    void *pfx[4];            // pfx_size bytes each: channel i's state
    void *mixer;             // one mixer state
    int32_t instance_size;   // as allocated
    int32_t pfx_size;
};

// The working state: the identity mapping with every paste switch off after message 1;
// the panels edit it and the paste reads it.
extern clipboard_state clipboard_working;
extern clipboard_store clipboard_stored;

// Message 0: forgets the store (its buffers are released when there are any).
void clipboard_store_clear();

// Copies the mix into the store now (the panel's "copy").
void clipboard_copy();

// The panel's label list: 0 copies, 1 asks for a paste at the next frame step when there is
// a copy; other indexes do nothing.
void clipboard_gui_button(int32_t index);

// Message 11: the two identical panels "CLIPBOARD".
void clipboard_build_panels(module_msg *msg);
