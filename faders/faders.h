// faders.h: the fader layer: the fader types and their protocol (faders/protocol.h), the
// fader maps and deck image buffers with the faders' start-up (faders/maps.h), and the
// luma-key tables and routines (faders/luma_key.h).
#pragma once

#include "faders/luma_key.h"
#include "faders/maps.h"
#include "faders/protocol.h"
