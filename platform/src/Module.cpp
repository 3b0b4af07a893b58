#include <platform/Module.h>

#include <platform/CodePage.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

CString ProgramFilePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            return CString();
        }
        if (length < size) {
            return CString(reinterpret_cast<const char16_t*>(buffer.data()),
                           static_cast<int>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

CString CurrentDirectory() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) {
        return CString();
    }
    std::vector<wchar_t> buffer(needed);
    DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed) {
        return CString();
    }
    // A drive root keeps its separator ("C:\"); any other trailing separator goes.
    if (length > 3 && buffer[length - 1] == L'\\') {
        --length;
    }
    return CString(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<int>(length));
}

#else

namespace {

CString FromUtf8(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    const int needed = AnsiToWide(bytes.data(), length, nullptr, 0);
    std::u16string units(static_cast<std::size_t>(needed), u'\0');
    if (needed > 0) {
        AnsiToWide(bytes.data(), length, units.data(), needed);
    }
    return CString(units.data(), needed);
}

} // namespace

CString ProgramFilePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) {
            return CString();
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return FromUtf8(std::string(buffer.data(), static_cast<std::size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

CString CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return CString();
        }
        buffer.resize(buffer.size() * 2);
    }
    std::string path(buffer.data());
    // The root keeps its separator; any other trailing separator goes.
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return FromUtf8(path);
}

#endif

CString ProgramDirectory() {
    const CString program = ProgramFilePath();
    const char16_t* units = program.GetString();
    int cut = 0;
    for (int i = 0; i < program.GetLength(); ++i) {
        if (units[i] == kPathSeparator) {
            cut = i + 1;
        }
    }
    return CString(units, cut);
}

} // namespace platform
