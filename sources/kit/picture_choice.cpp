// The picture sources' picture lists and the choices that name their entries.
#include "sources/kit/picture_choice.h"

#include "core/fields.h"
#include "core/log.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

// Bounds the cap before it becomes a span size: a negative cap gives 0 slots instead of wrapping
// to a huge size_t.
int32_t room(const source_picture_list &list)
{
    return std::clamp(list.cap, 0, source_picture_list_max);
}

// Equal when letter case is ignored (ASCII letters only, as the state lines lower them).
bool same_name_any_case(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (char_lower(static_cast<unsigned char>(*a)) != char_lower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the first terminator, so names match only if both end here: "abc" against
    // "abcd" compares '\0' with 'd' and fails.
    return *a == *b;
}

} // namespace

void source_picture_list_collect(source_picture_list &list, const char *own_tag, source_picture_accept accept)
{
    const int32_t before = list.count.load(std::memory_order_relaxed);
    const std::span<picture *> slots(list.entries, static_cast<size_t>(room(list)));
    const int32_t after = source_pictures_collect(slots, before, own_tag, accept);
    // The release store comes after the entries are written and pairs with the acquire load in
    // source_picture_count, so a reader that sees the new count also sees the pictures below it.
    list.count.store(after, std::memory_order_release);
}

bool source_picture_list_append(source_picture_list &list, picture *pic, source_picture_accept accept)
{
    const int32_t before = list.count.load(std::memory_order_relaxed);
    const std::span<picture *> slots(list.entries, static_cast<size_t>(room(list)));
    const int32_t after = source_picture_append(slots, before, pic, accept);
    list.count.store(after, std::memory_order_release);
    // A refused picture leaves the count as it was, which is how the refusal is told.
    return after != before;
}

int32_t source_picture_count(const source_picture_list &list)
{
    return list.count.load(std::memory_order_acquire);
}

picture *source_choice_entry(const source_picture_list &list, int32_t choice)
{
    // Negative choices name no list entry and give null, as do numbers at or past the count.
    return choice >= 0 && choice < source_picture_count(list) ? list.entries[choice] : nullptr;
}

int32_t source_picture_index(const source_picture_list &list, const picture *pic)
{
    const int32_t count = source_picture_count(list);
    for (int32_t i = 0; pic && i < count; ++i)
        if (list.entries[i] == pic)
            return i;
    return -1;
}

// The choice goes to deck_picture_select even when it has no entry, with given as 0. True promises
// the caller pixels and a positive size in out.
bool source_choice_select(uint32_t row, int32_t choice, const source_picture_list &list, picture &out)
{
    const picture *entry = source_choice_entry(list, choice);
    const int given = entry ? 1 : 0;
    if (!deck_picture_select(static_cast<int32_t>(row), choice, &out, entry, given))
        return false;
    return out.pixels != nullptr && out.width > 0 && out.height > 0;
}

int32_t source_choice_clamp(int32_t value, int32_t count)
{
    if (value < -4)
        value = -4;
    // Applied after the lower bound, so an empty list ends at -1 at most; with 5 entries, 7
    // becomes 4 and -9 becomes -4.
    if (value > count - 1)
        value = count - 1;
    return value;
}

int32_t source_choice_up(int32_t choice, int32_t count)
{
    ++choice;
    // The cycle runs -4..count - 1, so with 3 entries 2 steps to -4 and -1 steps to 0.
    return choice == count ? -4 : choice;
}

int32_t source_choice_down(int32_t choice, int32_t count)
{
    --choice;
    return choice < -4 ? count - 1 : choice;
}

bool source_choice_pair_key(int key, int32_t &first, int32_t &second, int32_t count)
{
    switch (key) {
    case 'Q': first = source_choice_down(first, count); return true;
    case 'W': first = source_choice_up(first, count); return true;
    case 'A': second = source_choice_down(second, count); return true;
    case 'S': second = source_choice_up(second, count); return true;
    // Both choices take the step counted from first; the old value of second is lost.
    case 'Z': first = second = source_choice_down(first, count); return true;
    case 'X': first = second = source_choice_up(first, count); return true;
    default: return false;
    }
}

int32_t source_choice_prev(int32_t choice, int32_t count)
{
    --choice;
    // Stays among the list's entries, without the negative choices; an empty list gives -1, which
    // source_choice_entry turns into null.
    return choice < 0 ? count - 1 : choice;
}

int32_t source_choice_next(int32_t choice, int32_t count)
{
    // The count test keeps the remainder from dividing by 0; an empty list leaves the choice
    // alone.
    return count > 0 ? (choice + 1) % count : choice;
}

void source_choice_write(const module_msg *msg, const char *key, int32_t choice, const source_picture_list &list)
{
    // Negative choices have no picture to name, so they are stored as numbers, which
    // source_choice_read recognises with str_is_int.
    if (choice < 0)
        source_line_write(msg, "%s,%d", key, choice);
    else
        source_line_write(msg, "%s,%s", key, imgcache_name_of(source_choice_entry(list, choice)));
}

picture *source_picture_find(const char *name)
{
    if (!name)
        return nullptr;
    // The exact name wins over one that differs only in case; the scan runs only when it is
    // missing.
    if (picture *exact = imgcache_find(name))
        return exact;
    const int count = imgcache_count();
    for (int i = 0; i < count; ++i) {
        const char *registered = imgcache_name_of(imgcache_get(i));
        if (same_name_any_case(registered, name))
            return imgcache_find(registered); // marks that entry used
    }
    return nullptr;
}

bool source_choice_read(const char *value, const source_picture_list &list, int32_t &choice, const char *not_found)
{
    // Numbers are tested first, so a picture whose whole name is an integer cannot be chosen by
    // name here. Out-of-range numbers are clamped: "9" with 5 entries stores 4.
    if (str_is_int(value)) {
        choice = source_choice_clamp(str_to_int(value), source_picture_count(list));
        return true;
    }
    const int32_t index = source_picture_index(list, source_picture_find(value));
    if (index < 0) {
        log_format(not_found, value);
        return false;
    }
    choice = index;
    return true;
}

void source_list_choice_write(const module_msg *msg, const char *key, int32_t choice, const source_picture_list &list)
{
    const picture *pic = source_choice_entry(list, choice);
    source_line_write(msg, "%s,%s", key, pic ? imgcache_name_of(pic) : "unknown");
}

bool source_list_choice_read(const char *value, const source_picture_list &list, int32_t &choice,
                             const char *not_found)
{
    if (picture *pic = source_picture_find(value)) {
        const int32_t index = source_picture_index(list, pic);
        // A registered picture outside this list is refused without a log line or a try as a
        // number.
        if (index < 0)
            return false;
        choice = index;
        return true;
    }
    log_format(not_found, value ? value : "");
    const int32_t n = value ? str_to_int(value) : 0;
    // Unlike source_choice_read, this refuses a number outside the list instead of clamping it,
    // and choice keeps its value.
    if (n < 0 || n >= source_picture_count(list))
        return false;
    choice = n;
    return true;
}
