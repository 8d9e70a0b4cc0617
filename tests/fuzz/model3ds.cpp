// Fuzz target of the .3ds chunk parser: any bytes either load or fail with their log line,
// without a hang or touching memory outside the image and the model's own arrays. The log
// lines go nowhere: most inputs fail, and their lines would flood the fuzzer's output.
#include "core/log.h"
#include "r3d/model3d_read.h"
#include "r3d/model3ds_read.h"

#include <cstddef>
#include <cstdint>

namespace {

void quiet(const char *, void *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (log_set_sink(quiet, nullptr), true);
    (void)silenced;
    model3d model{};
    if (model3ds_read(&model, data, size) == 1 && model.objects) {
        // Every corner must be one of its object's file vertices, every normal its own record.
        for (int32_t o = 0; o < model.object_count; ++o) {
            const obj3d &obj = model.objects[o];
            const int32_t file_vertices = obj.record_count - obj.face_count;
            for (int32_t k = 0; k < obj.face_count; ++k) {
                const obj3d_face &f = obj.faces[k];
                for (const obj3d_vertex *c : f.corner)
                    if (c < obj.vertices || c >= obj.vertices + file_vertices)
                        __builtin_trap();
                if (f.normal != obj.vertices + file_vertices + k)
                    __builtin_trap();
            }
        }
        model3d_release(&model);
    }
    return 0;
}
