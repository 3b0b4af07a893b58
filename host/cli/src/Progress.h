#pragma once

#include <string>

namespace zemrcli {

// Progress of long work on standard error, shown only when that is a terminal.
// Each step replaces the one before on the same line; the line is cleared at the end.
class Progress {
public:
    Progress();
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Shows "text (index of count)".
    void Step(const std::string& text, int index, int count);
    // Clears the progress line.
    void Done();

private:
    bool m_enabled = false;
    bool m_shown = false;
};

} // namespace zemrcli
