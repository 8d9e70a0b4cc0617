// What the picblur tests share: a data tree with list files and pictures, the configuration
// key of the folder, and decks of the picblur source.
#pragma once

#include "codecs/gifmaker.h"
#include "core/config.h"
#include "gfx/imgcache.h"
#include "gfx/scale.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picblur/picblur.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A 24-bit TGA of w x h whose pixel (x, y) is colour(x, y) as 0x00RRGGBB (rows stored bottom
// up, as the reader expects).
inline std::vector<uint8_t> picblur_tga(uint16_t w, uint16_t h, const std::function<uint32_t(int, int)> &colour)
{
    std::vector<uint8_t> body;
    body.reserve(static_cast<size_t>(w) * h * 3);
    for (int r = h - 1; r >= 0; --r)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, r);
            body.insert(body.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
        }
    return tga_file(2, 24, w, h, body);
}

inline std::vector<uint8_t> picblur_flat_tga(uint16_t w, uint16_t h, uint32_t colour)
{
    return picblur_tga(w, h, [colour](int, int) { return colour; });
}

// An 8-bit grey TGA of one level.
inline std::vector<uint8_t> picblur_grey_tga(uint16_t w, uint16_t h, uint8_t level)
{
    return tga_file(3, 8, w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, level));
}

// Writes an animation of frames flat colours (0x00RRGGBB), w x h, at the relative path of
// the current folder (the data tree's); its folder must exist.
inline bool picblur_write_gif(const std::string &path, int32_t w, int32_t h, const std::vector<uint32_t> &colours)
{
    gifmaker_begin(w, h, 0);
    for (uint32_t c : colours) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFF000000u | c);
        gifmaker_add_frame(reinterpret_cast<const uint8_t *>(px.data()), 10);
    }
    return gifmaker_save(path.c_str()) == 1;
}

class PicblurTest : public ::testing::Test {
protected:
    explicit PicblurTest(int32_t w = 64, int32_t h = 48) : env(w, h) {}
    void SetUp() override
    {
        saved_config_ = config_table;
        coltab_fill_default();
        gfxlib_bilinear_weights_fill();
        imgcache_reset();
    }
    void TearDown() override
    {
        picblur_forget();
        picblur_frames_free();
        imgcache_reset();
        config_table = saved_config_;
    }

    // "picblur_dir" set to dir (the lists then lie in pictures\<dir>\).
    static void folder(const std::string &dir) { config_add_line(("picblur_dir=" + dir).c_str()); }

    // Message 0 to the first deck, then message 1 to every deck.
    void start(std::initializer_list<source_deck *> decks)
    {
        ASSERT_TRUE(decks.size() > 0);
        ASSERT_TRUE((*decks.begin())->load("picblur"));
        for (source_deck *d : decks)
            d->reset();
    }
    void start() { start({&deck}); }

    static int32_t count() { return picblur_count.load(); }
    static picblur_entry &entry(int32_t i) { return picblur_entries[i]; }
    // The index of the first entry named name, or -1.
    static int32_t find(const char *name)
    {
        for (int32_t i = 0; i < count(); ++i)
            if (std::string(picblur_entries[i].name) == name)
                return i;
        return -1;
    }
    picblur_state &inst(source_deck &d) { return d.instance_as<picblur_state>(); }
    picblur_state &inst() { return inst(deck); }

    source_env env;
    source_data_tree tree;
    source_deck deck{env, picblur_proc, 0};

private:
    config_store saved_config_;
};
