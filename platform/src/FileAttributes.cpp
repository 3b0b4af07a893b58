#ifndef _WIN32

#include "FileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform::detail {

namespace {

constexpr std::string_view kUserAttributePrefix = "user.";
constexpr std::string_view kAccessAcl = "system.posix_acl_access";
constexpr std::string_view kDefaultAcl = "system.posix_acl_default";

// The attributes a replace copies: the user's own, which whoever may write the file may
// set, and the ACLs, which its owner may set.
bool IsCopied(std::string_view name) {
    return name.substr(0, kUserAttributePrefix.size()) == kUserAttributePrefix ||
           name == kAccessAcl || name == kDefaultAcl;
}

// Reads a list or a value of a size not known before: call(buffer, size) is listxattr or
// getxattr of one file. 0, or the system's error.
template <typename Call>
int ReadSized(Call call, std::string& out) {
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) {
            return errno;
        }
        out.resize(static_cast<std::size_t>(size));
        if (size == 0) {
            return 0;
        }
        const ssize_t got = call(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) {
            return errno; // ERANGE: it grew meanwhile, so ask again
        }
    }
}

// The names in a list that listxattr gives, each ended by a NUL.
std::vector<std::string> SplitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = std::min(list.find('\0', start), list.size());
        if (end > start) {
            names.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

int NamesOf(const std::string& path, std::vector<std::string>& names) {
    std::string list;
    const int error = ReadSized(
        [&path](char* buffer, std::size_t size) { return listxattr(path.c_str(), buffer, size); },
        list);
    names = SplitNames(list);
    return error;
}

int NamesOf(int descriptor, std::vector<std::string>& names) {
    std::string list;
    const int error =
        ReadSized([descriptor](char* buffer,
                               std::size_t size) { return flistxattr(descriptor, buffer, size); },
                  list);
    names = SplitNames(list);
    return error;
}

int ValueOf(const std::string& path, const std::string& name, std::string& value) {
    return ReadSized(
        [&](char* buffer, std::size_t size) {
            return getxattr(path.c_str(), name.c_str(), buffer, size);
        },
        value);
}

int ValueOf(int descriptor, const std::string& name, std::string& value) {
    return ReadSized(
        [&](char* buffer, std::size_t size) {
            return fgetxattr(descriptor, name.c_str(), buffer, size);
        },
        value);
}

bool Holds(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string NotKept(const std::string& name, const std::string& why) {
    return "the extended attribute " + name + " was not kept: " + why;
}

// Copies the extended attributes of the old file that the process may set, and notes each
// the new file does not have as the old one had it.
void KeepAttributes(int descriptor, const std::string& oldPath, std::vector<std::string>& notes) {
    std::vector<std::string> oldNames;
    if (const int error = NamesOf(oldPath, oldNames); error != 0) {
        if (error != ENOTSUP) {
            notes.push_back("its extended attributes could not be read: " + SystemErrorText(error));
        }
        return;
    }
    for (const std::string& name : oldNames) {
        std::string value;
        if (const int error = ValueOf(oldPath, name, value); error != 0) {
            if (error != ENODATA) { // gone meanwhile: nothing to keep
                notes.push_back(NotKept(name, SystemErrorText(error)));
            }
            continue;
        }
        if (IsCopied(name)) {
            if (fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) != 0) {
                notes.push_back(NotKept(name, SystemErrorText(errno)));
            }
            continue;
        }
        // One of the system's (a security label, say): the new file has its own.
        std::string made;
        if (ValueOf(descriptor, name, made) != 0 || made != value) {
            notes.push_back(NotKept(name, "only the system may set it"));
        }
    }
    // A folder's default ACL gives the new file an ACL the old one did not have.
    std::vector<std::string> newNames;
    if (NamesOf(descriptor, newNames) != 0) {
        return;
    }
    for (const std::string& name : newNames) {
        if (IsCopied(name) && !Holds(oldNames, name) &&
            fremovexattr(descriptor, name.c_str()) != 0) {
            notes.push_back("the new file has the extended attribute " + name +
                            " from its folder, which the old file did not have, and it could "
                            "not be removed: " +
                            SystemErrorText(errno));
        }
    }
}

std::string OctalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

FileResult KeepOwnerAttributesAndMode(int descriptor, const std::string& oldPath,
                                      const struct stat& old) {
    struct stat made {};
    if (fstat(descriptor, &made) != 0) {
        return FileResult{errno, SystemErrorText(errno)};
    }
    // The new file is the process's: it takes the old owner and group only where the process
    // may give them, root always, another user only its own groups.
    const bool ownerChanges = made.st_uid != old.st_uid;
    const bool groupChanges = made.st_gid != old.st_gid;
    if ((ownerChanges || groupChanges) &&
        fchown(descriptor, ownerChanges ? old.st_uid : static_cast<uid_t>(-1),
               groupChanges ? old.st_gid : static_cast<gid_t>(-1)) != 0) {
        const int error = errno;
        const std::string kept = ownerChanges ? "it belongs to user " + std::to_string(old.st_uid)
                                              : "its group is group " + std::to_string(old.st_gid);
        return FileResult{error, kept + ", which a new file made by user " +
                                     std::to_string(made.st_uid) + " cannot keep (" +
                                     SystemErrorText(error) + "): write the file elsewhere"};
    }
    FileResult result;
    KeepAttributes(descriptor, oldPath, result.notes);
    // After the owner, whose change clears the set-user-ID bits, and after the ACL, which
    // the owner of the file may set.
    const bool set = fchmod(descriptor, old.st_mode & 07777) == 0;
    struct stat now {};
    if (fstat(descriptor, &now) != 0) {
        now.st_mode = made.st_mode;
    }
    if (!set || (now.st_mode & 07777) != (old.st_mode & 07777)) {
        result.notes.push_back("the mode " + OctalMode(old.st_mode) +
                               " was not kept: the new file has " + OctalMode(now.st_mode));
    }
    return result;
}

} // namespace platform::detail

#endif
