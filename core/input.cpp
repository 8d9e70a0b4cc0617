#include "core/input.h"

#include <cstring>

input_block input_state = {};
int32_t input_key_flags = 0;
mouse_layer mouse_layers[8] = {};
uint8_t mixer_mode = 0;

namespace {

// The copy of the deck render running on this thread, if any.
thread_local input_block *render_view = nullptr;

// The layer of each mixer mode 0..8; -1 for the quadrant view, which has none.
constexpr int8_t mode_layers[9] = {0, 3, 4, 5, 6, 1, 2, -1, 7};

} // namespace

input_block &input_current()
{
    return render_view ? *render_view : input_state;
}

input_render_copy::input_render_copy() : copy_(input_state), previous_(render_view)
{
    render_view = &copy_;
}

input_render_copy::~input_render_copy()
{
    render_view = previous_;
}

int32_t mixer_mode_layer()
{
    return mixer_mode <= 8 ? mode_layers[mixer_mode] : 1;
}

void mouse_layer_select(int32_t layer)
{
    if (layer == -1)
        layer = mixer_mode_layer();
    if (layer < 0 || layer > 7)
        return;
    const mouse_layer &saved = mouse_layers[layer];
    input_block &in = input_current();
    in.mouse_x = saved.x;
    in.mouse_y = saved.y;
    in.wheel = saved.wheel;
    in.button1 = saved.button1;
    in.button2 = saved.button2;
    in.wheel_button = saved.wheel_button;
}

void input_relative_reset(input_block &in)
{
    std::memset(in.relative_changed, 0, sizeof in.relative_changed);
    std::memset(in.relative_delta, 0, 16);
}
