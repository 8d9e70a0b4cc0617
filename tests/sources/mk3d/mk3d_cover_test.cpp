// Object 2's textured pass worked out before object 1 is drawn: the frames are those of the
// objects drawn one after the other, also where that order must hold (one model for both
// objects, object 2 textured with the deck's own frame).
#include "gfx/tables.h"
#include "tests/sources/mk3d/mk3d_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t cover_w = 120, cover_h = 90;

// Frames 4, 8, ... of a deck on row 1 with the given lines, drawn with or without the cover
// worked out ahead.
std::vector<std::vector<uint32_t>> cover_frames(const std::vector<std::string> &lines, bool ahead)
{
    mk3d_cover_ahead = ahead;
    mk3d_world world;
    world.env.resize(cover_w, cover_h);
    world.pictures.resize();
    world.pictures.add("grain.tga", "browser", 23, 17,
                       [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x * 9 + y * 5000 + 77); });
    world.pictures.add("rings.tga", "browser", 31, 29,
                       [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>((x * x + y * y) * 4111); });
    world.list("a.3d\nb.3d\n", {"a.3d", "b.3d"});
    source_deck deck(world.env, mk3d_proc, 1);
    deck.load("mk-3d");
    deck.send(module_msg_all_loaded);
    deck.reset();
    deck.read_lines({"pos_z,6000", "pos_z2,9000", "pos_x2,40", "model_tmap,1", "model_flat,1", "model_dots,1",
                     "model_txt,0", "model2_tmap,1", "model2_flat,1", "model2_on,1", "model2_dots,1", "model2_txt,1",
                     "merge_on,1", "merge_dots,1", "rot_yadd,1700", "rot_xadd2,-2300", "model_flat_level,90",
                     "model2_flat_level,200"});
    deck.read_lines(lines);
    std::vector<std::vector<uint32_t>> frames;
    for (int32_t t = 40; t <= 480; t += 40) {
        world.env.set_clock(t);
        deck.render();
        if (t % 160 == 0) {
            std::vector<uint32_t> f;
            for (int32_t y = 0; y < cover_h; ++y)
                for (int32_t x = 0; x < cover_w; ++x)
                    f.push_back(deck.pixel(x, y));
            frames.push_back(f);
        }
    }
    mk3d_cover_ahead = true;
    return frames;
}

TEST(Mk3dCover, FramesAsWithTheObjectsDrawnOneAfterTheOther)
{
    gfxlib_init(false);
    coltab_fill_default();
    const std::vector<std::string> cases[] = {
        {"model,0", "model2,1"},
        {"model,0", "model2,1", "render2_effect,4", "render2_effect_level,60", "render_effect,3",
         "render_effect_level,2", "keep_bg,1", "clear_bg,0", "levels,230"},
        {"model,1", "model2,0", "show_effect_obj2,1", "obj_morph,1", "obj2_morph,1", "obj2_morph_type,1"},
        // One model for both, each deformed its own way: object 2 must not deform first.
        {"model,1", "model2,1", "obj_morph,1", "obj2_morph,1", "obj2_morph_type,1", "obj2_morph_speed,900"},
        // Object 2 textured with the deck's own frame (row 1): it must show object 1.
        {"model,0", "model2,1", "model2_txt,-2"},
    };
    for (const auto &lines : cases) {
        const auto ahead = cover_frames(lines, true), in_order = cover_frames(lines, false);
        ASSERT_EQ(ahead.size(), in_order.size());
        for (size_t i = 0; i < ahead.size(); ++i)
            EXPECT_EQ(ahead[i], in_order[i]) << lines[0] << " " << lines[1] << " " << lines.size() << ", frame " << i;
    }
}

} // namespace
