#include "Progress.h"

#include <platform/Console.h>

#include <cstdio>

namespace zemrcli {

Progress::Progress()
    : m_enabled(platform::IsTerminal(platform::kStandardError)) {}

Progress::~Progress() {
    Done();
}

void Progress::Step(const std::string& text, int index, int count) {
    if (!m_enabled) {
        return;
    }
    // Carriage return and erase-line keep the progress on one line.
    std::fprintf(stderr, "\r\033[K%s (%d of %d)", text.c_str(), index, count);
    std::fflush(stderr);
    m_shown = true;
}

void Progress::Done() {
    if (m_shown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_shown = false;
    }
}

} // namespace zemrcli
