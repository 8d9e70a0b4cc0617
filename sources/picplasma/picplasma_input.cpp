// The picplasma picture keys (message 3), on the deck's instance.
#include "sources/picplasma/picplasma.h"

#include "sources/kit/kit.h"

void picplasma_input(const input_block &in, picplasma_state &st)
{
    const int32_t count = source_picture_count(picplasma_pictures);
    switch (source_plain_key(in)) {
    case 'W':
        st.pic = source_choice_up(st.pic, count);
        break;
    case 'Q':
        st.pic = source_choice_down(st.pic, count);
        break;
    default:
        break;
    }
}
