// The picture registry: a fixed table of entries that only grows.
#include "gfx/imgcache.h"

#include "core/log.h"
#include "core/memory.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "platform/platform.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int max_entries = 512;
constexpr int thumb_w = 32, thumb_h = 24;

struct imgcache_entry {
    picture *image;    // the registered record itself
    picture thumbnail; // 32 x 24, the image's kind at registration
    uint8_t used;      // set when imgcache_find returned the entry
    char *name;
    char *category;
};

// Slots 0..entry_count - 1 hold complete entries. Writers hold register_lock; look-ups rely on the
// count alone.
imgcache_entry *entries[max_entries];
std::atomic<int32_t> entry_count{0};
sys_lock register_lock;
picture noise_picture;

// The acquire load pairs with the release store in imgcache_register, so the slots below the
// returned count are visible in full.
int count_now() { return entry_count.load(std::memory_order_acquire); }

// A null text equals an empty one, which matches how copy_text stores null.
bool same_text(const char *a, const char *b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Null is stored as an empty string, so a null result means only that memory ran out.
char *copy_text(const char *text)
{
    if (!text)
        text = "";
    const size_t n = std::strlen(text) + 1;
    char *copy = nullptr;
    if (!alloc_mem(&copy, static_cast<int32_t>(n), 1))
        return nullptr;
    std::memcpy(copy, text, n);
    return copy;
}

// Leaves e->image alone, since its owner keeps it. std::free accepts null, so an entry whose text
// copies failed can be passed too.
void release(imgcache_entry *e)
{
    std::free(e->name);
    std::free(e->category);
    std::free(e->thumbnail.pixels);
    std::free(e);
}

} // namespace

int imgcache_register(picture *pic, const char *name, const char *category)
{
    if (!pic)
        return 0;
    std::lock_guard<sys_lock> hold(register_lock);
    const int n = count_now();
    if (n >= max_entries)
        return 0;
    imgcache_entry *e = nullptr;
    if (!alloc_mem(&e, sizeof(imgcache_entry), 1))
        return 0;
    e->image = pic;
    e->used = 0;
    e->name = copy_text(name);
    e->category = copy_text(category);
    const bool colour = pic->type == 2;
    // 32 x 24 pixels take 3072 bytes in colour and 768 in grey; a type other than 2 counts as one
    // byte per pixel.
    const int32_t thumb_bytes = thumb_w * thumb_h * (colour ? 4 : 1);
    alloc_mem(&e->thumbnail.pixels, thumb_bytes, 1);
    if (!e->name || !e->category || !e->thumbnail.pixels) {
        release(e);
        return 0;
    }
    e->thumbnail.type = colour ? 2 : 1;
    e->thumbnail.width = thumb_w;
    e->thumbnail.height = thumb_h;
    // A picture without pixels is still registered; its thumbnail is just not drawn.
    if (pic->pixels) {
        if (colour)
            resample_avg2x2_rgb32(reinterpret_cast<uint32_t *>(e->thumbnail.pixels), thumb_w, thumb_h,
                                  reinterpret_cast<const uint32_t *>(pic->pixels), pic->width, pic->height,
                                  pic->width);
        else
            resample_avg2x2_gray8(e->thumbnail.pixels, thumb_w, thumb_h, pic->pixels, pic->width,
                                  pic->height, pic->width);
    }
    // The slot must be filled before the count is stored: a look-up that reads n + 1 goes straight
    // to entries[n] without a lock.
    entries[n] = e;
    entry_count.store(n + 1, std::memory_order_release);
    return 1;
}

int imgcache_count() { return count_now(); }

int imgcache_count_except(const char *category)
{
    const int n = count_now();
    int found = 0;
    for (int i = 0; i < n; ++i)
        if (!same_text(entries[i]->category, category))
            ++found;
    return found;
}

picture *imgcache_get_nth_except(int n, const char *category)
{
    const int count = count_now();
    // n drops only on entries of other categories, because && skips the decrement otherwise. With
    // categories A, B, A, C, leaving out A and n = 1, B takes n to 0 and C is returned.
    for (int i = 0; i < count; ++i)
        if (!same_text(entries[i]->category, category) && n-- == 0)
            return entries[i]->image;
    return nullptr;
}

picture *imgcache_get(int index)
{
    const int n = count_now();
    // Has to come before the clamping, which would turn an empty registry's index into 0 and read
    // an unfilled slot.
    if (n == 0)
        return nullptr;
    if (index >= n)
        index = n - 1;
    if (index < 0)
        index = 0;
    return entries[index]->image;
}

picture *imgcache_thumb(int index)
{
    if (index < 0 || index >= count_now())
        return nullptr;
    // Points into the entry itself, so it is valid only until imgcache_reset.
    return &entries[index]->thumbnail;
}

const char *imgcache_name_of(const picture *pic)
{
    const int n = count_now();
    for (int i = 0; i < n; ++i)
        if (entries[i]->image == pic)
            return entries[i]->name;
    return "unknown";
}

picture *imgcache_find(const char *name)
{
    const int n = count_now();
    for (int i = 0; i < n; ++i)
        if (same_text(entries[i]->name, name)) {
            entries[i]->used = 1;
            return entries[i]->image;
        }
    return nullptr;
}

// Only imgcache_find sets the mark, so a picture reached just by position or category is logged as
// unused too.
void imgcache_report_unused()
{
    const int n = count_now();
    for (int i = 0; i < n; ++i)
        if (!entries[i]->used)
            log_printf("img cache: %s is unused", entries[i]->name);
}

void imgcache_noise_create()
{
    if (count_now() != 0)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    // The product is taken in 64 bits, and the limit keeps the byte count w * h * 4 below within
    // int32_t.
    if (w <= 0 || h <= 0 || int64_t(w) * h > INT32_MAX / 4)
        return;
    uint32_t *px = nullptr;
    if (!alloc_mem(&px, w * h * 4, 1))
        return;
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
        px[i] = static_cast<uint32_t>(sys_rand());
    // The registry keeps the pointer it is given, so the record has to be the static one rather
    // than a local.
    noise_picture.pixels = reinterpret_cast<uint8_t *>(px);
    noise_picture.type = 2;
    noise_picture.width = w;
    noise_picture.height = h;
    imgcache_register(&noise_picture, "<generated>", "<engine>");
}

// Frees entries, names and thumbnails but not the modules' pictures. Look-ups take no lock, so
// none may run meanwhile, and names and thumbnails handed out earlier become invalid.
void imgcache_reset()
{
    std::lock_guard<sys_lock> hold(register_lock);
    const int n = count_now();
    entry_count.store(0, std::memory_order_release);
    for (int i = 0; i < n; ++i) {
        release(entries[i]);
        entries[i] = nullptr;
    }
    std::free(noise_picture.pixels);
    // Clearing the record drops the freed pointer, so a second reset frees nothing twice.
    noise_picture = picture{};
}
