// pfx_fixture.h: a small engine world for posteffects tests.
//
// pfx_world sets the render size, fills the graphics tables the module's start relies on
// (the bilinear weights that fit pictures to the frame), gives the engine's channel work and scratch frames
// buffers of that size (spare row included), makes a fresh empty current folder (so the
// module's lists and pictures come from files a test writes under dat/), installs four
// channel states in the deck glue, and starts the module as the engine does: message 0,
// then message 1 per channel with the working state copied into the channel. Everything is
// put back afterwards.
#pragma once

#include "core/decks.h"
#include "core/frames.h"
#include "core/modules.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gfx/scale.h"
#include "posteffects/posteffects.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

class pfx_world {
public:
    pfx_world(int32_t w, int32_t h, bool start = true) : size_(w, h)
    {
        gfxlib_bilinear_weights_fill();
        for (int c = 0; c < 4; ++c) {
            saved_channels_[c] = deck_pfx_channels.channels[c];
            saved_work_[c] = channel_work_frames[c];
            saved_scratch_[c] = channel_work_frames_b[c];
            saved_scratch_c_[c] = channel_work_frames_c[c];
            channel_work_frames[c] = new_frame();
            channel_work_frames_b[c] = new_frame();
            channel_work_frames_c[c] = new_frame();
            deck_pfx_channels.channels[c] = &states[c];
        }
        saved_size_ = deck_pfx_channels.state_size;
        saved_work_state_ = deck_pfx_channels.work_state;
        deck_pfx_channels.state_size = sizeof(pfx_state);
        deck_pfx_channels.work_state = &pfx_working_state;
        if (start)
            this->start();
    }
    ~pfx_world()
    {
        pfx_module_release();
        for (int c = 0; c < 4; ++c) {
            deck_pfx_channels.channels[c] = saved_channels_[c];
            channel_work_frames[c] = saved_work_[c];
            channel_work_frames_b[c] = saved_scratch_[c];
            channel_work_frames_c[c] = saved_scratch_c_[c];
        }
        deck_pfx_channels.state_size = saved_size_;
        deck_pfx_channels.work_state = saved_work_state_;
    }
    pfx_world(const pfx_world &) = delete;
    pfx_world &operator=(const pfx_world &) = delete;

    // Message 0, then message 1 for each channel, copying the working state into it.
    void start()
    {
        send(module_msg_load, 0);
        for (int c = 0; c < 4; ++c) {
            send(module_msg_reset, c);
            std::memcpy(&states[c], &pfx_working_state, sizeof(pfx_state));
        }
    }

    // Sends a message for channel c with the channel's state as instance.
    module_msg send(uint32_t code, int c, int32_t extra_pfx_row = -1)
    {
        module_msg msg{};
        msg.row = static_cast<uint8_t>(c);
        msg.instance = c >= 0 && c < 4 ? &states[c] : nullptr;
        msg.extra_pfx_row = extra_pfx_row;
        posteffects_proc(code, &msg);
        return msg;
    }

    // Runs channel c's chain on the frame held in *holder.
    module_msg render(int c, uint32_t **holder, int32_t extra_pfx_row = -1)
    {
        module_msg msg{};
        msg.row = static_cast<uint8_t>(c);
        msg.instance = &states[c];
        msg.extra_pfx_row = extra_pfx_row;
        msg.frame = holder;
        posteffects_proc(module_msg_render, &msg);
        return msg;
    }

    // A zeroed buffer of the render size plus the spare row, owned by the world.
    uint32_t *new_frame()
    {
        frames_.emplace_back(static_cast<size_t>(render_size.width) * (render_size.height + 1), 0u);
        return frames_.back().data();
    }

    std::array<pfx_state, 4> states{};

private:
    render_size_scope size_;
    temp_folder folder_;
    std::vector<std::vector<uint32_t>> frames_;
    void *saved_channels_[4];
    uint32_t *saved_work_[4];
    uint32_t *saved_scratch_[4];
    uint32_t *saved_scratch_c_[4];
    int32_t saved_size_;
    void *saved_work_state_;
};

// A state with nothing enabled: defaults with SHIFT's generator pair off.
inline pfx_state quiet_state(int32_t w, int32_t h)
{
    pfx_state s;
    pfx_state_set_defaults(&s, w, h);
    s.pos_gen = 0;
    return s;
}

// Pictures registered under the given names (no pixels) and fader maps with the given names,
// for the commands that find them by name; the registry, the posteffects picture list and
// the fader maps' names and count are put back afterwards.
class pfx_named_pictures {
public:
    pfx_named_pictures(std::vector<std::string> pictures, std::vector<std::string> maps)
        : picture_names_(std::move(pictures)), map_names_(std::move(maps)), saved_count_(fader_map_count)
    {
        imgcache_reset();
        for (const std::string &name : picture_names_)
            imgcache_register(&pictures_.emplace_back(), name.c_str(), "test");
        pfx_picture_list_fill();
        for (size_t i = 0; i < map_names_.size(); ++i) {
            saved_names_.push_back(fader_maps[i].name);
            fader_maps[i].name = map_names_[i].data();
        }
        fader_map_count = static_cast<int32_t>(map_names_.size());
    }
    ~pfx_named_pictures()
    {
        for (size_t i = 0; i < saved_names_.size(); ++i)
            fader_maps[i].name = saved_names_[i];
        fader_map_count = saved_count_;
        imgcache_reset();
        pfx_picture_list_fill();
    }
    pfx_named_pictures(const pfx_named_pictures &) = delete;
    pfx_named_pictures &operator=(const pfx_named_pictures &) = delete;

private:
    std::deque<picture> pictures_; // registered by address: never moved
    std::vector<std::string> picture_names_;
    std::vector<std::string> map_names_;
    std::vector<char *> saved_names_;
    int32_t saved_count_;
};
