#include <cli/Progress.h>

#include <platform/Console.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zemrcli {

namespace {

namespace fs = std::filesystem;

constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
constexpr std::size_t kDefaultWidth = 80;
// The binary STL the save writes: a header, then 50 bytes per facet.
constexpr std::uint64_t kStlHeaderBytes = 84;
constexpr std::uint64_t kStlFacetBytes = 50;

std::size_t TerminalWidth() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) != 0) {
        return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    }
#else
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
#endif
    return kDefaultWidth;
}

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

#ifdef __linux__

// How far this process has got in a file it has open: the offset of the
// descriptor whose file is path (reading), or the size of the file it is
// writing whose name starts with prefix in folder (the save's temporary file).
std::optional<std::uint64_t> OpenFileProgress(const fs::path& path, const fs::path& folder,
                                              const std::string& prefix) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error) {
            continue;
        }
        if (!path.empty() && target == path) {
            std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
            std::string key;
            std::uint64_t position = 0;
            while (info >> key) {
                if (key == "pos:" && info >> position) {
                    return position;
                }
            }
        }
        if (path.empty() && target.parent_path() == folder &&
            target.filename().string().rfind(prefix, 0) == 0) {
            const auto size = fs::file_size(target, error);
            if (!error) {
                return size;
            }
        }
    }
    return std::nullopt;
}

std::string Percent(std::uint64_t done, std::uint64_t total) {
    const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", 100.0 * (share > 1.0 ? 1.0 : share));
    return text;
}

#endif

} // namespace

Progress::Progress()
    : m_enabled(platform::IsTerminal(platform::kStandardError)) {}

Progress::~Progress() {
    Done();
}

void Progress::Show(const std::string& line) {
    // Carriage return and erase-line keep the progress on one line.
    std::fprintf(stderr, "\r\033[K%s", Fitted(line, TerminalWidth()).c_str());
    std::fflush(stderr);
    m_shown = true;
}

void Progress::Step(const std::string& text, int index, int count) {
    if (!m_enabled) {
        return;
    }
    StopWatch();
    Show(text + " (" + std::to_string(index) + " of " + std::to_string(count) + ")");
}

void Progress::Reading(const std::string& text, int index, int count, const std::string& path) {
    Step(text, index, count);
    if (!m_enabled) {
        return;
    }
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (!error) {
        StartWatch(Watch::Reading,
                   text + " (" + std::to_string(index) + " of " + std::to_string(count) + ")", path,
                   size);
    }
}

void Progress::Saving(const std::string& text, const std::string& path, std::size_t facets) {
    if (!m_enabled) {
        return;
    }
    StopWatch();
    Show(text);
    StartWatch(Watch::Saving, text, path, kStlHeaderBytes + kStlFacetBytes * facets);
}

void Progress::StartWatch(Watch watch, const std::string& text, const std::string& path,
                          std::uint64_t total) {
#ifdef __linux__
    std::error_code error;
    const fs::path absolute = fs::weakly_canonical(path, error);
    if (error) {
        return;
    }
    m_stop = false;
    // Signals go to the main thread, which holds them during a save: the
    // watcher starts with them blocked, as the mask is inherited.
    sigset_t signals, previous;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, &previous);
    m_watcher = std::thread([this, watch, text, absolute, total] {
        // Nothing is read or written before the file is open.
        std::uint64_t done = 0;
        while (!m_stop) {
            const auto now = watch == Watch::Reading
                                 ? OpenFileProgress(absolute, {}, {})
                                 : OpenFileProgress({}, absolute.parent_path(), "~save");
            done = now.value_or(done);
            if (watch == Watch::Reading) {
                Show(text + ": " + Percent(done, total) + " read");
            } else {
                const std::uint64_t facets =
                    done > kStlHeaderBytes ? (done - kStlHeaderBytes) / kStlFacetBytes : 0;
                Show(text + ": " + std::to_string(facets) + " of " +
                     std::to_string((total - kStlHeaderBytes) / kStlFacetBytes) + " facets (" +
                     Percent(done, total) + ")");
            }
            std::this_thread::sleep_for(kRedrawPeriod);
        }
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
#else
    // Only the step is shown where the system does not tell how far a file is.
    static_cast<void>(watch);
    static_cast<void>(text);
    static_cast<void>(path);
    static_cast<void>(total);
#endif
}

void Progress::StopWatch() {
    if (m_watcher.joinable()) {
        m_stop = true;
        m_watcher.join();
    }
}

void Progress::Done() {
    StopWatch();
    if (m_shown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_shown = false;
    }
}

} // namespace zemrcli
