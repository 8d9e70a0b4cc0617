// gl_driver_pin.h: keeps the OpenGL driver loaded until the process ends.
#pragma once

// Marks every loaded Mesa driver module ("*_dri.so") as never to be unloaded. The X library's
// OpenGL layer unloads its driver when the last context of a display goes; the driver keeps
// small blocks for the display in its own variables, which would then be left behind
// unreachable (and counted as leaks by a leak check), and a later context would load the
// driver anew. Called after a renderer or a context is made; cheap when nothing is new.
void gl_driver_pin();
