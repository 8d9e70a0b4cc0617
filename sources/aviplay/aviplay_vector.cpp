// The vector-video recorder's aviplay side: the one recording of the engine, fed by the
// stroke painter's callback and by each recording slot's frame end.
#include "sources/aviplay/aviplay.h"

#include "core/log.h"

vector_recorder aviplay_vector_recorder;

void aviplay_vector_record_cb(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              const uint8_t *rgb, int32_t value)
{
    vector_recorder_primitive(aviplay_vector_recorder, kind, x0, y0, x1, y1, x2, y2, rgb, value);
}

void aviplay_vector_record_frame_end(const uint32_t *grid)
{
    vector_recorder_frame_end(aviplay_vector_recorder, grid);
}

void aviplay_vector_record_switch(aviplay_state &inst)
{
    inst.vector_record = inst.vector_record ? 0 : 1;
    if (!inst.vector_record)
        vector_recorder_close(aviplay_vector_recorder);
    log_printf("vector save: %d", inst.vector_record);
}
