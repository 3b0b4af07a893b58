#include "CliTestSupport.h"

#include <platform/Process.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace clitest {

namespace fs = std::filesystem;

Sandbox::Sandbox(const std::string& programFolder) {
    std::random_device seed;
    const std::string unique = "zemr-cli-" + std::to_string(seed()) + std::to_string(seed());
    m_root = fs::temp_directory_path() / unique;
    m_programDir = m_root / programFolder;
    fs::create_directories(m_programDir);
    const fs::path built = ZEMR_EXECUTABLE;
    m_zemr = m_programDir / built.filename();
    fs::copy_file(built, m_zemr);
    // Windows finds DLLs beside the program; elsewhere the build's run path finds them.
    for (const auto& entry : fs::directory_iterator(built.parent_path())) {
        if (entry.path().extension() == ".dll") {
            fs::copy_file(entry.path(), m_programDir / entry.path().filename());
        }
    }
}

Sandbox::~Sandbox() {
    std::error_code error;
    fs::remove_all(m_root, error);
}

RunResult Sandbox::Run(const std::vector<std::string>& args) const {
    const std::string outputPath = (m_root / "stdout.txt").string();
    RunResult result = RunWithOutputTo(args, outputPath);
    result.out = ReadFile(outputPath);
    return result;
}

RunResult Sandbox::RunWithOutputTo(const std::vector<std::string>& args,
                                   const std::string& outputPath) const {
    std::vector<std::string> argv = {m_zemr.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::ProcessOutput output{outputPath, (m_root / "stderr.txt").string()};
    std::string why;
    RunResult result;
    result.status = platform::RunProgram(argv, output, why);
    if (result.status < 0) {
        throw std::runtime_error("cannot run zemr: " + why);
    }
    result.err = ReadFile(output.errorPath);
    return result;
}

std::string Sandbox::WriteFile(const std::string& name, const std::string& bytes) const {
    const fs::path path = m_root / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string Sandbox::InstallRecorder() const {
    const fs::path built = ZEMR_RECORD_ARGS;
    const fs::path copy = m_root / built.filename();
    fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
    // Windows finds DLLs beside the program only.
    for (const auto& entry : fs::directory_iterator(built.parent_path())) {
        if (entry.path().extension() == ".dll") {
            fs::copy_file(entry.path(), m_root / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
    return copy.string();
}

std::vector<std::string> SampleModels() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(ZEMR_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".stl") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string SamplePath(const std::string& name) {
    return (fs::path(ZEMR_EXAMPLES_DIR) / name).string();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

const Json& Json::operator[](const std::string& key) const {
    static const Json missing;
    const auto it = members.find(key);
    return it == members.end() ? missing : it->second;
}

namespace {

class JsonParser {
public:
    explicit JsonParser(const std::string& text)
        : m_text(text) {}

    bool ParseDocument(Json& value) {
        if (!ParseValue(value)) {
            return false;
        }
        SkipSpace();
        return m_pos == m_text.size();
    }

private:
    void SkipSpace() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
            ++m_pos;
        }
    }
    bool Literal(const char* word) {
        const std::string w = word;
        if (m_text.compare(m_pos, w.size(), w) != 0) {
            return false;
        }
        m_pos += w.size();
        return true;
    }
    bool ParseString(std::string& out) {
        if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
            return false;
        }
        ++m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size()) {
                return false;
            }
            const char e = m_text[m_pos++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                if (m_pos + 4 > m_text.size()) {
                    return false;
                }
                const int code = std::stoi(m_text.substr(m_pos, 4), nullptr, 16);
                m_pos += 4;
                out += code < 0x80 ? static_cast<char>(code) : '?';
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool ParseValue(Json& value) {
        SkipSpace();
        if (m_pos >= m_text.size()) {
            return false;
        }
        const char c = m_text[m_pos];
        if (c == '{') {
            value.kind = Json::Object;
            ++m_pos;
            SkipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return true;
            }
            while (true) {
                SkipSpace();
                std::string key;
                if (!ParseString(key)) {
                    return false;
                }
                SkipSpace();
                if (m_pos >= m_text.size() || m_text[m_pos++] != ':') {
                    return false;
                }
                if (!ParseValue(value.members[key])) {
                    return false;
                }
                SkipSpace();
                if (m_pos >= m_text.size()) {
                    return false;
                }
                const char next = m_text[m_pos++];
                if (next == '}') {
                    return true;
                }
                if (next != ',') {
                    return false;
                }
            }
        }
        if (c == '[') {
            value.kind = Json::Array;
            ++m_pos;
            SkipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return true;
            }
            while (true) {
                value.items.emplace_back();
                if (!ParseValue(value.items.back())) {
                    return false;
                }
                SkipSpace();
                if (m_pos >= m_text.size()) {
                    return false;
                }
                const char next = m_text[m_pos++];
                if (next == ']') {
                    return true;
                }
                if (next != ',') {
                    return false;
                }
            }
        }
        if (c == '"') {
            value.kind = Json::String;
            return ParseString(value.text);
        }
        if (Literal("true") || Literal("false")) {
            value.kind = Json::Bool;
            value.boolean = m_text[m_pos - 1] == 'e' && m_text[m_pos - 2] == 'u';
            return true;
        }
        if (Literal("null")) {
            value.kind = Json::Null;
            return true;
        }
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() &&
               (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) ||
                std::string("+-.eE").find(m_text[m_pos]) != std::string::npos)) {
            ++m_pos;
        }
        if (start == m_pos) {
            return false;
        }
        value.kind = Json::Number;
        std::size_t used = 0;
        value.number = std::stod(m_text.substr(start, m_pos - start), &used);
        return used == m_pos - start;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           c == '.';
}

// Offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t FirstBadUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC0 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF8 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return i;
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return i;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return i;
        }
        i += length;
    }
    return std::string::npos;
}

} // namespace

bool ParseJson(const std::string& text, Json& value) {
    // JSON text is UTF-8.
    if (FirstBadUtf8(text) != std::string::npos) {
        return false;
    }
    try {
        return JsonParser(text).ParseDocument(value);
    } catch (const std::exception&) {
        return false;
    }
}

bool IsWellFormedXml(const std::string& text, std::string& why) {
    // The documents are UTF-8, declared or not.
    if (const auto bad = FirstBadUtf8(text); bad != std::string::npos) {
        why = "ill-formed UTF-8 at offset " + std::to_string(bad);
        return false;
    }
    std::vector<std::string> open;
    std::size_t pos = 0;
    bool seenRoot = false;
    auto checkText = [](const std::string& s, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (s[i] == '<') {
                return false;
            }
            if (s[i] == '&') {
                const auto end = s.find(';', i);
                const std::string entity = s.substr(i, end - i + 1);
                if (end == std::string::npos ||
                    (entity != "&lt;" && entity != "&gt;" && entity != "&amp;" &&
                     entity != "&quot;" && entity != "&apos;")) {
                    return false;
                }
            }
        }
        return true;
    };
    while (pos < text.size()) {
        const auto lt = text.find('<', pos);
        if (lt == std::string::npos) {
            if (!checkText(text, pos, text.size()) ||
                text.find_first_not_of(" \t\r\n", pos) != std::string::npos) {
                why = "text after the root element";
                return false;
            }
            break;
        }
        if (!checkText(text, pos, lt)) {
            why = "bad character data before offset " + std::to_string(lt);
            return false;
        }
        if (open.empty() && text.find_first_not_of(" \t\r\n", pos) < lt) {
            why = "text outside the root element";
            return false;
        }
        if (text.compare(lt, 5, "<?xml") == 0) {
            if (lt != 0) {
                why = "XML declaration not at the start";
                return false;
            }
            pos = text.find("?>", lt);
            if (pos == std::string::npos) {
                why = "unterminated XML declaration";
                return false;
            }
            pos += 2;
            continue;
        }
        const auto gt = text.find('>', lt);
        if (gt == std::string::npos) {
            why = "unterminated tag at offset " + std::to_string(lt);
            return false;
        }
        std::string tag = text.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (!tag.empty() && tag[0] == '/') {
            const std::string name = tag.substr(1);
            if (open.empty() || open.back() != name) {
                why = "closing tag </" + name + "> does not match";
                return false;
            }
            open.pop_back();
            continue;
        }
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) {
            tag.pop_back();
        }
        std::size_t i = 0;
        while (i < tag.size() && IsNameChar(tag[i])) {
            ++i;
        }
        const std::string name = tag.substr(0, i);
        if (name.empty()) {
            why = "tag without a name at offset " + std::to_string(lt);
            return false;
        }
        if (open.empty() && seenRoot) {
            why = "a second root element <" + name + ">";
            return false;
        }
        // Attributes: name="value" separated by white space, each name once.
        std::vector<std::string> names;
        while (true) {
            const auto start = tag.find_first_not_of(" \t\r\n", i);
            if (start == std::string::npos) {
                break;
            }
            if (start == i) {
                why = "attributes of <" + name + "> not separated";
                return false;
            }
            std::size_t end = start;
            while (end < tag.size() && IsNameChar(tag[end])) {
                ++end;
            }
            const std::string attribute = tag.substr(start, end - start);
            if (attribute.empty() || end + 1 >= tag.size() || tag[end] != '=' ||
                (tag[end + 1] != '"' && tag[end + 1] != '\'')) {
                why = "bad attribute in <" + name + ">";
                return false;
            }
            const auto close = tag.find(tag[end + 1], end + 2);
            if (close == std::string::npos || !checkText(tag, end + 2, close)) {
                why = "bad attribute value in <" + name + ">";
                return false;
            }
            if (std::find(names.begin(), names.end(), attribute) != names.end()) {
                why = "attribute " + attribute + " twice in <";
                why += name + ">";
                return false;
            }
            names.push_back(attribute);
            i = close + 1;
        }
        seenRoot = true;
        if (!selfClosing) {
            open.push_back(name);
        }
    }
    if (!open.empty()) {
        why = "element <" + open.back() + "> is not closed";
        return false;
    }
    if (!seenRoot) {
        why = "no root element";
        return false;
    }
    return true;
}

} // namespace clitest
