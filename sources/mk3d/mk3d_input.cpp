// The mk-3d source's keys and relative knobs, on the deck's instance.
#include "sources/mk3d/mk3d.h"

#include "core/fields.h"
#include "core/log.h"
#include "sources/kit/kit.h"

namespace {

// A model selector one back or on through count slots. On an empty list it stays where it
// is, so that no key selects a slot before the first.
int32_t model_step(int32_t m, int32_t step, int32_t count)
{
    // With five models, stepping on from 4 gives 0 and stepping back from 0 gives 4.
    m += step;
    if (m >= count)
        return 0;
    if (m < 0)
        return count > 0 ? count - 1 : 0;
    return m;
}

// A texture selector: on from a deck frame climbs towards 0; at the count it wraps to 0,
// below 0 (also from a deck frame) to count - 1.
int32_t texture_step(int32_t t, int32_t step, int32_t count)
{
    t += step;
    if (t >= count)
        return 0;
    // The step is tested too, since climbing from -3 to -2 must stay among the deck frames, while
    // stepping back from -3 goes to the last texture.
    if (step < 0 && t < 0)
        return count - 1;
    return t;
}

void plain_key(uint8_t key, mk3d_state &st)
{
    const int32_t models = mk3d_model_count, textures = source_picture_count(mk3d_textures);
    switch (key) {
    case 'Q': st.look1.model = model_step(st.look1.model, -1, models); break;
    case 'W': st.look1.model = model_step(st.look1.model, 1, models); break;
    case 'E': st.look1.txt = texture_step(st.look1.txt, -1, textures); break;
    case 'R': st.look1.txt = texture_step(st.look1.txt, 1, textures); break;
    case 'A': st.look2.model = model_step(st.look2.model, -1, models); break;
    case 'S': st.look2.model = model_step(st.look2.model, 1, models); break;
    case 'D': st.look2.txt = texture_step(st.look2.txt, -1, textures); break;
    case 'F': st.look2.txt = texture_step(st.look2.txt, 1, textures); break;
    case 'T': st.look1.tmap ^= 1; break;
    case 'Y': st.look1.flat ^= 1; break;
    case 'U': st.look1.on ^= 1; break;
    case 'G': st.look2.tmap ^= 1; break;
    case 'H': st.look2.flat ^= 1; break;
    case 'J': st.look2.on ^= 1; break;
    case 'M': st.merge_on ^= 1; break;
    // Flag, length and start are set together, so the key gives 1000 ms whatever length a state
    // line had left. The "show_effect_obj1" line sets just the flag and the start.
    case 'P':
        st.show_effect_obj1 = 1;
        st.show_effect_obj1_time = 1000;
        st.show_effect_obj1_start = source_now_ms();
        break;
    case 'L':
        st.show_effect_obj2 = 1;
        st.show_effect_obj2_time = 1000;
        st.show_effect_obj2_start = source_now_ms();
        break;
    default: break;
    }
}

// Ctrl held: one object's spectrum distortion and morph.
void ctrl_key(uint8_t key, mk3d_deform &d, bool first)
{
    // The digit picks a level that mk3d_fft_distort multiplies by the first distortion knob and
    // divides by 64: key 5 with that knob at 64 gives an amount of 16.
    static constexpr int32_t levels[10] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 255};
    if (key >= '0' && key <= '9') {
        d.level = levels[key - '0'];
        return;
    }
    switch (key) {
    case 'Q': d.type = 0; break;
    case 'W': d.type = 1; break;
    case 'E': d.type = 2; break;
    case 'R': d.type = 3; break;
    case 'Z': d.style = 0; break;
    case 'X': d.style = 1; break;
    case 'C': d.style = 2; break;
    case 'V': d.style = 3; break;
    case 'A': d.style = 4; break;
    // M, N and B flip the z, y and x axes, in the bit order mk3d_fft_distort reads; L, K and J
    // flip their directions likewise.
    case 'M': d.component ^= 1; break;
    case 'N': d.component ^= 2; break;
    case 'B': d.component ^= 4; break;
    case 'L': d.dir ^= 1; break;
    case 'K': d.dir ^= 2; break;
    case 'J': d.dir ^= 4; break;
    case 'D':
        d.fft_distort ^= 1;
        if (first)
            log_printf("fft distort: %d", d.fft_distort);
        break;
    case 'T':
        // The clock starts again when the morph is switched on, so it begins at the start of its
        // cycle; switching off leaves the time alone.
        d.morph ^= 1;
        if (d.morph)
            d.morph_time = source_now_ms();
        break;
    // Back to the first type and style on all three axes; the level and the on switch keep their
    // values.
    case 'I':
        d.style = 0;
        d.type = 0;
        d.component = 7;
        d.dir = 0;
        break;
    default: break;
    }
}

// Relative knobs 0, 1, 2 (controllers 1, 2, 3) of the deck's row.
void knobs(const input_block &in, uint32_t row, mk3d_state &st)
{
    const bool lalt = in.input_lalt != 0, shift = in.input_shift != 0, lctrl = in.input_lctrl != 0;
    if (lalt && shift)
        return;
    int32_t *const knob_fields[3] = {&st.distort_knob1, &st.distort_knob2, &st.distort_knob3};
    // The lower bound of 1 on the second knob keeps at least one band, which mk3d_fft_distort
    // divides by.
    static constexpr int32_t knob_lo[3] = {1, 1, 0}, knob_hi[3] = {256, 1024, 256};
    int32_t *const pos[3] = {&st.place1.pos_x, &st.place1.pos_y, &st.place1.pos_z};
    int32_t *const spin[3] = {&st.place1.rot_xadd, &st.place1.rot_yadd, &st.place1.rot_zadd};
    for (int k = 0; k < 3; ++k) {
        // The row is tested before it is used as an index. A row has eight slots, so row 2, knob 1
        // is slot 17.
        if (row > 3 || !in.relative_changed[row * 8 + static_cast<uint32_t>(k)])
            continue;
        // Left alt turns the distortion knobs, shift the position, neither the spin. Left ctrl
        // makes position and spin steps ten times as large: a step of -3 with shift and left ctrl
        // moves the position by -300.
        const int32_t delta = source_knob_step(in, row, k);
        if (lalt)
            *knob_fields[k] = clamp_int(*knob_fields[k] + delta, knob_lo[k], knob_hi[k]);
        else if (shift)
            *pos[k] = clamp_int(*pos[k] + delta * (lctrl ? 100 : 10), -10000, 10000);
        else
            *spin[k] = clamp_int(*spin[k] + delta * (lctrl ? 1000 : 100), -40000, 40000);
    }
}

} // namespace

void mk3d_input(const input_block &in, uint32_t row, mk3d_state &inst)
{
    // Kind 2 carries a key and kind 4 a knob; other kinds change nothing. With ctrl held, left alt
    // decides whether the key goes to the second object's deformation or the first's.
    if (in.kind == 2) {
        if (!in.input_ctrl)
            plain_key(in.input_key, inst);
        else if (in.input_lalt)
            ctrl_key(in.input_key, inst.deform2, false);
        else
            ctrl_key(in.input_key, inst.deform1, true);
    } else if (in.kind == 4) {
        knobs(in, row, inst);
    }
}
