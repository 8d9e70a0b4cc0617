// render_size_scope: sets render_size for one test and restores the old size afterwards.
#pragma once

#include "gfx/picture.h"

class render_size_scope {
public:
    render_size_scope(int32_t w, int32_t h) : saved_(render_size) { render_size = {w, h}; }
    ~render_size_scope() { render_size = saved_; }
    render_size_scope(const render_size_scope &) = delete;
    render_size_scope &operator=(const render_size_scope &) = delete;

private:
    frame_size saved_;
};
