#include <platform/File.h>

#ifdef _WIN32
#include <string>
#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA or ReplaceFileW; ours keeps its name.
#undef ReplaceFile
#else
#include <cstdio>
#endif

namespace platform {

#ifdef _WIN32

namespace {

std::wstring WidePath(const std::string& path) {
    const int length = static_cast<int>(path.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (needed > 0) {
        MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), needed);
    }
    return wide;
}

} // namespace

bool ReplaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
}

#else

bool ReplaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

} // namespace platform
