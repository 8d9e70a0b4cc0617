// The moxalogo circle packing, the lift of the circles into 3D discs, the depth order and
// the nearest-disc query.
#include "sources/moxalogo/moxalogo.h"

#include "core/frames.h"
#include "core/log.h"
#include "platform/platform.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Fills the logo pixels of a mask with small coloured circles and gives each a depth, so that it
// becomes a 3D disc. The packing goes from coarse to fine steps and tests a candidate against the
// mask first, then against the accepted circles through a cell grid; the lift then works from the
// finished table. Both seed the generator themselves, so the number and order of draws are part of
// the result: one draw more or less changes what follows. The depth order reads the load depth,
// the nearest-disc query the screen position.
constexpr uint32_t logo_pixel = 0xFF000000u;

// The nine angles of a ring, stepped in single precision from 0 by a quarter turn, with
// the single-precision sine and the double-precision cosine rounded to single precision.
struct ring_angle {
    float sin_a, cos_a;
};
struct ring_angles {
    std::array<ring_angle, 16> a{};
    int count = 0;
    ring_angles()
    {
        float angle = 0.0f;
        while (count < 16) {
            a[count++] = {std::sin(angle), static_cast<float>(std::cos(static_cast<double>(angle)))};
            angle = static_cast<float>(static_cast<double>(angle) + 0.78539816325);
            // Rounding leaves the eighth step near 6.283185, just under the limit, so a ninth
            // angle is kept that almost repeats the first.
            if (!(static_cast<double>(angle) < 6.283185306))
                break;
        }
    }
};
const ring_angles &angles()
{
    static const ring_angles table;
    return table;
}

// The accepted circles by cell of a uniform grid: an overlap needs centres less than
// (15 + 15) / 2 = 15 apart on both axes, so a cell of 16 pixels and its eight neighbours
// hold every circle the candidate can overlap. The answer is the pairwise scan's.
class circle_grid {
public:
    circle_grid(int32_t width, int32_t height)
        : cols_(width / cell + 1), rows_(height / cell + 1),
          head_(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), -1)
    {
    }
    // Puts the circle at the head of its cell's chain. next_ is indexed by circle number, so
    // circles must be added as 0, 1, 2 and so on without gaps.
    void add(const moxalogo_circle *table, int32_t index)
    {
        const size_t c = slot(table[index].x / cell, table[index].y / cell);
        next_.push_back(head_[c]);
        head_[c] = index;
    }
    bool overlaps(int32_t x, int32_t y, int32_t r, const moxalogo_circle *table) const
    {
        const int32_t cx = x / cell, cy = y / cell;
        for (int32_t gy = cy - 1; gy <= cy + 1; ++gy)
            for (int32_t gx = cx - 1; gx <= cx + 1; ++gx) {
                if (gx < 0 || gy < 0 || gx >= cols_ || gy >= rows_)
                    continue;
                for (int32_t i = head_[slot(gx, gy)]; i >= 0; i = next_[static_cast<size_t>(i)])
                    if (moxalogo_circle_overlaps(x, y, r, table + i, 1))
                        return true;
            }
        return false;
    }

private:
    // A cell narrower than the overlap reach would let an overlapping circle lie two cells away,
    // where the search does not look.
    static constexpr int32_t cell = 16;
    size_t slot(int32_t gx, int32_t gy) const
    {
        return static_cast<size_t>(gy) * static_cast<size_t>(cols_) + static_cast<size_t>(gx);
    }
    int32_t cols_, rows_;
    std::vector<int32_t> head_;
    std::vector<int32_t> next_;
};

} // namespace

bool moxalogo_rings_inside(const uint32_t *mask, int32_t x, int32_t y, int32_t r)
{
    const int32_t w = render_size.width, h = render_size.height;
    const ring_angles &ring = angles();
    // Radius 3 tests rings 2 and 1; the centre itself is not sampled, and a radius of 1 passes
    // without any test.
    for (float q = static_cast<float>(r - 1); q > 0.0f; q -= 1.0f)
        for (int k = 0; k < ring.count; ++k) {
            // The cast drops the fraction: x 20, q 4 and a sine of 0.7071 give 22.83, so column
            // 22.
            const auto col = static_cast<int32_t>(static_cast<float>(x) + q * ring.a[k].sin_a);
            const auto row = static_cast<int32_t>(static_cast<float>(y) + q * ring.a[k].cos_a);
            if (col < 0 || row < 0 || col >= w || row >= h)
                return false;
            if (mask[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] != logo_pixel)
                return false;
        }
    return true;
}

bool moxalogo_circle_overlaps(int32_t x, int32_t y, int32_t r, const moxalogo_circle *table, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // Compares boxes at half the summed radii, so neighbours may cover each other in part:
        // radii 10 and 7 give h = 8, and centres 8 apart on one axis are accepted.
        const int32_t h = (table[i].r + r) / 2;
        if (std::abs(x - table[i].x) < h && std::abs(y - table[i].y) < h)
            return true;
    }
    return false;
}

// Reaches the same decision as the packing's own test, but by scanning the table instead of the
// grid.
bool moxalogo_circle_fits(const uint32_t *mask, int32_t x, int32_t y, int32_t r, const moxalogo_circle *table,
                          int32_t count)
{
    return moxalogo_rings_inside(mask, x, y, r) && !moxalogo_circle_overlaps(x, y, r, table, count);
}

void moxalogo_pack_circles(const uint32_t *mask, const uint32_t *colour, moxalogo_circle *table, int32_t *count,
                           int32_t limit)
{
    const int32_t w = render_size.width, h = render_size.height;
    sys_srand(13623);
    *count = 0;
    circle_grid grid(w, h);
    for (int32_t n = 16; n >= 5; --n) {
        log_printf("--------------------");
        const int32_t s = n / 2;
        for (int32_t y = n; y + n < h; y += s)
            for (int32_t x = n; x + n < w; x += s) {
                // Drawn before the tests, so rejected candidates use up a number too. For n = 16
                // the step is 8 and the radius 8 to 15; for n = 5 they are 2 and 2 to 3.
                const int32_t r = s + sys_rand() % s;
                if (!moxalogo_rings_inside(mask, x, y, r) || grid.overlaps(x, y, r, table))
                    continue;
                // Checked only once a circle has passed, so a table that is exactly full still
                // ends normally if no further candidate fits.
                if (*count >= limit) {
                    log_printf("out of data");
                    return;
                }
                const uint32_t c = colour[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                table[*count] = {x, y, r, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                 static_cast<uint8_t>(c)};
                // Must come before the count goes up, while *count is still the new circle's
                // index.
                grid.add(table, *count);
                // The value is dropped, but the draw moves the sequence on and so affects every
                // later radius.
                sys_rand();
                ++*count;
            }
    }
    log_printf("num: %d", *count);
}

void moxalogo_circles_lift(moxalogo_disc *discs, const moxalogo_circle *circles, int32_t count)
{
    constexpr float unit = 0.000244140625f; // 1 / 4096, the focal length
    sys_srand(201527);
    const int32_t half_w = render_size.width >> 1, half_h = render_size.height >> 1;
    for (int32_t i = 0; i < count; ++i) {
        const moxalogo_circle &c = circles[i];
        const auto x = static_cast<float>(c.x - half_w);
        const auto y = static_cast<float>(half_h - c.y);
        // Larger circles come nearer: radius 15 gives depths 33 to 544, radius 2 gives 449 to 960.
        // From radius 9 up the depth stays at or below 736, under the 768 where the render lets
        // discs detach.
        const auto z = static_cast<float>(sys_rand() % 512 - 32 * c.r + 513);
        moxalogo_disc &d = discs[i];
        // Undoes the projection: 100 pixels from the centre at depth 512 becomes 12.5, and 12.5 *
        // 4096 / 512 is 100 again.
        d.x = (x * unit) * z;
        d.y = (y * unit) * z;
        d.z = z;
        d.size = (static_cast<float>(c.r) * unit) * z;
        d.red = c.red;
        d.green = c.green;
        d.blue = c.blue;
    }
}

// Negative means a is drawn first, so the farthest disc leads. Equal depths must give 0 to keep
// the render's sort predicate a valid ordering.
int moxalogo_disc_depth_compare(const moxalogo_disc *discs, int32_t a, int32_t b)
{
    const float za = discs[a].z, zb = discs[b].z;
    if (za > zb)
        return -1;
    if (za == zb)
        return 0;
    return 1;
}

int32_t moxalogo_nearest_disc(const moxalogo_disc *discs, int32_t count, int32_t skip, float x, float y,
                              int32_t min_distance, int32_t max_distance)
{
    if (count <= 0 || !discs)
        return -1;
    const auto lo = static_cast<float>(min_distance), hi = static_cast<float>(max_distance);
    float best = 9999999.0f;
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (i == skip)
            continue;
        const float dx = discs[i].sx - x, dy = discs[i].sy - y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Both bounds are exclusive, so with a minimum of 0 a disc exactly at the point is passed
        // over. On a tie the lower index stays.
        if (d < best && d > lo && d < hi) {
            best = d;
            found = i;
        }
    }
    return found;
}
