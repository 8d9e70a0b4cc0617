// model3d_load: reads a .3d file through the file layer and parses it.
#include "core/files.h"
#include "core/log.h"
#include "r3d/model3d.h"
#include "r3d/model3d_read.h"

#include <cstdio>
#include <cstdlib>

int model3d_load(const char *name, model3d *model)
{
    std::snprintf(model->name, sizeof model->name, "%s", name);
    uint8_t *data = nullptr;
    const int32_t size = file_load(name, &data, 0);
    int ok = 0;
    if (size >= 0) {
        ok = model3d_read(model, data, static_cast<size_t>(size));
        std::free(data);
    }
    if (!ok)
        log_format("3D model fileread error %s", name);
    return ok;
}
