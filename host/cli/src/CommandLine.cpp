#include <cli/CommandLine.h>

#include <cli/Text.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zemrcli {

void CommandContext::Fail(const std::string& message) const {
    throw UsageError(m_command + ": " + message);
}

std::string CommandContext::Reason(const std::exception& error) const {
    std::string why = error.what();
    if (why.rfind(m_command + ": ", 0) == 0) {
        why.erase(0, m_command.size() + 2);
    }
    return why;
}

void Command::DefineOperands(CLI::App& /*app*/, const std::string& /*name*/) {
    // The operands are what the parser leaves over, each as it stands: a parser's option
    // would take "[a,b]" apart as a list.
    m_takesOperands = true;
}

std::optional<double> ParseNumber(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') {
            return std::nullopt; // "+-5" is no number
        }
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (begin == end || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double NumberOption(const CommandContext& context, const std::string& option,
                    const std::string& text) {
    const auto value = ParseNumber(text);
    if (!value) {
        context.Fail(option + ": bad number '" + text + "' (a finite decimal number)");
    }
    return *value;
}

std::optional<int> ParseAxis(const std::string& text) {
    const std::string lower = Lower(text);
    const char* const names[] = {"x", "y", "z", "all"};
    for (int axis = 0; axis < 4; ++axis) {
        if (lower == names[axis]) {
            return axis;
        }
    }
    return std::nullopt;
}

AxisValue ParseAxisValue(const CommandContext& context, const std::string& option,
                         const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        context.Fail(option + " takes AXIS=VALUE, not '" + text + "'");
    }
    const auto axis = ParseAxis(text.substr(0, equals));
    if (!axis) {
        context.Fail(option + ": bad axis '" + text.substr(0, equals) + "' (use x, y, z or all)");
    }
    const auto value = ParseNumber(text.substr(equals + 1));
    if (!value) {
        context.Fail(option + ": bad number '" + text.substr(equals + 1) + "'");
    }
    return {*axis, *value};
}

std::vector<int> ParseIds(const CommandContext& context, const std::string& text) {
    std::vector<int> ids;
    if (text == "all") {
        return ids;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, comma - start);
        int id = 0;
        const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), id);
        if (piece.empty() || result.ec != std::errc() ||
            result.ptr != piece.data() + piece.size() || id < 1) {
            context.Fail("--select: bad id '" + piece + "' (use all or ids such as 1,3)");
        }
        ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestDistance = 3;
    for (const std::string& candidate : candidates) {
        // Levenshtein distance, with a swap of two neighbours counted as one slip.
        const std::size_t n = word.size();
        const std::size_t m = candidate.size();
        std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
        for (std::size_t i = 0; i <= n; ++i) {
            d[i][0] = i;
        }
        for (std::size_t j = 0; j <= m; ++j) {
            d[0][j] = j;
        }
        for (std::size_t i = 1; i <= n; ++i) {
            for (std::size_t j = 1; j <= m; ++j) {
                const std::size_t cost = word[i - 1] == candidate[j - 1] ? 0 : 1;
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
                if (i > 1 && j > 1 && word[i - 1] == candidate[j - 2] &&
                    word[i - 2] == candidate[j - 1]) {
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
                }
            }
        }
        if (d[n][m] < bestDistance && 3 * d[n][m] < std::max(n, m)) {
            bestDistance = d[n][m];
            best = candidate;
        }
    }
    return best;
}

void WarnWriteNotes(const CommandContext& context, const std::string& file,
                    const std::vector<std::string>& notes) {
    for (const std::string& note : notes) {
        std::fprintf(stderr, "%s: warning: %s: %s\n", context.Command().c_str(),
                     Printable(file).c_str(), Printable(note).c_str());
    }
}

void MakeFolder(const CommandContext& context, const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw Failure(context.Command() + ": cannot make the folder " + folder.string() + ": " +
                      error.message());
    }
}

void CheckFileNames(const CommandContext& context, const std::vector<std::string>& files) {
    if (std::find(files.begin(), files.end(), std::string()) != files.end()) {
        context.Fail("empty file name");
    }
}

void CheckStandardInputOnce(const CommandContext& context, const std::vector<std::string>& files) {
    if (std::count(files.begin(), files.end(), "-") > 1) {
        context.Fail("standard input (-) is named more than once");
    }
}

} // namespace zemrcli
