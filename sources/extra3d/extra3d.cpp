// The extra3d source's procedure, its models, walks and hit times, the time step and the
// state lines.
#include "sources/extra3d/extra3d.h"

#include "core/fields.h"
#include "core/memory.h"
#include "r3d/face_walk.h"
#include "r3d/geometry.h"
#include "r3d/model3d_read.h"
#include "r3d/model3ds.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

// Loads the models into extra3d_data, which all decks share, and moves each deck's own
// extra3d_state on through time steps and state lines. extra3d_proc picks the work by message; the
// load has to come first, because window starts, wraps and hit-time arrays are sized by its face
// counts. A count of 0 in extra3d_data.faces marks a model as left out, and extra3d_object answers
// null for it. A scene's starting values are set when its "type" line is read, and the time step
// then advances only what that scene uses.
extra3d_state extra3d_defaults = {};
extra3d_world extra3d_data = {};

namespace {

const char *const model_files[extra3d_model_count] = {
    "demos\\400pins\\head.3ds",         "demos\\400pins\\human_angle.3ds",  "demos\\400pins\\human_angle2.3ds",
    "demos\\400pins\\human_angle3.3ds", "demos\\400pins\\human_angle4.3ds", "demos\\400pins\\head2.3ds",
    "demos\\400pins\\titles.3ds",
};

// The first object of a loaded model, or null.
const obj3d *first_object(const model3d &m)
{
    return m.object_count > 0 && m.objects ? &m.objects[0] : nullptr;
}

// Brings extra3d_data back to its empty state, all but the camera. Pointers are nulled after the
// free, so a second call frees nothing twice.
void release()
{
    extra3d_world &w = extra3d_data;
    for (auto &row : w.copies)
        for (obj3d_copy &c : row)
            c = obj3d_copy{};
    for (model3d &m : w.models)
        model3d_release(&m);
    for (int32_t *&walks : w.walks) {
        std::free(walks);
        walks = nullptr;
    }
    for (int32_t *&hits : w.hit_times) {
        std::free(hits);
        hits = nullptr;
    }
    std::fill(std::begin(w.faces), std::end(w.faces), 0);
    w.max_faces = 0;
}

// A zero-filled block of n int32 counted in the engine's memory total, or null.
int32_t *ints(int64_t n)
{
    int32_t *p = nullptr;
    // The byte count is handed on as an int32, so a larger block is refused instead of wrapping.
    // Walks take 96 entries or 384 bytes a face, which allows up to 5592405 faces.
    if (n <= 0 || n * 4 > INT32_MAX)
        return nullptr;
    alloc_mem(&p, static_cast<int32_t>(n * 4), 1);
    return p;
}

// The face count of model m, as the time steps and state lines compare with it.
float faces_of(int m)
{
    return static_cast<float>(extra3d_data.faces[m]);
}

// A window start moved by step: wraps once when it passed the model's face count.
void advance_window(float &first, double step, int m)
{
    // With 100 faces, a start of 99.5 moved by 8 becomes 107.5 and wraps to 7.5. A start exactly
    // equal to the count is left there until the next step.
    first = static_cast<float>(static_cast<double>(first) + step);
    if (first > faces_of(m))
        first -= faces_of(m);
}

} // namespace

obj3d *extra3d_object(int c, int m)
{
    // The face count is tested besides the copy: when a later channel's copy failed at load,
    // earlier channels still hold theirs although the model is left out.
    if (c < 0 || c >= extra3d_channels || m < 0 || m >= extra3d_model_count || extra3d_data.faces[m] <= 0)
        return nullptr;
    obj3d_copy &copy = extra3d_data.copies[c][m];
    return copy.obj.faces ? &copy.obj : nullptr;
}

void extra3d_load()
{
    release();
    extra3d_world &w = extra3d_data;
    for (int m = 0; m < extra3d_model_count; ++m)
        model3ds_load(model_files[m], &w.models[m]);
    // A model without objects or faces is left out from here on.
    for (int m = 0; m < extra3d_model_count; ++m) {
        const obj3d *o = first_object(w.models[m]);
        w.faces[m] = o && o->faces ? std::max(o->face_count, 0) : 0;
        if (w.faces[m] > 0)
            w.walks[m] = ints(int64_t{w.faces[m]} * extra3d_walk_face_entries);
    }
    w.max_faces = 0;
    // Taken before the steps below can still set a count to 0, so the hit-time arrays may come out
    // longer than needed, but not shorter.
    for (int m = 0; m < extra3d_titles; ++m)
        w.max_faces = std::max(w.max_faces, w.faces[m]);
    for (int32_t *&hits : w.hit_times)
        hits = ints(w.max_faces);
    // The walks draw from the generator in model order, which fixes what each model gets.
    for (int m = 0; m < extra3d_model_count; ++m)
        if (w.walks[m])
            obj3d_face_walks_free_start(w.walks[m], &w.models[m].objects[0], extra3d_walk_length);
        else
            w.faces[m] = 0; // no room for its walks: left out as well
    // The count is tested again for each channel, so the first failed copy ends the model's loop
    // and leaves it out on all channels alike.
    for (int m = 0; m < extra3d_model_count; ++m)
        for (int c = 0; c < extra3d_channels && w.faces[m] > 0; ++c)
            if (!obj3d_copy_make(w.copies[c][m], w.models[m].objects[0]))
                w.faces[m] = 0;
    matrix_identity(w.camera);
    matrix_translate(w.camera, 0, 0, -70);
}

void extra3d_hits_clear(int walker, int32_t n)
{
    if (walker < 0 || walker >= 7 || !extra3d_data.hit_times[walker])
        return;
    int32_t *hits = extra3d_data.hit_times[walker];
    // max_faces is the length every hit-time array was allocated with; a negative n clears
    // nothing.
    n = std::clamp(n, 0, extra3d_data.max_faces);
    // Other decks may read or stamp the same entries meanwhile. Each entry stands alone, so
    // relaxed order is enough, and a stamp made behind the loop stays.
    for (int32_t i = 0; i < n; ++i)
        std::atomic_ref<int32_t>(hits[i]).store(0, std::memory_order_relaxed);
}

void extra3d_time_step(extra3d_state &st, uint8_t t)
{
    switch (st.type) {
    case 2:
        for (int k = 0; k < 4; ++k) {
            // A step of 20 ms moves each figure by 2 units and its window by 10 faces.
            st.zpos[k] = static_cast<float>(static_cast<double>(st.zpos[k]) + t * 0.1);
            advance_window(st.window_first[k], t * 0.5, extra3d_human0 + k);
        }
        break;
    case 3:
        st.window_first[0] += static_cast<float>(2 * t);
        if (st.window_first[0] > faces_of(extra3d_head2))
            st.window_first[0] -= faces_of(extra3d_head2);
        break;
    case 4:
        // All seven windows run over the same model at one speed, which keeps the spacing that the
        // "type" line gave them.
        for (int k = 0; k < 7; ++k)
            advance_window(st.window_first[k], t * 0.035, extra3d_head);
        break;
    case 5: {
        const double d = t * 0.05;
        st.swing = static_cast<float>(st.swing_back == 1 ? static_cast<double>(st.swing) - d
                                                         : static_cast<double>(st.swing) + d);
        // The direction turns only after a limit was passed, so swing can overshoot by up to
        // 12.75, the largest step (255 ms x 0.05). From its start at -100 it needs 3000 ms to
        // reach 50; below -50 this test just keeps it rising.
        if (st.swing < -50.0f)
            st.swing_back = 0;
        if (st.swing > 50.0f)
            st.swing_back = 1;
        break;
    }
    default:
        break;
    }
}

void extra3d_line_read(const char *line, extra3d_state &st)
{
    const source_line l = source_line_split(line);
    // The key's buffer holds 31 characters: a longer key is none of the two.
    if (std::strlen(l.key) > 31)
        return;
    if (!std::strcmp(l.key, "phase")) {
        st.phase = str_to_int_clamped(l.value, 0, 255);
        return;
    }
    if (std::strcmp(l.key, "type") != 0)
        return;
    // There is no test for an unchanged type, so repeating the line restarts scenes 2 to 5. The
    // other types change nothing but this field.
    st.type = str_to_int_clamped(l.value, 0, 255);
    const extra3d_world &w = extra3d_data;
    switch (st.type) {
    case 2: {
        const float start[4] = {-75, -375, -675, -975};
        for (int k = 0; k < 4; ++k) {
            st.zpos[k] = start[k];
            // Spreads the starts over quarters of the models: with 1000 faces each, they are 0,
            // 250, 500 and 750.
            st.window_first[k] = static_cast<float>((w.faces[extra3d_human0 + k] * k) / 4);
            // The arrays belong to all decks, so this also wipes the hits that another deck is
            // showing.
            extra3d_hits_clear(k, w.max_faces);
        }
        break;
    }
    case 3:
        extra3d_hits_clear(0, w.max_faces);
        st.window_first[0] = 0;
        break;
    case 4:
        for (int k = 0; k < 7; ++k) {
            // Sevenths of the one head: 700 faces give 0, 100, 200 and so on to 600.
            st.window_first[k] = static_cast<float>((int64_t{w.faces[extra3d_head]} * k) / 7);
            extra3d_hits_clear(k, w.max_faces);
        }
        break;
    case 5:
        st.swing = -100;
        st.swing_back = 0;
        break;
    default:
        break;
    }
}

void extra3d_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<extra3d_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        extra3d_load();
        break;
    case module_msg_reset:
        extra3d_defaults = {};
        extra3d_defaults.start_ms = source_now_ms();
        break;
    case module_msg_time:
        if (inst)
            extra3d_time_step(*inst, msg->time);
        break;
    case module_msg_render:
        if (inst)
            extra3d_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_read_line:
        if (inst)
            extra3d_line_read(msg->line, *inst);
        break;
    case module_msg_shutdown:
        extra3d_layers_free();
        break;
    case module_msg_build_panels:
        extra3d_build_panel(msg);
        break;
    default:
        break;
    }
    // Reached after every message, unhandled ones included, which is why the cases break instead
    // of returning.
    source_answer(msg, extra3d_defaults);
}
