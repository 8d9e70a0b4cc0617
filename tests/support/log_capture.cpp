/*
 * Installs the object as the log's sink while it lives, passing itself as the context so that the
 * static receiver can reach lines_. The destructor sets the sink to null, so captures must not
 * overlap.
 */
#include "tests/support/log_capture.h"

#include "core/log.h"

log_capture::log_capture()
{
    log_set_sink(&log_capture::receive, this);
}

log_capture::~log_capture()
{
    log_set_sink(nullptr, nullptr);
}

void log_capture::receive(const char *line, void *context)
{
    static_cast<log_capture *>(context)->lines_.emplace_back(line);
}

bool log_capture::has(const std::string &text) const
{
    for (const auto &l : lines_)
        if (l == text)
            return true;
    return false;
}

bool log_capture::contains(const std::string &part) const
{
    for (const auto &l : lines_)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}
