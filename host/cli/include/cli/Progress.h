#pragma once

#include <fileio/ZEMRStlProgress.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

// Progress of long work, on one line that each step replaces, cut to fit the terminal's
// width; the line is cleared at the end. How far a load or a save has got comes from the
// STL library itself, through the sinks Reading and Saving hand out.
class Progress {
public:
    // On standard error, and only when it is a terminal; redrawn at most every 100 ms.
    Progress();
    // On the stream given, as wide as width columns, redrawn at most once a period (a
    // period of 0 draws every step).
    Progress(std::FILE* stream, std::size_t width, std::chrono::milliseconds period);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Shows "text (index of count)".
    void Step(const std::string& text, int index, int count);
    // Shows "text (index of count)", then how much of the file the load the sink is given
    // to has read: "text (index of count): 42% read".
    ZEMRStlProgress& Reading(const std::string& text, int index, int count);
    // Shows text, then how many facets the save the sink is given to has written:
    // "text: 16384 of 40000 facets (41%)".
    ZEMRStlProgress& Saving(const std::string& text);
    // Clears the progress line.
    void Done();
    // The notes the saves told the sinks since the last call, in order.
    std::vector<std::string> TakeNotes();

private:
    // Hands what a load or save tells on to the line.
    class Sink : public ZEMRStlProgress {
    public:
        explicit Sink(Progress& progress)
            : m_progress(progress) {}
        void Read(std::uint64_t done, std::uint64_t total) override;
        void Written(std::uint64_t done, std::uint64_t total) override;
        void Noted(const std::string& note) override;

    private:
        Progress& m_progress;
    };

    void Show(const std::string& line, bool always);
    std::size_t Width() const;

    std::FILE* m_stream = nullptr; // null: nothing is shown
    std::size_t m_width = 0;       // 0: the terminal's
    std::chrono::milliseconds m_period;
    std::chrono::steady_clock::time_point m_shownAt;
    bool m_shown = false;
    std::string m_text; // the step the sink's figures follow
    std::vector<std::string> m_notes;
    Sink m_sink{*this};
};

} // namespace zemrcli
