// Where the layers below find the MIDI input, and the clock it borrows from the records.
#include "midi/midi_internal.h"

#include "mixer/mixer.h"
#include "posteffects/posteffects.h"
#include "records/records.h"

namespace {

// Fills the function pointers through which the records, posteffects and mixer code reach the MIDI
// functions, and takes the clock from the records in return. This adapter fits midi_touchpad_param
// to the signature of the posteffects hook.
int touchpad_param(int channel, int32_t *value, uint8_t selector, int32_t lo, int32_t hi)
{
    return midi_touchpad_param(channel, value, selector, lo, hi);
}

} // namespace

midi_links_block midi_links = {mixer_midi_apply, nullptr, nullptr};

// Gives 0 as long as the records have no clock linked.
int32_t midi_now_ms()
{
    return records_links.clock_now_ms ? records_links.clock_now_ms() : 0;
}

void midi_hooks_install()
{
    records_links.midi_control_number = midi_control_number;
    records_links.midi_controller_event = midi_controller_event;
    records_links.launchpad_record_add = launchpad_record_add;
    records_links.launchpad_record_reload = launchpad_record_reload;
    pfx_midi_control_changed = midi_control_changed;
    pfx_midi_control_value = midi_control_value;
    pfx_touchpad_param = touchpad_param;
    mixer_links.midi_control_value = midi_control_value;
    mixer_links.midi_inputs_close = midi_in_close_all;
}
