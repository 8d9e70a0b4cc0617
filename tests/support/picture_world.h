// picture_world: what a picture source finds around it in a test.
//
// While it lives: the picture registry starts and ends empty; add() makes 32-bit (or 8-bit)
// pictures whose pixels come from a function of (x, y) and registers them under a name and
// an owner tag; the previous frames of decks 0..3 that deck_picture_select hands out
// (deck_image_buffers[4..7]) are frames of the render size of the moment, filled with
// deck_fill(d) = 0xFF000000 | (d + 1) * 0x00111111 unless a test fills them otherwise; and
// the deck-usage marks that deck_picture_select sets go into uses(). Create it after the
// source_env (it takes the render size then) and call resize() after env.resize().
#pragma once

#include "gfx/picture.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class picture_world {
public:
    picture_world();
    ~picture_world();
    picture_world(const picture_world &) = delete;
    picture_world &operator=(const picture_world &) = delete;

    using pixel_fn = std::function<uint32_t(int32_t x, int32_t y)>;

    // A picture of w x h whose pixel (x, y) is pixel(x, y) (an 8-bit picture takes its low
    // byte), registered as name by owner unless name is null. Lives as long as the world.
    picture *add(const char *name, const char *owner, int32_t w, int32_t h, const pixel_fn &pixel, uint8_t type = 2);
    picture *add(const char *name, const char *owner, int32_t w, int32_t h, uint32_t fill, uint8_t type = 2);

    // The previous frame of deck 0..3 (render size, one spare row).
    uint32_t *deck_frame(int deck) { return deck_frames_[static_cast<size_t>(deck)].data(); }
    static uint32_t deck_fill(int deck) { return 0xFF000000u | static_cast<uint32_t>(deck + 1) * 0x00111111u; }

    // The mark [row][deck]: the source on deck row row took deck's previous frame.
    uint8_t uses(int row, int deck) const { return uses_[row][deck]; }
    void clear_uses();

    // The deck frames made again at the render size of the moment, filled as at the start.
    void resize();

private:
    std::deque<picture> pictures_;
    std::vector<uint32_t> deck_frames_[4];
    uint32_t *saved_frames_[4] = {};
    uint8_t uses_[4][4] = {};
};
