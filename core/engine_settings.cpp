/*
 * Holds the single settings block, all zero until the configuration is read.
 */
#include "core/engine_settings.h"

engine_settings_block engine_settings = {};
