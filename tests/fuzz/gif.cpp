// Fuzz target for the GIF reader: any bytes give a tree or null without a fault; a tree
// written back and read again is the same tree; frames stay inside their buffers.
#include "codecs/gif.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Entries take 4 bytes each. The count test comes first, so memcmp never runs on the entries of an
// empty palette.
bool same_palette(const gif_palette *a, const gif_palette *b)
{
    return a->count == b->count && (a->count == 0 || std::memcmp(a->entries, b->entries, size_t(a->count) * 4) == 0);
}

// Compares two trees field by field and stops at the first difference. Counts and sizes are
// matched before the data they measure, so a's bounds also hold for b.
bool same_tree(const gif_file *a, const gif_file *b)
{
    if (std::memcmp(a->signature, b->signature, 8) != 0)
        return false;
    const gif_screen *sa = a->screen, *sb = b->screen;
    if (sa->width != sb->width || sa->height != sb->height || sa->has_palette != sb->has_palette ||
        sa->color_resolution != sb->color_resolution || sa->sorted != sb->sorted ||
        sa->palette_depth != sb->palette_depth || sa->background != sb->background || sa->aspect != sb->aspect ||
        !same_palette(sa->palette, sb->palette) || a->block_count != b->block_count)
        return false;
    for (int i = 0; i < a->block_count; ++i) {
        const gif_block *x = a->blocks[i], *y = b->blocks[i];
        // The double negation compares only whether each pointer is set. Past this test, q and f
        // below are non-null whenever p and e are.
        if (x->intro != y->intro || !x->image != !y->image || !x->extension != !y->extension)
            return false;
        if (const gif_picture *p = x->image) {
            const gif_picture *q = y->image;
            if (p->left != q->left || p->top != q->top || p->width != q->width || p->height != q->height ||
                p->has_palette != q->has_palette || p->interlaced != q->interlaced || p->sorted != q->sorted ||
                p->reserved != q->reserved || p->palette_depth != q->palette_depth || !same_palette(p->palette, q->palette))
                return false;
            // Width and height already match, so p's bounds fit q's rows too.
            for (int r = 0; r < p->height; ++r)
                if (std::memcmp(p->rows[r], q->rows[r], size_t(p->width)) != 0)
                    return false;
        }
        if (const gif_extension *e = x->extension) {
            const gif_extension *f = y->extension;
            if (e->label != f->label || e->data_count != f->data_count)
                return false;
            // The length test must stay ahead of memcmp, which reads that many bytes from both
            // blocks.
            for (int k = 0; k < e->data_count; ++k)
                if (e->data[k]->length != f->data[k]->length ||
                    std::memcmp(e->data[k]->bytes, f->data[k]->bytes, size_t(e->data[k]->length)) != 0)
                    return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    gif_file *gif = gif_read_bytes(data, size);
    if (!gif)
        return 0;

    int64_t pictures = 0, pixels = 0;
    for (int i = 0; i < gif->block_count; ++i)
        if (const gif_picture *p = gif->blocks[i]->image) {
            ++pictures;
            // Widened before multiplying: 65535 x 65535 is 4294836225, too large for a 32-bit int.
            pixels += int64_t(p->width) * p->height;
        }

    // Writing back is checked on trees small enough to keep the runs quick.
    if (pixels <= (int64_t(1) << 20)) {
        std::vector<uint8_t> written;
        gif_output out{&written, false};
        gif_write_stream(&out, gif);
        gif_file *again = gif_read_bytes(written.data(), written.size());
        // A null second tree counts as a failure as well, since the reader has to accept what the
        // writer produced.
        if (!again || !same_tree(gif, again))
            std::abort();
        gif_free(again);
    }

    // Frames are screen-sized: keep their total small enough for a fuzzing run.
    if (int64_t(gif->screen->width) * gif->screen->height * (pictures + 1) <= (int64_t(1) << 22)) {
        int32_t count = 0;
        picture **frames = gif_to_frames(&count, gif);
        for (int32_t i = 0; i < count; ++i) {
            // The caller owns the result: pixels go first, then the frame that points to them,
            // then the array.
            std::free(frames[i]->pixels);
            std::free(frames[i]);
        }
        std::free(frames);
    }
    gif_free(gif);
    return 0;
}
