// The mtadist state lines (messages 5 and 6): "pic" and twelve numbers.
#include "sources/mtadist/mtadist.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <cstring>
#include <iterator>

namespace {

constexpr source_key_kind i32 = source_key_kind::i32;

#define MTADIST_KEY(field, lo, hi) {#field, offsetof(mtadist_state, field), i32, lo, hi, 0}

// The keys after "pic", in the order they are written.
constexpr source_key mtadist_keys[] = {
    MTADIST_KEY(div1_add, 0, 64),        MTADIST_KEY(div1_mul, 0, 4096),      MTADIST_KEY(div2_add, 0, 64),
    MTADIST_KEY(div2_mul, 0, 4096),      MTADIST_KEY(time1, 1, 60000),        MTADIST_KEY(time1_mul, 0, 64),
    MTADIST_KEY(time1_amp, 0, 2048),     MTADIST_KEY(time2, 1, 60000),        MTADIST_KEY(time2_amp, 0, 2048),
    MTADIST_KEY(time2_fft_mul, 1, 30000), MTADIST_KEY(hor_shift_speed, 1, 128), MTADIST_KEY(hor_fft_mul, 0, 60000),
};
static_assert(std::size(mtadist_keys) == 12);

#undef MTADIST_KEY

// "pic": a registered picture's name first; a picture of the list is chosen, another
// registered one leaves the choice. Any other value is a number, taken only within
// -4 .. count - 1 (text that is no number reads as 0).
void read_pic(const char *value, mtadist_state &st)
{
    if (const picture *named = source_picture_find(value)) {
        const int32_t index = source_picture_index(mtadist_pictures, named);
        if (index >= 0)
            st.pic = index;
        return;
    }
    const int32_t n = str_to_int(value);
    if (n >= -4 && n < source_picture_count(mtadist_pictures))
        st.pic = n;
}

} // namespace

void mtadist_lines_write(const module_msg *msg, const mtadist_state &st)
{
    source_choice_write(msg, "pic", st.pic, mtadist_pictures);
    source_lines_write(msg, &st, mtadist_keys);
}

void mtadist_line_read(const char *line, mtadist_state &st)
{
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "pic") == 0)
        read_pic(parts.value, st);
    else
        source_line_read(line, &st, mtadist_keys);
}
