// The twister source's tables and its list, built at message 0.
#include "sources/twister/twister.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/imgcache.h"
#include "gfx/picture_load.h"
#include "sources/kit/kit.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// Loading fills the picture list, then reads the shading and hands its raw bytes to the table
// builder. The builder makes the tables by position and radius first, then the radius and angle
// maps, and last the packed map made from them. twister_ready drops before the old shading is
// replaced and rises only after the last table is filled, so a failed load leaves the source not
// ready.
int32_t twister_centre_x[2048], twister_centre_y[2048], twister_depth[2048], twister_step[2048];
int32_t twister_radius_map[1536][1536];
int32_t twister_angle_map[1536][1536];
uint32_t twister_map[1536][1536];
bool twister_ready = false;

namespace {

std::vector<picture *> owned; // the list-file pictures, which the module owns
picture shading{};

void release(picture *pic)
{
    picture_free(pic);
    delete pic;
}

// 128 x sin(angle): the sine in double precision, rounded to single, the product in single.
int32_t sine128(double angle)
{
    return static_cast<int32_t>(128.0f * static_cast<float>(std::sin(angle)));
}

} // namespace

void twister_tables_build(const uint8_t *shade)
{
    for (int32_t i = 0; i < 2048; ++i) {
        // The centre makes one turn per 1024 entries, two in the table: entry 0 is (640, 488),
        // entry 256 is (768, 360).
        twister_centre_x[i] = sine128(i * 0.006135923150390625) + 640;
        twister_centre_y[i] = sine128(1.5707963265 + i * 0.006135923150390625) + 360;
        // The integer division gives four neighbouring radii one depth, from 1023 at radius 0 down
        // to 300 at 2047.
        const float q = static_cast<float>(i / 4);
        twister_depth[i] = 1023 - static_cast<int32_t>(std::sqrt(q * 1023.0));
        twister_step[i] = sine128(i * 0.0030679615751953125) + i / 2;
    }
    for (int32_t r = 0; r < 1536; ++r)
        for (int32_t c = 0; c < 1536; ++c) {
            const auto d = static_cast<int32_t>(std::sqrt(static_cast<double>(static_cast<float>(c * c + r * r))));
            // At most 2170 / 2 + 255 = 1340, so a radius always fits the 2048-entry tables.
            twister_radius_map[r][c] = d / 2 + shade[r * 1536 + c];
            twister_angle_map[r][c] = direction_angle_1024(768, 768, c, r);
        }
    for (int32_t r = 0; r < 1536; ++r)
        for (int32_t c = 0; c < 1536; ++c) {
            // One quarter serves all four by mirroring: columns 668 and 868 both read column 100.
            const int32_t radius = twister_radius_map[std::abs(r - 768)][std::abs(c - 768)];
            const auto texel = static_cast<uint32_t>(twister_angle_map[r][c] * 1024 + twister_depth[radius]);
            // Depth stays within 10 bits and the step is never negative, so the fields do not
            // overlap: row 3, depth 500 gives texel 3572.
            twister_map[r][c] = static_cast<uint32_t>(twister_step[radius]) << 20 | texel;
        }
    twister_ready = true;
}

namespace {

// The render's 20-bit texel can reach every one of 1024 x 1024 four-byte pixels, so a smaller
// picture would be overrun.
bool fits(const picture &p) { return p.type == 2 && p.width == 1024 && p.height == 1024 && p.pixels; }

} // namespace

bool twister_load(const char *own_name)
{
    uint8_t *text = nullptr;
    const int32_t size = file_load("twister\\list.txt", &text, 0);
    if (size >= 0 && text) {
        int32_t cursor = 0;
        char line[511];
        // The cap is tested first, so a full list reads no further line.
        while (source_picture_count(twister_pictures) < twister_pictures.cap &&
               buffer_read_line(text, &size, &cursor, line, sizeof line, 1)) {
            char path[600];
            str_format(path, sizeof path, "twister\\%s", line);
            auto *pic = new picture{};
            if (picture_load(path, pic, -1, -1) != 0 || !fits(*pic)) {
                // A picture that is not 32-bit 1024 x 1024 would be read outside its pixels.
                log_printf("error loading twister picture %s", path);
                release(pic);
                continue;
            }
            owned.push_back(pic);
            imgcache_register(pic, path, own_name ? own_name : "");
            source_picture_list_append(twister_pictures, pic);
        }
        std::free(text);
    }

    if (shading.pixels)
        picture_free(&shading);
    shading = {};
    twister_ready = false;
    // Its pixel bytes are read as 1536 rows of 1536, whatever the picture's own shape.
    const bool loaded = picture_load("twister\\d.tga", &shading, -1, -1) == 0 && shading.pixels;
    // Only the byte total counts: a 768 x 768 picture at 4 bytes a pixel gives exactly the 2359296
    // needed.
    const int64_t bytes = loaded ? int64_t{shading.width} * shading.height * (shading.type == 1 ? 1 : 4) : 0;
    if (bytes < int64_t{1536} * 1536) {
        log_printf("ERROR (twister) >> twister\\d.tga missing or smaller than 1536 x 1536");
        return false;
    }
    twister_tables_build(shading.pixels);
    return true;
}

void twister_forget_pictures()
{
    // The count goes to zero before the pictures are freed, so the list no longer offers them.
    twister_pictures.count.store(0);
    for (picture *pic : owned)
        release(pic);
    owned.clear();
}
