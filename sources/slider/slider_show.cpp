// The slider's show clock (message 2): the slot and positions of the moment, the random
// deal, and the current and next pictures loaded and fitted to the frame width.
#include "sources/slider/slider.h"

#include "core/frames.h"
#include "core/memory.h"
#include "gfx/held_block.h"
#include "gfx/picture_load.h"
#include "gfx/scale.h"
#include "gfx/tga.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>

namespace {

// a mod b into 0..b - 1 for b >= 1, also for a negative a.
int64_t true_mod(int64_t a, int64_t b)
{
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

void record_empty(picture &pic, int32_t &index, bool release)
{
    if (release && pic.pixels)
        picture_free(&pic);
    pic = {};
    index = -1;
}

// The table index shown at position p (0..count - 1) of the bank for the deck row: the
// entry itself in list order, its order entry of the row in random order.
int32_t shown_at(const slider_bank &b, int32_t p, uint32_t row)
{
    const int32_t entry = b.first + p;
    if (b.rand && row < slider_order_rows)
        return slider_pictures.entries[entry].order[row];
    return entry;
}

// Every position but keep gets a picture of the bank drawn with the runtime's generator;
// any of the bank's pictures can be drawn, the last one included.
void deal(const slider_bank &b, int32_t keep, uint32_t row)
{
    for (int32_t p = 0; p < b.count; ++p)
        if (p != keep)
            slider_pictures.entries[b.first + p].order[row] = b.first + sys_rand() % b.count;
}

// The blocks of pictures released during a time step (both records at most), held for the
// loads of the same step; released at the step's end when no load took them.
struct spare_blocks {
    picture held[2]{};
    spare_blocks() = default;
    spare_blocks(const spare_blocks &) = delete;
    spare_blocks &operator=(const spare_blocks &) = delete;
    ~spare_blocks()
    {
        for (picture &pic : held)
            if (pic.pixels)
                picture_free(&pic);
    }
    // Takes a record's pixels (a record without pixels gives nothing).
    void keep(picture &pic)
    {
        picture &slot = held[0].pixels ? held[1] : held[0];
        if (slot.pixels)
            picture_free(&slot);
        slot = pic;
        pic = {};
    }
    // A held block of exactly bytes bytes, handed over, or null.
    uint8_t *take(int64_t bytes)
    {
        for (picture &pic : held)
            if (pic.pixels && pic.type == 2 && int64_t{4} * pic.width * pic.height == bytes) {
                uint8_t *block = pic.pixels;
                pic = {};
                return block;
            }
        return nullptr;
    }
};

// Empties a record, its pixels kept among the spare blocks.
void record_to_spare(picture &pic, int32_t &index, spare_blocks &spare)
{
    if (pic.pixels)
        spare.keep(pic);
    record_empty(pic, index, true);
}

// The blocks that every deck's loads decode into, kept from load to load, so that a slot
// change decodes into memory the first loads mapped instead of pages the system must map
// afresh. Time steps run one at a time on the core thread, so the decks share them.
decode_blocks load_blocks;

// The block of bytes bytes for a fitted picture: a spare block of exactly that size (a slot
// change that releases a picture and loads one of the same size then maps no new pages for
// it), else a new counted one; null when memory ran out or bytes is too large.
uint8_t *fitted_block(int64_t bytes, spare_blocks &spare)
{
    uint8_t *block = spare.take(bytes);
    if (!block && bytes <= INT32_MAX)
        alloc_mem(&block, static_cast<int32_t>(bytes), 1);
    return block;
}

// Row r of a stored picture with A bytes 0, for the fit.
void stored_row(const void *stored, int32_t r, uint32_t *out)
{
    tga_stored_row(*static_cast<const tga_stored *>(stored), r, out, false);
}

// The bytes of the block that picture_fit_stored fits a stored picture into.
int64_t stored_fit_bytes(const tga_stored &stored)
{
    const int32_t W = render_size.width, H = render_size.height;
    const bool whole = stored.width == W && stored.height == H;
    return int64_t{4} * W * (whole ? H : img_fit_width_height(stored.width, stored.height));
}

// Fits a TGA picture read into the held blocks straight from its stored rows into block (of
// stored_fit_bytes), without decoding it whole first: the same bytes as decoding, widening
// and fitting it. A picture of the frame's size, which the fit leaves as decoded, is decoded
// into the block. False, with pic empty, when there is no block.
bool picture_fit_stored(picture &pic, const tga_stored &stored, uint8_t *block)
{
    const int32_t W = render_size.width, H = render_size.height;
    const bool whole = stored.width == W && stored.height == H;
    if (!block)
        return false;
    if (whole) {
        auto *px = reinterpret_cast<uint32_t *>(block);
        for (int32_t r = 0; r < H; ++r)
            tga_stored_row(stored, r, px + int64_t{r} * W, true);
        pic = {};
        pic.pixels = block;
        pic.width = W;
        pic.height = H;
        pic.type = 2;
        pic.alpha_kind = stored.keep_alpha && stored.image_type == 2 && stored.depth == 32 ? 2 : 0;
    } else {
        img_fit_width_rows(stored.width, stored.height, stored_row, &stored, block, &pic);
    }
    return true;
}

// Loads table entry g into pic at the frame width; false, with pic empty, when any stage
// leaves it without pixels or not fitting the frame. A TGA picture is fitted from its stored
// bytes (picture_fit_stored), or, given wait, only read and checked: its fit then waits in
// *wait with pic empty; or, given wait and in_parts, when taller than the frame, pic gets
// its block and fields and *wait what its rows are fitted from (none fitted yet). Others are
// decoded into the held blocks and fitted from there into a block of pic's own.
bool picture_fit_load(picture &pic, int32_t g, spare_blocks &spare, slider_unfitted *wait = nullptr,
                      bool in_parts = false)
{
    pic = {};
    const char *path = slider_pictures.entries[g].path;
    tga_stored stored;
    const int read = picture_load_stored(path, &stored, &load_blocks);
    if (read == 1)
        return false;
    // Rows of two pixels at least let every sample take its right and lower neighbours.
    if (read == 0 && stored.width >= 2 && stored.height >= 2) {
        const int64_t bytes = stored_fit_bytes(stored);
        // What is left to fit comes from the file's bytes, which leave the decode blocks
        // with the record.
        auto take_bytes = [&] {
            *wait = {};
            wait->stored = stored;
            wait->size = load_blocks.file.size;
            wait->bytes = load_blocks.file.take();
        };
        if (in_parts && img_fit_width_height(stored.width, stored.height) > render_size.height) {
            // A picture taller than the frame: its block now, its rows in parts.
            uint8_t *block = fitted_block(bytes, spare);
            if (!block)
                return false;
            img_fit_width_rows_fields(stored.width, stored.height, block, &pic);
            take_bytes();
            return true;
        }
        if (wait && !in_parts) {
            // The fit waits, with a block released in this step that it can take.
            take_bytes();
            if ((wait->block = spare.take(bytes)))
                wait->block_size = bytes;
            return true;
        }
        return picture_fit_stored(pic, stored, fitted_block(bytes, spare));
    }
    picture decoded{};
    if (read == 0 ? picture_decode_stored(path, stored, &decoded, &load_blocks) != 0
                  : picture_load_held(path, &decoded, &load_blocks) != 0)
        return false;
    held_block *decoded_in = &load_blocks.pixels;
    if (decoded.type == 1) {
        // The file's bytes are spent once the picture is decoded: their block takes the
        // 32-bit pixels of an 8-bit picture.
        uint8_t *wide = load_blocks.file.at_least(int64_t{4} * decoded.width * decoded.height);
        if (!wide)
            return false;
        img_grey_to_rgba_into(&decoded, reinterpret_cast<uint32_t *>(wide));
        decoded.pixels = wide;
        decoded.type = 2;
        decoded_in = &load_blocks.file;
    }
    if (decoded.type != 2)
        return false;
    const int64_t fitted = img_fit_width_bytes(&decoded);
    if (fitted == 0) {
        // Already the frame's size: the record takes the decoded block itself.
        pic = decoded;
        pic.pixels = decoded_in->take();
        mem_usage.fetch_add(int64_t{4} * pic.width * pic.height);
    } else if (uint8_t *block = fitted_block(fitted, spare)) {
        img_fit_width_from(&decoded, block, &pic);
    }
    const bool fits = pic.pixels && pic.type == 2 && pic.width == render_size.width &&
                      pic.height >= render_size.height;
    if (!fits) {
        if (pic.pixels)
            picture_free(&pic);
        pic = {};
    }
    return fits;
}

// Lets go of a waiting fit, releasing its blocks; with release false (a copied state, whose
// blocks belong to the deck it came from) it is only forgotten.
void unfitted_drop(slider_unfitted &wait, bool release)
{
    if (release) {
        std::free(wait.bytes);
        if (wait.block) {
            std::free(wait.block);
            mem_usage.fetch_sub(wait.block_size);
        }
    }
    wait = {};
}

// The same within a time step, where the decode blocks may be touched: the file's bytes go
// back to them when larger than theirs, so that later loads map no new pages for them.
void unfitted_return(slider_unfitted &wait)
{
    if (wait.bytes && wait.size > load_blocks.file.size) {
        load_blocks.file.adopt(wait.bytes, wait.size);
        wait.bytes = nullptr;
    }
    unfitted_drop(wait, true);
}

// Empties next, a waiting fit with it.
void next_empty(slider_state &st, bool release)
{
    record_empty(st.next, st.next_index, release);
    unfitted_drop(st.next_unfitted, release);
}

// Empties next, its pixels kept among the spare blocks.
void next_to_spare(slider_state &st, spare_blocks &spare)
{
    record_to_spare(st.next, st.next_index, spare);
    unfitted_return(st.next_unfitted);
}

// Fits the next picture whose fit the last step left waiting; when no block can be had,
// next is emptied (the step loads it again).
void next_fit_waiting(slider_state &st, spare_blocks &spare)
{
    slider_unfitted &wait = st.next_unfitted;
    const int64_t bytes = stored_fit_bytes(wait.stored);
    // The block kept for it fits unless the render size changed since.
    uint8_t *block = wait.block && wait.block_size == bytes ? wait.block : nullptr;
    if (block)
        wait.block = nullptr;
    else
        block = fitted_block(bytes, spare);
    const bool fitted = picture_fit_stored(st.next, wait.stored, block);
    unfitted_return(wait);
    if (!fitted)
        next_empty(st, true);
}

// Empties current, a fit in parts with it.
void current_empty(slider_state &st, bool release)
{
    record_empty(st.current, st.current_index, release);
    unfitted_drop(st.current_unfitted, release);
}

// Empties current, its pixels kept among the spare blocks.
void current_to_spare(slider_state &st, spare_blocks &spare)
{
    record_to_spare(st.current, st.current_index, spare);
    unfitted_return(st.current_unfitted);
}

// Goes on fitting a current picture fitted in parts. Its fitted rows are one run, which
// grows to hold every row a render may show before the next step (the scrolled rows of this
// phase and the centred ones: the scroll mode may change before the render) and half a
// frame's rows more, downwards first, so that the fit ends within a few steps.
void current_fit_rows(slider_state &st)
{
    slider_unfitted &part = st.current_unfitted;
    if (!part.bytes)
        return;
    const int32_t H = render_size.height, height = st.current.height;
    const tga_stored &stored = part.stored;
    if (st.current.width != render_size.width || height != img_fit_width_height(stored.width, stored.height)) {
        // The render size changed under the picture: its rows can no longer be fitted into
        // its block; the next step loads it again.
        current_empty(st, true);
        return;
    }
    const int32_t scrolled = slider_first_row(st, height, true, true);
    const int32_t centred = slider_first_row(st, height, false, true);
    const int32_t shown_from = std::min(scrolled, centred);
    const int32_t shown_to = std::min(height, std::max(scrolled, centred) + H);
    if (part.rows_from == part.rows_to)
        part.rows_from = part.rows_to = shown_from; // nothing fitted yet
    const int32_t more = std::max(H / 2, 1);
    int32_t from = std::min(shown_from, part.rows_from), to = std::max(shown_to, part.rows_to);
    if (part.rows_to < height)
        to = std::max(to, std::min(height, part.rows_to + more));
    else
        from = std::min(from, std::max(0, part.rows_from - more));
    img_fit_width_rows_part(stored.width, stored.height, stored_row, &stored, st.current.pixels, from, part.rows_from);
    img_fit_width_rows_part(stored.width, stored.height, stored_row, &stored, st.current.pixels, part.rows_to, to);
    part.rows_from = from;
    part.rows_to = to;
    if (from == 0 && to == height)
        unfitted_return(part);
}

} // namespace

void slider_records_empty(slider_state &st, bool release)
{
    current_empty(st, release);
    next_empty(st, release);
    st.holder = nullptr;
}

void slider_reset_instance(slider_state &st)
{
    if (st.holder == &st)
        slider_records_empty(st, true);
}

void slider_bank_start(slider_state &st, int32_t bank)
{
    slider_records_empty(st, true);
    st.bank = bank;
    st.time = 0;
    st.paused = 0;
}

void slider_time_step(slider_state &st, uint32_t row, int32_t ms)
{
    if (!slider_bank_playable(st.bank))
        return;
    // Whatever the records hold from here on, this state loaded it (a swap may have moved
    // the state into this buffer since its last step).
    st.holder = &st;
    const slider_bank &b = slider_banks[st.bank];
    const int64_t slot = static_cast<int64_t>(b.still_ms) + b.cross_ms;
    const int64_t cycle = slot * b.count;

    if (!st.paused)
        st.time = static_cast<int32_t>(true_mod(static_cast<int64_t>(st.time) + ms + st.speed_offset, cycle));
    // A "time" line may have set any value while paused: the slot is taken from its place
    // in the cycle.
    const int64_t t = true_mod(st.time, cycle);
    st.phase = static_cast<int32_t>(t % slot);
    st.still_ms = b.still_ms;
    st.cross_ms = b.cross_ms;
    const auto p = static_cast<int32_t>(true_mod(t / slot + st.position_offset, b.count));
    const int32_t p1 = (p + 1) % b.count;

    // A picture released in this step leaves its block to a picture loaded after it, most
    // often of the same size.
    spare_blocks spare;
    const int32_t g = shown_at(b, p, row);
    if (b.rand && row < slider_order_rows && g != st.current_index && st.phase < b.cross_ms) {
        deal(b, p, row);
        next_to_spare(st, spare);
    }
    const int32_t g1 = shown_at(b, p1, row);
    if (st.next_unfitted.bytes)
        next_fit_waiting(st, spare);

    if (st.next_index != -1 && st.next_index == g && st.current_index != g) {
        // The show moved on by one position: the next picture becomes the current one.
        current_to_spare(st, spare);
        st.current = st.next;
        st.current_index = st.next_index;
        st.next = {};
        st.next_index = -1;
    } else if (g != st.current_index) {
        current_to_spare(st, spare);
        if (!picture_fit_load(st.current, g, spare, &st.current_unfitted, true))
            return;
        st.current_index = g;
    }
    current_fit_rows(st);
    if (st.next_index != g1) {
        next_to_spare(st, spare);
        // Before the cross time the render shows the current picture alone: the next one's
        // fit can wait for the next step.
        if (!picture_fit_load(st.next, g1, spare, st.phase < st.still_ms ? &st.next_unfitted : nullptr))
            return;
        st.next_index = g1;
    }
}

void slider_rows_swap(uint32_t a, uint32_t b)
{
    if (a >= slider_order_rows || b >= slider_order_rows || a == b)
        return;
    for (int32_t i = 0; i < slider_pictures.count; ++i) {
        int32_t *order = slider_pictures.entries[i].order;
        const int32_t kept = order[a];
        order[a] = order[b];
        order[b] = kept;
    }
}
