// MIDI ports of the ALSA sequencer through RtMidi.
#include "platform/platform.h"

#include <RtMidi.h>

#include <unistd.h>

#include <map>
#include <memory>

namespace {

// The device node of the ALSA sequencer. Without it RtMidi and ALSA would report their
// failure on standard error; the check answers quietly instead.
constexpr const char *sequencer_node = "/dev/snd/seq";
constexpr const char *client_name = "wendarolith";

struct input_port {
    std::unique_ptr<RtMidiIn> port;
    sys_midi_receive_fn receive = nullptr;
    uint32_t instance = 0;
};

std::mutex table_lock; // the tables and last_error
std::map<sys_midi_in, std::unique_ptr<input_port>> inputs;
std::map<sys_midi_out, std::unique_ptr<RtMidiOut>> outputs;
uint32_t last_id = 0;
std::string last_error;

// RtMidi reports errors and warnings here instead of on standard error (it throws only
// while constructing, before a callback can be set).
void keep_error(RtMidiError::Type, const std::string &text, void *)
{
    last_error = text;
}

bool sequencer_present()
{
    if (access(sequencer_node, R_OK | W_OK) == 0)
        return true;
    last_error = std::string("no ALSA sequencer (") + sequencer_node + ")";
    return false;
}

template <typename Port>
std::unique_ptr<Port> make_port()
{
    if (!sequencer_present())
        return nullptr;
    try {
        auto port = std::make_unique<Port>(RtMidi::LINUX_ALSA, client_name);
        port->setErrorCallback(keep_error, nullptr);
        return port;
    } catch (const RtMidiError &error) {
        last_error = error.getMessage();
        return nullptr;
    }
}

template <typename Port>
std::vector<std::string> port_names()
{
    std::lock_guard<std::mutex> hold(table_lock);
    std::vector<std::string> names;
    const std::unique_ptr<Port> port = make_port<Port>();
    if (!port)
        return names;
    const unsigned count = port->getPortCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(port->getPortName(i));
    if (names.empty())
        last_error = "no MIDI port";
    return names;
}

template <typename Port>
bool open_port(Port &port, int number)
{
    if (number < 0 || static_cast<unsigned>(number) >= port.getPortCount()) {
        last_error = "no MIDI port number " + std::to_string(number);
        return false;
    }
    port.openPort(static_cast<unsigned>(number), client_name);
    return port.isPortOpen();
}

void on_message(double, std::vector<unsigned char> *message, void *user)
{
    const auto *in = static_cast<const input_port *>(user);
    if (!message || message->empty())
        return;
    uint32_t word = 0;
    for (size_t i = 0; i < message->size() && i < 3; ++i)
        word |= static_cast<uint32_t>((*message)[i]) << (8 * i);
    in->receive(word, in->instance);
}

} // namespace

std::vector<std::string> sys_midi_in_ports()
{
    return port_names<RtMidiIn>();
}

std::vector<std::string> sys_midi_out_ports()
{
    return port_names<RtMidiOut>();
}

std::string sys_midi_error()
{
    std::lock_guard<std::mutex> hold(table_lock);
    return last_error;
}

sys_midi_in sys_midi_in_open(int port, sys_midi_receive_fn receive, uint32_t instance)
{
    std::lock_guard<std::mutex> hold(table_lock);
    if (!receive)
        return 0;
    auto in = std::make_unique<input_port>();
    in->port = make_port<RtMidiIn>();
    if (!in->port || !open_port(*in->port, port))
        return 0;
    in->receive = receive;
    in->instance = instance;
    in->port->ignoreTypes(true, true, true);
    in->port->setCallback(on_message, in.get());
    const sys_midi_in id = ++last_id;
    inputs[id] = std::move(in);
    return id;
}

void sys_midi_in_close(sys_midi_in input)
{
    // The receive callback takes no lock of this file, so closing under it cannot wait on it.
    std::lock_guard<std::mutex> hold(table_lock);
    auto it = inputs.find(input);
    if (it == inputs.end())
        return;
    // RtMidi stops its input thread before the port goes: no call comes after this.
    it->second->port->cancelCallback();
    it->second->port->closePort();
    inputs.erase(it);
}

sys_midi_out sys_midi_out_open(int port)
{
    std::lock_guard<std::mutex> hold(table_lock);
    std::unique_ptr<RtMidiOut> out = make_port<RtMidiOut>();
    if (!out || !open_port(*out, port))
        return 0;
    const sys_midi_out id = ++last_id;
    outputs[id] = std::move(out);
    return id;
}

bool sys_midi_out_send(sys_midi_out output, uint32_t message)
{
    std::lock_guard<std::mutex> hold(table_lock);
    auto it = outputs.find(output);
    if (it == outputs.end())
        return false;
    const unsigned char status = message & 0xFF;
    // Program change and channel pressure carry one data byte, the other channel messages two.
    const size_t size = (status & 0xE0) == 0xC0 ? 2 : 3;
    const unsigned char bytes[3] = {status, static_cast<unsigned char>(message >> 8 & 0x7F),
                                    static_cast<unsigned char>(message >> 16 & 0x7F)};
    last_error.clear();
    it->second->sendMessage(bytes, size);
    return last_error.empty();
}

void sys_midi_out_close(sys_midi_out output)
{
    std::lock_guard<std::mutex> hold(table_lock);
    auto it = outputs.find(output);
    if (it == outputs.end())
        return;
    it->second->closePort();
    outputs.erase(it);
}
