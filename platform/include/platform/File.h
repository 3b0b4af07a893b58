#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The outcome of a file operation: success, or the system's error code and its text; and
// apart from either, notes on what a successful operation could not do as asked.
struct FileResult {
    // Success, with no notes.
    FileResult() = default;
    // A failure with the system's error code and the reason to show for it.
    FileResult(int failure, std::string why)
        : error(failure)
        , reason(std::move(why)) {}

    // 0 on success; otherwise errno on Linux, the Windows error code on Windows.
    int error = 0;
    // The system's text for error, such as "No such file or directory"; empty on success.
    std::string reason;
    // What was done all the same but not in full, one sentence each, for the user to read
    // as warnings ("the extended attribute user.origin was not kept: ..."); empty when
    // everything went as asked. Never a failure: error and reason say those.
    std::vector<std::string> notes;

    // True when the operation succeeded.
    bool Ok() const { return error == 0; }
};

// The system's text for an error code (errno on Linux, a Windows error code on Windows).
ZEMRPLATFORM_EXPORT std::string SystemErrorText(int error);

// The one safe replace: every write over a file goes through it. The content is written
// by write, which gets a binary stream and returns false when a write failed.
//
// A regular file or a path that does not exist yet: the content goes to a temporary file
// created exclusively beside the target, flushed to disk, renamed over the target, then
// the directory is synced, so a crash leaves the old file or the new one. On Linux the
// temporary file has no name while it is written (O_TMPFILE) and gets one ("~save*.tmp")
// only once it is complete, just before the rename, so that even SIGKILL, which no hold
// keeps waiting, can leave it behind only in that short moment; where the file system
// makes no such files, it is named from the start, as elsewhere. Also on Linux:
// - a symbolic link is followed and its target written; the link stays a link (a dangling
//   link creates its target);
// - an existing file the process may not write, or one with no write permission bit at
//   all (even for root), is refused (EACCES), whatever its directory allows;
// - the new file keeps the old one's owner and group; where the process may not give it
//   them (a user writing over another user's file in a folder open to all, or over a file
//   of a group the user is not in), the replace is refused (EPERM) with a reason naming
//   the owner or group, and the old file is left as it was: the user can write elsewhere.
//   The owner is never changed silently;
// - the new file keeps the old one's extended attributes that the process may set: the
//   user's own (user.*) and the ACLs (system.posix_acl_access, system.posix_acl_default),
//   so that the group's and other users' access stays as it was; an ACL the new file would
//   inherit from its folder's default ACL, which the old file did not have, is removed.
//   Each attribute that could not be kept (one the process may not read, one of the
//   system's such as a security label that differs) is named in a note of the result, as
//   is a mode that could not be kept; the replace itself succeeds;
// - the new file keeps the old one's mode; a new file gets 0666 less the umask;
// - a character device (/dev/null, a terminal) or a FIFO is never replaced: the content is
//   written into it directly, as a shell redirection would. A FIFO without a reader fails
//   at once (ENXIO) instead of waiting, and one whose reader goes away fails with EPIPE
//   instead of ending the process with SIGPIPE;
// - a directory (EISDIR), a block device or a socket (ENODEV, with a reason naming the
//   kind) is refused.
// On Windows a read-only file or a directory ("Is a directory") is refused
// (ERROR_ACCESS_DENIED) and an existing file is replaced with its attributes kept; the
// temporary file is marked to be deleted until it is complete, so that the system deletes
// it when the process ends meanwhile, however it ends.
// On failure the target is left as it was and the temporary file is removed; so it is
// when write throws, and the exception is passed on.
// The whole replace runs under a SignalHold (platform/SignalHold.h), write included: a
// signal or console event that would end the program takes effect only once the new file
// is in place or the temporary file is gone, so no caller needs a hold of its own for it.
// A write past the process's file-size limit (ulimit -f) fails with EFBIG ("File too
// large"), and the SIGXFSZ it raised is taken, so the program goes on to report it.
ZEMRPLATFORM_EXPORT FileResult SafeReplace(const std::string& path,
                                           const std::function<bool(std::FILE*)>& write);

// Creates a new file at path and opens it for binary writing. Fails (EEXIST on Linux,
// ERROR_FILE_EXISTS on Windows) when anything already stands there, a symbolic link
// included, so a name planted in a shared folder is never followed. On Linux only the
// owner may read or write the new file. Null on failure, with result saying why.
ZEMRPLATFORM_EXPORT std::FILE* CreateNewFile(const std::string& path, FileResult& result);

// How OpenExistingFile opens a file.
enum class FileAccess {
    Read,  // binary reading from the start
    Write, // binary writing, the file emptied first
};

// Opens a file that exists already, as std::fopen does with "rb" or "wb" but never making
// one; links are followed. On Windows it lets others delete or rename the file meanwhile
// (FILE_SHARE_DELETE), as the name of a file opened to be deleted on close requires (the
// Path() of an AnonymousFile, platform/AnonymousFile.h). Null on failure, with result
// saying why.
ZEMRPLATFORM_EXPORT std::FILE* OpenExistingFile(const std::string& path, FileAccess access,
                                                FileResult& result);

// Opens an existing file for binary reading and takes its name away at once (on Windows:
// opens it to be deleted on close), so that the file goes when the stream is closed or the
// program ends in any way, killed included. For a file made under a name only so that it
// can be read once (a temporary copy). Null on failure, with result saying why; the name
// is then left as it was.
ZEMRPLATFORM_EXPORT std::FILE* OpenAndRemove(const std::string& path, FileResult& result);

// The safe replace with the whole content given as bytes, under the same hold.
ZEMRPLATFORM_EXPORT FileResult SafeReplace(const std::string& path, std::string_view bytes);

// Reads the whole of a regular file (links followed) into content, never waiting: a
// missing file fails with the system's reason (ENOENT on Linux), a directory with EISDIR,
// anything else that is not a regular file (a FIFO, a device, a socket) is not even
// opened and fails with ENODEV and a reason naming what it is, and a file larger than
// limit bytes fails with EFBIG ("File too large"). On failure content is left empty.
ZEMRPLATFORM_EXPORT FileResult ReadRegularFile(const std::string& path, std::uint64_t limit,
                                               std::string& content);

} // namespace platform
