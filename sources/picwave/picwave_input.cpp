// The picwave picture keys (message 3), on the deck's instance.
#include "sources/picwave/picwave.h"

#include "sources/kit/kit.h"

void picwave_input(const input_block &in, picwave_state &st)
{
    const int32_t count = source_picture_count(picwave_pictures);
    switch (source_plain_key(in)) {
    case 'Q':
        st.pic1 = source_choice_down(st.pic1, count);
        break;
    case 'W':
        st.pic1 = source_choice_up(st.pic1, count);
        break;
    case 'A':
        st.pic2 = source_choice_down(st.pic2, count);
        break;
    case 'S':
        st.pic2 = source_choice_up(st.pic2, count);
        break;
    case 'Z':
        st.pic1 = source_choice_down(st.pic1, count);
        st.pic2 = st.pic1;
        break;
    case 'X':
        st.pic1 = source_choice_up(st.pic1, count);
        st.pic2 = st.pic1;
        break;
    default:
        break;
    }
}
