// The picwave picture keys (message 3), on the deck's instance.
#include "sources/picwave/picwave.h"

#include "sources/kit/kit.h"

void picwave_input(const input_block &in, picwave_state &st)
{
    const int32_t count = source_picture_count(picwave_pictures);
    source_choice_pair_key(source_plain_key(in), st.pic1, st.pic2, count);
}
