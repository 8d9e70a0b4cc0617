#include "sources/module_procs.h"

// The clipboard tool is not part of this build yet: there is never anything to paste.
void clipboard_paste_apply() {}
