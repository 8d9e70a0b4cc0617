// log_capture: collects the log's formatted lines while it lives, for tests to inspect.
#pragma once

#include <string>
#include <vector>

class log_capture {
public:
    log_capture();
    ~log_capture();
    log_capture(const log_capture &) = delete;
    log_capture &operator=(const log_capture &) = delete;

    const std::vector<std::string> &lines() const { return lines_; }
    // True when some captured line equals text.
    bool has(const std::string &text) const;
    // True when some captured line contains part.
    bool contains(const std::string &part) const;
    void clear() { lines_.clear(); }

private:
    static void receive(const char *line, void *context);
    std::vector<std::string> lines_;
};
