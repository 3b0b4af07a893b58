#pragma once

#include <common/Package.h>

#include <cstddef>
#include <cstdio>
#include <istream>
#include <vector>

namespace zemrcli {

// What became of the lines of a G-code file.
struct GcodeCounts {
    std::size_t lines = 0;    // every line read
    std::size_t packets = 0;  // lines the machine understood, one packet each
    std::size_t comments = 0; // blank lines and lines holding only a comment
    std::size_t unknown = 0;  // commands the machine does not know, malformed lines
};

// Threads that parse G-code at once unless told otherwise: as many as the
// machine runs at once, at most 4.
unsigned DefaultGcodeParsers();

// Reads G-code line by line (LF or CRLF ends) and adds the packet of every
// line the machine understands to the back of the machine's queue; the other
// lines are counted and skipped. The text is read in blocks of about 512 KiB,
// up to `parsers` of them parsed at once on threads of their own; the packets
// reach the queue in the order of their lines. A line longer than 1 MiB is
// counted (as a comment when it starts as one, else as not understood) but
// neither kept nor parsed. The caller checks the stream for errors.
GcodeCounts QueueGcode(std::istream& in, unsigned parsers = DefaultGcodeParsers());

// Writes each packet as one line of hex bytes separated by spaces; false when
// the stream reports a write error.
bool WritePacketsAsHex(std::FILE* out, const std::vector<Package>& packets);

} // namespace zemrcli
