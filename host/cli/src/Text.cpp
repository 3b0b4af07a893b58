#include <cli/Text.h>

#include <modelop/ZEMRTextConversion.h>

namespace zemrcli {

CString Widen(const std::string& text) {
    return ZEMRCAD::MultiByteToWideChar_ZEMR(text.c_str());
}

std::string Narrow(const CString& text) {
    return ZEMRCAD::WideCharToMultiByte_ZEMR(text);
}

std::string QuotePosixArgument(const std::string& arg) {
    const bool plain =
        !arg.empty() && arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_@%+=:,./-") == std::string::npos;
    if (plain) {
        return arg;
    }
    std::string quoted = "'";
    for (const char c : arg) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace zemrcli
