// gen_gui_icons: writes the pictures of the GUI's info view and toolbar (24-bit TGA).
//
//   gen_gui_icons OUTPUT.tga NAME
//
//   winfoview_sel   152 x 14: the info view's five tabs, rows 0..6 selected (the page's
//                   colour, black text), rows 7..13 unselected (dark, text in the page's
//                   colour); the separator, 3 x 7, at (32, 0) in both looks
//   ico_fps25_on, ico_fps25_off           16 x 16  fixed-rate timing on (green) and off
//   ico_rec_on, ico_rec_off               16 x 16  start recording (a red dot), stop (a square)
//   ico_snap, ico_preset                  17 x 16  screenshot (a camera) and state snapshot (a
//                                                  disc) over a tray in rows 13..15; the first
//                                                  and last columns stay black
//   ico_off                               24 x 17  quit: a green power sign
//   ico_monoscope                         32 x 24  a test card
//   ico_setup                             17 x 16  settings: three sliders
//   ico_structure                         21 x 16  the pipeline: boxes and connectors
//   ico_kormel                            17 x 17  about: an "i" in a circle
//   ico_lock                              16 x 16  a padlock
//   pst                                   376 x 8  the presets window's title bar
//   pst_sel                               40 x 40  a preset's mark: an amber frame over the
//                                                  key colour (128, 128, 128), left out
//   pst_noicon                            40 x 40  a preset without thumbnail: a crossed box
//   wmix_ccol, wmix_keycl                 40 x 32, 16 x 32  the mixer's hue wheel upwards: row
//                                         y shows the colour of the values that mark it
//                                         (255 - 8 y, the top row 255, the bottom row 0)
#include "mixer/mixer.h"
#include "tools/canvas.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr rgb black = {0, 0, 0};
constexpr rgb dark = {36, 36, 40};
constexpr rgb grey = {120, 120, 128};
constexpr rgb light = {210, 210, 220};
constexpr rgb white = {255, 255, 255};
constexpr rgb green = {40, 230, 60};
constexpr rgb red = {230, 30, 30};
constexpr rgb amber = {255, 170, 0};

// The info view's pages, their colours (the window outline's) and tab labels, widest first.
constexpr rgb page_colours[5] = {{226, 208, 8}, {101, 138, 0}, {216, 122, 0}, {8, 141, 226}, {182, 23, 105}};
constexpr int32_t tab_x0[5] = {0, 35, 79, 113, 132}, tab_x1[5] = {32, 75, 109, 128, 151};
const char *const tab_labels[5][3] = {{"HISTO", "HIST", "H"}, {"BLANK", "OFF", "-"}, {"EVENTS", "EVNT", "E"},
                                      {"LOG", "LG", "L"},     {"MIDI", "MID", "M"}};

void centred(canvas &c, int32_t x0, int32_t x1, int32_t y, const char *const *labels, rgb ink)
{
    for (int i = 0; i < 3; ++i) {
        int32_t w = 0, h = 0;
        text_measure(&w, &h, 0, "%s", labels[i]);
        if (w <= x1 - x0 - 1 || i == 2) {
            c.text(x0 + (x1 - x0 + 1 - w) / 2, y, 0, labels[i], ink);
            return;
        }
    }
}

canvas infoview_tabs()
{
    canvas c(152, 14);
    for (int look = 0; look < 2; ++look) {
        const int32_t y = 7 * look;
        for (int t = 0; t < 5; ++t) {
            const rgb ground = look == 0 ? page_colours[t] : dark;
            const rgb ink = look == 0 ? black : page_colours[t];
            c.fill(tab_x0[t], y, tab_x1[t] - tab_x0[t] + 1, 7, ground);
            centred(c, tab_x0[t], tab_x1[t], y + 1, tab_labels[t], ink);
        }
        // The separator: a light bar between two dark columns.
        c.fill(32, y, 3, 7, black);
        c.fill(33, y, 1, 7, light);
    }
    return c;
}

void frame(canvas &c, int32_t x, int32_t y, int32_t w, int32_t h, rgb edge)
{
    c.fill(x, y, w, 1, edge);
    c.fill(x, y + h - 1, w, 1, edge);
    c.fill(x, y, 1, h, edge);
    c.fill(x + w - 1, y, 1, h, edge);
}

void disc(canvas &c, double cx, double cy, double r, rgb ink)
{
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                c.set(x, y, ink);
}

void ring(canvas &c, double cx, double cy, double r0, double r1, rgb ink)
{
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (d >= r0 && d <= r1)
                c.set(x, y, ink);
        }
}

canvas fps25(bool on)
{
    canvas c(16, 16);
    const rgb ground = on ? rgb{0, 110, 20} : dark;
    c.fill(1, 1, 14, 14, ground);
    frame(c, 0, 0, 16, 16, on ? green : grey);
    c.text(3, 5, 0, "25", on ? white : grey);
    return c;
}

canvas rec(bool start)
{
    canvas c(16, 16);
    c.fill(1, 1, 14, 14, dark);
    frame(c, 0, 0, 16, 16, grey);
    if (start)
        disc(c, 7.5, 7.5, 4.5, red);
    else
        c.fill(4, 4, 8, 8, light);
    return c;
}

// The two animated buttons: a pictogram in rows 0..10 and a tray in rows 13..15, within
// columns 1..15.
void tray(canvas &c)
{
    c.fill(1, 13, 15, 1, grey);
    c.fill(2, 14, 13, 1, light);
    c.fill(1, 15, 15, 1, grey);
}

canvas snap()
{
    canvas c(17, 16);
    c.fill(2, 2, 13, 8, grey); // the body
    c.fill(5, 1, 5, 1, grey);  // the viewfinder
    ring(c, 8, 6, 1.5, 3.2, white);
    c.fill(12, 3, 2, 1, amber); // the flash
    tray(c);
    return c;
}

canvas preset()
{
    canvas c(17, 16);
    c.fill(2, 0, 13, 11, {40, 90, 200}); // a disc
    c.fill(5, 0, 7, 4, light);           // its shutter
    c.fill(9, 1, 2, 2, dark);
    c.fill(4, 6, 9, 5, white); // its label
    tray(c);
    return c;
}

canvas quit()
{
    canvas c(24, 17);
    ring(c, 11.5, 8.5, 5.0, 6.6, green);
    c.fill(10, 0, 4, 8, black); // the gap above
    c.fill(11, 1, 2, 8, green); // the stroke
    return c;
}

canvas monoscope()
{
    canvas c(32, 24);
    constexpr rgb bars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int i = 0; i < 8; ++i)
        c.fill(4 * i, 0, 4, 24, bars[i]);
    ring(c, 15.5, 11.5, 8.0, 9.2, white);
    c.fill(0, 10, 32, 3, grey);
    c.fill(14, 10, 4, 3, black);
    return c;
}

canvas setup()
{
    canvas c(17, 16);
    const int32_t knob[3] = {4, 10, 7};
    for (int i = 0; i < 3; ++i) {
        const int32_t x = 3 + 5 * i;
        c.fill(x, 1, 1, 14, grey);
        c.fill(x - 1, knob[i], 3, 3, amber);
    }
    return c;
}

canvas structure()
{
    canvas c(21, 16);
    frame(c, 0, 1, 6, 5, green);
    frame(c, 0, 10, 6, 5, green);
    frame(c, 14, 5, 7, 6, amber);
    c.fill(6, 3, 4, 1, light);
    c.fill(6, 12, 4, 1, light);
    c.fill(9, 3, 1, 10, light);
    c.fill(10, 8, 4, 1, light);
    return c;
}

canvas kormel()
{
    canvas c(17, 17);
    ring(c, 8, 8, 6.5, 8.0, {80, 160, 255});
    c.fill(7, 3, 3, 2, white);
    c.fill(7, 6, 3, 7, white);
    c.fill(6, 12, 5, 1, white);
    return c;
}

canvas lock()
{
    canvas c(16, 16);
    ring(c, 7.5, 5.5, 3.0, 4.4, light);
    c.fill(0, 6, 16, 1, black);
    c.fill(2, 7, 12, 8, amber);
    c.fill(7, 9, 2, 4, black);
    return c;
}

canvas presets_title()
{
    canvas c(376, 8);
    c.fill(0, 0, 376, 8, {64, 0, 96});
    c.text(4, 0, 0, "PRESETS", light);
    return c;
}

canvas preset_mark()
{
    canvas c(40, 40);
    c.fill(0, 0, 40, 40, {128, 128, 128});
    for (int32_t k = 0; k < 3; ++k) {
        c.fill(k, k, 40 - 2 * k, 1, amber);
        c.fill(k, 39 - k, 40 - 2 * k, 1, amber);
        c.fill(k, k, 1, 40 - 2 * k, amber);
        c.fill(39 - k, k, 1, 40 - 2 * k, amber);
    }
    c.fill(30, 4, 6, 6, amber);
    return c;
}

canvas preset_no_icon()
{
    canvas c(40, 40);
    c.fill(0, 0, 40, 40, dark);
    for (int32_t i = 0; i < 40; ++i) {
        c.set(i, i, grey);
        c.set(39 - i, i, grey);
        c.set(i, 0, grey);
        c.set(i, 39, grey);
        c.set(0, i, grey);
        c.set(39, i, grey);
    }
    return c;
}

// A colour strip: the row a value marks (31 - value * 32 / 256) shows the hue of the
// row's highest value.
canvas hue_strip(int32_t w)
{
    canvas c(w, 32);
    for (int32_t y = 0; y < 32; ++y) {
        const uint8_t *h = hue_palette[255 - 8 * y];
        c.fill(0, y, w, 1, {h[0], h[1], h[2]});
    }
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc == 3 ? argv[2] : "";
    canvas out(0, 0);
    if (what == "winfoview_sel")
        out = infoview_tabs();
    else if (what == "ico_fps25_on" || what == "ico_fps25_off")
        out = fps25(what == "ico_fps25_on");
    else if (what == "ico_rec_on" || what == "ico_rec_off")
        out = rec(what == "ico_rec_on");
    else if (what == "ico_snap")
        out = snap();
    else if (what == "ico_preset")
        out = preset();
    else if (what == "ico_off")
        out = quit();
    else if (what == "ico_monoscope")
        out = monoscope();
    else if (what == "ico_setup")
        out = setup();
    else if (what == "ico_structure")
        out = structure();
    else if (what == "ico_kormel")
        out = kormel();
    else if (what == "ico_lock")
        out = lock();
    else if (what == "pst")
        out = presets_title();
    else if (what == "pst_sel")
        out = preset_mark();
    else if (what == "pst_noicon")
        out = preset_no_icon();
    else if (what == "wmix_ccol" || what == "wmix_keycl")
        out = hue_strip(what == "wmix_ccol" ? 40 : 16);
    else {
        std::fprintf(stderr, "usage: gen_gui_icons OUTPUT.tga winfoview_sel|ico_<name>|pst|pst_sel|pst_noicon|wmix_ccol|wmix_keycl\n");
        return 2;
    }
    if (out.save(argv[1]) != 0) {
        std::fprintf(stderr, "gen_gui_icons: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
