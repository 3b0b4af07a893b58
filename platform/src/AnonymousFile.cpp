#include <platform/AnonymousFile.h>

#include "FileNaming.h"

#include <cstdio>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#endif

namespace platform {

namespace {

// How many taken names a file that needs one may meet before the making gives up.
constexpr int kNameAttempts = 100;

std::string RandomPart(std::random_device& random) {
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    return text;
}

} // namespace

#ifdef _WIN32

namespace {

using detail::WidePath;

std::string Ansi(const std::wstring& wide) {
    const int length = static_cast<int>(wide.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(needed), '\0');
    if (needed > 0) {
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, text.data(), needed, nullptr, nullptr);
    }
    return text;
}

FileResult LastError() {
    const DWORD error = GetLastError() != 0 ? GetLastError() : ERROR_OPEN_FAILED;
    return FileResult{static_cast<int>(error), SystemErrorText(static_cast<int>(error))};
}

} // namespace

AnonymousFile::AnonymousFile(std::string_view prefix, std::string_view suffix) {
    wchar_t folder[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 2, folder);
    if (length == 0 || length > MAX_PATH + 1) {
        m_result = LastError();
        return;
    }
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::wstring name = std::wstring(folder, length) + WidePath(prefix) +
                                  WidePath(RandomPart(random)) + WidePath(suffix);
        // Deleted by the system when the last handle closes, which the end of the process,
        // however it ends, does too.
        const HANDLE handle =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = reinterpret_cast<std::intptr_t>(handle);
            m_path = Ansi(name);
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    m_result = LastError();
}

AnonymousFile::~AnonymousFile() {
    if (m_handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    }
}

#else

AnonymousFile::AnonymousFile(std::string_view prefix, std::string_view suffix) {
    std::error_code error;
    const std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error) {
        m_result = FileResult{error.value(), SystemErrorText(error.value())};
        return;
    }
    // Without /proc a file is opened again only by a name.
    const bool reachable = access("/proc/self/fd", F_OK) == 0;
    int descriptor = -1;
    if (reachable) {
        descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (descriptor < 0 && !detail::MakesNoUnnamedFiles(errno)) {
            m_result = FileResult{errno, SystemErrorText(errno)};
            return;
        }
    }
    std::string name;
    if (descriptor < 0) {
        std::random_device random;
        for (int attempt = 0; attempt < kNameAttempts && descriptor < 0; ++attempt) {
            name = folder + "/";
            name.append(prefix).append(RandomPart(random)).append(suffix);
            descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (descriptor < 0 && errno != EEXIST) {
                break;
            }
        }
        if (descriptor < 0) {
            m_result = FileResult{errno, SystemErrorText(errno)};
            return;
        }
    }
    m_handle = descriptor;
    if (reachable) {
        m_path = detail::DescriptorPath(descriptor);
        if (!name.empty()) {
            unlink(name.c_str()); // the descriptor keeps the file
        }
    } else {
        m_path = name;
        m_name = name;
    }
}

AnonymousFile::~AnonymousFile() {
    if (m_handle != -1) {
        close(static_cast<int>(m_handle));
    }
    if (!m_name.empty()) {
        unlink(m_name.c_str());
    }
}

#endif

} // namespace platform
