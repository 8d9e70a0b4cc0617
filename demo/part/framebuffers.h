// framebuffers.h: the part's offscreen framebuffers and the read-back of its picture.
//
// A scene draws into the render framebuffer (two RGBA colour renderbuffers and a 24-bit
// depth renderbuffer of the part's width x height), never into the window. After the scene
// the first colour buffer is copied into the copy framebuffer's texture and read back into
// readback[0]: width x height pixels of four signed bytes R, G, B, A (as GL_BYTE: a channel
// c in 0..1 is stored as the whole number nearest to c * 127), the bottom row of the picture
// first. Copied as they are into an engine frame (bytes B, G, R, A) OpenGL's red lands in
// the blue byte.
//
// Every call runs on the thread that holds the part's OpenGL context. Between frames
// framebuffer 0 is bound and no program is current.
#pragma once

#include "demo/part/runtime.h"

#include <cstdint>
#include <span>

// Makes the renderbuffers, both framebuffers, the texture and the two read-back buffers
// (zero-filled) at the part's width x height; once, from init. When the context lacks the
// framebuffer, blit or multisample entry points it writes "framebuffer objects are not
// available" to the standard output, makes only the read-back buffers and returns false;
// binding and reading back then do nothing. A render framebuffer that OpenGL calls
// incomplete is reported on the standard output ("render framebuffer incomplete: 0x%x")
// and kept.
bool part_create_fbos(Prototype_Part *part);

// Makes the render framebuffer current with both colour attachments as draw buffers, the
// viewport over the part, identity projection, texture (unit 0) and modelview matrices
// (modelview left current) and GL_TEXTURE_2D disabled. Nothing is cleared.
void part_bind_fbo(Prototype_Part *part);

// Copies colour attachment 0 into the texture and reads it back into readback[0]; with both
// set attachment 1 also goes into readback[1]. Ends with framebuffer 0 bound and the shader
// table unbound.
void part_resolve_readback(Prototype_Part *part, bool both);

// Turns unsigned channel bytes u into the signed bytes OpenGL's GL_BYTE read gives for them,
// in place: the whole number nearest to u * 127 / 255.
void part_signed_bytes(std::span<uint8_t> bytes);

// Shows readback[1] (second set) or readback[0] in the window over the runtime's viewport:
// uploads it into the texture and draws one textured quad, the buffer's first row at the
// top of the window.
void part_draw_fullscreen_quad(Prototype_Part *part, const demo_runtime *rt, bool second);
