#include "StlFormatCheck.h"

#include <algorithm>
#include <cstddef>

namespace zemr::stl {

namespace {

constexpr int kCheckedLines = 10;
constexpr std::size_t kLineCharacters = 255; // a 256-byte buffer and its terminator
constexpr std::string_view kFacetUpper = "FACET";

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the line, up to its first NUL, holds "facet" in any mix of cases.
bool HoldsFacet(std::string_view line) {
    line = line.substr(0, std::min(line.find('\0'), line.size()));
    const auto sameLetter = [](char c, char upper) { return UpperAscii(c) == upper; };
    return std::search(line.begin(), line.end(), kFacetUpper.begin(), kFacetUpper.end(),
                       sameLetter) != line.end();
}

} // namespace

bool LooksLikeAscii(std::string_view bytes) {
    std::size_t position = 0;
    for (int lineIndex = 0; lineIndex < kCheckedLines; ++lineIndex) {
        if (position >= bytes.size()) {
            return false; // end of file: every further line is empty
        }
        const std::string_view rest = bytes.substr(position);
        const std::size_t feed = rest.substr(0, kLineCharacters + 1).find('\n');
        if (feed != std::string_view::npos) {
            // Up to 255 characters, then the line feed: a whole line.
            if (HoldsFacet(rest.substr(0, feed))) {
                return true;
            }
            position += feed + 1;
            continue;
        }
        // No line feed within 256 characters (or before the end): the buffer takes what
        // fits; a line that does not fit leaves the stream failed.
        return HoldsFacet(rest.substr(0, kLineCharacters));
    }
    return false;
}

} // namespace zemr::stl
