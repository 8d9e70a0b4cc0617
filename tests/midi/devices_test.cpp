// The MIDI ports and the joystick opened at start: look-up by name, closing, and what is
// logged when a device is absent.
#include "tests/midi/midi_fixture.h"

#include "midi/midi_internal.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(MidiPorts, LookUpByPartOfTheNameWithoutRegardToCase)
{
    const std::vector<std::string> ports = {"Midi Through:Midi Through Port-0 14:0",
                                            "Launchpad Mini:Launchpad Mini MIDI 1 20:0",
                                            "nanoKONTROL2:nanoKONTROL2 MIDI 1 24:0", "Launchpad S:Launchpad S 28:0"};
    const struct {
        const char *name;
        int32_t index;
    } cases[] = {
        {"launchpad", 1},   // the first of two that hold it
        {"LAUNCHPAD S", 3}, // case does not matter
        {"through", 0},
        {"nanokontrol2 midi", 2},
        {"24:0", 2},
        {"launchpad x", -1},
        {"", 0}, // an empty name is part of every name
        {nullptr, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(midi_port_find(ports, c.name), c.index) << (c.name ? c.name : "(null)");
    EXPECT_EQ(midi_port_find({}, "launchpad"), -1);
    EXPECT_EQ(midi_port_find({}, ""), -1);
}

class MidiDevices : public midi_fixture {};

TEST_F(MidiDevices, ClosingWithNoInputOpenResetsTheCountAndTheFlag)
{
    midi_in_count = 3;
    midi_in_active = 1;
    midi_in_close_all();
    EXPECT_EQ(midi_in_count, 0);
    EXPECT_EQ(midi_in_active, 0);
}

// Test machines have no MIDI port and no joystick, but where one is present its own line
// stands in place of the absence line.
TEST_F(MidiDevices, StartLogsWhatItOpenedAndWhatItDidNotFind)
{
    const std::vector<std::string> inputs = sys_midi_in_ports();
    log_capture log;
    control_devices_open();

    if (inputs.empty()) {
        EXPECT_TRUE(log.contains("> midi < no input (")) << "no input line";
        EXPECT_EQ(midi_in_count, 0);
        EXPECT_EQ(midi_in_active, 0);
        EXPECT_EQ(midi_in_device_find("launchpad"), -1);
    } else {
        EXPECT_TRUE(log.contains("> midi < input ")) << "input lines";
    }
    if (launchpad_device == -1)
        EXPECT_TRUE(log.has("> midi < no launch pad") || log.contains("> midi < launch pad output "));
    else
        EXPECT_TRUE(log.contains("> midi < launch pad "));
    EXPECT_TRUE(log.contains("> joystick < ")) << "joystick line";

    midi_in_close_all();
    EXPECT_EQ(midi_in_count, 0);
    EXPECT_EQ(midi_in_active, 0);
    launchpad_device = -1;
}

} // namespace
