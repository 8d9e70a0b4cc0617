// The modules that are not part of this build yet: each answers that it cannot work, so the
// engine skips it at load. A module's own folder replaces its line here when it is built.
#include "core/modules.h"
#include "sources/module_procs.h"

