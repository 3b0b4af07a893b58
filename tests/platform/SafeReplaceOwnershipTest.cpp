// What a replaced file hands on to the new one: owner and group, extended attributes, ACLs.

#include "TempDirectory.h"

#include <platform/File.h>

#include <gtest/gtest.h>

#ifndef _WIN32

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr uid_t kRoot = 0;
constexpr gid_t kRootGroup = 0;

const std::string kOldContent = "old content";
const std::string kNewContent = "new content";

// The exit status of a child that could not become the user nobody.
constexpr int kCannotBecomeNobody = 2;

// Runs replace in a child process as the user nobody, in no other group, and hands back
// its result. False when the child could not become nobody.
bool ReplaceAsNobody(const std::function<platform::FileResult()>& replace,
                     platform::FileResult& result) {
    int channel[2];
    if (pipe(channel) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            _exit(kCannotBecomeNobody);
        }
        const platform::FileResult got = replace();
        // One line each: the error, the reason, then the notes.
        std::string text = std::to_string(got.error) + "\n" + got.reason + "\n";
        for (const std::string& note : got.notes) {
            text += note + "\n";
        }
        const bool sent =
            write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return false;
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2) {
        return false;
    }
    result = platform::FileResult{std::stoi(lines[0]), lines[1]};
    result.notes.assign(lines.begin() + 2, lines.end());
    return true;
}

// An ACL as the system.posix_acl_access attribute holds it.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};

constexpr std::uint16_t kUserObject = 0x01;
constexpr std::uint16_t kNamedUser = 0x02;
constexpr std::uint16_t kGroupObject = 0x04;
constexpr std::uint16_t kMask = 0x10;
constexpr std::uint16_t kOther = 0x20;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
constexpr std::uint16_t kRead = 4;
constexpr std::uint16_t kReadWrite = 6;

std::string AclBytes(std::initializer_list<AclEntry> entries) {
    const std::uint32_t version = 2;
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    for (const AclEntry& entry : entries) {
        bytes.append(reinterpret_cast<const char*>(&entry.tag), sizeof entry.tag);
        bytes.append(reinterpret_cast<const char*>(&entry.permissions), sizeof entry.permissions);
        bytes.append(reinterpret_cast<const char*>(&entry.id), sizeof entry.id);
    }
    return bytes;
}

// The owner may read and write, nobody too (by name), the owning group and others read.
const std::string kAclNobodyWrites = AclBytes({{kUserObject, kReadWrite, kNoId},
                                               {kNamedUser, kReadWrite, kNobody},
                                               {kGroupObject, kRead, kNoId},
                                               {kMask, kReadWrite, kNoId},
                                               {kOther, kRead, kNoId}});

void SetAttribute(const std::string& path, const std::string& name, const std::string& value) {
    ASSERT_EQ(setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
        << name << ": " << std::strerror(errno);
}

// The value of an attribute, or "(none)" when the file does not have it.
std::string Attribute(const std::string& path, const std::string& name) {
    std::string value(65536, '\0');
    const ssize_t size = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0) {
        return "(none)";
    }
    value.resize(static_cast<std::size_t>(size));
    return value;
}

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A file in a folder that every user may write, as a shared folder is.
struct SharedFile {
    TempDirectory dir;
    std::string path = dir.File("model.stl");

    SharedFile(uid_t owner, gid_t group, mode_t mode) {
        fs::permissions(dir.Path(), fs::perms::all);
        TempDirectory::Write(path, kOldContent);
        EXPECT_EQ(chown(path.c_str(), owner, group), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
    }
};

// A file the user nobody writes over.
struct OwnershipCase {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    int error;           // 0 when the replace is done
    const char* because; // part of the reason of a refusal
};

void PrintTo(const OwnershipCase& ownershipCase, std::ostream* out) {
    *out << ownershipCase.name;
}

const OwnershipCase kOwnershipCases[] = {
    {"RootsFileInAFolderOpenToAll", kRoot, kRootGroup, 0666, EPERM,
     "it belongs to user 0, which a new file made by user 65534 cannot keep"},
    {"OwnFileOfAGroupItIsNotIn", kNobody, kRootGroup, 0666, EPERM,
     "its group is group 0, which a new file made by user 65534 cannot keep"},
    {"OwnFile", kNobody, kNoGroup, 0640, 0, ""},
};

class SafeReplaceAsAnotherUser : public testing::TestWithParam<OwnershipCase> {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root, to make files of other users and to become nobody";
        }
    }
};

TEST_P(SafeReplaceAsAnotherUser, OwnerAndGroupAreKeptOrTheReplaceIsRefused) {
    const OwnershipCase& testCase = GetParam();
    const SharedFile file(testCase.owner, testCase.group, testCase.mode);
    SetAttribute(file.path, "user.origin", "scanner");

    platform::FileResult result;
    ASSERT_TRUE(ReplaceAsNobody(
        [&file] { return platform::SafeReplace(file.path, std::string_view(kNewContent)); },
        result))
        << "the test could not become the user nobody";
    EXPECT_EQ(result.error, testCase.error) << result.reason;
    EXPECT_NE(result.reason.find(testCase.because), std::string::npos) << result.reason;
    EXPECT_TRUE(result.notes.empty());

    const struct stat after = StatusOf(file.path);
    EXPECT_EQ(after.st_uid, testCase.owner);
    EXPECT_EQ(after.st_gid, testCase.group);
    EXPECT_EQ(after.st_mode & 07777, testCase.mode);
    EXPECT_EQ(Attribute(file.path, "user.origin"), "scanner");
    EXPECT_EQ(TempDirectory::Read(file.path), testCase.error == 0 ? kNewContent : kOldContent);
    EXPECT_EQ(Names(file.dir.Path()), std::set<std::string>{"model.stl"});
}

INSTANTIATE_TEST_SUITE_P(Files, SafeReplaceAsAnotherUser, testing::ValuesIn(kOwnershipCases),
                         [](const testing::TestParamInfo<OwnershipCase>& info) {
                             return std::string(info.param.name);
                         });

// A user who may write a file but not read it cannot read its attributes either.
TEST(SafeReplaceAttributes, AttributeTheProcessMayNotReadIsNamedInANote) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a file of another user and to become nobody";
    }
    const SharedFile file(kNobody, kNoGroup, 0200);
    SetAttribute(file.path, "user.origin", "scanner");

    platform::FileResult result;
    ASSERT_TRUE(ReplaceAsNobody(
        [&file] { return platform::SafeReplace(file.path, std::string_view(kNewContent)); },
        result))
        << "the test could not become the user nobody";
    EXPECT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(result.notes,
              std::vector<std::string>{
                  "the extended attribute user.origin was not kept: Permission denied"});
    EXPECT_EQ(TempDirectory::Read(file.path), kNewContent);
    EXPECT_EQ(StatusOf(file.path).st_mode & 07777, 0200u);
}

TEST(SafeReplaceAttributes, UserAttributesAndTheAclAreKeptSoTheGroupsAccessStays) {
    TempDirectory dir;
    const std::string path = dir.File("model.stl");
    TempDirectory::Write(path, kOldContent);
    SetAttribute(path, "user.origin", "scanner");
    SetAttribute(path, "user.empty", "");
    SetAttribute(path, "system.posix_acl_access", kAclNobodyWrites);
    const mode_t mode = StatusOf(path).st_mode & 07777;
    ASSERT_EQ(mode, 0664u); // the mask shows as the group's bits

    const platform::FileResult result = platform::SafeReplace(path, std::string_view(kNewContent));
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_TRUE(result.notes.empty());
    EXPECT_EQ(Attribute(path, "user.origin"), "scanner");
    EXPECT_EQ(Attribute(path, "user.empty"), "");
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), kAclNobodyWrites);
    EXPECT_EQ(StatusOf(path).st_mode & 07777, mode);
    EXPECT_EQ(TempDirectory::Read(path), kNewContent);
}

TEST(SafeReplaceAttributes, FolderDefaultAclIsNotGivenToAFileThatHadNone) {
    TempDirectory dir;
    const std::string path = dir.File("model.stl");
    TempDirectory::Write(path, kOldContent);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Set after the file was made: new files in the folder would let nobody write them.
    SetAttribute(dir.Path().string(), "system.posix_acl_default", kAclNobodyWrites);

    const platform::FileResult result = platform::SafeReplace(path, std::string_view(kNewContent));
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_TRUE(result.notes.empty());
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), "(none)");
    EXPECT_EQ(StatusOf(path).st_mode & 07777, 0640u);
    EXPECT_EQ(TempDirectory::Read(path), kNewContent);
}

} // namespace

#endif
