#include "PartPath.h"

#include <vector>

namespace formats {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

PartPathResult NormalizePartPath(std::string_view name, std::string& entry) {
    entry.clear();
    // A scheme ("file:", "http:") before the first slash names something outside the archive.
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos &&
        name.substr(0, colon).find_first_of("/\\") == std::string_view::npos) {
        return PartPathResult::LeavesArchive;
    }
    std::string decoded;
    decoded.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\0') {
            return PartPathResult::Malformed;
        }
        if (name[i] != '%') {
            decoded += name[i];
            continue;
        }
        const int high = i + 2 < name.size() ? HexDigit(name[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(name[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            return PartPathResult::Malformed;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    std::vector<std::string_view> segments;
    const std::string_view path = decoded;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find_first_of("/\\", at);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view segment = path.substr(at, end - at);
        at = end + 1;
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            if (segments.empty()) {
                return PartPathResult::LeavesArchive;
            }
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    if (segments.empty()) {
        return PartPathResult::Empty;
    }
    for (const std::string_view segment : segments) {
        if (!entry.empty()) {
            entry += '/';
        }
        entry += segment;
    }
    return PartPathResult::Ok;
}

} // namespace formats
