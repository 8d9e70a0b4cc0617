// The module's typed-record lists.
#include "posteffects/list_file.h"

// Steps through a list with one confman handle, refilling the caller's field storage for each
// take; if the list does not open, take is never called.
void pfx_list_read(const char *title, const char *folder, int32_t max_records, const confman_field *fields,
                   const std::function<void()> &take)
{
    confman list{};
    list.title = title;
    list.folder = folder;
    list.default_file = "list.txt";
    list.max_records = max_records;
    if (!confman_open(&list))
        return;
    for (;;) {
        // Without this, a text missing from a record could keep the previous record's value.
        for (const confman_field *f = fields; f->type != confman_end; ++f)
            if ((f->type == confman_text || f->type == confman_quoted_text) && f->storage && f->max_length > 0)
                static_cast<char *>(f->storage)[0] = '\0';
        if (!confman_read_record(&list, fields))
            break;
        take();
    }
    confman_close(&list);
}
