#include <modelop/ZEMRTextConversion.h>

#include <platform/CodePage.h>
#include <platform/Module.h>

#include <cstring>
#include <vector>

namespace ZEMRCAD {

CString MultiByteToWideChar_ZEMR(const char* text) {
    if (text == nullptr) {
        return CString();
    }
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) {
        return CString();
    }
    const int needed = platform::AnsiToWide(text, length, nullptr, 0);
    std::vector<char16_t> buffer(static_cast<std::size_t>(needed) + 1, u'\0');
    platform::AnsiToWide(text, length, buffer.data(), needed);
    buffer[static_cast<std::size_t>(needed)] = u'\0';
    return CString(buffer.data());
}

std::string WideCharToMultiByte_ZEMR(const CString& str) {
    const int length = str.GetLength();
    if (length == 0) {
        return std::string();
    }
    const int needed = platform::WideToAnsi(str.GetString(), length, nullptr, 0);
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1, '\0');
    platform::WideToAnsi(str.GetString(), length, buffer.data(), needed);
    buffer[static_cast<std::size_t>(needed)] = '\0';
    return std::string(buffer.data());
}

CString getFileDirPath() {
    return platform::ProgramDirectory();
}

} // namespace ZEMRCAD
