#include "Text.h"

#include <modelop/ZEMRTextConversion.h>

namespace zemrcli {

CString Widen(const std::string& text) {
    return ZEMRCAD::MultiByteToWideChar_ZEMR(text.c_str());
}

std::string Narrow(const CString& text) {
    return ZEMRCAD::WideCharToMultiByte_ZEMR(text);
}

std::string QuoteArgument(const std::string& arg) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace zemrcli
