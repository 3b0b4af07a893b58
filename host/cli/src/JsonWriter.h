#pragma once

#include <geometry/ZEMRGePoint3d.h>

#include <string>
#include <vector>

namespace zemrcli {

// Builds one JSON document as text, with commas put in as values are added.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the open object.
    JsonWriter& Key(const std::string& name);
    // Text given as UTF-8; control characters, quotes and backslashes are escaped.
    JsonWriter& String(const std::string& text);
    // A number in its shortest exact form; NaN and infinities become null.
    JsonWriter& Number(double value);
    JsonWriter& Integer(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    const std::string& Text() const { return m_text; }

private:
    void BeforeValue();

    std::string m_text;
    // One entry per open object or array: true once it holds a value.
    std::vector<bool> m_hasValue;
    bool m_afterKey = false;
};

// The text as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& text);

// The point as the array [x, y, z].
void WritePoint(JsonWriter& json, const ZEMRGePoint3d& p);

} // namespace zemrcli
