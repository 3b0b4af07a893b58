#include <platform/Module.h>

#include <platform/CodePage.h>
#include <platform/File.h>

#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <pwd.h>
#include <sys/stat.h>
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

// The variable's value; empty when it is unset or empty.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The user's home folder: HOME when it is absolute, else the user database's entry.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty() && home.front() == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return std::string();
}

// ${XDG_DATA_HOME:-$HOME/.local/share}, a relative XDG_DATA_HOME ignored; empty without
// any home folder.
std::string UserDataFolder() {
    std::string data = Environment("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/') {
        return data;
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

// Makes the folder and any missing parents, each new one with mode 0700. A failure
// shows later, when a file below it cannot be written.
void MakeFolders(const std::string& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (!part.empty() && !IsDirectory(part)) {
            mkdir(part.c_str(), 0700);
        }
        if (end == std::string::npos) {
            return;
        }
    }
}

bool WriteWhole(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Copies source to target when target does not exist. The copy is written in full
// beside the target and then linked in under its name, so that no reader ever sees
// half a file and a target made meanwhile by another process is kept.
void CopyWhenMissing(const std::string& source, const std::string& target) {
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0 || errno != ENOENT) {
        return;
    }
    std::string bytes;
    if (!ReadRegularFile(source, std::numeric_limits<std::uint64_t>::max(), bytes).Ok()) {
        return;
    }
    const std::size_t slash = target.rfind('/');
    std::string temporary = target.substr(0, slash + 1) + ".zemr-copy-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return;
    }
    const bool written = WriteWhole(fd, bytes) && fsync(fd) == 0;
    close(fd);
    // Fails with EEXIST when another process made the target meanwhile: that one is kept.
    [[maybe_unused]] const bool linked = written && link(temporary.c_str(), target.c_str()) == 0;
    unlink(temporary.c_str());
}

// PREFIX/share/zemr/ for an executable folder PREFIX/bin/; empty for any other folder
// or when that data folder does not exist.
std::string InstalledDataFolder(const std::string& programFolder) {
    static const std::string kBin = "/bin/";
    if (programFolder.size() < kBin.size() ||
        programFolder.compare(programFolder.size() - kBin.size(), kBin.size(), kBin) != 0) {
        return std::string();
    }
    const std::string data =
        programFolder.substr(0, programFolder.size() - kBin.size()) + "/share/zemr/";
    return IsDirectory(data) ? data : std::string();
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
            return AnsiToWideString(
                std::string_view(buffer.data(), static_cast<std::size_t>(length)));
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
    return AnsiToWideString(path);
}

#endif

namespace {

CString WithSeparator(CString folder) {
    if (folder.IsEmpty() || folder.GetString()[folder.GetLength() - 1] != kPathSeparator) {
        folder += kPathSeparator;
    }
    return folder;
}

// The folder of programFile up to and with its last separator; empty without one.
CString FolderOf(const CString& programFile) {
    const char16_t* units = programFile.GetString();
    int end = programFile.GetLength();
    while (end > 0 && units[end - 1] != kPathSeparator) {
        --end;
    }
    return CString(units, end);
}

} // namespace

CString ProgramDirectoryFor(const CString& programFile) {
#ifndef _WIN32
    const std::string home = Environment("ZEMR_HOME");
    if (!home.empty()) {
        const CString current = CurrentDirectory();
        if (home.front() == '/' || current.IsEmpty()) {
            return WithSeparator(AnsiToWideString(home));
        }
        return WithSeparator(WithSeparator(current) + AnsiToWideString(home));
    }
#endif
    CString folder = FolderOf(programFile);
    if (folder.IsEmpty()) {
        const CString current = CurrentDirectory();
        return WithSeparator(current.IsEmpty() ? CString(u".") : current);
    }
#ifndef _WIN32
    const std::string installed = InstalledDataFolder(WideToAnsiString(folder));
    const std::string data = installed.empty() ? std::string() : UserDataFolder();
    if (!data.empty()) {
        const std::string user = data + "/zemr";
        MakeFolders(user + "/ini");
        CopyWhenMissing(installed + "PrintParameter.ini",
                        user + "/" + WideToAnsiString(FixedFileName(FixedFile::PrintParameters)));
        return AnsiToWideString(user + "/");
    }
#endif
    return folder;
}

CString ProgramDirectory() {
    return ProgramDirectoryFor(ProgramFilePath());
}

CString FixedFileName(FixedFile file) {
    CString name = file == FixedFile::PrintParameters ? u"ini" : u"PrintModel";
    name += kPathSeparator;
    name += file == FixedFile::PrintParameters ? u"PrintParameter.ini" : u"PrintModel.stl";
    return name;
}

CString FixedFilePath(FixedFile file) {
    return ProgramDirectory() + FixedFileName(file);
}

} // namespace platform
