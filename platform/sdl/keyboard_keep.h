// keyboard_keep.h: the keys kept from the desktop, as the window system's files see them
// (internal).
#pragma once

// Takes or lets go the grabs that the kept keys and the window holding the keyboard call for
// now. After every pump pass. Main thread.
void keyboard_keep_apply();

// Lets every grab go and keeps nothing more (the window system stops). Main thread.
void keyboard_keep_forget();
