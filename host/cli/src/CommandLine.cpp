#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace zemrcli {

ArgumentCursor::ArgumentCursor(std::string command, std::vector<std::string> args)
    : m_command(std::move(command))
    , m_args(std::move(args)) {}

const std::string& ArgumentCursor::Take() {
    return m_args.at(m_next++);
}

const std::string& ArgumentCursor::TakeValue(const std::string& option) {
    if (AtEnd()) {
        Fail("option " + option + " needs a value");
    }
    return Take();
}

void ArgumentCursor::Fail(const std::string& message) const {
    throw UsageError(m_command + ": " + message);
}

bool IsOption(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-') {
        return false;
    }
    return !ParseNumber(arg).has_value();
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

std::optional<int> ParseAxis(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* const names[] = {"x", "y", "z", "all"};
    for (int axis = 0; axis < 4; ++axis) {
        if (lower == names[axis]) {
            return axis;
        }
    }
    return std::nullopt;
}

AxisValue ParseAxisValue(const ArgumentCursor& cursor, const std::string& option,
                         const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        cursor.Fail(option + " takes AXIS=VALUE, not '" + text + "'");
    }
    const auto axis = ParseAxis(text.substr(0, equals));
    if (!axis) {
        cursor.Fail(option + ": bad axis '" + text.substr(0, equals) + "' (use x, y, z or all)");
    }
    const auto value = ParseNumber(text.substr(equals + 1));
    if (!value) {
        cursor.Fail(option + ": bad number '" + text.substr(equals + 1) + "'");
    }
    return {*axis, *value};
}

std::vector<int> ParseIds(const ArgumentCursor& cursor, const std::string& text) {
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
            cursor.Fail("--select: bad id '" + piece + "' (use all or ids such as 1,3)");
        }
        ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

} // namespace zemrcli
