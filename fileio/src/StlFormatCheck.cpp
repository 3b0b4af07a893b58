#include "StlFormatCheck.h"

#include <algorithm>
#include <cstddef>

namespace zemr::stl {

namespace {

constexpr int kCheckedLines = 10;
constexpr std::size_t kLineCharacters = 255; // a 256-byte buffer and its terminator
constexpr std::string_view kFacetUpper = "FACET";

// Each line is looked at up to its feed, a carriage return before it included.
static_assert(kCheckedLines * (kLineCharacters + 2) <= kFormatCheckBytes);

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

bool LooksLikeAscii(std::string_view bytes, LineEnds lineEnds) {
    const bool textMode = lineEnds == LineEnds::TextMode;
    // A whole line is its characters and its feed, and in text mode a carriage return.
    const std::size_t lookedAt = kLineCharacters + (textMode ? 2 : 1);
    std::size_t position = 0;
    for (int lineIndex = 0; lineIndex < kCheckedLines; ++lineIndex) {
        if (position >= bytes.size()) {
            return false; // end of file: every further line is empty
        }
        const std::string_view rest = bytes.substr(position);
        const std::size_t feed = rest.substr(0, lookedAt).find('\n');
        if (feed != std::string_view::npos) {
            const std::size_t characters =
                textMode && feed > 0 && rest[feed - 1] == '\r' ? feed - 1 : feed;
            if (characters <= kLineCharacters) {
                // Up to 255 characters, then the line feed: a whole line.
                if (HoldsFacet(rest.substr(0, characters))) {
                    return true;
                }
                position += feed + 1;
                continue;
            }
        }
        // No line feed after at most 255 characters: the buffer takes what fits; a line
        // that does not fit leaves the stream failed.
        return HoldsFacet(rest.substr(0, kLineCharacters));
    }
    return false;
}

} // namespace zemr::stl
