#pragma once

#include <platform/File.h>
#include <platform/ZEMRPlatformExport.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A file in the system's temporary folder for data wanted only while the program runs (a
// copy of standard input, say), which nothing can leave behind: it goes when this goes
// away, and also when the program ends in any other way, killed included. It is opened
// again by its Path() with OpenExistingFile, as often as needed while this lives.
//
// Linux: a file with no name at all (O_TMPFILE in $TMPDIR, or /tmp), or, where the file
// system makes no such files, one whose name is removed as soon as it is made; Path() is
// /proc/self/fd/N. Only where /proc is missing does the file keep its name until this goes
// away. Windows: a file in the temporary folder opened to be deleted on close, which the
// system deletes when the process ends, however it ends; its name opens again only with
// FILE_SHARE_DELETE, as OpenExistingFile opens it.
class ZEMRPLATFORM_EXPORT AnonymousFile {
public:
    // Makes the file, empty. Where it needs a name, the name is prefix, a random part and
    // suffix. Result() says whether that worked.
    AnonymousFile(std::string_view prefix, std::string_view suffix);
    // Closes the file, which goes with it.
    ~AnonymousFile();
    AnonymousFile(const AnonymousFile&) = delete;
    AnonymousFile& operator=(const AnonymousFile&) = delete;

    // How the making went: the system's reason when no file could be made.
    const FileResult& Result() const { return m_result; }
    // The path that opens the file again while this lives; empty when none was made.
    const std::string& Path() const { return m_path; }

private:
    FileResult m_result;
    std::string m_path;
    // The name to remove at the end, where the file kept one.
    std::string m_name;
    // The descriptor on Linux, the HANDLE on Windows; -1 when there is none.
    std::intptr_t m_handle = -1;
};

} // namespace platform
