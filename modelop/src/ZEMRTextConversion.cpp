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
    const CString program = platform::ProgramFilePath();
    const char16_t* units = program.GetString();
    int end = program.GetLength();
    while (end > 0 && units[end - 1] != platform::kPathSeparator) {
        --end;
    }
    if (end == 0) {
        // No path to the program, or one without a directory.
        CString current = platform::CurrentDirectory();
        current += platform::kPathSeparator;
        return current;
    }
    return CString(units, end);
}

} // namespace ZEMRCAD
