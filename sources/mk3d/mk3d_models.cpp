// The mk-3d model list with its keyframe families (message 0) and the texture list
// (message 13).
#include "sources/mk3d/mk3d.h"

#include "core/fields.h"
#include "core/files.h"
#include "gfx/imgcache.h"
#include "r3d/model3d_read.h"
#include "r3d/model3ds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

mk3d_model_entry mk3d_model_sets[mk3d_set_count][mk3d_model_max];
int32_t mk3d_model_count = 0;
mk3d_interpolation mk3d_interpol[mk3d_interpol_max];
int32_t mk3d_interpol_last = -1;
int32_t mk3d_model_interpol[mk3d_model_max];
source_picture_list mk3d_textures{.cap = mk3d_texture_max};
mk3d_place mk3d_master_store[mk3d_channel_count][2];

namespace {

constexpr int line_room = 511; // a list line holds at most 510 characters
constexpr int word_room = 16;  // keyword, step time and "once": at most 15 characters

bool ends_with(const char *text, const char *end)
{
    const size_t n = std::strlen(text), k = std::strlen(end);
    return n >= k && std::strcmp(text + n - k, end) == 0;
}

void clear_interpolation(mk3d_interpolation &r)
{
    r.start.store(-1, std::memory_order_relaxed);
    r.count = 0;
    std::fill(std::begin(r.step_ms), std::end(r.step_ms), 0);
    std::fill(std::begin(r.model), std::end(r.model), 0);
    r.loop = 0;
}

// A step time of the list: the decimal value, where 0 or none gives 1000 ms. A negative time
// would let playback divide by a total of 0 or run backwards: it counts as none too.
int32_t step_time(const char *word)
{
    const int32_t ms = str_to_int(word);
    return ms < 1 ? 1000 : ms;
}

// Loads the line's file into slot m of the three sets, channel copy by channel copy.
void load_slot(int32_t m, const char *file)
{
    char path[line_room + 8];
    str_format(path, "3dview\\%s", file);
    const bool plain = ends_with(path, ".3d"), studio = ends_with(path, ".3ds");
    if (!plain && !studio)
        return;
    for (int c = 0; c < mk3d_channel_count; ++c)
        for (int set = 0; set < mk3d_set_count; ++set) {
            model3d *copy = &mk3d_model_sets[set][m].channel[c];
            if (plain)
                model3d_load(path, copy);
            else
                model3ds_load(path, copy);
        }
}

// The keyword of slot m's line: start a family, add to the last one, or none.
void join_family(int32_t m, const char *keyword, const char *step, const char *once)
{
    mk3d_model_interpol[m] = -1;
    if (std::strcmp(keyword, "is") == 0 && mk3d_interpol_last < mk3d_interpol_max - 1) {
        mk3d_interpolation &r = mk3d_interpol[++mk3d_interpol_last];
        clear_interpolation(r);
        r.count = 1;
        r.model[0] = m;
        r.step_ms[0] = step_time(step);
        r.loop = std::strcmp(once, "once") == 0 ? 0 : 1;
        mk3d_model_interpol[m] = mk3d_interpol_last;
    } else if (std::strcmp(keyword, "if") == 0 && mk3d_interpol_last >= 0 &&
               mk3d_interpol[mk3d_interpol_last].count < mk3d_keyframe_max) {
        mk3d_interpolation &r = mk3d_interpol[mk3d_interpol_last];
        r.model[r.count] = m;
        r.step_ms[r.count] = step_time(step);
        ++r.count;
        mk3d_model_interpol[m] = mk3d_interpol_last;
    }
}

// Until the first load no slot belongs to a family.
const bool families_cleared = [] {
    std::fill(std::begin(mk3d_model_interpol), std::end(mk3d_model_interpol), -1);
    return true;
}();

void release_models()
{
    for (auto &set : mk3d_model_sets)
        for (mk3d_model_entry &slot : set)
            for (model3d &copy : slot.channel) {
                model3d_release(&copy);
                copy.name[0] = '\0';
            }
    mk3d_model_count = 0;
    for (mk3d_interpolation &r : mk3d_interpol)
        clear_interpolation(r);
    mk3d_interpol_last = -1;
    std::fill(std::begin(mk3d_model_interpol), std::end(mk3d_model_interpol), -1);
}

} // namespace

void mk3d_models_load()
{
    release_models();
    uint8_t *text = nullptr;
    const int32_t size = file_load("3dview\\list.txt", &text, 0);
    if (size >= 0) {
        int32_t cursor = 0;
        char line[line_room];
        while (mk3d_model_count < mk3d_model_max && buffer_read_line(text, &size, &cursor, line, line_room, 1)) {
            if (line[0] == ';')
                continue;
            char file[line_room], keyword[word_room], step[word_room], once[word_room];
            field_first(line, file);
            field_second(line, keyword);
            field_third(line, step);
            field_fourth(line, once);
            const int32_t m = mk3d_model_count;
            load_slot(m, file);
            join_family(m, keyword, step, once);
            ++mk3d_model_count;
        }
        std::free(text);
    }
    for (auto &row : mk3d_master_store)
        row[0] = row[1] = {};
    mk3d_textures.count.store(0, std::memory_order_release);
}

void mk3d_textures_collect()
{
    const int n = std::min(imgcache_count(), mk3d_texture_max);
    for (int i = 0; i < n; ++i)
        source_picture_list_append(mk3d_textures, imgcache_get(i));
}

obj3d *mk3d_model_object(int set, int32_t m, int channel)
{
    if (set < 0 || set >= mk3d_set_count || m < 0 || m >= mk3d_model_count || channel < 0 ||
        channel >= mk3d_channel_count)
        return nullptr;
    const model3d &copy = mk3d_model_sets[set][m].channel[channel];
    return copy.object_count > 0 && copy.objects ? &copy.objects[0] : nullptr;
}

const char *mk3d_model_name(int32_t m)
{
    return m >= 0 && m < mk3d_model_count ? mk3d_model_sets[0][m].channel[0].name : "";
}
