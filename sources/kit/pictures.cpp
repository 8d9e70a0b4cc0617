// A module's list of pictures, taken from the picture registry.
#include "sources/kit/kit.h"

#include "gfx/imgcache.h"
#include "gfx/picture.h"

namespace {

// Filters candidate pictures and stores the accepted ones in an array the caller owns. Both public
// functions use the same test, write at index count and return the new count, which the caller
// must keep for the next call.
bool takes(const picture *pic, source_picture_test accept)
{
    return pic && pic->type == 2 && pic->pixels && (!accept || accept(*pic));
}

} // namespace

int32_t source_pictures_collect(std::span<picture *> list, int32_t count, const char *own_tag,
                                source_picture_test accept)
{
    const int others = imgcache_count_except(own_tag);
    // A rejected picture takes no slot: from count 3, the next accepted one lands at index 3.
    for (int n = 0; n < others && count >= 0 && static_cast<size_t>(count) < list.size(); ++n) {
        picture *pic = imgcache_get_nth_except(n, own_tag);
        if (takes(pic, accept))
            list[static_cast<size_t>(count++)] = pic;
    }
    return count;
}

int32_t source_picture_append(std::span<picture *> list, int32_t count, picture *pic, source_picture_test accept)
{
    if (count < 0 || static_cast<size_t>(count) >= list.size() || !takes(pic, accept))
        return count;
    list[static_cast<size_t>(count)] = pic;
    return count + 1;
}
