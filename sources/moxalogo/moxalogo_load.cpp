// The moxalogo source's load: pictures, models, the circle packing and lift, the walks and
// the three eased curves.
#include "sources/moxalogo/moxalogo.h"

#include "core/frames.h"
#include "core/log.h"
#include "gfx/picture_load.h"
#include "r3d/geometry.h"
#include "r3d/model3d_read.h"
#include "r3d/model3ds.h"

#include <vector>

// Builds the scene's data in one pass. A load first drops the earlier data, then reads pictures
// and models, packs the mask into circles, lifts these into discs, gives each deck row its own
// copy of the discs, and ends with the walks and curves. The public pointers only borrow from the
// vectors below, so they are set again after a vector is refilled. If a picture does not fit, the
// circle count stays 0 and the lift and the rows work on empty tables.
picture moxalogo_logo, moxalogo_logo_colour, moxalogo_colors, moxalogo_android, moxalogo_logo_mask;
model3d moxalogo_model_logo, moxalogo_model_neuron, moxalogo_model_claim;
moxalogo_circle *moxalogo_circles = nullptr;
int32_t moxalogo_circle_count = 0;
moxalogo_disc *moxalogo_discs = nullptr;
double moxalogo_curve_depth[2 * moxalogo_curve_samples];
double moxalogo_curve_turn[2 * moxalogo_curve_samples];
double moxalogo_curve_side[2 * moxalogo_curve_samples];
int32_t *moxalogo_walks = nullptr;
int32_t moxalogo_walk_count = 0;

namespace {

std::vector<moxalogo_circle> circle_store;
std::vector<moxalogo_disc> disc_store;
std::vector<int32_t> walk_store;

picture *const pictures[] = {&moxalogo_logo, &moxalogo_logo_colour, &moxalogo_colors, &moxalogo_android,
                             &moxalogo_logo_mask};
const char *const picture_files[] = {"moxalogo\\moxalogo_sm.tga", "moxalogo\\moxalogo_sm.tga",
                                     "moxalogo\\colors.tga", "moxalogo\\android.tga", "moxalogo\\moxalogo_bw_sm.tga"};
model3d *const models[] = {&moxalogo_model_logo, &moxalogo_model_neuron, &moxalogo_model_claim};
const char *const model_files[] = {"moxalogo\\moxalogo2.3ds", "moxalogo\\moxaneuron2.3ds", "moxalogo\\moxa_claim.3ds"};

// Three times a start value, three times an end value: a smooth step in y.
void curve(double *out, const double (&x)[6], double from, double to)
{
    double points[12];
    for (int i = 0; i < 6; ++i) {
        points[2 * i] = x[i];
        // Tripled end values flatten both ends: the side curve gets the y values -512, -512, -512,
        // 0, 0, 0 and so starts and lands gently.
        points[2 * i + 1] = i < 3 ? from : to;
    }
    bezier_curve_eval(6, points, moxalogo_curve_samples, out);
}

// Resets the pointers and counts together with the vectors behind them, so a load that skips the
// packing or the walks leaves null and 0 instead of old data.
void release()
{
    for (picture *p : pictures) {
        picture_free(p);
        *p = picture{};
    }
    for (model3d *m : models)
        model3d_release(m);
    circle_store.clear();
    disc_store.clear();
    walk_store.clear();
    moxalogo_circles = nullptr;
    moxalogo_discs = nullptr;
    moxalogo_walks = nullptr;
    moxalogo_circle_count = 0;
    moxalogo_walk_count = 0;
    for (moxalogo_row &row : moxalogo_rows_data)
        row = moxalogo_row{};
}

void build_walks()
{
    const model3d &m = moxalogo_model_logo;
    if (m.object_count <= 0 || !m.objects || m.objects[0].face_count <= 0 || !m.objects[0].faces) {
        log_printf("moxalogo: no logo mesh, no walks");
        return;
    }
    obj3d &object = m.objects[0];
    const int32_t room = moxalogo_walk_room(object.face_count);
    walk_store.assign(static_cast<size_t>(room) * moxalogo_walk_length, 0);
    moxalogo_walks = walk_store.data();
    // One walk starts on every fourth face, rounded up: 10 faces give walks from faces 0, 4 and 8,
    // so 3. The corner step of 3 leaves only corner 0 of each.
    moxalogo_walk_count = (object.face_count + 3) / 4;
    moxalogo_mesh_walk(moxalogo_walks, &object, 4, 3, moxalogo_walk_length);
}

} // namespace

bool moxalogo_picture_fits(const picture &pic)
{
    // The packing uses the render width as its row stride, so the width must match exactly, while
    // surplus rows are simply not read.
    return pic.type == 2 && pic.pixels && pic.width == render_size.width && pic.height >= render_size.height &&
           render_size.width > 0 && render_size.height > 0;
}

void moxalogo_load()
{
    release();
    for (size_t i = 0; i < std::size(pictures); ++i)
        picture_load(picture_files[i], pictures[i], -1, -1);
    for (size_t i = 0; i < std::size(models); ++i)
        model3ds_load(model_files[i], models[i]);

    // The packing reads both pictures as frames of the render size.
    if (moxalogo_picture_fits(moxalogo_logo_mask) && moxalogo_picture_fits(moxalogo_logo_colour)) {
        circle_store.resize(moxalogo_circle_limit);
        moxalogo_pack_circles(reinterpret_cast<const uint32_t *>(moxalogo_logo_mask.pixels),
                              reinterpret_cast<const uint32_t *>(moxalogo_logo_colour.pixels), circle_store.data(),
                              &moxalogo_circle_count, moxalogo_circle_limit);
        circle_store.resize(static_cast<size_t>(moxalogo_circle_count));
        moxalogo_circles = circle_store.data();
    } else {
        log_printf("moxalogo: logo pictures do not fit the frame, no circles");
    }

    disc_store.assign(static_cast<size_t>(moxalogo_circle_count), moxalogo_disc{});
    moxalogo_discs = disc_store.data();
    moxalogo_circles_lift(moxalogo_discs, moxalogo_circles, moxalogo_circle_count);
    for (moxalogo_row &row : moxalogo_rows_data) {
        row.discs = disc_store;
        // The render sorts only when order and discs differ in size; an old order of equal length
        // would otherwise survive a reload.
        row.order.clear();
    }

    build_walks();

    // Each curve ends where its effect in the render vanishes: depth 1024 - 1024 = 0, turn 0 and
    // side 0, so at step 1024 the curves add no displacement. At step 0 the side value gives 512 *
    // 0.03125 = 16 units.
    curve(moxalogo_curve_depth, {0, 0, 0.17, 0.15, 1, 0.8}, 512, 1024);
    curve(moxalogo_curve_turn, {0, 0, 0.77, 0.35, 1, 0.8}, 1.5707963265, 0);
    curve(moxalogo_curve_side, {0, 0, 0.77, 0.35, 1, 0.8}, -512, 0);
}
