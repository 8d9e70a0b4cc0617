// model3ds_load: finds a .3ds file in the data pack or the data folder and parses it.
#include "core/datapack.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/platform.h"
#include "r3d/model3ds.h"
#include "r3d/model3ds_read.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int model3ds_load(const char *name, model3d *model)
{
    std::snprintf(model->name, sizeof model->name, "%s", name);
    uint8_t *data = nullptr;
    int32_t size = -1;
    // Pack entries are stored compressed: file_load hands back the unpacked bytes.
    if (datapack_entry_offset(sys_pack_entry_name(name).c_str()) != 0) {
        size = file_load(name, &data, 0);
    } else {
        log_format("Datapack 3ds not found: %s", name);
        const std::string path = std::string("dat\\") + name;
        size = file_load(path.c_str(), &data, 1);
    }
    if (size < 0) {
        log_format("3DS model fileread error %s", name);
        return 0;
    }
    model3ds_read(model, data, static_cast<size_t>(size));
    std::free(data);
    return 1;
}
