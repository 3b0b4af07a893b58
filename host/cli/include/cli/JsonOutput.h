#pragma once

#include <geometry/ZEMRGePoint3d.h>

#include <nlohmann/json.hpp>

#include <string>

namespace zemrcli {

// The documents zemr prints keep their members in the order they are added.
using Json = nlohmann::ordered_json;

// The point as the array [x, y, z].
Json PointJson(const ZEMRGePoint3d& p);

// The document as one line of text. Strings are taken as UTF-8: a byte that
// starts no well-formed character (a file name in another encoding) becomes
// U+FFFD. NaN and infinities become null.
std::string JsonText(const Json& document);

} // namespace zemrcli
