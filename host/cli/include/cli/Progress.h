#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace zemrcli {

// Progress of long work on standard error, shown only when that is a
// terminal. Each step replaces the one before on the same line, cut to fit
// the terminal's width; the line is cleared at the end.
class Progress {
public:
    Progress();
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Shows "text (index of count)".
    void Step(const std::string& text, int index, int count);
    // As Step while the file path is read: how far the reading has got is
    // shown too, in percent, where the system tells it.
    void Reading(const std::string& text, int index, int count, const std::string& path);
    // As Step while the merged model of facets facets is saved to path: how
    // many facets are written is shown too, where the system tells it.
    void Saving(const std::string& text, const std::string& path, std::size_t facets);
    // Clears the progress line.
    void Done();

private:
    enum class Watch { Reading, Saving };

    void Show(const std::string& line);
    void StartWatch(Watch watch, const std::string& text, const std::string& path,
                    std::uint64_t total);
    void StopWatch();

    bool m_enabled = false;
    bool m_shown = false;
    std::thread m_watcher;
    std::atomic<bool> m_stop{false};
};

} // namespace zemrcli
