// The geoplay source's procedure, its loading, time step, video choice and keys.
#include "sources/geoplay/geoplay.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Loads the listed stroke recordings into one table shared by the deck rows, then turns elapsed
// time and keys into the frame a deck shows. geoplay_proc routes each message: the load fills the
// table that ticks, key choices and renders later look up by index. A tick stores its folded
// position in the table for its row, and geoplay_choose reads it back when that video is picked
// again.
geoplay_state geoplay_working = {};
geoplay_video geoplay_videos[geoplay_max_videos] = {};
int32_t geoplay_video_count = 0;

namespace {

// Walks the whole table rather than the counted entries. On the first load the pointers are still
// null from static initialisation, which free ignores.
void release_videos()
{
    for (geoplay_video &v : geoplay_videos) {
        std::free(v.name);
        std::free(v.data);
        // This also empties the frame index and the remembered positions, so after a reload a
        // chosen video starts at frame 0.
        v = {};
        v.size = -1;
    }
    geoplay_video_count = 0;
}

// Expects an entry just emptied by release_videos: when the file cannot be read, data stays null
// and the index keeps 0 frames, while the name still holds the slot.
void load_video(geoplay_video &v, const char *line)
{
    v.name = strdup(line);
    char path[600];
    str_format(path, "geoplay\\%s", line);
    uint8_t *data = nullptr;
    v.size = file_load(path, &data, 0);
    if (v.size < 0) {
        std::free(data);
        log_format("error loading vector video %s", path);
        return;
    }
    v.data = data;
    if (vector_video_index_lines(v.index, v.data, v.size) == 0)
        log_printf("vectvid 0 frames - will crash on play");
}

// The row's remembered position of video v, or null on a row that remembers none.
int32_t *remembered(int32_t v, uint32_t row)
{
    // The row is unsigned, so one comparison bounds it; a null result tells the tick to store
    // nothing and geoplay_choose to start at frame 0.
    if (row >= static_cast<uint32_t>(geoplay_remembered_rows) || v < 0 || v >= geoplay_video_count)
        return nullptr;
    return &geoplay_videos[v].remembered[row];
}

} // namespace

bool geoplay_load()
{
    release_videos();
    char list[600];
    if (config_has("geoplay_list"))
        str_format(list, "geoplay\\%s", config_get("geoplay_list"));
    else
        str_format(list, "geoplay\\list.txt");
    uint8_t *text = nullptr;
    const int32_t length = file_load(list, &text, 0);
    // A list that cannot be read is logged but is not a load error; only a list that was read and
    // named nothing returns false.
    if (length < 0) {
        std::free(text);
        log_format("geoplay error access %s", list);
        return true;
    }
    int32_t cursor = 0;
    char line[511];
    // The count is tested first, so a full table stops the reading before a 49th entry could be
    // written.
    while (geoplay_video_count < geoplay_max_videos && buffer_read_line(text, &length, &cursor, line, sizeof line, 1)) {
        if (line[0] == 0 || line[0] == '#' || line[0] == ';')
            continue;
        load_video(geoplay_videos[geoplay_video_count], line);
        ++geoplay_video_count;
    }
    std::free(text);
    if (geoplay_video_count == 0) {
        log_printf("geoplay no vids loaded");
        return false;
    }
    return true;
}

int32_t geoplay_frames_of(int32_t v)
{
    return v >= 0 && v < geoplay_video_count ? geoplay_videos[v].index.frame_count : 0;
}

// Advances the position by t / 25 frames, as 40 frames a second is one per 25 ms, and derives the
// shown frame from it.
void geoplay_tick(geoplay_state &st, uint8_t t, uint32_t row)
{
    const int32_t n = geoplay_frames_of(st.video);
    if (n <= 0) {
        // Nothing to play: no period to fold into.
        st.position = 0;
        st.frame = 0;
        return;
    }
    // A pasted state may bring a negative or endless position: it starts again.
    if (!std::isfinite(st.position) || st.position < 0)
        st.position = 0;
    st.position = st.position + static_cast<float>(t) / 25.0f;
    // With 10 frames the period is 19: a position of 18.6 moved on by 25 ms becomes 19.6 and folds
    // to 0.6, frame 0.
    const double period = n * 2.0 - 1.0;
    // What the subtractions of whole periods leave, without a loop.
    if (st.position >= period)
        st.position = static_cast<float>(std::fmod(static_cast<double>(st.position), period));
    // Stored after the fold and before the mirroring, so the value also tells which direction
    // playback was going.
    if (int32_t *r = remembered(st.video, row))
        *r = static_cast<int32_t>(st.position);
    // Past the last frame the position is mirrored: with 10 frames, 12.4 gives 19 - 12.4 = 6.6, so
    // frame 6.
    st.frame = st.position < n ? static_cast<int32_t>(st.position) : static_cast<int32_t>(period - st.position);
}

void geoplay_choose(geoplay_state &st, int32_t v, uint32_t row)
{
    st.video = v;
    st.position = 0;
    st.frame = 0;
    if (st.restart == 0)
        if (const int32_t *r = remembered(v, row)) {
            // A position remembered on the way back can exceed the last frame, for example 12 of
            // 10 frames; geoplay_shown_frame maps it to frame 7 until the next tick recomputes the
            // frame.
            st.frame = *r;
            st.position = static_cast<float>(*r);
        }
}

void geoplay_input(const input_block &in, geoplay_state &st, uint32_t row)
{
    const int32_t count = geoplay_video_count;
    switch (source_plain_key(in)) {
    case '1':
        st.disp_type = 0;
        break;
    case '2':
        st.disp_type = 1;
        break;
    case 'Q':
        // An empty table is skipped because count - 1 would be -1. Otherwise the choice wraps, and
        // an index outside the table is treated like the end: of 3 videos, Q goes from 0 to 2 and
        // W from 2 to 0.
        if (count > 0)
            geoplay_choose(st, st.video > 0 && st.video < count ? st.video - 1 : count - 1, row);
        break;
    case 'W':
        if (count > 0)
            geoplay_choose(st, st.video >= 0 && st.video < count - 1 ? st.video + 1 : 0, row);
        break;
    default:
        break;
    }
}

void geoplay_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<geoplay_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        if (!geoplay_load())
            msg->load_error = 1;
        break;
    case module_msg_reset:
        // Only the working state gets the defaults; the instance in the message is left alone.
        // Zeroed fields mean the colour grid, video 0 and restart off.
        geoplay_working = {};
        geoplay_working.fill = 1;
        geoplay_working.fill_freq = 32;
        geoplay_working.fill_alfa = 255;
        break;
    case module_msg_time:
        if (inst)
            geoplay_tick(*inst, msg->time, msg->row);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            geoplay_input(*in, *inst, msg->row);
        break;
    case module_msg_render:
        if (inst)
            geoplay_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            geoplay_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            geoplay_line_read(msg->line, *inst, msg->row);
        break;
    case module_msg_build_panels:
        geoplay_build_panel(msg);
        break;
    default:
        break;
    }
    source_answer(msg, geoplay_working);
}
