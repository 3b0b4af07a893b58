#include <cli/SameFile.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zemrcli {

namespace {

namespace fs = std::filesystem;

// The place a write to path ends in: links followed, even a dangling one,
// whose target a write creates.
fs::path WrittenPlace(const fs::path& path) {
    std::error_code error;
    fs::path place = fs::absolute(path, error);
    // A loop of links ends somewhere after this many steps, or never.
    constexpr int kMostLinks = 40;
    for (int i = 0; i < kMostLinks && fs::is_symlink(fs::symlink_status(place, error)); ++i) {
        const fs::path target = fs::read_symlink(place, error);
        if (error) {
            break;
        }
        place = target.is_absolute() ? target : place.parent_path() / target;
    }
    const fs::path resolved = fs::weakly_canonical(place, error);
    return error ? place.lexically_normal() : resolved;
}

// True when the two places are one: on Windows, whose file names do not tell
// case apart, also when they differ only in case.
bool SamePlace(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
#else
    return a == b;
#endif
}

} // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) {
        const bool same = fs::equivalent(a, b, error);
        if (!error) {
            return same;
        }
    }
    return SamePlace(WrittenPlace(a), WrittenPlace(b));
}

} // namespace zemrcli
