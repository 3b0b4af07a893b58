#include <cli/XmlWriter.h>

#include <platform/Utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zemrcli {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameCharacter(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The names this writer is given are the program's own, in ASCII.
void CheckName(std::string_view name) {
    if (name.empty() || !IsNameStart(name.front()) ||
        !std::all_of(name.begin() + 1, name.end(), IsNameCharacter)) {
        throw std::logic_error("not an XML name: \"" + std::string(name) + "\"");
    }
}

// Appends the text as the document holds it; in an attribute a tab is a reference, since a
// reader turns a tab written as it stands into a blank there.
void AppendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    // Most texts are ASCII, which needs no check of its UTF-8.
    std::string valid;
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        valid = platform::ValidUtf8(text);
        text = valid;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\t':
            out += inAttribute ? "&#9;" : "\t";
            break;
        case '\xEF':
            // U+FFFE and U+FFFF are no XML characters. The text is well-formed UTF-8 by
            // now, so a lead byte 0xEF has its two continuation bytes.
            if (text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
                out += kReplacement;
                i += 2;
            } else {
                out += c;
            }
            break;
        default:
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
}

} // namespace

XmlAttribute::XmlAttribute(std::string_view attributeName, std::string_view text)
    : name(attributeName)
    , value(text) {}

XmlAttribute::XmlAttribute(std::string_view attributeName, double number)
    : name(attributeName)
    , value(XmlWriter::Number(number)) {}

XmlWriter::XmlWriter()
    : m_document(kDeclaration) {}

void XmlWriter::Open(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    StartTag(name, attributes, false);
    m_open.emplace_back(name);
}

void XmlWriter::Text(std::string_view text) {
    ExpectWriting();
    if (m_open.empty()) {
        throw std::logic_error("text outside the root element");
    }
    AppendEscaped(m_document, text, false);
    m_last = Last::Text;
}

void XmlWriter::Close() {
    ExpectWriting();
    if (m_open.empty()) {
        throw std::logic_error("no element is open");
    }
    if (m_last == Last::EndTag) {
        m_document += '\n';
    }
    m_document += "</";
    m_document += m_open.back();
    m_document += '>';
    m_open.pop_back();
    m_last = Last::EndTag;
}

void XmlWriter::Empty(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    StartTag(name, attributes, true);
}

void XmlWriter::Element(std::string_view name, const std::vector<XmlAttribute>& attributes,
                        std::string_view text) {
    Open(name, attributes);
    Text(text);
    Close();
}

std::string XmlWriter::Finish() {
    ExpectWriting();
    if (!m_rootWritten) {
        throw std::logic_error("a document needs a root element");
    }
    while (!m_open.empty()) {
        Close();
    }
    m_document += '\n';
    m_finished = true;
    return std::move(m_document);
}

std::string XmlWriter::Number(double value) {
    // Numbers are finite: a value beyond the doubles is cut at the largest.
    if (std::isnan(value)) {
        value = 0.0;
    }
    value =
        std::clamp(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    // Two decimals are plenty for a picture and keep the file small; a value too large for
    // the rounding has no decimals to lose.
    const double scaled = value * 100.0;
    const double rounded = std::isfinite(scaled) ? std::round(scaled) / 100.0 : value;
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded == 0.0 ? 0.0 : rounded);
    return std::string(buffer, result.ptr);
}

void XmlWriter::StartTag(std::string_view name, const std::vector<XmlAttribute>& attributes,
                         bool empty) {
    ExpectWriting();
    CheckName(name);
    if (m_open.empty()) {
        if (m_rootWritten) {
            throw std::logic_error("a second root element <" + std::string(name) + ">");
        }
        m_rootWritten = true;
    }
    if (m_last == Last::StartTag || m_last == Last::EndTag) {
        m_document += '\n';
    }
    m_document += '<';
    m_document += name;
    for (auto at = attributes.begin(); at != attributes.end(); ++at) {
        const XmlAttribute& attribute = *at;
        CheckName(attribute.name);
        if (std::any_of(attributes.begin(), at,
                        [&attribute](const XmlAttribute& a) { return a.name == attribute.name; })) {
            throw std::logic_error("the attribute " + attribute.name + " twice in <" +
                                   std::string(name) + ">");
        }
        m_document += ' ';
        m_document += attribute.name;
        m_document += "=\"";
        AppendEscaped(m_document, attribute.value, true);
        m_document += '"';
    }
    m_document += empty ? "/>" : ">";
    m_last = empty ? Last::EndTag : Last::StartTag;
}

void XmlWriter::ExpectWriting() const {
    if (m_finished) {
        throw std::logic_error("the document is finished");
    }
}

} // namespace zemrcli
