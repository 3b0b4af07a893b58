#include <platform/File.h>

#include <platform/SignalHold.h>

#include "FileNaming.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include "FileAttributes.h"
#include "LinkTarget.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// How many taken names the temporary file may meet before the replace gives up.
constexpr int kTemporaryNameAttempts = 100;

FileResult Failure(int error) {
    return FileResult{error, SystemErrorText(error)};
}

FileResult Failure(int error, std::string reason) {
    return FileResult{error, std::move(reason)};
}

// A short name for the temporary file: it does not grow with the target's name, so a
// target whose name is as long as the file system allows still has room beside it.
std::string TemporaryName(std::random_device& random) {
    char name[32];
    std::snprintf(name, sizeof name, "~save%08x.tmp", static_cast<unsigned>(random()));
    return name;
}

} // namespace

#ifdef _WIN32

namespace detail {

std::wstring WidePath(std::string_view path) {
    const int length = static_cast<int>(path.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (needed > 0) {
        MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), needed);
    }
    return wide;
}

} // namespace detail

namespace {

using detail::WidePath;

// The folder part of a path, with its separator, or "" for a bare name.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"/\\:");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// The last error, or fallback when the call that failed did not set one.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != 0 ? error : fallback;
}

// Sets or clears the mark that has the system delete the file when its last handle closes.
bool MarkForDeletion(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// A binary write (or read) stream that takes over handle; null, with the handle closed, on
// failure.
std::FILE* StreamOver(HANDLE handle, bool write = true) {
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), write ? _O_WRONLY : _O_RDONLY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, write ? "wb" : "rb");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}

} // namespace

std::string SystemErrorText(int error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    if (reason.empty()) {
        reason = "error " + std::to_string(error);
    }
    return reason;
}

FileResult SafeReplace(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    // Ctrl+C and the console's closing wait until the new file is in place or the temporary
    // file is gone.
    const SignalHold hold;
    if (path.empty()) {
        return Failure(ERROR_PATH_NOT_FOUND);
    }
    const std::wstring target = WidePath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // The system's own text for this, "Access is denied", hides what is wrong.
        return Failure(ERROR_ACCESS_DENIED, "Is a directory");
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Failure(ERROR_ACCESS_DENIED);
    }
    const std::wstring folder = FolderOf(target);
    std::random_device random;
    std::string name;
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name = TemporaryName(random);
        temporary = folder + WidePath(name);
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return Failure(static_cast<int>(LastErrorOr(ERROR_FILE_EXISTS)));
    }
    // Marked to be deleted until it is complete: whatever ends the process meanwhile, its
    // end closes the handle and the system deletes the file. The mark is taken back just
    // before the file is moved into place.
    const bool marked = MarkForDeletion(handle, true);
    std::FILE* file = StreamOver(handle);
    if (file == nullptr) {
        DeleteFileW(temporary.c_str());
        return Failure(ERROR_NOT_ENOUGH_MEMORY);
    }
    SetLastError(0);
    DWORD error = 0;
    bool written = false;
    try {
        written = write(file);
    } catch (...) {
        std::fclose(file);
        DeleteFileW(temporary.c_str());
        throw;
    }
    if (!written) {
        error = LastErrorOr(ERROR_WRITE_FAULT);
    }
    if (std::fflush(file) != 0 && error == 0) {
        error = LastErrorOr(ERROR_WRITE_FAULT);
    }
    if (error == 0 && FlushFileBuffers(handle) == 0) {
        error = LastErrorOr(ERROR_WRITE_FAULT);
    }
    if (error == 0 && marked && !MarkForDeletion(handle, false)) {
        error = LastErrorOr(ERROR_WRITE_FAULT);
    }
    if (std::fclose(file) != 0 && error == 0) {
        error = LastErrorOr(ERROR_WRITE_FAULT);
    }
    if (error == 0) {
        // ReplaceFileW keeps the replaced file's attributes and security; a new target is
        // simply moved into place.
        const BOOL moved =
            exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                   : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        if (moved == 0) {
            error = LastErrorOr(ERROR_WRITE_FAULT);
        }
        // These two leave the target name without its file: the new content is moved
        // there instead, and never deleted while it is the only copy.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
            error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            if (MoveFileExW(temporary.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
                return FileResult{};
            }
            return Failure(static_cast<int>(error),
                           SystemErrorText(static_cast<int>(error)) + "; the new content is in " +
                               path.substr(0, path.find_last_of("/\\:") + 1) + name);
        }
    }
    if (error != 0) {
        DeleteFileW(temporary.c_str());
        return Failure(static_cast<int>(error));
    }
    return FileResult{};
}

FileResult ReadRegularFile(const std::string& path, std::uint64_t limit, std::string& content) {
    content.clear();
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Failure(static_cast<int>(LastErrorOr(ERROR_FILE_NOT_FOUND)));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failure(ERROR_DIRECTORY);
    }
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failure(static_cast<int>(LastErrorOr(ERROR_OPEN_FAILED)));
    }
    FileResult result;
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        result = Failure(ERROR_BAD_FILE_TYPE, "not a regular file");
    } else if (GetFileSizeEx(handle, &size) == 0) {
        result = Failure(static_cast<int>(LastErrorOr(ERROR_READ_FAULT)));
    } else if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        result = Failure(ERROR_FILE_TOO_LARGE);
    } else {
        content.resize(static_cast<std::size_t>(size.QuadPart));
        std::size_t done = 0;
        while (done < content.size()) {
            const DWORD want =
                static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
            DWORD got = 0;
            if (ReadFile(handle, content.data() + done, want, &got, nullptr) == 0) {
                result = Failure(static_cast<int>(LastErrorOr(ERROR_READ_FAULT)));
                break;
            }
            if (got == 0) {
                content.resize(done); // the file shrank meanwhile
                break;
            }
            done += got;
        }
    }
    CloseHandle(handle);
    if (!result.Ok()) {
        content.clear();
    }
    return result;
}

#else

namespace {

// The longest chain of symbolic links followed, as the kernel's own limit.
constexpr int kMaxLinkDepth = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.rfind('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// How much more a read asks for when a file has grown past the size it had.
constexpr std::size_t kReadChunk = 65536;

// The kind of a file that is neither regular nor a directory, for a refusal.
std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// Runs write on a stream over a duplicate of descriptor and flushes it (to the disk too
// when sync is set); descriptor stays open. Returns 0, or the first error on the way.
int WriteThrough(int descriptor, const std::function<bool(std::FILE*)>& write, bool sync) {
    const int duplicate = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        return errno;
    }
    std::FILE* file = fdopen(duplicate, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(duplicate);
        return error;
    }
    errno = 0;
    int error = 0;
    bool written = false;
    try {
        written = write(file);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (!written) {
        error = errno != 0 ? errno : EIO;
    }
    if (std::fflush(file) != 0 && error == 0) {
        error = errno;
    }
    if (sync && error == 0 && fsync(descriptor) != 0) {
        error = errno;
    }
    if (std::fclose(file) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// A signal that a write of this thread raises while the save's hold keeps it waiting: the
// write's failure says so already (EPIPE for SIGPIPE, EFBIG for SIGXFSZ), so the signal
// is taken instead of ending the program once the hold ends. One that was waiting before
// the write stays.
class RaisedSignal {
public:
    explicit RaisedSignal(int signal)
        : m_signal(signal) {
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, signal) == 1;
    }

    // Takes the signal when the write failed with the error that comes with it.
    void TakeIf(bool raised) const {
        if (!raised || m_wasPending) {
            return;
        }
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, m_signal);
        const timespec now{0, 0};
        while (sigtimedwait(&signals, nullptr, &now) == -1 && errno == EINTR) {
        }
    }

private:
    int m_signal;
    bool m_wasPending = false;
};

// Writes into a character device or a FIFO as it is, without replacing it.
FileResult WriteInPlace(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    // Opening a FIFO without a reader would wait; O_NONBLOCK makes it fail with ENXIO.
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return Failure(errno);
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) {
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    // SafeReplace holds SIGPIPE, so a reader that goes away makes the write fail with EPIPE.
    const RaisedSignal brokenPipe(SIGPIPE);
    int error = 0;
    try {
        error = WriteThrough(descriptor, write, false);
    } catch (...) {
        close(descriptor);
        throw;
    }
    close(descriptor);
    brokenPipe.TakeIf(error == EPIPE);
    return error != 0 ? Failure(error) : FileResult{};
}

// The new content of a replace, in the target's folder. Where the file system allows it,
// the file has no name (O_TMPFILE) until it is complete, so that a kill, which no hold
// keeps waiting, leaves nothing behind; it is given a fresh name only just before the
// rename. Elsewhere it is a file with a fresh name from the start. Whatever is left of it
// goes when this goes away.
class ReplacementFile {
public:
    ReplacementFile(std::string folder, std::random_device& random)
        : m_folder(std::move(folder))
        , m_random(random) {}
    ~ReplacementFile() {
        if (m_descriptor >= 0) {
            close(m_descriptor);
        }
        if (!m_name.empty()) {
            unlink(m_name.c_str());
        }
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the file; 0, or the system's error.
    int Make() {
        m_descriptor =
            open(m_folder.empty() ? "." : m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_descriptor >= 0) {
            // Only a file that can be given its name later is of use.
            if (access(detail::DescriptorPath(m_descriptor).c_str(), F_OK) == 0) {
                return 0;
            }
            close(m_descriptor);
            m_descriptor = -1;
        } else if (!detail::MakesNoUnnamedFiles(errno)) {
            return errno;
        }
        return WithFreshName([this](const std::string& name) {
            m_descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return m_descriptor >= 0 ? 0 : errno;
        });
    }

    int Descriptor() const { return m_descriptor; }

    // Gives the complete file a fresh name beside the target, unless it has one.
    int Name() {
        if (!m_name.empty()) {
            return 0;
        }
        return WithFreshName([this](const std::string& name) {
            // AT_EMPTY_PATH needs a privilege; the link in /proc does the same for anyone.
            if (linkat(m_descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
                return 0;
            }
            if (errno == EEXIST) {
                return EEXIST;
            }
            return linkat(AT_FDCWD, detail::DescriptorPath(m_descriptor).c_str(), AT_FDCWD,
                          name.c_str(), AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        });
    }

    // Renames the named file over the target.
    int MoveOver(const std::string& target) {
        if (std::rename(m_name.c_str(), target.c_str()) != 0) {
            return errno;
        }
        m_name.clear();
        return 0;
    }

private:
    // Calls make with fresh names beside the target until one is not taken; keeps the name
    // that make took. 0, or the error of make.
    template <typename Make>
    int WithFreshName(Make make) {
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            std::string name = m_folder + TemporaryName(m_random);
            const int error = make(name);
            if (error == 0) {
                m_name = std::move(name);
                return 0;
            }
            if (error != EEXIST) {
                return error;
            }
        }
        return EEXIST;
    }

    std::string m_folder;
    std::random_device& m_random;
    int m_descriptor = -1;
    std::string m_name;
};

// Syncs the folder so that the rename itself survives a crash. The new file is already in
// place, so a folder that cannot be synced does not make the replace fail.
void SyncFolder(const std::string& folder) {
    const int descriptor =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

} // namespace

namespace detail {

std::string DescriptorPath(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

bool MakesNoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

FileResult FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat status {};
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return FileResult{};
        }
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256), '\0');
        ssize_t length = 0;
        for (;;) {
            length = readlink(target.c_str(), link.data(), link.size());
            if (length < 0) {
                return Failure(errno);
            }
            if (static_cast<std::size_t>(length) < link.size()) {
                break;
            }
            link.resize(link.size() * 2);
        }
        link.resize(static_cast<std::size_t>(length));
        if (!link.empty() && link.front() == '/') {
            target = std::move(link);
        } else {
            target = FolderOf(target).append(link);
        }
    }
    return Failure(ELOOP);
}

} // namespace detail

std::string SystemErrorText(int error) {
    char buffer[256];
    // The GNU form: returns the text, in buffer or a static string.
    return strerror_r(error, buffer, sizeof buffer);
}

FileResult SafeReplace(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    // A signal that would end the program waits until the new file is in place or the
    // temporary file is gone.
    const SignalHold hold;
    if (path.empty()) {
        return Failure(ENOENT);
    }
    struct stat followed {};
    if (stat(path.c_str(), &followed) == 0) {
        if (S_ISDIR(followed.st_mode)) {
            return Failure(EISDIR);
        }
        if (S_ISCHR(followed.st_mode) || S_ISFIFO(followed.st_mode)) {
            return WriteInPlace(path, write);
        }
        if (!S_ISREG(followed.st_mode)) {
            return Failure(ENODEV, "not a regular file: it is " + KindOf(followed.st_mode));
        }
    } else if (errno != ENOENT) {
        return Failure(errno);
    }

    std::string target;
    if (FileResult followedLinks = detail::FollowLinks(path, target); !followedLinks.Ok()) {
        return followedLinks;
    }
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists) {
        // A file marked read-only for everyone is kept even from root, who may write anything.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return Failure(EACCES);
        }
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return Failure(errno);
        }
    }

    const std::string folder = FolderOf(target);
    std::random_device random;
    ReplacementFile replacement(folder, random);
    if (const int made = replacement.Make(); made != 0) {
        return Failure(made);
    }
    FileResult kept;
    if (exists) {
        kept = detail::KeepOwnerAttributesAndMode(replacement.Descriptor(), target, old);
        if (!kept.Ok()) {
            return kept;
        }
    }
    // The hold keeps SIGXFSZ waiting: a write past the file-size limit fails with EFBIG.
    const RaisedSignal fileSizeLimit(SIGXFSZ);
    int error = WriteThrough(replacement.Descriptor(), write, true);
    fileSizeLimit.TakeIf(error == EFBIG);
    if (error == 0) {
        error = replacement.Name();
    }
    if (error == 0) {
        error = replacement.MoveOver(target);
    }
    if (error != 0) {
        return Failure(error);
    }
    SyncFolder(folder);
    return kept;
}

FileResult ReadRegularFile(const std::string& path, std::uint64_t limit, std::string& content) {
    content.clear();
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return Failure(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return Failure(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return Failure(ENODEV, "not a regular file: it is " + KindOf(status.st_mode));
    }
    // O_NONBLOCK: should the name have become a FIFO since, the open does not wait.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return Failure(errno);
    }
    FileResult result;
    if (fstat(descriptor, &status) != 0) {
        result = Failure(errno);
    } else if (!S_ISREG(status.st_mode)) {
        result = Failure(ENODEV, "not a regular file: it is " + KindOf(status.st_mode));
    } else if (static_cast<std::uint64_t>(status.st_size) > limit) {
        result = Failure(EFBIG);
    } else {
        content.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        for (;;) {
            if (done == content.size()) {
                // The file may have grown since: read on, within the limit.
                if (content.size() >= limit) {
                    char probe = 0;
                    const ssize_t more = read(descriptor, &probe, 1);
                    if (more > 0) {
                        result = Failure(EFBIG);
                    } else if (more < 0) {
                        result = Failure(errno);
                    }
                    break;
                }
                content.resize(static_cast<std::size_t>(
                    std::min<std::uint64_t>(limit, content.size() + kReadChunk)));
            }
            const ssize_t got = read(descriptor, content.data() + done, content.size() - done);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                result = Failure(errno);
                break;
            }
            if (got == 0) {
                content.resize(done);
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    close(descriptor);
    if (!result.Ok()) {
        content.clear();
    }
    return result;
}

#endif

namespace {

#ifdef _WIN32

// The stream over the file CreateFileW opened as handle, for writing or reading; null on
// failure, with result saying why (fallback when the system set no error).
std::FILE* OpenedStream(HANDLE handle, bool write, DWORD fallback, FileResult& result) {
    if (handle == INVALID_HANDLE_VALUE) {
        result = Failure(static_cast<int>(LastErrorOr(fallback)));
        return nullptr;
    }
    std::FILE* file = StreamOver(handle, write);
    if (file == nullptr) {
        result = Failure(ERROR_NOT_ENOUGH_MEMORY);
    }
    return file;
}

#else

// The stream in mode over the file open gave as descriptor; null on failure, with result
// saying why.
std::FILE* OpenedStream(int descriptor, const char* mode, FileResult& result) {
    if (descriptor < 0) {
        result = Failure(errno);
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, mode);
    if (file == nullptr) {
        result = Failure(errno);
        close(descriptor);
    }
    return file;
}

#endif

} // namespace

std::FILE* CreateNewFile(const std::string& path, FileResult& result) {
    result = FileResult{};
#ifdef _WIN32
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    return OpenedStream(handle, true, ERROR_FILE_EXISTS, result);
#else
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return OpenedStream(descriptor, "wb", result);
#endif
}

std::FILE* OpenExistingFile(const std::string& path, FileAccess access, FileResult& result) {
    result = FileResult{};
    const bool write = access == FileAccess::Write;
#ifdef _WIN32
    const HANDLE handle =
        CreateFileW(WidePath(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    write ? TRUNCATE_EXISTING : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return OpenedStream(handle, write, ERROR_FILE_NOT_FOUND, result);
#else
    const int descriptor =
        open(path.c_str(), (write ? O_WRONLY | O_TRUNC : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
    return OpenedStream(descriptor, write ? "wb" : "rb", result);
#endif
}

std::FILE* OpenAndRemove(const std::string& path, FileResult& result) {
    result = FileResult{};
#ifdef _WIN32
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return OpenedStream(handle, false, ERROR_FILE_NOT_FOUND, result);
#else
    std::FILE* file =
        OpenedStream(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY), "rb", result);
    if (file == nullptr) {
        return nullptr;
    }
    // The open stream keeps the file.
    if (unlink(path.c_str()) != 0) {
        result = Failure(errno);
        std::fclose(file);
        return nullptr;
    }
    return file;
#endif
}

FileResult SafeReplace(const std::string& path, std::string_view bytes) {
    return SafeReplace(path, [bytes](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

} // namespace platform
