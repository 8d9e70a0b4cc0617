// Fuzz target of the .3d model parser: any bytes either load or fail without touching
// memory outside the image and the model's own arrays.
#include "r3d/model3d_read.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    model3d model{};
    if (model3d_read(&model, data, size)) {
        // Walk what was built: every corner and normal must lie in the object's records.
        for (int32_t o = 0; o < model.object_count; ++o) {
            const obj3d &obj = model.objects[o];
            for (int32_t k = 0; k < obj.face_count; ++k)
                for (const obj3d_vertex *c : obj.faces[k].corner)
                    if (c < obj.vertices || c >= obj.vertices + obj.record_count || c->kind != 0)
                        __builtin_trap();
        }
        model3d_release(&model);
    }
    return 0;
}
