// The picmaze picture keys (message 3), on the deck's instance.
#include "sources/picmaze/picmaze.h"

#include "sources/kit/kit.h"

void picmaze_input(const input_block &in, picmaze_state &st)
{
    const int32_t count = source_picture_count(picmaze_pictures);
    switch (source_plain_key(in)) {
    case 'W':
        st.pic1 = source_choice_up(st.pic1, count);
        break;
    case 'Q':
        st.pic1 = source_choice_down(st.pic1, count);
        break;
    case 'S':
        st.pic2 = source_choice_up(st.pic2, count);
        break;
    case 'A':
        st.pic2 = source_choice_down(st.pic2, count);
        break;
    case 'X':
        st.pic1 = source_choice_up(st.pic1, count);
        st.pic2 = st.pic1;
        break;
    case 'Z':
        st.pic1 = source_choice_down(st.pic1, count);
        st.pic2 = st.pic1;
        break;
    default:
        break;
    }
}
