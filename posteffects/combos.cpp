// Combos: stored posteffects states in slots, loaded from files at start.
#include "posteffects/posteffects.h"

// No combo files are read until combos are part of the build.
void combos_load_all() {}
