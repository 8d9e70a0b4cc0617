/*
 * Defines the single mixer state record, zeroed before any code runs.
 */
#include "core/mixer_state.h"

mixer_state_block mixer_state = {};
