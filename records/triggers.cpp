// The trigger list and the arming of triggers.
#include "records/records_internal.h"

#include "core/fields.h"
#include "core/log.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

trigger_list_block trigger_list = {{}, &trigger_list.first};

namespace {

// The type words in type-number order.
constexpr const char *type_words[] = {"time",     "module_instrument", "module_position", "key_down",
                                      "key_up",   "joy_button_down",   "joy_button_up",   "joy_analog"};

int32_t trigger_type_number(const char *word)
{
    for (int32_t n = 0; n < static_cast<int32_t>(std::size(type_words)); ++n)
        if (std::strcmp(type_words[n], word) == 0)
            return n;
    return -1;
}

} // namespace

void trigger_insert(const char *type_word, const char *data)
{
    if (!type_word || !data) {
        log_printf("!! error insert trigger");
        return;
    }
    const int32_t type = trigger_type_number(type_word);
    if (type < 0) {
        char line[96];
        str_format(line, "trigger: unknown type '%s'", type_word);
        log_printf("%s", line);
        return;
    }
    // Both the copy and the new end node are taken before the list changes.
    char *copy = records_copy_text(data);
    auto *fresh = static_cast<trigger_row *>(records_alloc(sizeof(trigger_row)));
    if (!copy || !fresh) {
        std::free(copy);
        std::free(fresh);
        log_printf("!! error insert trigger");
        return;
    }
    *fresh = trigger_row{};
    trigger_row *end = trigger_list.end;
    end->type = type;
    end->data = copy;
    end->fired = 0;
    end->next = fresh;
    fresh->prev = end;
    trigger_list.end = fresh;
}
