/*
 * Switches and edits the types of three faders by sending messages to the function in a type's
 * table row, and holds the pointers through which faders and mixer share state. Binding fills
 * bound; set_type and param_edit reach a fader's texts through it, and the types read their
 * settings from it. Both operations hand the type a local message and copy its param into the
 * mixer's fields after the call returns.
 */
#include "faders/protocol.h"

#include <cstring>

namespace {

// The settings the types read until the mixer binds its own (and for any field it leaves
// null).
int32_t unbound_ints[5];
uint8_t unbound_rgb[3];
uint8_t unbound_rendered[4];
uint8_t unbound_uses[4][4];
uint8_t unbound_marker;

fader_current_fields bound_defaults()
{
    return {&unbound_ints[0], &unbound_ints[1], &unbound_ints[2], unbound_rgb,
            &unbound_ints[3], &unbound_ints[4], unbound_rendered, unbound_uses};
}

fader_mixer_fields bound = {{}, bound_defaults(), &unbound_marker, nullptr};

struct fader_identity {
    int32_t mouse_layer;    // selected for start and edit
    const char *event_name; // recorded for a changed parameter
};
constexpr fader_identity identities[3] = {{1, "fader_param"}, {2, "fader2_param"}, {0, "fader3_param"}};

// Copies a text into a 30-byte field, cut to 29 characters.
void copy_text(char *dest, const char *src)
{
    // At most 29 bytes of src are examined, so a full field without a terminator is not overrun;
    // the move below also allows src and dest to overlap.
    const size_t n = strnlen(src, 29);
    std::memmove(dest, src, n);
    dest[n] = 0;
}

// The ring step at (write + k) mod 8 for a write position that may hold anything.
int ring_step(int32_t write, int k)
{
    // The remainder of a negative number is negative in C++, hence the second step: write -3 with
    // k 0 gives -3, then 5.
    return (((write + k) % 8) + 8) % 8;
}

bool texts_bound(const fader_texts_fields &f)
{
    return f.type_name && f.param && f.ring_types && f.ring_params && f.ring_write;
}

void set_type(int fader, const char *name)
{
    const fader_texts_fields &f = bound.faders[fader];
    if (!texts_bound(f))
        return;
    // An empty or unknown current name gives -1, so a fader's first type choice sends no stop
    // message.
    const int old_row = fader_type_find(f.type_name);
    if (old_row >= 0) {
        fader_msg stop = {};
        copy_text(stop.param, f.param);
        fader_types[old_row].proc(fader_stop, &stop);
    }
    const int row = fader_type_find(name);
    if (row < 0)
        return;
    fader_msg start = {};
    mouse_layer_select(identities[fader].mouse_layer);
    // During this call the fader's fields still hold the old type's name and parameter; they
    // change only afterwards.
    fader_types[row].proc(fader_start, &start);
    start.param[29] = 0;
    copy_text(f.type_name, fader_types[row].name);
    copy_text(f.param, start.param);
    // The position is brought into 0..7 before it indexes the ring: 7 writes step 7 and leaves 0
    // as the next position.
    const int step = ring_step(*f.ring_write, 0);
    copy_text(f.ring_types[step], f.type_name);
    copy_text(f.ring_params[step], f.param);
    *f.ring_write = ring_step(step, 1);
}

void param_edit(int fader)
{
    const fader_texts_fields &f = bound.faders[fader];
    if (!texts_bound(f))
        return;
    const int row = fader_type_find(f.type_name);
    if (row < 0)
        return;
    char kept[30];
    copy_text(kept, f.param);
    fader_msg edit = {};
    copy_text(edit.param, kept);
    edit.input = &input_state;
    mouse_layer_select(identities[fader].mouse_layer);
    fader_types[row].proc(fader_edit, &edit);
    // The type may have filled all 30 bytes, and strcmp needs a terminator.
    edit.param[29] = 0;
    if (std::strcmp(edit.param, kept) == 0)
        return;
    copy_text(f.param, edit.param);
    if (fader_param_recorder)
        fader_param_recorder(identities[fader].event_name, f.param);
    // Seven steps on is one step back in a ring of eight: write position 3 gives step 2, and 0
    // gives step 7.
    copy_text(f.ring_params[ring_step(*f.ring_write, 7)], f.param);
}

} // namespace

fader_input_getters fader_inputs = {noop_return_zero, noop_return_zero};
void (*fader_param_recorder)(const char *event_name, const char *param) = nullptr;

uint32_t *noop_return_zero()
{
    return nullptr;
}

int fader_type_find(const char *name)
{
    // The end row stops the walk before it is compared, so an empty name yields -1.
    for (int row = 0; fader_types[row].name[0]; ++row)
        if (fader_types[row].proc && std::strncmp(fader_types[row].name, name, 30) == 0)
            return row;
    return -1;
}

int fader_type_find_key(char key)
{
    for (int row = 0; fader_types[row].name[0]; ++row)
        if (fader_types[row].proc && fader_types[row].key == key)
            return row;
    return -1;
}

void faders_bind_mixer(const fader_mixer_fields &fields)
{
    const fader_current_fields unbound = bound_defaults();
    // Replaces every pointer, so a field left null in a later call falls back to the zeros here,
    // not to the pointer bound before.
    bound = fields;
    fader_current_fields &c = bound.current;
    c.map = c.map ? c.map : unbound.map;
    c.map_3rd = c.map_3rd ? c.map_3rd : unbound.map_3rd;
    c.outline = c.outline ? c.outline : unbound.outline;
    c.outline_rgb = c.outline_rgb ? c.outline_rgb : unbound.outline_rgb;
    c.rotate_pos = c.rotate_pos ? c.rotate_pos : unbound.rotate_pos;
    c.key_level = c.key_level ? c.key_level : unbound.key_level;
    c.deck_rendered = c.deck_rendered ? c.deck_rendered : unbound.deck_rendered;
    c.deck_uses = c.deck_uses ? c.deck_uses : unbound.deck_uses;
    bound.mouse_marker = bound.mouse_marker ? bound.mouse_marker : &unbound_marker;
}

const fader_mixer_fields &fader_mixer()
{
    return bound;
}

void fader1_set_type(const char *name) { set_type(0, name); }
void fader2_set_type(const char *name) { set_type(1, name); }
void fader3_set_type(const char *name) { set_type(2, name); }
void fader1_param_edit() { param_edit(0); }
void fader2_param_edit() { param_edit(1); }
void fader3_param_edit() { param_edit(2); }
