#include "PartPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using formats::PartPathResult;

struct PathCase {
    const char* name;
    PartPathResult expected;
    const char* entry; // when Ok
};

class NormalizePartPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(NormalizePartPathTest, GivesTheEntryOrRefuses) {
    std::string entry = "left over";
    EXPECT_EQ(formats::NormalizePartPath(GetParam().name, entry), GetParam().expected);
    if (GetParam().expected == PartPathResult::Ok) {
        EXPECT_EQ(entry, GetParam().entry);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NormalizePartPathTest,
    testing::Values(PathCase{"/3D/3dmodel.model", PartPathResult::Ok, "3D/3dmodel.model"},
                    PathCase{"3D/3dmodel.model", PartPathResult::Ok, "3D/3dmodel.model"},
                    PathCase{"/3D/./Objects//a.model", PartPathResult::Ok, "3D/Objects/a.model"},
                    PathCase{"/3D/Objects/../b.model", PartPathResult::Ok, "3D/b.model"},
                    PathCase{"/3D%2Fx%20y.model", PartPathResult::Ok, "3D/x y.model"},
                    PathCase{"\\3D\\w.model", PartPathResult::Ok, "3D/w.model"},
                    PathCase{"/../etc/passwd", PartPathResult::LeavesArchive, ""},
                    PathCase{"/3D/../../x.model", PartPathResult::LeavesArchive, ""},
                    PathCase{"/3D/%2E%2E/%2e%2e/x.model", PartPathResult::LeavesArchive, ""},
                    PathCase{"..\\x.model", PartPathResult::LeavesArchive, ""},
                    PathCase{"file:///etc/passwd", PartPathResult::LeavesArchive, ""},
                    PathCase{"http://host/x.model", PartPathResult::LeavesArchive, ""},
                    PathCase{"", PartPathResult::Empty, ""},
                    PathCase{"/./", PartPathResult::Empty, ""},
                    PathCase{"/3D/x%2", PartPathResult::Malformed, ""},
                    PathCase{"/3D/x%00.model", PartPathResult::Malformed, ""}));

} // namespace
