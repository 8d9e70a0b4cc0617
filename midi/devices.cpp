// The MIDI ports and the joystick the program opens at start, and their look-up by name.
#include "midi/midi.h"
#include "midi/midi_internal.h"

#include "core/fields.h"
#include "core/log.h"
#include "core/shell.h"
#include "platform/platform.h"

#include <string>
#include <vector>

// Lists the MIDI ports once, opens the grid controller and every input that will open, and then
// the joystick. control_devices_open runs these steps in order; a device that is missing or fails
// is logged and the rest go on. A port's position in the lists doubles as its device number, both
// for opening it and for recognising its messages in the input callback.
int32_t midi_in_count = 0;

namespace {

// The grid controller is found by this part of its port names.
constexpr const char *grid_controller_name = "launchpad";

std::vector<std::string> in_ports;
std::vector<std::string> out_ports;
// Holds just the inputs that opened, so its positions need not match those of in_ports.
std::vector<sys_midi_in> open_inputs;

// The cast to unsigned char keeps bytes from 0x80 up from being passed on as negative numbers.
std::string lowered(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        c = static_cast<char>(char_lower(static_cast<unsigned char>(c)));
    return out;
}

// Needs both an input and an output port of that name. launchpad_device is set last, once the
// output is open, so a failure on the way leaves it as it was.
void grid_controller_open()
{
    const int32_t in = midi_in_device_find(grid_controller_name);
    const int32_t out = midi_out_device_find(grid_controller_name);
    if (in < 0 || out < 0) {
        log_printf("> midi < no launch pad");
        return;
    }
    launchpad_midi_out = sys_midi_out_open(out);
    if (!launchpad_midi_out) {
        log_printf("> midi < launch pad output %s: %s", out_ports[static_cast<size_t>(out)].c_str(),
                   sys_midi_error().c_str());
        return;
    }
    launchpad_device = in;
    log_printf("> midi < launch pad %s", in_ports[static_cast<size_t>(in)].c_str());
}

void midi_inputs_open()
{
    for (size_t i = 0; i < in_ports.size(); ++i) {
        // The port number travels as the callback's instance; the callback compares it with
        // launchpad_device to tell the grid controller's messages from the others.
        const sys_midi_in input = sys_midi_in_open(static_cast<int>(i), midi_in_callback, static_cast<uint32_t>(i));
        if (!input) {
            log_printf("> midi < input %s: %s", in_ports[i].c_str(), sys_midi_error().c_str());
            continue;
        }
        open_inputs.push_back(input);
        log_printf("> midi < input %s", in_ports[i].c_str());
    }
    midi_in_count = static_cast<int32_t>(open_inputs.size());
    midi_in_active = midi_in_count > 0 ? 1 : 0;
}

void joystick_open()
{
    std::string name;
    if (sys_joystick_open(&name))
        log_printf("> joystick < %s", name.c_str());
    else
        log_printf("> joystick < none (%s)", sys_joystick_error().c_str());
}

} // namespace

// Finds the first port whose name contains the given text, ignoring case: "pad" finds "USB Pad 1".
// Gives -1 for null or no match.
int32_t midi_port_find(const std::vector<std::string> &ports, const char *name)
{
    if (!name)
        return -1;
    const std::string wanted = lowered(name);
    for (size_t i = 0; i < ports.size(); ++i)
        if (lowered(ports[i]).find(wanted) != std::string::npos)
            return static_cast<int32_t>(i);
    return -1;
}

void control_devices_open()
{
    in_ports = sys_midi_in_ports();
    if (in_ports.empty())
        log_printf("> midi < no input (%s)", sys_midi_error().c_str());
    out_ports = sys_midi_out_ports();
    // Comes before the inputs open, so that the callback already knows the grid controller's port
    // at its first message.
    grid_controller_open();
    midi_inputs_open();
    joystick_open();
}

int32_t midi_in_device_find(const char *name)
{
    return midi_port_find(in_ports, name);
}

int32_t midi_out_device_find(const char *name)
{
    return midi_port_find(out_ports, name);
}

// The port lists are kept, so look-ups by name still work after this.
void midi_in_close_all()
{
    for (const sys_midi_in input : open_inputs)
        sys_midi_in_close(input);
    open_inputs.clear();
    midi_in_count = 0;
    midi_in_active = 0;
}
