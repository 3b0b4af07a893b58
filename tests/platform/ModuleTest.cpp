#include "NarrowText.h"

#include <platform/Module.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(Module, ProgramFilePathNamesThisExecutable) {
    const std::string path = Narrow(platform::ProgramFilePath());
    ASSERT_FALSE(path.empty());
    const std::filesystem::path file(path);
    EXPECT_TRUE(file.is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(file.stem().string(), "ZEMRPlatformTests");
    EXPECT_NE(path.find_last_of(platform::kNativeSeparator), std::string::npos);
}

TEST(Module, ProgramDirectoryIsTheExecutablesFolderWithItsSeparator) {
    const std::string file = Narrow(platform::ProgramFilePath());
    const std::string directory = Narrow(platform::ProgramDirectory());
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), platform::kNativeSeparator);
    ASSERT_EQ(file.compare(0, directory.size(), directory), 0);
    EXPECT_EQ(file.find(platform::kNativeSeparator, directory.size()), std::string::npos);
    EXPECT_EQ(file.substr(directory.size()), std::filesystem::path(file).filename().string());
}

TEST(Module, CurrentDirectoryFollowsTheProcess) {
    const auto previous = std::filesystem::current_path();
    const auto temp = std::filesystem::canonical(std::filesystem::temp_directory_path());
    std::filesystem::current_path(temp);
    const std::string reported = Narrow(platform::CurrentDirectory());
    std::filesystem::current_path(previous);

    EXPECT_EQ(std::filesystem::path(reported), temp);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(reported.size() <= 3 || reported.back() != platform::kNativeSeparator);
}

} // namespace
