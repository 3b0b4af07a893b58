#pragma once

#include <string>
#include <string_view>

namespace formats {

// What a part name in an archive comes to.
enum class PartPathResult {
    Ok,
    Empty,         // no name at all
    LeavesArchive, // ".." above the root, or a URI of another scheme
    Malformed      // a broken %-escape or a NUL
};

// Makes name, as a relationship's target or a p:path gives it ("/3D/3dmodel.model",
// "3D/../3D/x.model", "%33D/x.model"), the entry name it stands for ("3D/3dmodel.model"):
// %-escapes decoded, "." and ".." segments resolved from the archive's root, either slash a
// separator. Fails when the name climbs above the root or names anything outside the archive.
PartPathResult NormalizePartPath(std::string_view name, std::string& entry);

} // namespace formats
