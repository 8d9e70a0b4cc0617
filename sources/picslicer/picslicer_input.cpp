// The picslicer photo keys (message 3), on the deck's instance.
#include "sources/picslicer/picslicer.h"

#include "sources/kit/kit.h"

void picslicer_input(const input_block &in, picslicer_state &st)
{
    const int32_t count = source_picture_count(picslicer_photos);
    switch (source_plain_key(in)) {
    case 'Q':
        st.photo = source_choice_prev(st.photo, count);
        break;
    case 'W':
        st.photo = source_choice_next(st.photo, count);
        break;
    default:
        break;
    }
}
