// The picblock source's procedure, its load, defaults and photo list.
#include "sources/picblock/picblock.h"

#include "core/frames.h"
#include "gfx/picture_load.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>

picblock_state picblock_working = {};
source_picture_list picblock_photos{.cap = 1024};
picture picblock_blocks[4] = {};
picture picblock_mask = {};

// Can run repeatedly: the mask is freed and loaded afresh, while block buffers that already exist
// are kept. Only a failed buffer allocation makes the result false; a missing mask leaves an empty
// picture, whose null pixels mark it as absent.
bool picblock_load()
{
    if (picblock_mask.pixels) {
        picture_free(&picblock_mask);
        picblock_mask = {};
    }
    if (picture_load("picblock\\round.tga", &picblock_mask, -1, -1) != 0)
        picblock_mask = {};
    bool ok = true;
    // The loop goes on after a failure, so the other rows still get their buffers.
    for (picture &block : picblock_blocks)
        if (!block.pixels && !img_alloc_rgba(&block, picblock_block_size, picblock_block_size))
            ok = false;
    return ok;
}

void picblock_defaults(picblock_state &st)
{
    // Clears the block's pixel pointer without freeing it, because the buffer belongs to
    // picblock_blocks.
    st = {};
    st.v1 = 20;
    st.v2 = 60;
    st.v3 = 20;
    st.v4 = 60;
    st.v5 = 160;
    st.v6 = 120;
    // With a period of 1 ms, each render at a new engine millisecond cuts a new block.
    st.v9 = 1;
    st.v10 = 255;
    st.v11 = 200;
    st.v12 = 32;
    st.keep_bg = 1;
    st.col_r = st.col_g = st.col_b = 255;
    // No period counted from engine time 0 upwards equals -1, so the first render cuts a block.
    st.period = -1;
}

void picblock_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<picblock_state *>(msg->instance);
    // Only the low byte selects the message, so 0x104 is handled like 4.
    switch (code & 0xFF) {
    case module_msg_load:
        if (!picblock_load())
            msg->load_error = 1;
        break;
    case module_msg_reset:
        picblock_defaults(picblock_working);
        // The sizes are tested before the cast, since a negative one would turn into a huge
        // size_t. A 1920 x 1080 frame clears 8,294,400 bytes.
        if (uint32_t *work = source_work_frame(msg->row); work && render_size.width > 0 && render_size.height > 0)
            std::memset(work, 0, static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height) * 4);
        break;
    case module_msg_render:
        if (inst)
            picblock_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            picblock_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            picblock_line_read(msg->line, *inst);
        break;
    case module_msg_shutdown:
        source_bg_frames_free();
        break;
    case module_msg_build_panels:
        picblock_panels_build(msg);
        break;
    case module_msg_special:
        picblock_overlay(picblock_working, source_frame(msg));
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(picblock_photos, "picblock");
        break;
    // Only news of kind 0 extends the photo list; other kinds leave it unchanged.
    case module_msg_picture_news:
        if (msg->pic_kind == 0)
            source_picture_list_append(picblock_photos, msg->pic);
        break;
    default:
        break;
    }
    // Every case breaks instead of returning, so each message, unknown codes included, ends with
    // this answer, after load_error has been set.
    source_answer(msg, picblock_working);
}
