#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zemrcli {

// One attribute of an element: its name and its value, given as text or as a number.
struct XmlAttribute {
    // An attribute whose value is the text, escaped when it is written.
    XmlAttribute(std::string_view attributeName, std::string_view text);
    // An attribute whose value is the number, as XmlWriter::Number writes it.
    XmlAttribute(std::string_view attributeName, double number);

    std::string name;  // an XML name
    std::string value; // as given, not yet escaped
};

// Writes one XML document (UTF-8) element by element into a string. Every attribute value
// and every text is escaped on the way in: & < > " and ' as entities, each byte that starts
// no well-formed UTF-8 character as U+FFFD, the non-characters U+FFFE and U+FFFF as U+FFFD
// too, and each control character but the tab as a blank (XML 1.0 allows none of them); a
// tab in an attribute is written as a reference, which a reader keeps. Whatever the text,
// the document is well-formed: a misuse that would break it (a name that is no XML name,
// an attribute given twice, a second root, text outside the root, a close with nothing
// open) throws std::logic_error. Line breaks go between two tags only, never beside text,
// so they add nothing to an element that holds text.
class XmlWriter {
public:
    // Starts the document with its XML declaration.
    XmlWriter();

    // Opens an element with its attributes; what follows is its content, until Close.
    void Open(std::string_view name, const std::vector<XmlAttribute>& attributes = {});
    // Writes text into the innermost open element.
    void Text(std::string_view text);
    // Closes the innermost open element.
    void Close();
    // Writes an element without content.
    void Empty(std::string_view name, const std::vector<XmlAttribute>& attributes = {});
    // Writes an element that holds only the text: Open, Text and Close.
    void Element(std::string_view name, const std::vector<XmlAttribute>& attributes,
                 std::string_view text);
    // Closes every element still open and hands over the document; nothing more is written.
    std::string Finish();

    // A number as the document writes it: at most two decimals, no -0, NaN as 0 and each
    // infinity as the largest double of its sign.
    static std::string Number(double value);

private:
    // What was written last: a line break may go between two tags only.
    enum class Last { Declaration, StartTag, EndTag, Text };

    void StartTag(std::string_view name, const std::vector<XmlAttribute>& attributes, bool empty);
    void ExpectWriting() const;

    std::string m_document;
    std::vector<std::string> m_open; // names of the open elements, the innermost last
    Last m_last = Last::Declaration;
    bool m_rootWritten = false;
    bool m_finished = false;
};

} // namespace zemrcli
