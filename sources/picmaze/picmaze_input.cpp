// The picmaze picture keys (message 3), on the deck's instance.
#include "sources/picmaze/picmaze.h"

#include "sources/kit/kit.h"

void picmaze_input(const input_block &in, picmaze_state &st)
{
    const int32_t count = source_picture_count(picmaze_pictures);
    source_choice_pair_key(source_plain_key(in), st.pic1, st.pic2, count);
}
