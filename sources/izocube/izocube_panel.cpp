// The izocube source's panel "BLACK": the help box, the count and size faders, four faders
// for each of the six waves, four colour pickers and the drift pad, bound to the working
// state on shared descriptors.
#include "sources/izocube/izocube.h"

#include "sources/kit/kit.h"

namespace {

constexpr izocube_state &s = izocube_working;

custom_item help_box = source_help_box;

fader_item num = source_fader("##", 1, 8, 1, izocube_max_boxes, &s.num);
fader_item size = source_fader("S", 1, 8, 16, 512, &s.size);

// The four faders of one wave: vertical bars of 2 x 4 cells.
struct wave_faders {
    fader_item pr, ml, of, am;
};
constexpr wave_faders faders_of(izocube_wave &w)
{
    return {source_fader("Pr", 2, 4, 1, 40000, &w.period), source_fader("Ml", 2, 4, 0, 1000, &w.mul),
            source_fader("Of", 2, 4, 0, 512, &w.offset), source_fader("Am", 2, 4, 0, 1024, &w.amp)};
}
wave_faders size_a = faders_of(s.sizeA);
wave_faders size_x = faders_of(s.sizeX);
wave_faders size_y = faders_of(s.sizeY);
wave_faders size_z = faders_of(s.sizeZ);
wave_faders move_x = faders_of(s.moveX);
wave_faders move_y = faders_of(s.moveY);

colour_picker_item col1 = source_colour_picker(s.col1);
colour_picker_item col2 = source_colour_picker(s.col2);
colour_picker_item col3 = source_colour_picker(s.col3);
colour_picker_item col4 = source_colour_picker(s.col4);

xy_pad_item drift = [] {
    xy_pad_item d{};
    d.width = 65;
    d.height = 65;
    d.x_min = -64;
    d.x_max = 64;
    d.y_min = -64;
    d.y_max = 64;
    d.x_value = &s.mov[0];
    d.y_value = &s.mov[1];
    d.last_x = d.last_y = -1;
    d.help = "^HELP^";
    return d;
}();

#define IZOCUBE_WAVE(f, column, row)                                                                             \
    {item_fader, (column), (row), &(f).pr}, {item_fader, (column) + 2, (row), &(f).ml},                          \
        {item_fader, (column) + 4, (row), &(f).of}, {item_fader, (column) + 6, (row), &(f).am}

const panel_item_row izocube_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &num},
    {item_fader, 3, 0, &size},
    IZOCUBE_WAVE(size_a, 5, 0),
    IZOCUBE_WAVE(size_x, 15, 0),
    IZOCUBE_WAVE(size_y, 24, 0),
    IZOCUBE_WAVE(size_z, 33, 0),
    IZOCUBE_WAVE(move_x, 15, 6),
    IZOCUBE_WAVE(move_y, 24, 6),
    {item_colour_picker, 1, 12, &col1},
    {item_colour_picker, 7, 12, &col2},
    {item_colour_picker, 13, 12, &col3},
    {item_colour_picker, 20, 12, &col4},
    {item_xy_pad, 27, 12, &drift},
    {item_table_end, 0, 0, nullptr},
};

#undef IZOCUBE_WAVE

panel izocube_panel;

} // namespace

void izocube_build_panel(module_msg *msg)
{
    source_panel_single(msg, izocube_panel, "BLACK", izocube_items);
}
