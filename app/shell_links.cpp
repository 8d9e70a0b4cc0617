#include "app/shell_links.h"

#include "mixer/mixer.h"
#include "records/records.h"

shell_links_block shell_links;

namespace {
void key_triggers_fire()
{
    triggers_fire(3, trigger_check);
}

struct start_links {
    start_links() { shell_links_reset(); }
} at_start;
} // namespace

void shell_links_reset()
{
    shell_links = {};
    shell_links.key_down_record = key_down_record;
    shell_links.key_up_record = key_up_record;
    shell_links.deck_mouse_input = deck_mouse_input;
    shell_links.event_insert = event_insert;
    shell_links.key_triggers_fire = key_triggers_fire;
    shell_links.preset_drop_file = preset_drop_file;
    shell_links.fader_param_edit_by_layer = fader_param_edit_by_layer;
}
