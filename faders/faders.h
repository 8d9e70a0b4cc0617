// faders.h: the fader layer: the fader types and their protocol (faders/protocol.h), the
// fader maps and deck image buffers with the faders' start-up (faders/maps.h), the
// luma-key tables and routines (faders/luma_key.h), the scene fades and overlays
// (faders/scene_fx.h), and the shader list (faders/shader_list.h).
#pragma once

#include "faders/luma_key.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "faders/scene_fx.h"
#include "faders/shader_list.h"
