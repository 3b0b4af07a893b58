#pragma once

#include <platform/CString.h>

#include <string>
#include <vector>

// The UTF-16 units of the text, for comparing and printing in tests.
inline std::u16string Units(const CString& text) {
    return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

inline std::vector<std::u16string> Units(const std::vector<CString>& texts) {
    std::vector<std::u16string> out;
    out.reserve(texts.size());
    for (const CString& text : texts) {
        out.push_back(Units(text));
    }
    return out;
}
