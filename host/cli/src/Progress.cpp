#include <cli/Progress.h>

#include <cli/Text.h>

#include <platform/Console.h>

#include <utility>
#include <vector>

namespace zemrcli {

namespace {

constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
constexpr std::size_t kDefaultWidth = 80;

// The line cut to width - 1 characters (the last column stays free, so the
// terminal never wraps): the start and the end (how far the work has got)
// are kept, the middle gives way to "...".
std::string Fitted(const std::string& line, std::size_t width) {
    const std::size_t room = width > 1 ? width - 1 : 0;
    // Where each character starts: UTF-8 continuation bytes take no column.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    if (starts.size() <= room) {
        return line;
    }
    const std::string ellipsis = "...";
    if (room <= ellipsis.size()) {
        return line.substr(0, starts[room]);
    }
    const std::size_t keep = room - ellipsis.size();
    const std::size_t head = keep / 3;
    const std::size_t tail = keep - head;
    return line.substr(0, starts[head]) + ellipsis + line.substr(starts[starts.size() - tail]);
}

std::string Percent(std::uint64_t done, std::uint64_t total) {
    const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", 100.0 * (share > 1.0 ? 1.0 : share));
    return text;
}

} // namespace

Progress::Progress()
    : m_stream(platform::IsTerminal(platform::kStandardError) ? stderr : nullptr)
    , m_period(kRedrawPeriod) {}

Progress::Progress(std::FILE* stream, std::size_t width, std::chrono::milliseconds period)
    : m_stream(stream)
    , m_width(width)
    , m_period(period) {}

Progress::~Progress() {
    Done();
}

std::size_t Progress::Width() const {
    if (m_width > 0) {
        return m_width;
    }
    const int columns = platform::TerminalColumns(platform::kStandardError);
    return columns > 0 ? static_cast<std::size_t>(columns) : kDefaultWidth;
}

void Progress::Show(const std::string& line, bool always) {
    if (m_stream == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!always && m_shown && now - m_shownAt < m_period) {
        return;
    }
    // Carriage return and erase-line keep the progress on one line.
    std::fprintf(m_stream, "\r\033[K%s", Fitted(Printable(line), Width()).c_str());
    std::fflush(m_stream);
    m_shown = true;
    m_shownAt = now;
}

void Progress::Step(const std::string& text, int index, int count) {
    m_text = text + " (" + std::to_string(index) + " of " + std::to_string(count) + ")";
    Show(m_text, true);
}

ZEMRStlProgress& Progress::Reading(const std::string& text, int index, int count) {
    Step(text, index, count);
    return m_sink;
}

ZEMRStlProgress& Progress::Saving(const std::string& text) {
    m_text = text;
    Show(m_text, true);
    return m_sink;
}

void Progress::Sink::Read(std::uint64_t done, std::uint64_t total) {
    m_progress.Show(m_progress.m_text + ": " + Percent(done, total) + " read", done == total);
}

void Progress::Sink::Written(std::uint64_t done, std::uint64_t total) {
    m_progress.Show(m_progress.m_text + ": " + std::to_string(done) + " of " +
                        std::to_string(total) + " facets (" + Percent(done, total) + ")",
                    done == total);
}

void Progress::Sink::Noted(const std::string& note) {
    m_progress.m_notes.push_back(note);
}

std::vector<std::string> Progress::TakeNotes() {
    return std::exchange(m_notes, {});
}

void Progress::Done() {
    if (m_shown && m_stream != nullptr) {
        std::fprintf(m_stream, "\r\033[K");
        std::fflush(m_stream);
    }
    m_shown = false;
}

} // namespace zemrcli
