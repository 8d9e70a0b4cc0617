// picture_choice.h: the picture sources' lists of registered pictures and their choices.
//
// A picture source keeps one module-wide list of pictures that other owners registered in
// the picture registry (gfx/imgcache.h): collected at message 13 and, in some modules,
// grown by message 14; never shortened. Each deck holds a choice, a signed number:
// 0 .. count - 1 names a list entry, -1, -2, -3, -4 the previous frame of deck 0, 1, 2, 3.
// The kit gives what every picture source repeats around that choice: the list and its
// filters, the picture a choice stands for at a render, the choice written to and read from
// a state line (as the picture's registered name, or as a number), and the steps of the
// picture keys and of the panels' "prev" and "next" buttons.
//
// Rules all of it keeps:
// - A choice at or beyond the list's count names no picture: it selects nothing, as an empty
//   list does, and is written with the name the registry gives an unregistered picture,
//   "unknown".
// - A name read back from a state line arrives lower-cased, while registry names compare
//   exactly; a name is therefore looked up exactly first and then without regard to case,
//   so that a picture whose name holds capitals is found again.
// - Nothing divides by the count: the "next" button leaves a choice as it is while the
//   list is empty.
//
// Threads: the list is written on the core thread only (messages 13 and 14); a render may
// read it at the same time, and sees either the old count or the new count with its entry
// in place. Everything else keeps no state.
#pragma once

#include <atomic>
#include <cstdint>

struct module_msg;
struct picture;

// The largest list a module may keep.
constexpr int32_t source_picture_list_max = 1024;

// A module-wide picture list. Define it with the module's cap, which stays fixed:
//     source_picture_list mtadist_pictures{.cap = 128};
struct source_picture_list {
    picture *entries[source_picture_list_max] = {};
    std::atomic<int32_t> count{0}; // entries in use; grows after the entry is stored
    int32_t cap = 0;               // the module's limit, at most source_picture_list_max
};

// A module's own test of a picture (frame-sized, at least some size, ...); null accepts all.
using source_picture_accept = bool (*)(const picture &pic);

// Message 13: appends, in registry order, the registered pictures whose owner tag differs
// from own_tag that are 32-bit with pixels and pass accept, while the list holds fewer
// than its cap; the rest are skipped. The list is not emptied first.
void source_picture_list_collect(source_picture_list &list, const char *own_tag,
                                 source_picture_accept accept = nullptr);

// Message 14: appends pic when it is 32-bit with pixels, passes accept and the list has
// room; true when it did.
bool source_picture_list_append(source_picture_list &list, picture *pic, source_picture_accept accept = nullptr);

// The number of entries.
int32_t source_picture_count(const source_picture_list &list);

// The entry a choice names; null for a negative choice and one at or beyond the count.
picture *source_choice_entry(const source_picture_list &list, int32_t choice);

// The position of pic in the list (its first), or -1.
int32_t source_picture_index(const source_picture_list &list, const picture *pic);

// Message 4: fills out with the picture that the choice of the deck in row stands for,
// through deck_picture_select (faders/maps.h): a list entry for 0 .. count - 1 (pixels
// shared), the previous frame of deck 0 .. 3 for -1 .. -4, which also marks that the row
// uses that deck. False, drawing nothing, for the row's own deck, for a choice at or beyond
// the count (so with every choice of 0 or more on an empty list), below -4, and for a
// picture without pixels.
bool source_choice_select(uint32_t row, int32_t choice, const source_picture_list &list, picture &out);

// ---- Steps ------------------------------------------------------------------------------

// value raised to -4, then lowered to count - 1: every value from -4 up gives -1 on an empty
// list.
int32_t source_choice_clamp(int32_t value, int32_t count);

// The picture keys: one on, wrapping to -4 when the choice then equals the count; one back,
// wrapping to count - 1 when it falls below -4. So the keys cycle -4 .. count - 1; on an
// empty list a choice of 0 or more only climbs (it never equals the count 0).
int32_t source_choice_up(int32_t choice, int32_t count);
int32_t source_choice_down(int32_t choice, int32_t count);

// The keys of a source that shows two pictures: Q / W step the first back / on, A / S the
// second, Z / X step the first and give the second the same choice. True when the key was
// one of these six (the choices then changed as said); other keys change nothing.
bool source_choice_pair_key(int key, int32_t &first, int32_t &second, int32_t count);

// The panels' buttons: "prev" gives choice - 1, or count - 1 when that is below 0 (also from
// a deck choice); "next" gives (choice + 1) rem count, the remainder taking the sign of the
// dividend (a deck choice steps towards 0), and leaves the choice as it is while the list is
// empty.
int32_t source_choice_prev(int32_t choice, int32_t count);
int32_t source_choice_next(int32_t choice, int32_t count);

// ---- State lines ------------------------------------------------------------------------

// Message 5: "key,%s" with the registered name of the chosen entry ("unknown" when the
// choice names none) for a choice of 0 or more, "key,%d" for a negative one.
void source_choice_write(const module_msg *msg, const char *key, int32_t choice, const source_picture_list &list);

// The registered picture named name: the entry of exactly that name (imgcache_find), else
// the first entry whose name equals it when letter case is ignored, marked used as well;
// null when there is none.
picture *source_picture_find(const char *name);

// Message 6, the common rule: a value that is an integer text (an optional '-' and digits
// only; the empty text counts as 0) sets the choice to it clamped by source_choice_clamp.
// Any other value is a picture name: the choice becomes the list position of the picture of
// that name (source_picture_find); when there is no such picture, or it is not in the list,
// the choice stays and not_found (a format with one %s, "Picmaze: image %s not found") is
// logged with the value. True when the choice was set.
bool source_choice_read(const char *value, const source_picture_list &list, int32_t &choice,
                        const char *not_found);

// The sources that choose from their own list only, without deck frames (rotozoom, picliner).
// Message 5: "key,%s" with the registered name of the entry the choice names; "unknown" for
// a choice outside the list (negative ones too) or an entry the registry does not hold.
void source_list_choice_write(const module_msg *msg, const char *key, int32_t choice, const source_picture_list &list);

// Message 6: the choice becomes the list position of the picture named value
// (source_picture_find); a picture registered outside the list changes nothing and logs
// nothing. A name no picture has is logged with not_found and the value then read as a
// decimal number, which becomes the choice when it lies in 0 .. count - 1. True when the
// choice was set.
bool source_list_choice_read(const char *value, const source_picture_list &list, int32_t &choice,
                             const char *not_found);
