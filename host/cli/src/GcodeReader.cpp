#include <cli/GcodeReader.h>

#include <common/ZEMRMachineControl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace zemrcli {

namespace {

// Text is read in blocks of about this size, cut after their last line end.
constexpr std::size_t kBlockBytes = std::size_t{1} << 19;
// Far longer than any G-code line a machine takes: a longer line is not kept.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;
// Beyond this many parsing threads the reading thread cannot keep up.
constexpr unsigned kMostParsers = 4;
// What some editors write before the first line of a UTF-8 file.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// A slicer's G-code takes about this many bytes a line.
constexpr std::size_t kBytesPerLineGuess = 24;

// Counts a line that gives no packet: as blank or comment when it holds
// nothing but white space and a comment, else as not understood.
void CountSkippedLine(std::string_view line, GcodeCounts& counts) {
    const std::size_t first = line.find_first_not_of(" \t\r\v\f");
    if (first == std::string_view::npos || line[first] == ';' || line[first] == '(') {
        ++counts.comments;
    } else {
        ++counts.unknown;
    }
}

// The packets and counts of the lines of one block.
struct ParsedBlock {
    std::vector<Package> packets;
    GcodeCounts counts;
};

// Parses the lines of text: each ends with LF or CRLF, the last one perhaps
// with no end.
ParsedBlock ParseLines(const std::string& text) {
    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
    ParsedBlock block;
    block.packets.reserve(text.size() / kBytesPerLineGuess + 1);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const auto* newline =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* last = newline != nullptr ? newline : end;
        const char* const next = newline != nullptr ? newline + 1 : end;
        if (last > p && last[-1] == '\r') {
            --last;
        }
        const std::string_view line(p, static_cast<std::size_t>(last - p));
        p = next;
        ++block.counts.lines;
        // The packet is filled in place, and dropped again when not understood.
        if (control->ParseGCodeLine(line, block.packets.emplace_back()) == 1) {
            ++block.counts.packets;
            continue;
        }
        block.packets.pop_back();
        CountSkippedLine(line, block.counts);
    }
    return block;
}

} // namespace

unsigned DefaultGcodeParsers() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostParsers);
}

GcodeCounts QueueGcode(std::istream& in, unsigned parsers) {
    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
    parsers = std::max(parsers, 1u);
    GcodeCounts counts;
    // Blocks being parsed, in the order of the text; each one's packets go to
    // the queue when it is done and all before it are queued.
    struct Parse {
        std::string text;
        // Declared after text: going away, it waits for a thread still reading
        // the text before the text goes.
        std::future<ParsedBlock> parsed;
    };
    std::deque<Parse> parsing;
    const auto queueFirst = [&] {
        const ParsedBlock block = parsing.front().parsed.get();
        parsing.pop_front();
        control->AddOperationPackage(block.packets);
        counts.lines += block.counts.lines;
        counts.packets += block.counts.packets;
        counts.comments += block.counts.comments;
        counts.unknown += block.counts.unknown;
    };
    // A block begins with the line the last one cut, which waits in rest. A
    // line longer than kLongestLine is counted when it is found too long and
    // is not kept: its bytes are dropped up to its end.
    std::string rest;
    bool dropping = false;
    bool atStart = true;
    while (in) {
        std::string text = std::move(rest);
        rest.clear();
        const std::size_t kept = text.size();
        text.resize(kept + kBlockBytes);
        in.read(text.data() + kept, static_cast<std::streamsize>(kBlockBytes));
        text.resize(kept + static_cast<std::size_t>(in.gcount()));
        // A UTF-8 byte-order mark at the start of the text belongs to no line.
        if (atStart && text.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0) {
            text.erase(0, kUtf8Mark.size());
        }
        atStart = false;
        // Only what was read now is searched, so a long line is searched once.
        std::size_t firstEnd = text.find('\n', kept);
        if (dropping) {
            if (firstEnd == std::string::npos) {
                continue;
            }
            text.erase(0, firstEnd + 1);
            dropping = false;
            firstEnd = text.find('\n');
        }
        if ((firstEnd == std::string::npos ? text.size() : firstEnd) > kLongestLine) {
            ++counts.lines;
            CountSkippedLine(std::string_view(text).substr(0, kLongestLine), counts);
            if (firstEnd == std::string::npos) {
                dropping = true;
                continue;
            }
            text.erase(0, firstEnd + 1);
            firstEnd = text.find('\n');
        }
        if (in) {
            if (firstEnd == std::string::npos) {
                rest = std::move(text);
                continue;
            }
            const std::size_t lastEnd = text.rfind('\n');
            rest.assign(text, lastEnd + 1);
            text.resize(lastEnd + 1);
        }
        if (text.empty()) {
            continue;
        }
        // The text stays in its place in the deque while a thread reads it.
        Parse& parse = parsing.emplace_back();
        parse.text = std::move(text);
        const auto parseText = [&text = parse.text] { return ParseLines(text); };
        // With one parser, or for the only block of the text, no thread is
        // started; nor when the system cannot start one.
        const bool onlyBlock = parsing.size() == 1 && !in;
        if (parsers > 1 && !onlyBlock) {
            try {
                parse.parsed = std::async(std::launch::async, parseText);
            } catch (const std::system_error&) {
            }
        }
        if (!parse.parsed.valid()) {
            parse.parsed = std::async(std::launch::deferred, parseText);
        }
        if (parsing.size() >= parsers) {
            queueFirst();
        }
    }
    while (!parsing.empty()) {
        queueFirst();
    }
    return counts;
}

bool WritePacketsAsHex(std::FILE* out, const std::vector<Package>& packets) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // "xx " per byte, the last space replaced by the line end.
    char text[3 * sizeof(Package::Data) + 1];
    for (const Package& package : packets) {
        const int length = std::clamp(package.Length, 0, static_cast<int>(sizeof package.Data));
        std::size_t used = 0;
        for (int i = 0; i < length; ++i) {
            text[used++] = kDigits[package.Data[i] >> 4];
            text[used++] = kDigits[package.Data[i] & 0x0F];
            text[used++] = ' ';
        }
        if (used == 0) {
            text[used++] = '\n';
        } else {
            text[used - 1] = '\n';
        }
        if (std::fwrite(text, 1, used, out) != used) {
            return false;
        }
    }
    return std::ferror(out) == 0;
}

} // namespace zemrcli
