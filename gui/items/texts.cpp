// Texts, buttons, menus and callbacks: button (type 3), static text (5), text source (6),
// custom (7), label list (9), nested panel (10), mode callback (12), key handler (20),
// text entry (21) and menu bar (36).
#include "gui/items/items.h"

// Not built yet: these types do nothing in any mode.
void item_button_handle(uint8_t, void *) {}
void item_text_handle(uint8_t, void *) {}
void item_text_source_handle(uint8_t, void *) {}
void item_custom_handle(uint8_t, void *) {}
void item_label_list_handle(uint8_t, void *) {}
void item_nested_panel_handle(uint8_t, void *) {}
void item_mode_callback_handle(uint8_t, void *) {}
void item_key_handle(uint8_t, void *) {}
void item_text_entry_handle(uint8_t, void *) {}
void item_menu_bar_handle(uint8_t, void *) {}
