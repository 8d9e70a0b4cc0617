// mk3d.h: the mk-3d source, which draws two 3D models per deck with the software 3D engine.
//
// The models come from the list "3dview\list.txt" (message 0): one model a line, loaded
// twelve times (three model sets, one copy per render channel 0..3, so decks on different
// threads never share a model they write). A line may start or extend a keyframe family
// ("is" / "if" with a step time in ms, "once" to play it once), which the renderer shows as
// a blend of its poses. Textures are the 32-bit pictures of the first 256 entries of the
// picture registry (message 13), or the last frames of decks 0..3 (choices -1..-4). Each
// deck's state (mk3d_state) places object 1 and object 2 with waves of the engine clock and
// chooses their passes; keys and the deck's relative knobs 0, 1, 2 (controllers 1, 2, 3)
// change the deck's instance, 152 state lines are written and 174 read, and two identical
// panels "BLACK" edit the working state.
//
// Limits: 100 models, 20 keyframe families of at most 20 poses, 256 textures; render channels
// (deck rows) 0..3 only: a deck in another row has no model copies and draws no model. The
// dot layers (mk3d_dot_settings) and the five shared colours are module-wide records of the
// source kit (sources/kit/shared_values.h).
//
// The procedure is mk3d_proc (sources/module_procs.h): its registry row "mk-3d", enabled by
// "source_mk-3d" in the built-in configuration.
//
// Map of the render's paths. Stages of a frame (mk3d_render): the frame kept or cleared;
// object 2's textured cover worked out ahead where allowed; object 1 placed, deformed and
// drawn pass by pass (textured, flat or tinted, outline, dots); object 2 likewise; the
// merge; the output level and keep_bg. The vector width is read in mk3d_render.cpp alone
// (mk3d_widest_lanes), once a frame into the channel's pass settings
// (mk3d_pass_settings[c].lanes), which the tint and dot bodies below take.
//   | stage           | path                                     | condition                    |
//   |-----------------|------------------------------------------|------------------------------|
//   | object 1 texels | pixels object 2 overwrites left out      | mk3d_cover_ahead, object 2   |
//   |                 | (r3d_settled_pixels)                     | textured from another model, |
//   |                 |                                          | not with the deck's own frame|
//   | flat pass       | plain: tri_fill in the shaded colour     | no texture list              |
//   |                 | tint gathered, drawn in bands of 16 rows:| textured look:               |
//   |                 | looked up / avx512 / avx2 / sse2 body    | table not built-in / lanes   |
//   | dots            | plain: img_draw_alpha_checked sprite by  | a table not built-in, or a   |
//   |                 | sprite                                   | sprite of unknown rows       |
//   |                 | rows above 0 only, bands of 16 rows:     | otherwise; lanes avx512 /    |
//   |                 | 16 lanes (avx512) / span by span         | narrower                     |
// Settings that reach them: the two panels "BLACK" switch every pass (tmap, flat, on, dots)
// and choose models and textures; keys and knobs too; state lines reach the same fields.
// Tests: mk3d_cover_test (FramesAsWithTheObjectsDrawnOneAfterTheOther: cover ahead against
// the objects drawn one after the other), mk3d_tint_test (ThePassGatheredAndDrawnInBands-
// TintsAsFaceByFace: sse2, avx2, avx512, built-in and changed tables, against tri_fill_tint
// face by face), mk3d_dot_draw_test (DotsDrawnThroughTheirRowsAboveZero...: every width and
// both tables against the sprites drawn one by one), mk3d_render_test (DotSpritesBlendAs-
// DrawnOneByOneWithEitherTable).
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/vector_lanes.h"
#include "r3d/model3d.h"
#include "r3d/settled_pixels.h"
#include "sources/kit/picture_choice.h"
#include "sources/kit/shared_values.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

// ---- The deck's state --------------------------------------------------------------------

// How one object is drawn (object 1: the keys "model", "model_txt", "model_line", ...;
// object 2: "model2", "model2_txt", ...).
struct mk3d_look {
    int32_t model;      // index in the model list
    int32_t txt;        // texture: 0..n-1 in the texture list, -1..-4 the last frame of deck 0..3
    int32_t line;       // outline: 1 solid, n dotted every n-th step
    uint8_t tmap;       // texture mapping on
    uint8_t on;         // outline pass on
    uint8_t flat;       // flat pass on
    int32_t flat_level; // 0 the plain colour .. 255 shaded fully by the face's normal
    uint8_t dots;       // dots pass on
    int32_t alfa;       // opacity of the passes
    int32_t dots_alfa;  // opacity of the dots
};

// Where one object is (object 1: "scale" .. "rot_zadd"; object 2: "scale2" .. "rot_zadd2").
// Periods in ms (0 switches a wave off); rot_* count 1024ths of a turn, rot_*add is the
// period of a continuous turn; pos_* count tenths of a unit, pos_*a whole units.
struct mk3d_place {
    int32_t scale, scale_time, scale_amp; // 2048 is 1.0; scales the distance only
    int32_t hor_s, hor_e;                 // near and far clip distances
    int32_t pos_x, pos_xs, pos_xa;
    int32_t pos_y, pos_ys, pos_ya;
    int32_t pos_z, pos_zs, pos_za;
    int32_t rot_x, rot_xs, rot_xa, rot_xadd;
    int32_t rot_y, rot_ys, rot_ya, rot_yadd;
    int32_t rot_z, rot_zs, rot_za, rot_zadd;
};
static_assert(sizeof(mk3d_place) == 26 * 4);

// How one object is deformed (object 1: "fft_distort", "distort_level", ..., "obj_morph",
// "obj_morph_type", ...; object 2: "fft2_distort", "distort2_level", ..., "obj2_morph", ...).
struct mk3d_deform {
    uint8_t fft_distort;  // spectrum distortion on
    int32_t level;        // distortion level
    int32_t type;         // 0..3
    int32_t style;        // 0..4: how a vertex picks its band
    uint8_t component;    // axes moved: 4 x, 2 y, 1 z
    uint8_t dir;          // per axis (same bits): set pushes positive
    uint8_t morph;        // shape morph on
    int32_t morph_type;   // 0 twist, 1 pulse
    int32_t morph_level;  // twist: 1000 is a full turn
    int32_t morph_speed;  // period in ms
    int32_t morph_time;   // engine time the morph switch was last set (no key)
};

// One deck's state; the fields follow the module's record in order. Bytes are switches
// unless noted.
struct mk3d_state {
    int32_t reset_time; // engine time of the last reset (no key)
    mk3d_look look1;
    mk3d_place place1;
    int32_t pos_x_add, pos_y_add, pos_z_add;                // object 1's drift: ms per unit
    int32_t pos_x_add_time, pos_y_add_time, pos_z_add_time; // when each drift was set (no key)
    mk3d_look look2;
    mk3d_place place2;
    int32_t render_effect, render2_effect;             // 3 fold the outlines, 4 wobble the textures
    int32_t render_effect_level, render2_effect_level;
    uint8_t merge_on, merge_dir; // lines between the objects' shared vertices; which list to thin
    int32_t merge_line, merge_skip, merge_alfa;
    uint8_t merge_dots;
    int32_t merge_dots_alfa;
    uint8_t keep_bg, clear_bg;
    int32_t levels;        // output level 0..255
    uint8_t col[5][3];     // "col1_r" .. "col5_b": five colours R, G, B
    uint8_t overlay;       // kept in state lines only
    mk3d_deform deform1, deform2;
    int32_t master_rot_x, master_rot_y, master_rot_z; // 8192ths of a turn
    int32_t master_pos_x, master_pos_y, master_pos_z;
    int32_t master_scale, master_morph_time;
    int32_t master_morph;  // engine time the master morph started, -1 none
    int32_t master_hor_s;
    uint8_t master_on, master_obj1_on, master_obj2_on;
    uint8_t show_effect_obj1, show_effect_obj2;
    int32_t show_effect_obj1_time, show_effect_obj2_time;
    int32_t show_effect_obj1_start, show_effect_obj2_start; // (no key)
    int32_t distort_knob2; // bands the distortion spreads over, 1..1024 (knob 1)
    int32_t distort_knob1; // distortion gain, 1..256 (knob 0)
    int32_t distort_knob3; // distortion gate, 0..256 (knob 2)
};

// The working state: the defaults after message 1; the panels edit it.
extern mk3d_state mk3d_working;

// Writes the defaults into st (every byte not named zero), reset_time = now.
void mk3d_defaults(mk3d_state &st, int32_t now);

// ---- The model list (module-wide) ----------------------------------------------------------

constexpr int mk3d_model_max = 100;
constexpr int mk3d_channel_count = 4; // render channels = deck rows 0..3
constexpr int mk3d_set_count = 3;     // set 1 object 1, set 2 object 2, set 3 the deformed copy
constexpr int mk3d_interpol_max = 20;
constexpr int mk3d_keyframe_max = 20;
constexpr int mk3d_texture_max = 256;

// One model slot: four copies of one file, one per render channel.
struct mk3d_model_entry {
    model3d channel[mk3d_channel_count];
};

// [set 0..2][slot]; the name of a slot is mk3d_model_sets[0][slot].channel[0].name.
extern mk3d_model_entry mk3d_model_sets[mk3d_set_count][mk3d_model_max];
extern int32_t mk3d_model_count;

// One keyframe family of the list.
struct mk3d_interpolation {
    std::atomic<int32_t> start;            // engine time playback began; -1 begins at the next draw
    int32_t count;                         // poses, 1..20
    int32_t step_ms[mk3d_keyframe_max];    // time from pose k to pose k + 1, at least 1
    int32_t model[mk3d_keyframe_max];      // model slots of the poses
    int32_t loop;                          // 1 repeat, 0 play once and hold
};
extern mk3d_interpolation mk3d_interpol[mk3d_interpol_max];
extern int32_t mk3d_interpol_last;                 // the last record in use, -1 none
extern int32_t mk3d_model_interpol[mk3d_model_max]; // a slot's family, -1 none

// The texture list: the registry's 32-bit pictures at registry positions 0..255.
extern source_picture_list mk3d_textures;

// Per deck row 0..3: object 1's and object 2's places as "master_morph_store" kept them.
extern mk3d_place mk3d_master_store[mk3d_channel_count][2];

// Message 0: releases the models of an earlier load, then reads "3dview\list.txt" into the
// model slots and keyframe families and empties the texture list.
void mk3d_models_load();

// Message 13: appends the registry's 32-bit pictures of positions 0..255 to the texture list.
void mk3d_textures_collect();

// The first object of slot m's copy in set (0..2) for channel (0..3); null for a slot, set
// or channel out of range, or a copy without objects.
obj3d *mk3d_model_object(int set, int32_t m, int channel);

// The slot's name ("3dview\cube.3d"), "" for a slot out of range.
const char *mk3d_model_name(int32_t m);

// ---- Messages 3, 5, 6, 7, 11 -------------------------------------------------------------

// Message 3: keys and the row's relative knobs change the deck's instance.
void mk3d_input(const input_block &in, uint32_t row, mk3d_state &inst);

// Message 5: the 152 state lines of the instance (and of the module-wide dot layers).
void mk3d_lines_write(const module_msg *msg, const mk3d_state &inst);

// Message 6: one state line into the instance (or the dot layers); row is the deck row, for
// "master_morph_store".
void mk3d_line_read(const char *line, mk3d_state &inst, uint32_t row);

// Message 7: clears the deck-usage marks of deck row 0..3.
void mk3d_close(uint32_t row);

// Message 11: the two panels "BLACK"; the model and texture selectors reach the list counts.
void mk3d_build_panels(module_msg *msg);

// ---- Message 4: the renderer --------------------------------------------------------------

// Message 4: keeps or clears the frame, draws object 1 and (when a pass or the merge asks
// for it) object 2 on render channel row (0..3), the merge between them, then darkens the
// frame by levels and keeps it with keep_bg. On other rows only the frame work is done.
// Nothing without a frame.
void mk3d_render(mk3d_state &st, uint32_t *frame, uint32_t row);

// Message 1 for deck row (0..3; others have nothing to prepare): the lists and pixel records
// the renderer fills each frame get their memory, written once, so that the row's first
// frames and a model growing into more faces or spans do not pay for new pages.
void mk3d_render_prepare(uint32_t row);

// Where object 0 (1) stands at now, for deck row: its object matrix and clip distances.
struct mk3d_placement {
    float matrix[16];
    int32_t near_clip, far_clip;
};
mk3d_placement mk3d_position(const mk3d_state &st, int object, int32_t now, uint32_t row);

// One queued dot sprite of a dots pass.
struct mk3d_dot_item {
    int32_t x, y;   // screen position
    uint8_t kind;   // 2: a dot sprite
    uint8_t colour; // 0..31
    uint8_t alpha;
    uint8_t size;   // 0..39
};
constexpr int32_t mk3d_dot_queue_max = 16384;

// What the renderer sets before each pass for the face renderers, per render channel.
struct mk3d_pass {
    int32_t pass_alpha;        // 0..255 (the low byte counts)
    int32_t pass_line;         // the outline pass's line setting
    const uint8_t *pass_colour; // R, G, B of the flat or outline pass
    int32_t pass_effect, pass_effect_level;
    int32_t pass_flat_level;
    mk3d_dot_group dots;       // the dots pass's layer settings
    int32_t dot_queue_count;
    vector_lanes::lanes lanes = vector_lanes::lanes::sse2; // widest bodies of the tint and dots
};
extern mk3d_pass mk3d_pass_settings[mk3d_channel_count];
// The widest vector bodies the processor and vector_lanes allow: the module's one reading of
// the vector width, which the render puts in mk3d_pass_settings[row].lanes every frame.
vector_lanes::lanes mk3d_widest_lanes();
extern mk3d_dot_item mk3d_dot_queues[mk3d_channel_count][mk3d_dot_queue_max];

// The face renderers (r3d/face_draw.h): user is the deck's frame, c the render channel.
void mk3d_face_flat(void *user, int c, obj3d_face *face);
void mk3d_face_tint(void *user, int c, obj3d_face *face);
void mk3d_face_outline(void *user, int c, obj3d_face *face);  // folded with effect 3
void mk3d_face_dots(void *user, int c, obj3d_face *face);     // queues, draws nothing

// The textured pass of an object on channel c: the faces obj3d_draw_clipped (mode, n)
// hands over, each drawn with tri_textured (wobbled with effect 4), the frame as their
// drawing order leaves it; except the pixels settled in hidden (when given for the render
// size), which keep their value.
void mk3d_draw_textured(uint32_t *frame, int c, obj3d &object, int mode, int32_t n,
                        const r3d_settled_pixels *hidden = nullptr);

// One dot sprite to draw: dot_sprites[sprite] (colour x dot_size_count + size) with its
// top-left pixel at (x, y), at alpha.
struct mk3d_dot_place {
    int32_t x, y;
    int32_t sprite;
    uint8_t alpha;
};

// Draws the dots on channel c (its pass settings' lanes) as img_draw_alpha_checked(table, frame, d.x, d.y, -1, -1,
// &dot_sprites[d.sprite], 0, 0, 1, d.alpha) draws them one after another. With the built-in
// table only the sprites' columns whose blend row is above 0 are drawn (the others leave the
// frame as it is), a band of frame rows at a time.
struct alpha_table;
void mk3d_draw_dots(const alpha_table &table, uint32_t *frame, int c, std::span<const mk3d_dot_place> dots);

// Where the search of the dots queue's index for a dot starts, a slot of 0 .. 2 x
// mk3d_dot_queue_max - 1; it goes on slot by slot to the first free one, and the dots it
// meets are told apart by comparing them.
uint32_t mk3d_dot_slot(int32_t x, int32_t y, uint8_t colour, uint8_t size);

// Writes the memory of channel c's dots queue and its index while they are unused, so that
// their pages are there before a frame needs them.
void mk3d_dots_prepare(int c);

// Gives the textured pass of channel c its memory (its list of faces, its settled pixels for
// the render size) ahead of the frames that use it.
void mk3d_textured_prepare(int c);

// The pixels that the textured pass of the object (mode, n) on channel c draws, settled in
// cover, with the channel's pass settings as they stand.
void mk3d_textured_cover(int c, obj3d &object, int mode, int32_t n, r3d_settled_pixels &cover);

// Object 2's textured pass is worked out before object 1 is drawn, and object 1's textured
// pass leaves out the pixels it covers, where the frame has no say in object 2 (another
// model, a texture that is not the deck's own frame): object 2 overwrites them whatever
// object 1 drew there. On by default; off draws everything, for comparison.
extern bool mk3d_cover_ahead;

// The tinted flat pass of an object on channel c: the faces obj3d_draw_clipped (mode, n)
// hands over, each tinted with tri_fill_tint in its shaded colour (pass_colour at
// pass_flat_level), the frame as their drawing order leaves it.
void mk3d_draw_tinted(uint32_t *frame, int c, obj3d &object, int mode, int32_t n);

// The tints of a pass on channel c, gathered face by face and drawn together: once drawn,
// the frame given to the clear is what tri_fill_tint(frame, c, face, rgb) for each face added
// since, in that order, makes of it (the spans of each face are taken when it is added). A
// pass of more spans than its store holds tints part of them while faces are added. The clear
// takes the channel's pass settings' lanes for the bodies of the pass. Prepare
// gives the channel's store its memory ahead (the renderer's reset does it for its row).
void mk3d_tint_prepare(int c);
void mk3d_tint_clear(int c, uint32_t *frame);
void mk3d_tint_add(int c, const obj3d_face &face, const uint8_t rgb[3]);
void mk3d_tint_draw(int c);

// The store's room (spans, and records of faces: a face has one span at least, most have
// many), and what channel c's store holds now.
constexpr size_t mk3d_tint_span_room = size_t{1} << 16;
constexpr size_t mk3d_tint_face_room = mk3d_tint_span_room / 8;
struct mk3d_tint_holding {
    size_t faces, spans;
};
mk3d_tint_holding mk3d_tint_held(int c);

// The wobble of effect 4 at level: a copy of the face (out, its corners in corners) shifted
// and turned by the face's index. The fold of effect 3 around the screen point (1000, 500),
// corner by corner, in place (neighbouring faces see the moved corners); a level of 0 folds
// as a level of 1.
void mk3d_wobble_face(const obj3d_face &face, int32_t level, obj3d_face &out, obj3d_vertex (&corners)[3]);
void mk3d_fold_face(obj3d_face &face, int32_t level);

// The flat passes' colour: rgb shaded by the face normal's camera-space x at level 0..255.
void mk3d_shaded_colour(const uint8_t rgb[3], float normal_x, int32_t level, uint8_t out[3]);

// A dot layer's colour index (col + a + a sin(phase over period), into 0..31) and size index
// (wrapped into 0..39 with wrap, else held to it).
int32_t mk3d_dot_colour(int32_t col, int32_t amp_half, int64_t phase, int32_t period);
int32_t mk3d_dot_size(int32_t s, uint8_t wrap);

// ---- The vertex effects: each writes slot m's deformed copy (set 3) for channel c ---------

// The blend of the family of slot m at now (sets the family's start when it is -1).
void mk3d_interpol_play(int32_t m, int c, int32_t now);

// The shape morph of d (type 0 twist, 1 pulse; others write nothing) from source into dest,
// which may be the same object.
void mk3d_shape_morph(const mk3d_deform &d, const obj3d &source, obj3d &dest, int32_t now);

// The spectrum distortion of object 0 (1) of st on slot m: from the deformed copy itself
// (from_morph) or from the object's undeformed copy.
constexpr int mk3d_spectrum_bands = 1024;
void mk3d_fft_distort(const mk3d_state &st, int object, int32_t m, int c, bool from_morph, int32_t now);
