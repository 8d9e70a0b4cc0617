// source_rows.h: the rows of the sources benchmark (bench/sources.cpp), each a module and a
// setting: every registry row with its defaults (the state message 1 gives), most also with a
// busy setting that makes the module draw everything it can, every extra3d and 400pins
// scene, and twister, mapping and the difference histogram, which no registry row holds.
//
// A busy setting goes in as the engine takes one: state lines (message 6, as the executor's
// "state" command sends them), else keys and the mouse (message 3), else, where only a panel
// reaches a value, the working state edited as the panel edits it and stored into the deck
// (the GUI's store after a panel pass). A module without a busy row has no setting that
// draws more than its defaults, or none at all (its defaults row says which).
#pragma once

#include "bench/support/difhisto_source.h"
#include "bench/support/mjpeg_clip.h"
#include "bench/support/source_deck.h"
#include "bench/support/source_world.h"
#include "sources/400pins/pins400.h"
#include "sources/lumatron/lumatron.h"
#include "sources/mapping/mapping.h"
#include "sources/module_procs.h"
#include "sources/msdos/msdos.h"
#include "sources/picwave/picwave.h"
#include "sources/spectrum/spectrum.h"
#include "sources/twister/twister.h"
#include "sources/typer/typer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Describes one benchmark run as plain data: which module to load, what to do to its deck before
// the first frame and what to send before each later one. source_rows() fills it by position in
// braces, so the order of the fields is part of the contract. A new field belongs at the end, with
// a default; put in the middle, it would shift the values of the rows written out that far into
// another field, and the compiler objects only where the types disagree.
struct source_row {
    // The part before the slash need not equal the module field: "painter_tool/busy" and
    // "painter/busy" both carry the module "painter", and the different prefix keeps the tool
    // deck's run apart from the one in deck 0.
    std::string name;    // "<module>/<setting>": the benchmark's name
    // A bare pointer, with no default of its own. The table fills it with string literals, which
    // live as long as the program, so it stays valid after the vector of rows is gone. Rows with a
    // direct procedure fill it too, since source_deck::load puts a name into messages 0 and 13 for
    // them as well.
    const char *module;  // the registry row's name, which message 0 carries
    // For rows that vary another one, this text names the base row and the key that differs, and
    // often works out the effect in pixels or alpha. It is written by hand, so a changed state
    // line needs its label changed with it.
    std::string setting; // what the setting is, in a few words (the benchmark's label)
    // Each entry is a key, then a comma and its value or values, such as "blend,7" or
    // "col1,200,0,0", or a bare command such as "show". They belong after the reset because
    // message 1 and the copy that goes with it set the deck's state, which would replace values
    // sent earlier.
    std::vector<std::string> lines = {};           // state lines after the reset
    // A plain function pointer, so a lambda put here can't capture anything; whatever a setup
    // needs has to come from the deck it is given or from module-wide data. Null means the row is
    // complete after its lines. Coming after them matters for a setup that sends lines of its own,
    // as picwave_tall_picture2 does with "pic2".
    void (*setup)(source_deck &) = nullptr;        // input and panel edits after the lines
    // Null for rows that need no input while running. The frame number is the one thing that
    // changes from call to call, so both functions used here derive their input from it alone and
    // give the same events for the same frame in each run.
    void (*each_frame)(source_deck &, int32_t frame) = nullptr; // input before a frame (untimed)
    // Milliseconds. As the reset stays at time 0, a module that measures from its reset finds
    // itself this far into its show on the first frame: 20000 in "strings/t20" stands for 20 s,
    // 3000000 in "strings/t3000" for 3000 s. "picliner/faintstrips100000" uses 800 to bring chosen
    // frames onto the low point of its alpha swing.
    int32_t start_ms = 0;         // engine time of frame 0; the reset is at engine time 0
    // Set for rows whose module reacts to sound, such as the mk-3d rows with fft_distort on. Under
    // the flat spectrum these would not show the load their settings are meant to bring out.
    bool spectrum = false;        // a fixed sound spectrum instead of the flat one
    // The same flag as the last argument of source_deck's constructor, which turns it into deck
    // row 4 instead of 0. It therefore also decides the render path: for a registry module, row 4
    // goes through deck_render and row 0 through deck_render_source. The painter module appears
    // with both values.
    bool tool = false;            // a tool row: the module sits in the tool deck
    // Goes together with a registry_row of -1 in source_deck. With an index of 0 or more the deck
    // uses the registry's procedure and never looks at this pointer; with -1 it calls the pointer
    // without testing it, so a row for a module outside the registry can't leave it null.
    module_proc direct = nullptr; // a module outside the registry, called directly
    // Needed because the rows share one set of module globals. Such a value survives the close of
    // one deck and the load of the next, so without this call a row's frames would depend on which
    // rows had run before it. Null where the module needs no such step.
    void (*fresh)() = nullptr;    // puts module-wide values back as the program starts with them
    // Paths relative to the program's folder, with forward slashes, unlike the backslashes in the
    // state lines. Only "aviplay/busy" fills it, so a new row whose module records or saves
    // something has to list its output here as well.
    std::vector<std::string> files = {}; // files the row writes below the program's folder
};

namespace source_rows_detail {

// Busy settings that no state line reaches.

// lumatron: the panel's bands and drifts (no line or key sets them).
inline void lumatron_bands(source_deck &deck)
{
    // A reference to the module's own working state, not a copy: the assignments below change
    // lumatron's global at once, while the deck's instance still holds what the reset put there.
    lumatron_state &s = lumatron_working;
    // Two different picture numbers, one for each band. With the same number in both, the row
    // would no longer show the two pictures its label promises.
    s.pic1 = 0;
    s.pic2 = 1;
    // The two ranges split the 256 luminance levels in halves, 0 to 127 and 128 to 255. They meet
    // without a gap or an overlap, so each level belongs to exactly one band, and both pictures
    // get a share of the work.
    s.range1_start = 0;
    s.range1_end = 127;
    s.range2_start = 128;
    s.range2_end = 255;
    // The first band moves along x only and the second along y only, with the opposite sign. Both
    // drifts are non-zero, so neither picture stands still and the two keep changing their place
    // against each other from frame to frame.
    s.speed1_x = 1;
    s.speed1_y = 0;
    s.speed2_x = 0;
    s.speed2_y = -1;
    // Has to come after the last assignment. It copies the working state into the deck's instance
    // as it is at this moment; a field changed later, or the whole edit without this call, would
    // be missing from the deck's own copy.
    deck.store_working();
}

// mapping: the panel's "add" pressed until all 32 triangles are in use.
inline void mapping_all_records(source_deck &deck)
{
    // Starts at 1 because the reset state already has one triangle in use, as the
    // "mapping/defaults" row shows. With a record count of 32 the loop adds 31, and 1 + 31 fills
    // the table exactly. Called on a deck that already has more than one in use, it would ask for
    // records beyond the last.
    for (int k = 1; k < mapping_record_count; ++k)
        mapping_gui_add_record(0);
    // mapping runs outside the registry, so this takes store_working's other branch: a memcpy of
    // the answered state into the deck's own buffer. It copies nothing if the module answered no
    // state or a size of 0. The buffer is what send() hands over with each message, so records
    // added to the working state alone would not be in it.
    deck.store_working();
}

// typer: two lines of text in the panel's entry lines, set at the panel's size 64.
inline void typer_text(source_deck &)
{
    // The size limit makes snprintf cut a text that is too long and still end it with a zero, so a
    // longer sample can't run past the entry line. The text goes in as an argument to "%s", which
    // keeps a percent sign in it from being read as a format.
    std::snprintf(typer_lines[0], sizeof typer_lines[0], "%s", "The quick brown fox jumps^over the lazy dog");
    std::snprintf(typer_lines[1], sizeof typer_lines[1], "%s", "^0123456789 sphinx of black quartz");
    // Goes through the panel's own function instead of writing a field, so whatever the module
    // does along with a new size happens here too. The deck parameter has no name because this
    // setup sends no message and stores no state; it is there to fit the type of the row's setup
    // pointer.
    typer_gui_set_size(64);
}

// spectrum: all seven bar styles on (mode 0 with the clear switch off toggles them).
inline void spectrum_bars(source_deck &deck)
{
    // Six keys for seven styles: the defaults already have one style on, and these add the other
    // six. The keys toggle, so this holds only on a freshly reset deck; a second call would switch
    // the same six off again. The capital letters serve as virtual-key codes, which for letters
    // are equal to them.
    for (uint8_t key : {'W', 'A', 'S', 'E', 'R', 'T'})
        deck.key(key);
}

// spectrum: the busy row's seven bar styles at the greatest bar height, 4000.
inline void spectrum_bars_high(source_deck &deck)
{
    // 127 is binary 1111111, the seven lowest bits set, one for each bar style. Writing the mask
    // gives the same styles whatever was on before, whereas the toggling keys of spectrum_bars
    // depend on the state they start from.
    spectrum_working.bar_styles = 127;
    // Written straight into the field, so no limit that a key or the panel applies comes between.
    // The value is already the greatest height the module offers, and a larger one would measure a
    // case the program can't be put into.
    spectrum_working.bar_height = 4000;
    // Both fields are set before the one store, so the deck's instance receives them together;
    // until then it still has the single style of the defaults.
    deck.store_working();
}

// spectrum: the same bars with the clear switch on, so every frame starts black (the keys
// reach this by setting the styles with clear off and pressing C in another mode).
inline void spectrum_bars_high_clear(source_deck &deck)
{
    // The mask is the practical way in here: the letter keys toggle styles only while the clear
    // switch is off, and this row needs it on. Setting all three fields directly avoids the detour
    // through another mode.
    spectrum_working.bar_styles = 127;
    spectrum_working.bar_height = 4000;
    // The one difference from spectrum_bars_high. With clear at 1 no frame builds on the one
    // before, so comparing the two rows shows what drawing over a kept frame costs or saves at the
    // same bar height.
    spectrum_working.clear = 1;
    deck.store_working();
}

// q42: every figure triggered again every 16th frame by its letter key.
inline void q42_triggers(source_deck &deck, int32_t frame)
{
    // True for frames 1, 17, 33 and so on, and never for frame 0, so the first frame still shows
    // the module without a trigger. On a hit, eleven keys go out, and as key() sends a press and a
    // release for each, the module gets 22 messages before that frame and none before the next
    // fifteen.
    if (frame % 16 == 1)
        for (uint8_t key : {'B', 'C', 'D', 'F', 'G', 'H', 'I', 'J', 'K', 'M', 'N'})
            deck.key(key);
}

// painter: keep and alpha mode on, then the left button held while the mouse circles.
inline void painter_keep(source_deck &deck)
{
    // Sent without modifiers, so key() sets both the ctrl and the alt flags to 0 for the press and
    // the release. It leaves input_state.kind at -1 afterwards, so the key isn't taken for a
    // pending event later.
    deck.key('K');
    // Both switches have to be on before the first call of painter_stroke, as the row's label
    // counts on every dab being kept and drawn with the alpha brush. Setup runs once after the
    // reset, while the stroke function runs before each frame.
    deck.key('A');
}

// Holds no state: the position follows from the frame number alone, so a repeated run draws the
// same path. The button is never let go, since mouse() resets only the event kind and leaves the
// position and button1 in the mouse layer and input_state. The module therefore still finds the
// button down when it draws the frame.
inline void painter_stroke(source_deck &deck, int32_t frame)
{
    // An angle in radians. A full turn takes 2 * pi / 0.07, or about 89.8 frames; as that isn't a
    // whole number, the next lap falls on slightly different points instead of covering the old
    // ones exactly. Neighbouring points lie between about 17 and 28 pixels apart, so each frame
    // has a real piece of stroke to draw.
    const double a = frame * 0.07;
    // An ellipse around the middle of the 1280 x 720 frame: x runs from 240 to 1040 and y from 110
    // to 610, so the stroke stays inside the picture. Frame 0 gives (1040, 360), and frame 22,
    // with an angle of 1.54, gives (652, 610). lround goes to the nearest pixel, where a bare cast
    // would cut towards zero and pull the points to the centre.
    deck.mouse(640 + static_cast<int32_t>(std::lround(400 * std::cos(a))),
               360 + static_cast<int32_t>(std::lround(250 * std::sin(a))), 1);
}

// aviplay: the MJPEG clip added to bank 0 under key A and opened ("load" and "file" lines),
// then painting (left Alt G) and the vector recording (left Ctrl V) on.
inline void aviplay_paint_record(source_deck &deck)
{
    // Static, so the clip is made on the first call and reused by later ones, and it lasts until
    // the program ends. The module plays it long after this function has returned, so a local
    // object would be gone while the row is still running.
    static const mjpeg_clip clip("bench_sources_clip");
    // The text after the comma holds three parts separated by spaces: the bank, the key and the
    // path. The joined string is a temporary that lives until line() returns, which is long enough
    // because the message is sent within that call.
    deck.line("load,0 a " + clip.path);
    // Separate from the "load" line because that one only puts the clip into the bank. With the
    // clip opened here, the two keys below reach a module that already has a video to paint on and
    // record from.
    deck.line("file," + clip.path);
    // The modifier makes key() set input_alt and input_lalt to 1 for the press and the release,
    // and clears both afterwards. The ctrl flags stay 0, so the module sees left Alt alone.
    deck.key('G', source_deck::left_alt);
    // Here the ctrl pair is set and the alt pair is 0, as key() works out both flags anew on each
    // call. Recording writes to disk, which is why the row using this setup also fills the files
    // field; another row using it would have to do the same.
    deck.key('V', source_deck::left_ctrl);
}

// picwave: picture 2 a 1280 x 1080 test picture, 360 rows taller than the frame, so that the
// source rows swing over the room below it. It joins picwave's list as a picture registered
// after message 13 would (picwave collects only at message 13), and the "pic2" line chooses
// it by its place in the list.
inline void picwave_tall_picture2(source_deck &deck)
{
    // The lambda runs once, on the first call, however many of the four "picwave/tall2" rows are
    // set up. The picture is static because its address goes into picwave's list and is looked up
    // there again: a local one would leave the list pointing at a dead object, and a new one per
    // call would allocate its pixels each time.
    static picture tall = [] {
        // The braces zero the whole record first, so a field that the allocation below doesn't
        // fill in is 0 instead of an arbitrary value.
        picture p{};
        // As wide as the frame and 1080 - 720 = 360 rows taller. The extra height is what these
        // rows measure, as it gives the swings source rows to reach that a picture of the frame's
        // height doesn't have.
        img_alloc_rgba(&p, 1280, 1080);
        // Takes the size from the picture instead of repeating 1280 and 1080, so the fill always
        // fits what was allocated. That makes the order fixed: the pixel pointer, width and height
        // have meaningful values only after img_alloc_rgba.
        fill_test_picture(reinterpret_cast<uint32_t *>(p.pixels), p.width, p.height);
        return p;
    }();
    // Must come after the deck's load, because message 13 is where picwave collects its list, and
    // before the lookup below, which on the first call would otherwise search for a picture that
    // isn't in the list yet.
    source_picture_list_append(picwave_pictures, &tall);
    // The place in the list depends on how many pictures were collected before this one, so it is
    // looked up by address and not written as a number. At index 5, for example, the line would
    // read "pic2,5". As setup follows the row's own lines, it overrides a "pic2" given there.
    deck.line("pic2," + std::to_string(source_picture_index(picwave_pictures, &tall)));
}

// Module-wide values that no message puts back, as the program starts with them.
inline void twister_phase_zero()
{
    // Without this, "twister/busy" would begin at the phase where "twister/defaults" left off, and
    // its pictures would change with the number of frames run before. It belongs before a row's
    // first frame; called in the middle of a run, it would make the picture jump.
    twister_phase.store(0.0f);
}

// Used by all six 400pins rows, the defaults included. The amplitude is a module-wide value
// outside the deck's state, so neither a reset nor a "scene" line touches it, and a scene would
// otherwise start with the wave that the scene before it had built up.
inline void pins400_wave_zero()
{
    pins400_wave_amplitude = 0.0f;
}

// Puts the whole emulated PC back and not just its screen, so that the console starts from the
// same point however often the row runs. A reset of the deck alone would leave the machine where
// the last run stopped it.
inline void msdos_machine_zero()
{
    // Zero bytes match the program's start only as long as msdos_pc is plain data without initial
    // values other than 0. A member given one, or one that owns memory, such as a string or a
    // vector, would need its own handling here. sizeof must also see the object itself and not a
    // pointer to it.
    std::memset(&msdos_pc, 0, sizeof msdos_pc);
}

} // namespace source_rows_detail

// The rows, in the order they run.
inline std::vector<source_row> source_rows()
{
    using namespace source_rows_detail;
    // Fields left out at the end of a row take the struct's defaults, so reaching a later one
    // means writing out those before it: {}, nullptr, nullptr, 0, true gets as far as spectrum.
    // Rows don't inherit: one described as "the lag30000 row with" a change repeats all of that
    // row's lines, so a change to a base row has to be copied into each variant. Numbers in labels
    // follow from the lines: onealpha's alpha 100 is v10 with v12 at 0, and the 46-pixel steps of
    // "copper/shades" match 1500 / 32, cut to a whole number.
    std::vector<source_row> rows = {
        {"black/defaults", "black", "black"},
        {"black/busy", "black", "a colour fill", {"red_level,255", "green_level,128", "blue_level,64"}},
        {"kormel/defaults", "kormel", "the about screen (no settings)"},
        {"starfield/defaults", "starfield", "the dot spiral (type 1)"},
        {"starfield/busy", "starfield", "the star field with trails (type 0)", {"type,0"}},
        {"rotozoom/defaults", "rotozoom", "picture 2 at level 128, still"},
        {"rotozoom/busy", "rotozoom", "both pictures turning and zooming, displacement blend, level swinging",
         {"blend,7", "alfa,128", "alfa_t,3000", "alfa_a,100", "p2,1", "anp1,4000", "anp2,7000", "ant1,3000",
          "ana1,64", "zmt1,5000", "zma1,64", "zmt2,3000", "zma2,48"}},
        {"alfapic/defaults", "alfapic", "two pictures drawn over each other"},
        {"alfapic/busy", "alfapic", "the wide picture and a frame-sized one rotozoomed, displacement blend",
         {"pic1,alfapic\\wide.tga", "pic2,bench\\picture1.tga", "blend_mode,1", "blend,7", "level,128", "roto1,1",
          "roto2,1", "x1,512", "y1,512", "x2,512", "y2,512", "roto1_scale,150", "roto2_scale,120",
          "roto1_angle_add,4000", "roto2_angle_add,6000", "roto1_time,3000", "roto1_time_angle,64"}},
        {"mk-3d/defaults", "mk-3d", "the first model, outlined, at the origin"},
        {"mk-3d/busy", "mk-3d", "icosphere and torus in view, every pass on, merged, distorted by the spectrum",
         {"model,3dview\\icosphere.3ds", "model2,3dview\\torus.3d", "model_txt,0", "model2_txt,1", "pos_z,5000",
          "pos_x,-600", "pos_z2,5000", "pos_x2,600", "rot_yadd,4000", "rot_xadd2,4000", "model_tmap,1",
          "model_flat,1", "model_dots,1", "model2_on,1", "model2_tmap,1", "model2_flat,1", "model2_dots,1",
          "merge_on,1", "merge_dots,1", "fft_distort,1", "fft2_distort,1", "obj_morph,1", "obj2_morph,1"},
         nullptr, nullptr, 0, true},
        {"mk-3d/busytwist", "mk-3d", "the busy row with object 2's distortion of no known type: its twist builds up into slivers",
         {"model,3dview\\icosphere.3ds", "model2,3dview\\torus.3d", "model_txt,0", "model2_txt,1", "pos_z,5000",
          "pos_x,-600", "pos_z2,5000", "pos_x2,600", "rot_yadd,4000", "rot_xadd2,4000", "model_tmap,1",
          "model_flat,1", "model_dots,1", "model2_on,1", "model2_tmap,1", "model2_flat,1", "model2_dots,1",
          "merge_on,1", "merge_dots,1", "fft_distort,1", "fft2_distort,1", "obj_morph,1", "obj2_morph,1",
          "distort2_type,-100000"},
         nullptr, nullptr, 0, true},
        {"mk-3d/twistnear", "mk-3d",
         "the busytwist row with both objects in the middle 3000 away and every dot layer at its largest dot",
         {"model,3dview\\icosphere.3ds", "model2,3dview\\torus.3d", "model_txt,0", "model2_txt,1", "pos_z,3000",
          "pos_x,0", "pos_z2,3000", "pos_x2,0", "rot_yadd,4000", "rot_xadd2,4000", "model_tmap,1",
          "model_flat,1", "model_dots,1", "model2_on,1", "model2_tmap,1", "model2_flat,1", "model2_dots,1",
          "merge_on,1", "merge_dots,1", "fft_distort,1", "fft2_distort,1", "obj_morph,1", "obj2_morph,1",
          "distort2_type,-100000", "dot1_size,39", "dot2_size,39", "dot3_size,39"},
         nullptr, nullptr, 0, true},
        {"colors/defaults", "colors", "the tool (draws nothing)", {}, nullptr, nullptr, 0, false, true},
        {"launchpad/defaults", "launchpad", "the tool, every switch off", {}, nullptr, nullptr, 0, false, true},
        {"painter_tool/defaults", "painter", "the tool, no stroke", {}, nullptr, nullptr, 0, false, true},
        {"painter_tool/busy", "painter", "the tool, a stroke every frame, kept, alpha brush", {}, painter_keep,
         painter_stroke, 0, false, true},
        {"painter/defaults", "painter", "no stroke"},
        {"painter/busy", "painter", "a stroke every frame, kept, alpha brush", {}, painter_keep, painter_stroke},
        {"gifmaker/defaults", "gifmaker", "the tool's picture of the output", {}, nullptr, nullptr, 0, false, true},
        {"browser/defaults", "browser", "the tool, no preview", {}, nullptr, nullptr, 0, false, true},
        {"clipboard/defaults", "clipboard", "the tool (draws nothing)", {}, nullptr, nullptr, 0, false, true},
        {"shifter/defaults", "shifter", "the deck's picture, faded by nothing"},
        {"shifter/busy", "shifter", "scrolled, faded, twirled, shifted and burning",
         {"step_x,3.5", "step_y,1.25", "fade_speed,127", "fade_satur,3", "twirl", "shift", "fire"}},
        {"render/defaults", "render", "the store's oldest frame"},
        {"capture/defaults", "capture", "live video (no device here)"},
        {"picblur/defaults", "picblur", "the bank's first picture through the trail"},
        {"picblur/busy", "picblur", "zoomed, swinging scale, orbit, shift and jitter, fire",
         {"scale,128", "rot_size,40", "rot_speed,900", "scale_anim,1", "scale_anim_time,2000", "shift_size,32",
          "rand_size,16", "fire,1"}},
        {"aviplay/defaults", "aviplay", "no clip (the list is empty)"},
        {"aviplay/busy", "aviplay", "an MJPEG clip playing, painted, recording vector video", {},
         aviplay_paint_record, nullptr, 0, false, false, nullptr, nullptr, {"dat/lowtide.vec", "dat/aviplay.vec"}},
        {"picliner/defaults", "picliner", "16 columns over the kept frame"},
        {"picliner/busy", "picliner", "256 columns and 256 strips, mirrored, drifting",
         {"v1,256", "ver,1", "dirh,1", "v9,8", "v9_m,2"}},
        {"picliner/columns5120", "picliner", "5120 opaque columns on one column of the frame", {"v1,5120"}},
        {"picliner/blend5120", "picliner", "5120 columns blending at alpha 100-228 on one column of the frame",
         {"v1,5120", "v10,100"}},
        {"picliner/spread100000", "picliner", "100000 drifting lines in both sets spread over the frame, blending part of the time",
         {"v1,100000", "v7,3", "v9_m,2", "ver,1", "v9,8", "v12,200", "v10,180"}},
        {"picliner/faint100000", "picliner",
         "the spread100000 row at alpha base 0 (v10 0): near the alpha's low point some 78 equal lines at alpha 4 a column, each moving a byte by about 1",
         {"v1,100000", "v7,3", "v9_m,2", "ver,1", "v9,8", "v12,200", "v10,0"}},
        {"picliner/faintstrips100000", "picliner",
         "the faint100000 row with its strips alone (hor 0), 800 ms on so that frames 50 and 300 fall on the alpha's low point: each frame row under some 1500 equal strips at alpha 4",
         {"v1,100000", "v7,3", "v9_m,2", "ver,1", "hor,0", "v9,8", "v12,200", "v10,0"}, nullptr, nullptr, 800},
        {"picliner/lag5000", "picliner", "5000 lines in both sets three pixels apart whose drift and alpha lag from line to line, blending",
         {"v1,5000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3"}},
        {"picliner/lag30000", "picliner", "the lag5000 row with 30000 lines, every frame row under some 460 strips",
         {"v1,30000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3"}},
        {"picliner/drift30000", "picliner", "the lag30000 row with its drift at v9 100000: each line's source rows anywhere down the photo",
         {"v1,30000", "v7,3", "ver,1", "v9,100000", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3"}},
        {"picliner/onealpha30000", "picliner", "the lag30000 row at one alpha for every line (v12 0: alpha 100), the drift still lagging",
         {"v1,30000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,0", "v13,3"}},
        {"picliner/noswing30000", "picliner", "the lag30000 row with its alpha period at 0 (v11 0): every line at alpha 150, the drift still lagging",
         {"v1,30000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3", "v11,0"}},
        {"picliner/flat30000", "picliner", "the lag30000 row without drift: each frame pixel under many strips blending one photo pixel, at alphas that lag",
         {"v1,30000", "v7,3", "ver,1", "v9,0", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3"}},
        {"picliner/stack30000", "picliner",
         "the lag30000 row with no spacing (v7 0): the lines on one column and the strips on the same 11 rows, under all 30000 of them",
         {"v1,30000", "v7,0", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3"}},
        {"picliner/spaced30000", "picliner",
         "the lag30000 row 100000 pixels apart (v7 100000): the lines on 8 columns and the strips on 9 bands of 11 rows, some 3300 over each",
         {"v1,30000", "v7,100000", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3"}},
        {"picliner/onealpha100000", "picliner",
         "the lag5000 row with 100000 lines at one alpha for every line (v12 0: alpha 100), every frame row under some 1500 strips",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,0", "v13,3"}},
        {"picliner/faintonealpha100000", "picliner",
         "the onealpha100000 row at alpha 30 (v10 30): each blend keeps nearly nine tenths of the byte under it, so that most pixels go through all their strips",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,30", "v12,0", "v13,3"}},
        {"picliner/noswing100000", "picliner",
         "the onealpha100000 row with its alpha period at 0 (v11 0) in place of v12 0: every line at alpha 150",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3", "v11,0"}},
        {"picliner/slowdrift100000", "picliner",
         "the lag5000 row with 100000 lines and its drift period at v8 100000: the drift barely moves from line to line",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,100000", "v9_m,2", "v10,100", "v12,100", "v13,3"}},
        {"picliner/faintslowdrift100000", "picliner",
         "the slowdrift100000 row at faint alphas (v10 10, v12 20: alpha 10 to 30, lagging): each blend keeps some nine tenths of the byte under it, so that most pixels go through all their strips",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,100000", "v9_m,2", "v10,10", "v12,20", "v13,3"}},
        {"picliner/wholelag100000", "picliner",
         "the lag5000 row with 100000 lines whose alpha lags by its whole period (v13 100000): every line of a frame at one alpha, swinging from 100 to 199 from frame to frame",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,100000"}},
        {"picliner/towers30000", "picliner",
         "the lag30000 row over the list's second photo (towers, 960 x 640, narrower than the frame, the W key's or the panel's next photo): its drift runs across the photo",
         {"v1,30000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,100", "v13,3", "photo,picliner\\towers.tga"}},
        {"picliner/towersonealpha100000", "picliner", "the onealpha100000 row over the towers photo",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,2000", "v9_m,2", "v10,100", "v12,0", "v13,3", "photo,picliner\\towers.tga"}},
        {"picliner/towersslowdrift100000", "picliner", "the slowdrift100000 row over the towers photo",
         {"v1,100000", "v7,3", "ver,1", "v9,8", "v8,100000", "v9_m,2", "v10,100", "v12,100", "v13,3", "photo,picliner\\towers.tga"}},
        {"picblock/defaults", "picblock", "a block a frame, piling up"},
        {"picblock/busy", "picblock", "round blocks, a new one every 400 ms, faded in and out every frame",
         {"photo,1", "round,1", "fade_pic,1", "v9,400", "v5,320", "v6,320", "v7,80", "v8,80"}},
        {"picslicer/defaults", "picslicer", "vertical strips"},
        {"picslicer/busy", "picslicer", "both strip sets, shaded, blended, darkened, with the mesh",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,6"}},
        {"picslicer/extreme", "picslicer", "the busy row with 1-pixel strips, shade edges across the frame, alpha 3",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,3", "levels,200", "keep_bg,1", "v1,0",
          "v9,100000"}},
        {"picslicer/meshends", "picslicer", "the busy row with the mesh's corners and cells 20000 pixels up and down",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,6",
          "pos_y,-20000", "pos2_y,20000"}},
        {"picslicer/meshslant", "picslicer",
         "the meshends row with the corners moved 20000 and the cells -20000 per 256 luma steps across: long slanted lines",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,6",
          "pos_y,-20000", "pos2_y,20000", "level_x,20000", "level2_x,-20000"}},
        {"picslicer/meshslantback", "picslicer",
         "the meshslant row leaning the other way, the corners moved -20000 and the cells 20000 per 256 luma steps across",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,6",
          "pos_y,-20000", "pos2_y,20000", "level_x,-20000", "level2_x,20000"}},
        {"picslicer/meshendsright", "picslicer",
         "the meshends row with the corners 20000 pixels right and the cells moved 20000 per 256 luma steps across: "
         "thousands of lines in a row cut onto the same edge or diagonal",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,6",
          "pos_y,-20000", "pos2_y,20000", "pos_x,20000", "level2_x,20000"}},
        {"picslicer/extremefar", "picslicer", "the extreme row with the mesh's corners 20000 pixels right",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,3", "levels,200", "keep_bg,1", "v1,0",
          "v9,100000", "pos_x,20000"}},
        {"picslicer/extremeslant", "picslicer",
         "the extreme row with the mesh's corners moved 20000 per 256 luma steps across: long lines nearly along rows",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,3", "levels,200", "keep_bg,1", "v1,0",
          "v9,100000", "level_x,20000"}},
        {"picslicer/extremeslantback", "picslicer", "the extremeslant row with the corners moved -20000 per 256 luma steps",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,3", "levels,200", "keep_bg,1", "v1,0",
          "v9,100000", "level_x,-20000"}},
        {"picslicer/thinshade", "picslicer", "the busy row with 1-pixel strips",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,0"}},
        {"picslicer/wideedges", "picslicer", "the busy row with narrow strips and 128 shade edges a side",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,1",
          "v9,128"}},
        {"picslicer/frameedges", "picslicer", "the busy row with narrow strips and shade edges as wide as the frame",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,1",
          "v9,1280"}},
        {"picslicer/movingedges", "picslicer",
         "the frameedges row with strip sizes swinging between 1 and 3 pixels: a new layout every frame",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,1",
          "v9,1280", "v3,2", "v2,1013"}},
        {"picslicer/columnedges", "picslicer", "the frameedges row with the vertical strips alone",
         {"dir_h,0", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,1",
          "v9,1280"}},
        {"picslicer/widerthanframe", "picslicer", "the busy row with shade edges 10000 pixels a side, far wider than the frame",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,6",
          "v9,10000"}},
        {"picslicer/thinwide", "picslicer", "the thinshade row with shade edges 20000 pixels a side",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,0",
          "v9,20000"}},
        {"picslicer/faintwide", "picslicer", "the widerthanframe row with 1-pixel strips at photo alpha 64",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,64", "levels,200", "keep_bg,1", "v1,1",
          "v9,10000"}},
        {"picslicer/faintthin", "picslicer", "the thinshade row at photo alpha 32 with shade edges 2000 pixels a side",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,32", "levels,200", "keep_bg,1", "v1,0",
          "v9,2000"}},
        {"picslicer/faintwider", "picslicer",
         "the faintwide row at photo alpha 32: its unkept bytes take up to eight levels each",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,32", "levels,200", "keep_bg,1", "v1,1",
          "v9,10000"}},
        {"picslicer/faintmoving", "picslicer",
         "the faintwide row with strip sizes swinging as in movingedges: a new faint layout every frame",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,64", "levels,200", "keep_bg,1", "v1,1",
          "v9,10000", "v3,2", "v2,1013"}},
        {"picslicer/meshcellsfar", "picslicer",
         "the busy row with the mesh's cells 20000 pixels up and left: some 12000 lines from the corners across the frame on the slant to its top left edge",
         {"dir_h,1", "dir_v,1", "shade,1", "overlay,1", "photo_alfa,128", "levels,200", "keep_bg,1", "v1,6",
          "pos2_x,-20000", "pos2_y,-20000"}},
        {"picwave/defaults", "picwave", "segments of one picture over the kept frame"},
        {"picwave/busy", "picwave", "two pictures, 64-pixel steps, 64 wave lines",
         {"pic2,1", "v5,128", "overlay,1", "v11,64", "v12,128"}},
        {"picwave/step8", "picwave", "8-pixel largest steps: every pixel blended some 10 times a frame", {"v5,8"}},
        {"picwave/step2", "picwave", "2-pixel largest steps: every pixel blended some 21 times a frame", {"v5,2"}},
        {"picwave/tall2", "picwave", "the step2 row with picture 2 360 rows taller than the frame",
         {"v5,2"}, source_rows_detail::picwave_tall_picture2},
        {"picwave/tall2turns", "picwave",
         "the tall2 row with the second swing half its period on a segment and the first standing still: source rows by turns",
         {"v5,2", "v3,100000", "v7,0"}, source_rows_detail::picwave_tall_picture2},
        {"picwave/tall2still", "picwave",
         "the tall2 row with the first swing's period at its longest and the second standing still: source rows that stay for some 35 segments",
         {"v5,2", "v7,100000", "v8,0"}, source_rows_detail::picwave_tall_picture2},
        {"picwave/tall2still3", "picwave",
         "the tall2 row with the first swing's period at its longest and the second phase standing: source rows that stay for many segments, moved by both swings",
         {"v5,2", "v3,0", "v7,100000"}, source_rows_detail::picwave_tall_picture2},
        {"picwave/shift2", "picwave", "the step2 row with a sideways shift of up to 100000 pixels: most segments land off the frame",
         {"v5,2", "v9,100000"}},
        {"picmaze/defaults", "picmaze", "80 walkers' strips"},
        {"picmaze/busy", "picmaze", "255 walkers, two pictures, discs between close walkers, fading",
         {"slides,255", "pic2,1", "overlay,1", "v13,200", "mid,1", "skew,1", "levels,250"}},
        {"picplasma/defaults", "picplasma", "the picture smeared by the plasma"},
        {"picplasma/busy", "picplasma", "high, fast steps", {"pic,1", "v3,64", "v7,200", "v8,4096"}},
        {"mk-schm/defaults", "mk-schm", "the picture scrolled"},
        {"mk-schm/busy", "mk-schm", "a grid of 80 x 45 pulsing tiles", {"type,6", "v2,80", "v3,45", "scheme,1"}},
        {"mk-schm/grid640", "mk-schm", "a grid of 640 x 640 tiles pulsing up to full cells",
         {"type,6", "v1,256", "v2,640", "v3,640", "v6,1300"}},
        {"mk-schm/grid5000", "mk-schm", "a grid of 5000 x 5000 tiles pulsing up to twice a cell, one a pixel",
         {"type,6", "v1,512", "v2,5000", "v3,5000", "v6,1300"}},
        {"copper/defaults", "copper", "five horizontal bars"},
        {"copper/busy", "copper", "every key at its maximum",
         {"bar_cnt,20000",    "bar_size,20000",   "time2,20000", "amp2,20000",  "time1,20000",  "mul1,20000",
          "alfa,20000",       "alfa_time,20000",  "alfa_amp,20000", "levels,255", "dir_h,20000", "dir_v,20000",
          "shade,20000",      "shade_size,20000", "keep_bg,1",   "clear_bg,1",  "erase,1",      "time_ds,1",
          "x,20000",          "sx,20000",         "ax,20000",    "y,20000",     "sy,20000",     "ay,20000",
          "w,20000",          "sw,20000",         "aw,20000",    "h,20000",     "sh,20000",     "ah,20000",
          "col_r,20000",      "col_rs,20000",     "col_ra,20000", "col_rm,20000", "col_g,20000", "col_gs,20000",
          "col_ga,20000",     "col_gm,20000",     "col_b,20000", "col_bs,20000", "col_ba,20000", "col_bm,20000"}},
        {"copper/trails", "copper", "32 bars 1440 lines thick both ways, shaded over 20000, trails fading by 250",
         {"bar_cnt,32", "bar_size,1440", "dir_v,1", "shade,1", "shade_size,20000", "erase,0", "keep_bg,1",
          "levels,250"}},
        {"copper/shades", "copper", "the trails row's bars shaded over 1500, in 46-pixel steps",
         {"bar_cnt,32", "bar_size,1440", "dir_v,1", "shade,1", "shade_size,1500", "erase,0", "keep_bg,1",
          "levels,250"}},
        {"copper/shades17", "copper", "the trails row's bars shaded over 544, in 17-pixel steps",
         {"bar_cnt,32", "bar_size,1440", "dir_v,1", "shade,1", "shade_size,544", "erase,0", "keep_bg,1",
          "levels,250"}},
        {"copper/steps1", "copper", "the trails row's bars shaded over 32, in 1-pixel steps",
         {"bar_cnt,32", "bar_size,1440", "dir_v,1", "shade,1", "shade_size,32", "erase,0", "keep_bg,1",
          "levels,250"}},
        {"banner/defaults", "banner", "no banner shown"},
        {"banner/busy", "banner", "both banners typing in, again every 2 s",
         {"banner,credits", "banner2,welcome", "time_show,1500", "time2_show,1500", "time_cycle,2000",
          "time2_cycle,2000", "show", "show2"}},
        {"slider/defaults", "slider", "no bank"},
        {"slider/busy", "slider", "the tall picture's bank, scrolling and cross-fading", {"bank,29"}},
        {"mtadist/defaults", "mtadist", "slices of the picture"},
        {"mtadist/busy", "mtadist", "the spectrum moving the slices", {}, nullptr, nullptr, 0, true},
        {"spectrum/defaults", "spectrum", "one bar style over the flat spectrum"},
        {"spectrum/busy", "spectrum", "all seven bar styles over a spectrum", {}, spectrum_bars, nullptr, 0,
         true},
        {"ms-dos/defaults", "ms-dos", "the emulated PC's console", {}, nullptr, nullptr, 0, false, false, nullptr,
         msdos_machine_zero},
        {"typer/defaults", "typer", "no text"},
        {"typer/busy", "typer", "two lines of text at size 64", {}, typer_text},
        {"plasma/defaults", "plasma", "the two-layer plasma"},
        {"curves/defaults", "curves", "32 dashes (no settings)"},
        {"poemviz/defaults", "poemviz", "no text chosen"},
        {"poemviz/busy", "poemviz", "a text's words with lines, full circles and gradient colours",
         {"banner,night", "show", "line,1", "circ,1", "circ_full,1", "col_grad,1", "rot_yadd,6000"}},
        {"nocturn/defaults", "nocturn", "the six layers (no settings that draw more)"},
        {"400pins/defaults", "400pins", "the state message 1 leaves (scene 1 without its camera)", {}, nullptr, nullptr,
         0, false, false, nullptr, pins400_wave_zero},
        {"400pins/scene0", "400pins", "scene 0", {"scene,0"}, nullptr, nullptr, 0, false, false, nullptr,
         pins400_wave_zero},
        {"400pins/scene1", "400pins", "scene 1", {"scene,1"}, nullptr, nullptr, 0, false, false, nullptr,
         pins400_wave_zero},
        {"400pins/scene2", "400pins", "scene 2", {"scene,2"}, nullptr, nullptr, 0, false, false, nullptr,
         pins400_wave_zero},
        {"400pins/scene3", "400pins", "scene 3, following the spectrum", {"scene,3"}, nullptr, nullptr, 0, true, false,
         nullptr, pins400_wave_zero},
        {"400pins/scene4", "400pins", "scene 4", {"scene,4"}, nullptr, nullptr, 0, false, false, nullptr,
         pins400_wave_zero},
        {"strings/defaults", "strings", "five straight strings"},
        {"strings/busy", "strings", "the diagonal string growing over its dotted field, a spectrum",
         {"type,1", "fade,1"}, nullptr, nullptr, 0, true},
        {"strings/t20", "strings", "the busy settings from 20 s into the show", {"type,1", "fade,1"}, nullptr,
         nullptr, 20000, true},
        {"strings/t60", "strings", "the busy settings from 60 s into the show", {"type,1", "fade,1"}, nullptr,
         nullptr, 60000, true},
        {"strings/t300", "strings", "the busy settings from 300 s into the show", {"type,1", "fade,1"}, nullptr,
         nullptr, 300000, true},
        {"strings/t3000", "strings", "the busy settings from 3000 s into the show", {"type,1", "fade,1"}, nullptr,
         nullptr, 3000000, true},
        {"spectrum/h4000", "spectrum", "the busy bars at their greatest height, 4000", {}, spectrum_bars_high, nullptr,
         0, true},
        {"spectrum/h4000clear", "spectrum", "the busy bars at height 4000 over a frame cleared each time", {},
         spectrum_bars_high_clear, nullptr, 0, true},
        {"vectvid/defaults", "vectvid", "video 0 over the lotus (no settings that draw more)"},
        {"extra3d/scene0", "extra3d", "scene 0 (the defaults)"},
        {"extra3d/scene1", "extra3d", "scene 1", {"type,1"}},
        {"extra3d/scene2", "extra3d", "scene 2", {"type,2"}},
        {"extra3d/scene3", "extra3d", "scene 3", {"type,3"}},
        {"extra3d/scene4", "extra3d", "scene 4", {"type,4"}},
        {"extra3d/scene5", "extra3d", "scene 5", {"type,5"}},
        {"extra3d/scene6", "extra3d", "scene 6", {"type,6"}},
        {"extra3d/scene7", "extra3d", "scene 7", {"type,7"}},
        {"scratch/defaults", "scratch", "24 scratches and 12 lines (no settings)"},
        {"moxalogo/defaults", "moxalogo", "the flight from the reset on"},
        {"moxalogo/busy", "moxalogo", "the flight from 10 s after the reset on", {}, nullptr, nullptr, 10000},
        {"lumatron/defaults", "lumatron", "one picture, no band"},
        {"lumatron/busy", "lumatron", "two pictures in two luminance bands, drifting", {}, lumatron_bands},
        {"genetron/defaults", "genetron", "12 x 6 cells"},
        {"genetron/busy", "genetron", "the most cells (64 x 32), each with its box and its stamp chain",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,64", "size_y,64"}},
        {"genetron/busylong", "genetron", "the most cells, each with its box and a stamp chain of the longest rows",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,64", "size_y,64", "row_len,256"}},
        {"genetron/size512", "genetron", "the most cells, the largest boxes, the longest chains of the largest stamps",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,512", "size_y,512", "row_len,256", "row_wid,64"}},
        {"genetron/type2size512", "genetron", "the same with drifting points (type 2)",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,512", "size_y,512", "row_len,256", "row_wid,64", "type,2"}},
        {"genetron/type1size512", "genetron", "one averaged box a row (type 1), the largest boxes and chains",
         {"pic2,1", "len_x,64", "size_x,512", "size_y,512", "row_len,256", "row_wid,64", "type,1"}},
        {"genetron/size512scale0", "genetron",
         "the largest boxes and chains, every box at the frame's centre (scale 0)",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,512", "size_y,512", "row_len,256", "row_wid,64", "scale,0"}},
        {"genetron/size512scale1", "genetron",
         "the largest boxes and chains, every box within a few pixels of the frame's centre (scale 1)",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,512", "size_y,512", "row_len,256", "row_wid,64", "scale,1"}},
        {"genetron/size512turned", "genetron",
         "the largest boxes and chains, the boxes turned about the y axis as far as the key goes",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,512", "size_y,512", "row_len,256", "row_wid,64", "rot_ang2,-256"}},
        {"genetron/size512scale1024", "genetron",
         "the largest boxes and chains, the boxes' places spread four times as far from the centre (scale 1024)",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,512", "size_y,512", "row_len,256", "row_wid,64", "scale,1024"}},
        {"genetron/type2size512thin", "genetron",
         "the longest chains of the largest stamps, drifting points (type 2), the boxes one or two pixels wide (size_x 1)",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,1", "size_y,512", "row_len,256", "row_wid,64", "type,2"}},
        {"genetron/size512thin", "genetron",
         "the longest chains of the largest stamps, the boxes one or two pixels wide (size_x 1)",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,1", "size_y,512", "row_len,256", "row_wid,64"}},
        {"genetron/chains", "genetron", "the most cells, the smallest boxes, the longest chains of the largest stamps",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,1", "size_y,1", "row_len,256", "row_wid,64"}},
        {"genetron/chainsturned", "genetron",
         "the chains row with the boxes turned about the y axis as far as the key goes: the chains move every frame",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,1", "size_y,1", "row_len,256", "row_wid,64", "rot_ang2,-256"}},
        {"genetron/busylongturned", "genetron",
         "the busylong row with the boxes turned about the y axis as far as the key goes: the chains move every frame",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,64", "size_y,64", "row_len,256", "rot_ang2,-256"}},
        {"genetron/busylongturnedfaint", "genetron",
         "the busylongturned row with faint stamps (alfa 64), each keeping three quarters of what lies under it",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,64", "size_y,64", "row_len,256", "rot_ang2,-256", "alfa,64"}},
        {"genetron/chainsturnedfaint", "genetron",
         "the chainsturned row with faint stamps (alfa 64)",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,1", "size_y,1", "row_len,256", "row_wid,64", "rot_ang2,-256", "alfa,64"}},
        {"genetron/type2busywide", "genetron",
         "the most cells, boxes of the busy row with drifting points (type 2), the longest chains of the largest stamps",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,64", "size_y,64", "row_len,256", "row_wid,64", "type,2"}},
        {"genetron/size128turned", "genetron",
         "boxes of twice the busy row's size turned about the y axis as far as the key goes, the longest chains of the "
         "largest stamps",
         {"pic2,1", "len_x,64", "len_y,32", "size_x,128", "size_y,128", "row_len,256", "row_wid,64", "rot_ang2,-256"}},
        {"crypto/defaults", "crypto", "the wheel chain (no settings that draw more)"},
        {"geoplay/defaults", "geoplay", "the first video's colour grid"},
        {"geoplay/busy", "geoplay", "strokes, every one filled, blended",
         {"disp_type,1", "fill,1", "fill_freq,1", "fill_alfa,128"}},
        {"btcriver/defaults", "btcriver", "the transactions of the first 12 s (no settings that draw more)"},
        {"tomel/defaults", "tomel", "the seeded world (no settings that draw more)"},
        {"izocube/defaults", "izocube", "999 boxes, black on black"},
        {"izocube/busy", "izocube", "1024 boxes of size 96 in colours",
         {"num,1024", "size,96", "col1,200,0,0", "col2,0,200,0", "col3,0,0,200", "col4,16,16,16"}},
        {"noise/defaults", "noise", "the list's picture scrolled"},
        {"noise/busy", "noise", "random pictures, burnt in", {"pic_rand,1", "attr_blur_type,1"}},
        {"gridconnect/defaults", "gridconnect", "lines between opposite copies"},
        {"gridconnect/busy", "gridconnect", "the ring through all six copies, in colours",
         {"type,1", "col_pen_r,255", "col_pen_g,200", "col_pen_b,40", "col_bg_b,60"}},
        {"q42/defaults", "q42", "the score's figures"},
        {"q42/busy", "q42", "every figure triggered every 16th frame", {}, nullptr, q42_triggers},
        {"q42intro/defaults", "q42intro", "the logo intro (no settings)"},
        {"nuv/defaults", "nuv", "the demo part's picture (no OpenGL part here)"},
        {"twister/defaults", "twister", "the first picture", {}, nullptr, nullptr, 0, false, false, twister_proc,
         twister_phase_zero},
        {"twister/busy", "twister", "the second picture, shifted by the spectrum", {"pic,1", "fft"}, nullptr,
         nullptr, 0, true, false, twister_proc, twister_phase_zero},
        {"mapping/defaults", "mapping", "one textured triangle", {}, nullptr, nullptr, 0, false, false,
         mapping_proc},
        {"mapping/busy", "mapping", "all 32 textured triangles", {}, mapping_all_records, nullptr, 0, false, false,
         mapping_proc},
        {"difhisto/defaults", "difhisto", "a sequence of two pictures charted (no settings)", {}, nullptr, nullptr,
         0, false, false, difhisto_source::proc},
    };
    // Each call builds the whole table anew and hands it over by value. The names, settings and
    // lines belong to the returned vector, so a caller that keeps a reference or a c_str() pointer
    // into a row has to keep the vector alive, and unchanged in size, for as long as it uses them.
    return rows;
}
