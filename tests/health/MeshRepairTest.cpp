#include "RepairCases.h"

#include <health/MeshRepair.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using repaircases::DefectCase;

const std::vector<DefectCase>& Cases() {
    static const std::vector<DefectCase> cases = repaircases::DefectCases(ZEMR_EXAMPLES_DIR);
    return cases;
}

class RepairCases : public testing::TestWithParam<std::size_t> {};

TEST_P(RepairCases, BrokenModelComesBackWhole) {
    const DefectCase& c = Cases()[GetParam()];
    std::vector<Triangle> facets = c.broken;
    const health::RepairReport report = health::RepairMesh(facets);
    std::string why;
    EXPECT_TRUE(repaircases::IsRepaired(facets, c.cleanVolume, why))
        << c.name << ": " << why << "; " << health::SummarizeRepair(report)
        << "; left: " << health::DescribeUnrepaired(report);
    EXPECT_TRUE(report.Complete()) << health::DescribeUnrepaired(report);
    std::printf("%s: %s (%g -> %g, clean %g)\n", c.name.c_str(),
                health::SummarizeRepair(report).c_str(), report.volumeBefore, report.volumeAfter,
                c.cleanVolume);
}

INSTANTIATE_TEST_SUITE_P(FromCleanModels, RepairCases,
                         testing::Range(std::size_t{0}, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return Cases()[info.param].name;
                         });

} // namespace
