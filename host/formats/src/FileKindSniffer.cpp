#include <formats/FileKind.h>

#include "NoCase.h"
#include "Numbers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace formats {

namespace {

constexpr std::size_t kStlHeaderBytes = 80;
constexpr std::size_t kStlPreambleBytes = 84;
constexpr std::uint64_t kStlFacetBytes = 50;
// Sizes and offsets in a ZIP's records.
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::uint32_t kUnknownOffset = 0xFFFFFFFFU;
// Share of a text's lines that must be of one kind for the text to be of that kind.
constexpr double kKindLineShare = 0.9;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::uint32_t Little32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

std::uint16_t Little16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// The entry names a ZIP shows in its first local headers, as far as their sizes let them be
// skipped; entries with a trailing data descriptor end the walk.
void LocalNames(std::string_view head, std::vector<std::string>& names) {
    std::size_t at = 0;
    while (at + kLocalHeaderBytes <= head.size() && head.substr(at, 4) == "PK\x03\x04") {
        const std::uint16_t flags = Little16(head, at + 6);
        const std::uint32_t packed = Little32(head, at + 18);
        const std::uint16_t nameBytes = Little16(head, at + 26);
        const std::uint16_t extraBytes = Little16(head, at + 28);
        if (at + kLocalHeaderBytes + nameBytes > head.size()) {
            return;
        }
        names.emplace_back(head.substr(at + kLocalHeaderBytes, nameBytes));
        if ((flags & 0x08) != 0 || packed == kUnknownOffset) {
            return;
        }
        at += kLocalHeaderBytes + nameBytes + extraBytes + packed;
    }
}

// The entry names of a ZIP's central directory when all of it lies in the tail; false when it
// cannot be read from there.
bool CentralNames(std::string_view tail, std::uint64_t size, std::vector<std::string>& names) {
    if (tail.size() < kEndRecordBytes) {
        return false;
    }
    std::size_t end = tail.size() - kEndRecordBytes + 1;
    while (end-- > 0) {
        if (tail.substr(end, 4) == "PK\x05\x06") {
            break;
        }
    }
    if (end == static_cast<std::size_t>(-1) || end + kEndRecordBytes > tail.size()) {
        return false;
    }
    const std::uint32_t directoryBytes = Little32(tail, end + 12);
    const std::uint32_t directoryOffset = Little32(tail, end + 16);
    const std::uint64_t tailStart = size - tail.size();
    if (directoryOffset == kUnknownOffset || directoryOffset < tailStart ||
        directoryOffset + std::uint64_t{directoryBytes} > tailStart + end) {
        return false;
    }
    std::size_t at = directoryOffset - tailStart;
    const std::size_t stop = at + directoryBytes;
    while (at + kCentralHeaderBytes <= stop && tail.substr(at, 4) == "PK\x01\x02") {
        const std::uint16_t nameBytes = Little16(tail, at + 28);
        const std::size_t skip = std::size_t{Little16(tail, at + 30)} + Little16(tail, at + 32);
        if (at + kCentralHeaderBytes + nameBytes > stop) {
            return false;
        }
        names.emplace_back(tail.substr(at + kCentralHeaderBytes, nameBytes));
        at += kCentralHeaderBytes + nameBytes + skip;
    }
    return true;
}

FileKind SniffZip(std::string_view head, std::uint64_t size, std::string_view tail) {
    std::vector<std::string> names;
    const bool whole = CentralNames(tail, size, names);
    if (!whole) {
        LocalNames(head, names);
    }
    bool model = false;
    bool relationships = false;
    for (const std::string& name : names) {
        model = model || EndsWithNoCase(name, ".model");
        relationships = relationships || EqualNoCase(name, "_rels/.rels");
    }
    // With the whole directory read, a 3MF needs its relationships too; from the first entries
    // alone a model part says enough.
    return model && (relationships || !whole) ? FileKind::ThreeMf : FileKind::Zip;
}

std::string_view FirstWord(std::string_view line) {
    return line.substr(0, line.find_first_of(" \t"));
}

bool IsGcodeCommand(std::string_view line) {
    std::string_view word = FirstWord(line);
    if (word.size() >= 2 && (word[0] == 'N' || word[0] == 'n') &&
        std::isdigit(static_cast<unsigned char>(word[1])) != 0) {
        // A line number comes before the command.
        line = TrimBlanks(line.substr(word.size()));
        word = FirstWord(line);
    }
    if (const std::size_t comment = word.find(';'); comment != std::string_view::npos) {
        word = word.substr(0, comment);
    }
    if (word.size() < 2 || std::strchr("GgMmTt", word[0]) == nullptr) {
        return false;
    }
    return std::all_of(word.begin() + 1, word.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.';
    });
}

bool IsObjStatement(std::string_view line) {
    static constexpr std::string_view kStatements[] = {"v", "vt", "vn", "vp", "f",      "l",
                                                       "p", "g",  "o",  "s",  "usemtl", "mtllib"};
    const std::string_view word = FirstWord(line);
    return std::find(std::begin(kStatements), std::end(kStatements), word) != std::end(kStatements);
}

// G-code, OBJ or neither, from the text's whole lines.
FileKind SniffLines(std::string_view text, bool cut) {
    std::size_t lines = 0;
    std::size_t gcodeCommands = 0;
    std::size_t gcodeComments = 0;
    std::size_t objLines = 0;
    std::size_t objVertices = 0;
    std::size_t objComments = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            if (cut) {
                break; // the last line goes on past the bytes read
            }
            end = text.size();
        }
        const std::string_view line = TrimBlanks(text.substr(at, end - at));
        at = end + 1;
        if (line.empty()) {
            continue;
        }
        ++lines;
        if (line[0] == ';') {
            ++gcodeComments;
        } else if (IsGcodeCommand(line)) {
            ++gcodeCommands;
        }
        if (line[0] == '#') {
            ++objComments;
        } else if (IsObjStatement(line)) {
            ++objLines;
            objVertices += FirstWord(line) == "v" ? 1 : 0;
        }
    }
    const auto share = [lines](std::size_t count) {
        return static_cast<double>(count) >= kKindLineShare * static_cast<double>(lines);
    };
    // A file that opens with more comments than were read (a slicer's thumbnails) is G-code too.
    if (lines > 0 && share(gcodeCommands + gcodeComments) &&
        (gcodeCommands > 0 || (cut && gcodeComments == lines))) {
        return FileKind::Gcode;
    }
    if (objVertices > 0 && share(objLines + objComments)) {
        return FileKind::Obj;
    }
    return FileKind::Unknown;
}

bool IsSvg(std::string_view text) {
    if (text.empty() || text[0] != '<') {
        return false;
    }
    const std::size_t svg = text.find("<svg");
    if (svg == std::string_view::npos) {
        return false;
    }
    // Before the root element only a declaration, comments and a document type may stand.
    const std::string_view before = text.substr(0, svg);
    return before.find("<svg") == std::string_view::npos &&
           (svg == 0 || StartsWith(before, "<?xml") || StartsWith(before, "<!--") ||
            StartsWith(before, "<!DOCTYPE"));
}

bool StartsWithWordNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size() || !EqualNoCase(text.substr(0, word.size()), word)) {
        return false;
    }
    return text.size() == word.size() ||
           std::isspace(static_cast<unsigned char>(text[word.size()])) != 0;
}

} // namespace

FileKind SniffFileKind(std::string_view head, std::uint64_t size, std::string_view tail) {
    head = head.substr(0, kSniffHeadBytes);
    if (tail.size() > kSniffTailBytes) {
        tail = tail.substr(tail.size() - kSniffTailBytes);
    }
    if (size == 0) {
        return FileKind::Empty;
    }
    if (StartsWith(head, "\x89PNG\r\n\x1a\n")) {
        return FileKind::Png;
    }
    if (StartsWith(head, "\xFF\xD8\xFF")) {
        return FileKind::Jpeg;
    }
    if (StartsWith(head, "%PDF-")) {
        return FileKind::Pdf;
    }
    if (StartsWith(head, "PK\x03\x04") || StartsWith(head, "PK\x05\x06")) {
        return SniffZip(head, size, tail);
    }
    std::uint64_t counted = 0;
    if (head.size() >= kStlPreambleBytes) {
        counted = Little32(head, kStlHeaderBytes);
        if (kStlPreambleBytes + kStlFacetBytes * counted == size) {
            return FileKind::StlBinary;
        }
    }
    std::string_view text = head;
    if (StartsWith(text, "\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (text.find('\0') == std::string_view::npos) {
        const std::string_view start = text.substr(
            std::min(text.size(), std::min(text.find_first_not_of(" \t\r\n\f\v"), text.size())));
        if (StartsWithWordNoCase(start, "solid")) {
            return FileKind::StlAscii;
        }
        if (IsSvg(start)) {
            return FileKind::Svg;
        }
        if (const FileKind kind = SniffLines(text, head.size() < size); kind != FileKind::Unknown) {
            return kind;
        }
    }
    // A binary STL may carry bytes after its facets.
    if (counted > 0 && kStlPreambleBytes + kStlFacetBytes * counted <= size) {
        return FileKind::StlBinary;
    }
    return FileKind::Unknown;
}

FileKind SniffFile(const std::string& path, platform::FileResult& result) {
    result = {};
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        result.error = error.value();
        result.reason = error.message();
        return FileKind::Unknown;
    }
    if (!std::filesystem::is_regular_file(status)) {
        const std::errc code = std::filesystem::is_directory(status) ? std::errc::is_a_directory
                                                                     : std::errc::no_such_device;
        result.error = static_cast<int>(code);
        result.reason = std::filesystem::is_directory(status) ? "it is a directory"
                                                              : "it is not a regular file";
        return FileKind::Unknown;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        result.error = errno;
        result.reason = std::strerror(errno);
        return FileKind::Unknown;
    }
    std::string head(kSniffHeadBytes, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::string tail;
    bool failed = std::ferror(file) != 0;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    if (!error && head.size() != std::min<std::uint64_t>(size, kSniffHeadBytes)) {
        // A special file (of /proc or /sys) gives other than the size it reports: no kind.
        std::fclose(file);
        result.error = static_cast<int>(std::errc::invalid_argument);
        result.reason = "its size is not its own";
        return FileKind::Unknown;
    }
    const std::uint64_t from =
        error ? 0 : std::max<std::uint64_t>(head.size(), size - std::min(size, kSniffTailBytes));
    // A tail beyond what fseek reaches is not read: the head alone tells the kind then.
    if (!failed && !error && size > head.size() &&
        from <= static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
        tail.resize(static_cast<std::size_t>(size - from));
        failed = std::fseek(file, static_cast<long>(from), SEEK_SET) != 0;
        tail.resize(failed ? 0 : std::fread(tail.data(), 1, tail.size(), file));
        failed = failed || std::ferror(file) != 0;
    } else if (!error && size <= head.size()) {
        tail = head;
    }
    std::fclose(file);
    if (failed || error) {
        result.error = error ? error.value() : EIO;
        result.reason = error ? error.message() : std::strerror(EIO);
        return FileKind::Unknown;
    }
    return SniffFileKind(head, size, tail);
}

const char* FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Empty:
        return "an empty file";
    case FileKind::StlAscii:
        return "an ASCII STL file";
    case FileKind::StlBinary:
        return "a binary STL file";
    case FileKind::ThreeMf:
        return "a 3MF file";
    case FileKind::Obj:
        return "an OBJ file";
    case FileKind::Png:
        return "a PNG image";
    case FileKind::Jpeg:
        return "a JPEG image";
    case FileKind::Pdf:
        return "a PDF document";
    case FileKind::Zip:
        return "a ZIP archive";
    case FileKind::Gcode:
        return "a G-code file";
    case FileKind::Svg:
        return "an SVG image";
    case FileKind::Unknown:
        break;
    }
    return "a file of unknown kind";
}

bool IsModelKind(FileKind kind) {
    return kind == FileKind::StlAscii || kind == FileKind::StlBinary || kind == FileKind::ThreeMf ||
           kind == FileKind::Obj;
}

} // namespace formats
