// The engine's clock, spectrum and paste request, as the engine registers them.
#include "sources/kit/kit.h"

source_engine_links source_links = {};

int32_t source_now_ms()
{
    return source_links.now_ms ? source_links.now_ms() : 0;
}

float *source_spectrum()
{
    static float silent[1024] = {};
    return source_links.spectrum ? source_links.spectrum() : silent;
}

void source_paste_request()
{
    if (source_links.paste_request)
        source_links.paste_request();
}
