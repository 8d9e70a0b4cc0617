// panel_pass.h: what the panel passes and the input routing share inside the GUI.
#pragma once

#include "core/decks.h"
#include "gui/gui.h"

// The origin and panel size a pass finds, put back when it ends.
struct pass_frame {
    int32_t origin_col, origin_row, panel_cols, panel_rows;

    pass_frame()
        : origin_col(gui_state.origin_col), origin_row(gui_state.origin_row), panel_cols(gui_state.panel_cols),
          panel_rows(gui_state.panel_rows)
    {
    }
    ~pass_frame()
    {
        gui_state.origin_col = origin_col;
        gui_state.origin_row = origin_row;
        gui_state.panel_cols = panel_cols;
        gui_state.panel_rows = panel_rows;
    }
    pass_frame(const pass_frame &) = delete;
    pass_frame &operator=(const pass_frame &) = delete;
};

// The bracket around the item calls of one pass over a panel: the pre-pass callback, then
// the panel's descriptor copies into the live descriptors; after the calls, the copies
// saved, then the post-pass callback.
void panel_pass_open(panel *p);
void panel_pass_close(panel *p);

// The item that just started a drag (at the current origin) becomes the captured item of
// panel p, unless an item was already captured during this event (a nested panel's inner
// item keeps its capture).
void panel_capture(panel *p, const panel_item *item);

// The posteffects channel the posteffects windows edit is swapped into the working state
// around the input routing and the run-mode screen's update pass, so their items act on that
// channel. Before the channels exist (the setup screen runs ahead of them) nothing is swapped.
inline bool pfx_channel_ready()
{
    const int32_t channel = pfx_gui_channel;
    return channel >= 0 && channel < 4 && deck_pfx_channels.work_state && deck_pfx_channels.channels[channel];
}

struct pfx_channel_bracket {
    pfx_channel_bracket()
    {
        if (pfx_channel_ready())
            deck_pfx_state_load(static_cast<uint32_t>(pfx_gui_channel));
    }
    ~pfx_channel_bracket()
    {
        if (pfx_channel_ready())
            deck_pfx_state_store(static_cast<uint32_t>(pfx_gui_channel));
    }
    pfx_channel_bracket(const pfx_channel_bracket &) = delete;
    pfx_channel_bracket &operator=(const pfx_channel_bracket &) = delete;
};
