// keymap.h: SDL's key numbers as the records of a Windows low-level keyboard hook (internal).
#pragma once

#include "platform/platform.h"

#include <SDL.h>

// The record of a key: virtual-key code, set-1 scan code and the extended flag; vk 0 for a
// key the engine has no code for. With Num Lock off the keypad's digit keys give the codes of
// the cursor keys they double as (VK_END for keypad 1, ...), as Windows gives them.
sys_key_record key_record_of(SDL_Scancode scancode, bool numlock);

// The Windows APPCOMMAND_ number of an application key (browser and media keys), 0 for
// any other key.
int32_t app_command_of(SDL_Scancode scancode);
