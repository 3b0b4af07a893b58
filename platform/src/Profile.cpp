#include <platform/Profile.h>

#include <platform/File.h>

#ifdef _WIN32
#include <windows.h>
#else
#include "LinkTarget.h"
#include "ProfileText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace platform {

#ifdef _WIN32

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, unsigned size, const char* path) {
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, path);
}

std::vector<std::string> GetPrivateProfileStrings(const char* section,
                                                  const std::vector<std::string>& keys,
                                                  unsigned size, const char* path) {
    std::vector<std::string> values;
    std::vector<char> buffer(size == 0 ? 1 : size);
    for (const std::string& key : keys) {
        buffer[0] = '\0';
        ::GetPrivateProfileStringA(section, key.c_str(), "", buffer.data(), size, path);
        values.emplace_back(size == 0 ? "" : buffer.data());
    }
    return values;
}

FileResult WriteProfileEntry(const char* section, const char* key, const char* value,
                             const char* path) {
    SetLastError(0);
    if (::WritePrivateProfileStringA(section, key, value, path) != 0) {
        return FileResult{};
    }
    const DWORD error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    return FileResult{static_cast<int>(error), SystemErrorText(static_cast<int>(error))};
}

#else

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kNativeLineEnd = "\n";

// One line of the file: its text and the bytes that end it ("", "\n", "\r\n" or "\r").
struct Line {
    std::string_view text;
    std::string_view end;
};

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section name or key, trimmed
    std::string_view value; // entry value, trimmed
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without leading blanks; "" for a null pointer.
std::string_view TrimFront(const char* text) {
    std::string_view view = text != nullptr ? text : "";
    while (!view.empty() && IsBlank(view.front())) {
        view.remove_prefix(1);
    }
    return view;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (LowerAscii(left[i]) != LowerAscii(right[i])) {
            return false;
        }
    }
    return true;
}

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t stop = content.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) {
            lines.push_back({content.substr(start), {}});
            break;
        }
        std::size_t endLength = 1;
        if (content[stop] == '\r' && stop + 1 < content.size() && content[stop + 1] == '\n') {
            endLength = 2;
        }
        lines.push_back({content.substr(start, stop - start), content.substr(stop, endLength)});
        start = stop + endLength;
    }
    return lines;
}

ParsedLine ParseLine(std::string_view text) {
    ParsedLine parsed;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';') {
        return parsed;
    }
    if (trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            parsed.kind = LineKind::Section;
            parsed.name = Trim(trimmed.substr(1, close - 1));
        }
        return parsed;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return parsed;
    }
    parsed.kind = LineKind::Entry;
    parsed.name = Trim(trimmed.substr(0, equals));
    parsed.value = Trim(trimmed.substr(equals + 1));
    return parsed;
}

// A pair of equal quotes around the whole value is dropped.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The file's text, parsed once.
struct Profile {
    // The file's bytes, and for a UTF-16 file its text in UTF-8.
    detail::ProfileText file;
    std::string_view content;
    std::vector<Line> lines;
    std::vector<ParsedLine> parsed;

    explicit Profile(std::string bytes)
        : file(std::move(bytes))
        , content(file.Text()) {
        Parse();
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    void Parse() {
        std::string_view view = content;
        std::size_t markLength = 0;
        if (view.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
            markLength = kUtf8Mark.size();
        }
        lines = SplitLines(view.substr(markLength));
        parsed.clear();
        parsed.reserve(lines.size());
        for (const Line& line : lines) {
            parsed.push_back(ParseLine(line.text));
        }
    }

    // Index of the first section line with that name, or lines.size().
    std::size_t FindSection(std::string_view name) const {
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            if (parsed[i].kind == LineKind::Section && SameName(parsed[i].name, name)) {
                return i;
            }
        }
        return lines.size();
    }

    // FindSection for a section name as the caller gives it; an empty name is no section.
    std::size_t FindCallerSection(const char* section) const {
        const std::string name = file.FromCaller(Trim(section));
        return name.empty() ? lines.size() : FindSection(name);
    }

    // One past the last line belonging to the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < parsed.size() && parsed[i].kind != LineKind::Section) {
            ++i;
        }
        return i;
    }

    // Index of the first entry of that key in [from, to), or to.
    std::size_t FindKey(std::size_t from, std::size_t to, std::string_view key) const {
        for (std::size_t i = from; i < to; ++i) {
            if (parsed[i].kind == LineKind::Entry && SameName(parsed[i].name, key)) {
                return i;
            }
        }
        return to;
    }

    // The line end the file uses already, or the platform's for a file without one.
    std::string_view LineEnd() const {
        for (const Line& line : lines) {
            if (!line.end.empty()) {
                return line.end;
            }
        }
        return kNativeLineEnd;
    }

    // Byte offset of the start of line index (content.size() for lines.size()).
    std::size_t Offset(std::size_t index) const {
        if (index >= lines.size()) {
            return content.size();
        }
        return static_cast<std::size_t>(lines[index].text.data() - content.data());
    }
};

// A settings file larger than this is refused, read as missing and never written over.
constexpr std::uint64_t kMaxProfileSize = 64u << 20;

// The file's content, or nothing when it is missing, not a regular file or too large.
std::optional<std::string> ReadWholeFile(const char* path) {
    std::string content;
    if (!ReadRegularFile(path, kMaxProfileSize, content).Ok()) {
        return std::nullopt;
    }
    return content;
}

// An exclusive advisory lock on the lock file beside the settings file ("<path>.lock"),
// held for one read-modify-write, so that writers in other processes and threads wait for
// each other and none loses another's change. Readers need no lock: the settings file is
// only ever replaced whole.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        // Beside the file the write goes to, the target of a link, so that writers through a
        // link and through the file's own name share one lock; so too when a dangling link's
        // target is yet to be made, lest the first writers lock beside the link and the
        // later ones beside the target it became.
        std::string target;
        m_result = detail::FollowLinks(path, target);
        if (!m_result.Ok()) {
            return;
        }
        const std::string lockPath = target + ".lock";
        m_descriptor = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_descriptor < 0) {
            m_result = FileResult{errno, SystemErrorText(errno)};
            return;
        }
        while (flock(m_descriptor, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_result = FileResult{errno, SystemErrorText(errno)};
                return;
            }
        }
    }
    ~WriteLock() {
        if (m_descriptor >= 0) {
            close(m_descriptor); // releases the lock
        }
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    const FileResult& Result() const { return m_result; }

private:
    int m_descriptor = -1;
    FileResult m_result;
};

// Appends the line "key=value" with its line end.
void AppendEntry(std::string& out, std::string_view key, std::string_view value,
                 std::string_view lineEnd) {
    out += key;
    out += '=';
    out += value;
    out += lineEnd;
}

// Copies text into buffer cut to size - 1 characters, terminated; returns the count copied.
unsigned CopyOut(std::string_view text, char* buffer, unsigned size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<unsigned>(count);
}

// Copies a list of names as NUL-terminated strings followed by one more NUL. When it
// does not fit, the list is cut to size - 2 characters and ends with two NULs.
unsigned CopyList(const std::vector<std::string>& names, char* buffer, unsigned size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::string list;
    for (const std::string& name : names) {
        list.append(name);
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<unsigned>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// The value of the key in the first section of that name, unquoted, as the caller reads
// it; the fallback when the section or the key is missing. The names are the caller's.
std::string LookUp(const Profile& profile, const char* section, const char* key,
                   std::string_view fallback) {
    const std::size_t header = profile.FindCallerSection(section);
    if (header == profile.lines.size()) {
        return std::string(fallback);
    }
    const std::size_t end = profile.SectionEnd(header);
    const std::size_t found = profile.FindKey(header + 1, end, profile.file.FromCaller(Trim(key)));
    return found == end ? std::string(fallback)
                        : profile.file.ToCaller(Unquote(profile.parsed[found].value));
}

} // namespace

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, unsigned size, const char* path) {
    std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') {
        fallback.remove_suffix(1);
    }
    if (path == nullptr) {
        return CopyOut(fallback, buffer, size);
    }
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content) {
        return section == nullptr || key == nullptr ? CopyList({}, buffer, size)
                                                    : CopyOut(fallback, buffer, size);
    }
    const Profile profile(std::move(*content));

    if (section == nullptr) {
        std::vector<std::string> names;
        for (const ParsedLine& line : profile.parsed) {
            if (line.kind == LineKind::Section) {
                names.push_back(profile.file.ToCaller(line.name));
            }
        }
        return CopyList(names, buffer, size);
    }
    if (key == nullptr) {
        const std::size_t header = profile.FindCallerSection(section);
        std::vector<std::string> names;
        if (header != profile.lines.size()) {
            const std::size_t end = profile.SectionEnd(header);
            for (std::size_t i = header + 1; i < end; ++i) {
                if (profile.parsed[i].kind == LineKind::Entry) {
                    names.push_back(profile.file.ToCaller(profile.parsed[i].name));
                }
            }
        }
        return CopyList(names, buffer, size);
    }
    return CopyOut(LookUp(profile, section, key, fallback), buffer, size);
}

std::vector<std::string> GetPrivateProfileStrings(const char* section,
                                                  const std::vector<std::string>& keys,
                                                  unsigned size, const char* path) {
    std::vector<std::string> values(keys.size());
    std::optional<std::string> content =
        path != nullptr && section != nullptr ? ReadWholeFile(path) : std::nullopt;
    if (!content || size == 0) {
        return values;
    }
    const Profile profile(std::move(*content));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        values[i] = LookUp(profile, section, keys[i].c_str(), "").substr(0, size - 1);
    }
    return values;
}

namespace {

// The file's new content after the write, or nothing when the write changes nothing.
std::optional<std::string> Updated(const Profile& profile, std::string_view sectionName,
                                   const char* key, const char* value) {
    const std::string keyText(TrimFront(key));
    const std::string valueText(TrimFront(value));

    const std::string_view lineEnd = profile.LineEnd();
    const std::size_t header = profile.FindSection(sectionName);
    std::string updated;

    if (header == profile.lines.size()) {
        if (key == nullptr || value == nullptr) {
            return std::nullopt; // the section is not there to delete from
        }
        updated = profile.content;
        if (!profile.lines.empty() && profile.lines.back().end.empty()) {
            updated += lineEnd;
        }
        updated += '[';
        updated += sectionName;
        updated += ']';
        updated += lineEnd;
        AppendEntry(updated, keyText, valueText, lineEnd);
        return updated;
    }

    const std::size_t end = profile.SectionEnd(header);
    if (key == nullptr) {
        updated = profile.content.substr(0, profile.Offset(header));
        updated += profile.content.substr(profile.Offset(end));
        return updated;
    }

    const std::size_t found = profile.FindKey(header + 1, end, Trim(keyText));
    if (found < end) {
        const std::size_t from = profile.Offset(found);
        const Line& line = profile.lines[found];
        if (value == nullptr) {
            updated = profile.content.substr(0, from);
            updated += profile.content.substr(profile.Offset(found + 1));
            return updated;
        }
        if (profile.parsed[found].value == valueText) {
            return std::nullopt; // already stored: the file is left alone
        }
        // The file's own spelling of the key is kept; the rest of the line is replaced.
        const std::string_view fileKey = line.text.substr(
            0, static_cast<std::size_t>(profile.parsed[found].name.data() - line.text.data()) +
                   profile.parsed[found].name.size());
        updated = profile.content.substr(0, from);
        updated += Trim(fileKey);
        updated += '=';
        updated += valueText;
        updated += profile.content.substr(from + line.text.size());
        return updated;
    }
    if (value == nullptr) {
        return std::nullopt;
    }

    // A new key goes after the section's last non-blank line.
    std::size_t last = end;
    while (last > header + 1 && Trim(profile.lines[last - 1].text).empty()) {
        --last;
    }
    const std::size_t insertAfter = last - 1;
    const Line& anchor = profile.lines[insertAfter];
    const std::size_t at = static_cast<std::size_t>(anchor.text.data() - profile.content.data()) +
                           anchor.text.size() + anchor.end.size();
    updated = profile.content.substr(0, at);
    if (anchor.end.empty()) {
        updated += lineEnd;
    }
    AppendEntry(updated, keyText, valueText, lineEnd);
    updated += profile.content.substr(at);
    return updated;
}

} // namespace

FileResult WriteProfileEntry(const char* section, const char* key, const char* value,
                             const char* path) {
    if (section == nullptr || path == nullptr) {
        return FileResult{EINVAL, SystemErrorText(EINVAL)};
    }
    const bool deletes = key == nullptr || value == nullptr;
    struct stat status {};
    if (deletes && stat(path, &status) != 0 && errno == ENOENT) {
        return FileResult{}; // nothing to delete, and no file is made for it
    }
    const WriteLock lock(path);
    if (!lock.Result().Ok()) {
        return lock.Result();
    }
    // Read under the lock, so the change goes onto what the last writer left.
    std::string bytes;
    FileResult read = ReadRegularFile(path, kMaxProfileSize, bytes);
    if (!read.Ok()) {
        // A file that cannot be read whole is never written over with only this change.
        if (read.error != ENOENT) {
            return read;
        }
        if (deletes) {
            return FileResult{};
        }
    }
    const Profile profile(std::move(bytes));
    // The names and the value as the file holds them: UTF-16 in a UTF-16 file.
    const std::string sectionText = profile.file.FromCaller(Trim(section));
    const std::string keyText = profile.file.FromCaller(key != nullptr ? key : "");
    const std::string valueText = profile.file.FromCaller(value != nullptr ? value : "");
    const std::optional<std::string> updated =
        Updated(profile, sectionText, key != nullptr ? keyText.c_str() : nullptr,
                value != nullptr ? valueText.c_str() : nullptr);
    if (!updated) {
        return FileResult{};
    }
    return SafeReplace(path, profile.file.Bytes(*updated));
}

#endif

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path) {
    return WriteProfileEntry(section, key, value, path).Ok();
}

} // namespace platform
