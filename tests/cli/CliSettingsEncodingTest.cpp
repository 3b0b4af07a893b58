// The print-parameter file in UTF-16, as Windows tools write it: zemr reads and writes it
// as UTF-16.

#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using clitest::ReadFile;
using clitest::RunResult;
using clitest::Sandbox;

// The little-endian UTF-16 file of text, with its byte-order mark.
std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The text of a little-endian UTF-16 file; "(not UTF-16)" when it is not one whole.
std::u16string Utf16Text(const std::string& bytes) {
    if (bytes.size() % 2 != 0 || bytes.substr(0, 2) != "\xFF\xFE") {
        return u"(not UTF-16)";
    }
    std::u16string text;
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

TEST(CliSettingsEncoding, ParamSetKeepsAUtf16FileUtf16AndParamGetReadsIt) {
    const Sandbox sandbox;
    const std::string path = sandbox.WriteFile(
        "program/ini/PrintParameter.ini",
        Utf16Bytes(u"[PLATFORM]\r\nWidth=150\r\nDepth=160\r\n; caf\u00E9 \u2603\r\n"));

    const RunResult set = sandbox.Run({"param", "set", "PLATFORM", "Width", "180"});
    ASSERT_EQ(set.status, 0) << set.err;
    const RunResult added = sandbox.Run({"param", "set", "MACHINE", "Note", "kept"});
    ASSERT_EQ(added.status, 0) << added.err;

    const std::u16string text = Utf16Text(ReadFile(path));
    for (const std::u16string_view line :
         {u"Width=180", u"Depth=160", u"; caf\u00E9 \u2603", u"[MACHINE]", u"Note=kept"}) {
        EXPECT_NE(text.find(line), std::u16string::npos) << "a line is missing";
    }
    EXPECT_EQ(text.find(u"Width=150"), std::u16string::npos);
    const RunResult depth = sandbox.Run({"param", "get", "PLATFORM", "Depth"});
    EXPECT_EQ(depth.status, 0) << depth.err;
    EXPECT_EQ(depth.out.rfind("160", 0), 0u) << depth.out;
}

} // namespace
