// The trigger conditions: one test routine for every trigger type.
#include "records/executor.h"

#include "core/fields.h"
#include "core/input.h"
#include "core/log.h"

#include <cstring>

int32_t joystick_button_states[joystick_button_count] = {};

namespace {

// A condition or event field of a data text: trimmed, lowercased, at most 127 characters.
using trigger_field = char[128];

// The raw text after comma number n (from 1) of text, or null when it has fewer commas.
const char *after_comma(const char *text, int n)
{
    for (; n > 0 && text; --n) {
        text = std::strchr(text, ',');
        if (text)
            ++text;
    }
    return text;
}

// Inserts the trigger's event, named by field event_field (from 0) with the raw rest after
// that field as its value, unfired at the clock's time.
void insert_event(const char *data, int event_field)
{
    trigger_field name;
    field_nth(data, name, event_field, ',', 1);
    event_insert(records_now_ms(), name, after_comma(data, event_field + 1), 0);
}

// A key or joystick trigger whose condition holds: its event, or, without one, the trigger
// counts as fired.
int release(const char *data)
{
    trigger_field name;
    field_second(data, name);
    if (!name[0])
        return 1;
    insert_event(data, 1);
    return 0;
}

int bad_data()
{
    log_printf("bad trigger data");
    return 1;
}

int check_time(const char *data)
{
    trigger_field time, name;
    field_first(data, time);
    if (!time[0])
        return bad_data();
    const int32_t at = time_string_check(time) ? time_parse(time) : str_to_int(time);
    field_second(data, name);
    if (!name[0] || records_now_ms() < at)
        return 0;
    insert_event(data, 1);
    return 1;
}

// An instrument's hit is consumed by the first armed trigger of that instrument. Numbers
// outside the instrument table never match (the executor never sets their hit).
int check_instrument(const char *data)
{
    trigger_field number, name;
    field_first(data, number);
    if (!number[0])
        return bad_data();
    const int32_t n = str_to_int(number);
    if (n < 0 || n >= instrument_count || !instrument_states[n].hit)
        return 0;
    instrument_states[n].hit = 0;
    field_second(data, name);
    if (name[0])
        insert_event(data, 1);
    return 0;
}

int check_position(const char *data)
{
    trigger_field a, b;
    field_first(data, a);
    field_second(data, b);
    if (!a[0] || !b[0])
        return bad_data();
    if (str_to_int(a) != module_position_state.pos1 || str_to_int(b) != module_position_state.pos2)
        return 0;
    insert_event(data, 2);
    return 0;
}

// A key matches by the first character of KEY against the current key code, a capital
// letter's code taken as its small letter.
int check_key(const char *data)
{
    trigger_field key;
    field_first(data, key);
    if (!key[0] || static_cast<uint8_t>(char_lower(input_state.input_key)) != static_cast<uint8_t>(key[0]))
        return 0;
    return release(data);
}

// change 1: the button went down; 2: it went up.
int check_button(const char *data, int32_t change)
{
    trigger_field button;
    field_first(data, button);
    if (!button[0])
        return 0;
    const int32_t n = str_to_int_clamped(button, 1, joystick_button_count);
    return joystick_button_states[n - 1] == change ? release(data) : 0;
}

} // namespace

int trigger_check(trigger_row *trigger)
{
    if (!trigger || !trigger->data)
        return 0;
    const char *data = trigger->data;
    switch (trigger->type) {
    case trigger_time:
        return check_time(data);
    case trigger_module_instrument:
        return check_instrument(data);
    case trigger_module_position:
        return check_position(data);
    case trigger_key_down:
    case trigger_key_up:
        return check_key(data);
    case trigger_joy_button_down:
        return check_button(data, 1);
    case trigger_joy_button_up:
        return check_button(data, 2);
    default:
        return 0;
    }
}
