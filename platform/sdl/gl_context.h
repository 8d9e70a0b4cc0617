// gl_context.h: OpenGL contexts over SDL2 (internal).
#pragma once

// Sets the pixel format that the next OpenGL window gets: 8 bits of red, green and blue,
// 8 of alpha when with_alpha is set (else none), at least 24 depth bits, a back buffer and
// the compatibility profile. Main thread, before the window is created.
void gl_window_attributes(bool with_alpha);
