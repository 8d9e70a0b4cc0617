// The poemviz source's state lines (messages 5 and 6), keys and mouse (message 3), layouts
// and drift.
#include "sources/poemviz/poemviz.h"

#include "core/fields.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

using K = source_key_kind;
// The key is the member's name as a string, so a renamed member also changes the state line's key.
#define PV_INT(name, lo, hi) {#name, offsetof(poemviz_state, name), K::i32, lo, hi, 0}
#define PV_BYTE(name) {#name, offsetof(poemviz_state, name), K::u8_low, INT32_MIN, INT32_MAX, 0} // the value's low byte

// One axis's offset and rotation: position, period, amplitude; angle, period, amplitude, turn.
#define PV_POS(axis, far, amp)                                                                                      \
    PV_INT(pos_##axis, -far, far), PV_INT(pos_##axis##s, 1, 20000), PV_INT(pos_##axis##a, 0, amp)
#define PV_ROT(axis)                                                                                                \
    PV_INT(rot_##axis, 0, 1024), PV_INT(rot_##axis##s, 1, 20000), PV_INT(rot_##axis##a, 0, 500),                  \
        PV_INT(rot_##axis##add, -100000, 100000)
// A wave's period (0 switches it off), per-word phase step and amplitude.
#define PV_WAVE(name, period, amp)                                                                                  \
    PV_INT(name##_freq, 0, period), PV_INT(name##_fmul, 0, 1000), PV_INT(name##_amp, 0, amp)

// The numeric keys, in the order message 5 writes them, each held to the panel's range
// widened to take the reset value and the 0 that switches a wave off. x, y, mid_x and
// mid_y have no panel item: x and y are only stored, and the drawing takes any centre.
const source_key number_keys[] = {
    PV_INT(time_show, 0, 9999999), PV_INT(x, INT32_MIN, INT32_MAX), PV_INT(y, INT32_MIN, INT32_MAX),
    PV_INT(alfa_max, 0, 255), PV_INT(alfa_freq, 0, 20000), PV_INT(alfa_fmul, 0, 1000), PV_INT(alfa_amp, 0, 256),
    PV_INT(scale, 1, 4096), PV_INT(scale_time, 0, 40000), PV_INT(scale_fmul, 0, 1000), PV_INT(scale_amp, 0, 1024),
    PV_INT(hor_s, 0, 5000), PV_INT(hor_e, 0, 5000),
    PV_POS(x, 10000, 500), PV_POS(y, 10000, 500), PV_POS(z, 20000, 1000),
    PV_ROT(x), PV_ROT(y), PV_ROT(z),
    PV_INT(shift_x, -512, 512), PV_INT(shift_y, -512, 512), PV_INT(shift_z, -512, 512),
    PV_BYTE(global_z), PV_BYTE(line), PV_BYTE(circ), PV_BYTE(circ_full), PV_BYTE(alfa_inv), PV_BYTE(alfa_mid),
    PV_BYTE(line_alfa_glob), PV_BYTE(circ_alfa_glob),
    PV_INT(line_alfa, 0, 255), PV_INT(circ_alfa, 0, 255), PV_INT(line_n, 0, 255), PV_INT(line_scale, -256, 128),
    PV_INT(circ_scale, -256, 1024),
    PV_INT(mid_x, INT32_MIN, INT32_MAX), PV_INT(mid_y, INT32_MIN, INT32_MAX),
    PV_WAVE(mid_x, 40000, 512), PV_WAVE(mid_y, 40000, 512),
    PV_INT(font_scale, 0, 511), PV_WAVE(font_scale, 40000, 256),
    PV_BYTE(col_grad), PV_BYTE(grad_type), PV_BYTE(grad_swap), PV_INT(param1, 0, 255), PV_INT(param2, 0, 255),
};

#undef PV_POS
#undef PV_ROT
#undef PV_WAVE
#undef PV_INT
#undef PV_BYTE

struct colour_key {
    const char *key;
    poemviz_rgb poemviz_state::*field;
};
const colour_key colour_keys[] = {
    {"col1", &poemviz_state::col1}, {"col2", &poemviz_state::col2},
    {"col3", &poemviz_state::col3}, {"col4", &poemviz_state::col4},
};

// Index of the first entry with exactly this name, case included, or -1; of two texts with one
// name only the earlier can be found.
int32_t entry_named(const char *name)
{
    for (int32_t k = 0; k < poemviz_count; ++k)
        if (std::strcmp(poemviz_entries[k].name, name) == 0)
            return k;
    return -1;
}

poemviz_word *words_of(const poemviz_state &st)
{
    // Covers the -1 of "none" as well as an index past the table, and the null it returns makes
    // the callers' word loops run zero times.
    if (st.entry < 0 || st.entry >= poemviz_count)
        return nullptr;
    return poemviz_entries[st.entry].words;
}

// A whole coordinate from -512 to 511, given a sys_rand() that is not negative.
float r1024()
{
    return static_cast<float>(sys_rand() % 1024 - 512);
}

// Uses up three random numbers, as many as a new starting point takes, so the layouts that need no
// such point advance the generator equally far there.
void drop3()
{
    sys_rand();
    sys_rand();
    sys_rand();
}

// c moved by a random step of -p-1 .. p; a negative p (outside the panel's 0..255) counts as 0.
float walk_step(float c, int32_t p)
{
    // 64 bits keep 2 * q + 2 from overflowing for a large p.
    const int64_t q = std::max(p, 0);
    // With p = 64 the remainder is 0 to 129 and the step -65 to 64; with p = 0 it is -1 or 0. The
    // clamp stops the walk at the cube's faces instead of wrapping it.
    return std::clamp(c + static_cast<float>(sys_rand() % (2 * q + 2) - q - 1), -512.0f, 512.0f);
}

// Keeps c within -bound..bound, wrapping round as often as needed in one step.
float wrap(float c, float bound)
{
    // An infinity would turn into NaN below, and a NaN passes both comparisons and would stay in
    // the word for good.
    if (!std::isfinite(c))
        return 0;
    // Takes off as many whole widths as are needed: with bound 512, 1300 loses one width of 1024
    // and becomes 276, while 2000 loses two and becomes -48. A value exactly on the bound stays.
    if (c > bound)
        c -= 2 * bound * std::ceil((c - bound) / (2 * bound));
    if (c < -bound)
        c += 2 * bound * std::ceil((-bound - c) / (2 * bound));
    return c;
}

} // namespace

// Rewrites the positions of the selected text's words in list order. The words belong to the text
// and not to the deck, so other decks showing it see the new layout too, while their own layout
// member stays as it was.
void poemviz_scatter(poemviz_state &st, int32_t layout)
{
    // Kept because poemviz_drift picks its wrapping bound by it.
    st.layout = layout;
    float x = 0, y = 0, z = 0;
    if (layout == 0) {
        x = r1024();
        y = r1024();
        z = r1024();
    } else {
        drop3();
    }
    // The grid starts in the cube's lowest corner, not at a random point.
    if (layout == 2)
        x = y = z = -512;
    for (poemviz_word *w = words_of(st); w; w = w->next) {
        switch (layout) {
        case 0:
            // Each step starts from the previous word's place, so the words of a sentence form a
            // connected trail; a sentence end moves the start of the next trail to a random point.
            x = walk_step(x, st.param1);
            y = walk_step(y, st.param1);
            z = walk_step(z, st.param1);
            w->x = x, w->y = y, w->z = z;
            if (w->sentence_end)
                x = r1024(), y = r1024(), z = r1024();
            break;
        case 1:
            w->x = r1024();
            w->y = r1024();
            w->z = r1024();
            if (w->sentence_end)
                drop3();
            break;
        case 2:
            w->x = x, w->y = y, w->z = z;
            if (w->sentence_end) {
                // The next sentence's run starts at a random point, so its words need not line up
                // with the earlier ones.
                x = r1024(), y = r1024(), z = r1024();
            } else {
                z += static_cast<float>(st.param1);
                y += static_cast<float>(st.param2);
                // A full run moves on to the next column. With param1 = 64, z goes from -512 to
                // 512 in 17 words; the next step gives 576, so x rises by 64 and z and y return to
                // -512.
                if (z > 512)
                    x += 64, z = -512, y = -512;
                // Columns past the far face come back in on the other side: 576 becomes -448.
                if (x > 512)
                    x -= 1024;
            }
            break;
        default:
            // Gives -3071 to -1024, to the left of the range drift keeps for this layout. The next
            // poemviz_drift wraps it by one width of 2048, so -3071 becomes -1023 and -1025
            // becomes 1023, even with no shift set.
            w->x = static_cast<float>(-(sys_rand() % 2048) - 1024);
            w->y = r1024();
            w->z = r1024();
            if (w->sentence_end)
                drop3();
            break;
        }
    }
}

void poemviz_drift(const poemviz_state &st, int32_t dt)
{
    // Layout 3 spreads x over twice the width, and the smaller bound would fold its words back
    // into the cube.
    const float bound = st.layout == 3 ? 1024.0f : 512.0f;
    // A shift counts 1/1024 units per ms: 512 over 20 ms moves a word by 10. The factors are made
    // float before multiplying, so the product cannot overflow an integer.
    const float step[3] = {static_cast<float>(st.shift_x) * static_cast<float>(dt) / 1024.0f,
                           static_cast<float>(st.shift_y) * static_cast<float>(dt) / 1024.0f,
                           static_cast<float>(st.shift_z) * static_cast<float>(dt) / 1024.0f};
    for (poemviz_word *w = words_of(st); w; w = w->next) {
        w->x = wrap(w->x + step[0], bound);
        w->y = wrap(w->y + step[1], bound);
        w->z = wrap(w->z + step[2], bound);
    }
}

void poemviz_input(poemviz_state &st, const input_block &in)
{
    if (in.kind == 3) {
        if (in.button1) {
            st.mid_x = in.mouse_x;
            st.mid_y = in.mouse_y;
        }
        return;
    }
    if (in.kind != 2)
        return;
    const uint8_t key = in.input_key;
    if (in.input_ctrl) {
        // The first loaded entry with the key wins; entries without a text are passed over. The
        // cast makes key characters above 127 compare equal where char is signed.
        for (int32_t k = 0; k < poemviz_count; ++k)
            if (poemviz_entries[k].loaded && static_cast<uint8_t>(poemviz_entries[k].key) == key) {
                st.entry = k;
                st.shown = 1;
                break;
            }
        // Returns even without a match, so Ctrl with Q, W or a digit never also steps or lays out.
        return;
    }
    if (key >= '1' && key <= '4') {
        poemviz_scatter(st, key - '1');
    } else if (key == 'Q') {
        // From -1 it goes to the last text: with three texts Q gives 2, 1, 0, -1, 2. With an empty
        // table count - 1 is itself -1, so the selection stays at none.
        st.entry = st.entry - 1 < -1 ? poemviz_count - 1 : st.entry - 1;
    } else if (key == 'W') {
        st.entry = st.entry + 1 >= poemviz_count ? -1 : st.entry + 1;
    }
}

void poemviz_lines_write(const module_msg *msg, const poemviz_state &st)
{
    // No text selected: there is no name to write, so the line is left out and reading the
    // lines back keeps "none".
    if (st.entry >= 0 && st.entry < poemviz_count)
        source_line_write(msg, "banner,%s", poemviz_entries[st.entry].name);
    source_lines_write(msg, &st, number_keys);
    for (const colour_key &c : colour_keys) {
        const poemviz_rgb &rgb = st.*c.field;
        source_line_write(msg, "%s,%d,%d,%d", c.key, rgb.r, rgb.g, rgb.b);
    }
    // Written last and whatever shown holds; reading it back sets shown and takes the moment of
    // reading as show_time.
    source_line_write(msg, "show");
}

void poemviz_line_read(const char *line, poemviz_state &st)
{
    char key[64];
    // A null line is read as an empty one, which matches none of the keys compared here.
    field_nth(line ? line : "", key, 0, ',', 1);
    if (std::strcmp(key, "load") == 0) {
        char value[1024];
        field_nth(line, value, 1, ',', 1);
        // With a full table the line is dropped. A "load" line has to come before the "banner"
        // line that names its text, since only names already in the table are found.
        if (poemviz_count < poemviz_max) {
            poemviz_entry_load(value);
            // A list that failed to load left no scratch pictures; the new text needs them.
            poemviz_scratch_make();
        }
    } else if (std::strcmp(key, "banner") == 0) {
        char value[1024];
        field_nth(line, value, 1, ',', 1);
        // An unknown name leaves the present selection alone.
        if (const int32_t k = entry_named(value); k >= 0) {
            st.entry = k;
            // The writer puts "banner" ahead of the numbers, so the x and y lines that follow
            // restore their saved values over this reset.
            st.x = st.y = -1;
        }
    } else if (std::strcmp(key, "show") == 0) {
        st.shown = 1;
        st.show_time = source_now_ms();
    } else if (!source_line_read(line, &st, number_keys)) {
        // Reached only when source_line_read did not take the line as one of the number keys.
        for (const colour_key &c : colour_keys)
            if (std::strcmp(key, c.key) == 0) {
                poemviz_rgb &rgb = st.*c.field;
                // The cast keeps the low byte of each component: 300 is stored as 44.
                rgb.r = static_cast<uint8_t>(field_nth_int(line, 1, ','));
                rgb.g = static_cast<uint8_t>(field_nth_int(line, 2, ','));
                rgb.b = static_cast<uint8_t>(field_nth_int(line, 3, ','));
            }
    }
}
