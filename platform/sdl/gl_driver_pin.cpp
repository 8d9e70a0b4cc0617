// Keeping the OpenGL driver loaded until the process ends.
#include "platform/sdl/gl_driver_pin.h"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace {

bool is_dri_driver(std::string_view path)
{
    constexpr std::string_view suffix = "_dri.so";
    return path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
}

int pin_if_driver(dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name && is_dri_driver(info->dlpi_name)) {
        // A second reference that is never given back; RTLD_NOLOAD loads nothing new.
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

} // namespace

void gl_driver_pin()
{
    dl_iterate_phdr(pin_if_driver, nullptr);
}
