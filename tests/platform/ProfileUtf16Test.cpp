// Settings files in UTF-16 with a byte-order mark, as Windows tools write them: read and
// written as UTF-16, as Windows' profile functions do.

#include "TempDirectory.h"

#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/Profile.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

namespace {

// The UTF-16 file of text with its byte-order mark.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The text of a UTF-16 file; a file that is not one whole, with the mark, gives "(not UTF-16)".
std::u16string Utf16Text(const std::string& bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0 || bytes.substr(0, 2) != (bigEndian ? "\xFE\xFF" : "\xFF\xFE")) {
        return u"(not UTF-16)";
    }
    std::u16string text;
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

// Text in the ANSI code page, as the profile functions take and give it.
std::string Ansi(const char16_t* text) {
    return platform::WideToAnsiString(platform::CString(text));
}

std::string Read(const std::string& path, const char* section, const char* key) {
    char buffer[260] = {};
    platform::GetPrivateProfileStringA(section, key, "DEF", buffer, sizeof buffer, path.c_str());
    return buffer;
}

// A list of names as the profile functions give it, each ended by a NUL.
std::string List(const std::string& path, const char* section) {
    char buffer[260] = {};
    const unsigned length = platform::GetPrivateProfileStringA(section, nullptr, "", buffer,
                                                               sizeof buffer, path.c_str());
    return std::string(buffer, length);
}

const std::u16string kSettings = u"[PLATFORM]\r\n"
                                 u"Width=200\r\n"
                                 u"Name = caf\u00E9 \r\n"
                                 u"; kept as it is\r\n"
                                 u"[MACHINE]\r\n"
                                 u"Speed=100\r\n";

// The byte order of a UTF-16 file.
struct ByteOrder {
    const char* name;
    bool bigEndian;
};

void PrintTo(const ByteOrder& order, std::ostream* out) {
    *out << order.name;
}

const ByteOrder kByteOrders[] = {
    {"LittleEndian", false},
#ifndef _WIN32
    // Windows' own functions read only the little-endian order.
    {"BigEndian", true},
#endif
};

class ProfileUtf16 : public testing::TestWithParam<ByteOrder> {
protected:
    void SetUp() override { TempDirectory::Write(m_path, Utf16Bytes(kSettings, BigEndian())); }
    bool BigEndian() const { return GetParam().bigEndian; }

    TempDirectory m_dir;
    std::string m_path = m_dir.File("PrintParameter.ini");
};

TEST_P(ProfileUtf16, ValuesAndNamesReadAsTheCallersText) {
    EXPECT_EQ(Read(m_path, "PLATFORM", "Width"), "200");
    EXPECT_EQ(Read(m_path, "platform", "name"), Ansi(u"caf\u00E9"));
    EXPECT_EQ(Read(m_path, "MACHINE", "Speed"), "100");
    EXPECT_EQ(Read(m_path, "MACHINE", "Width"), "DEF");
    EXPECT_EQ(List(m_path, nullptr), std::string("PLATFORM\0MACHINE\0", 17));
    EXPECT_EQ(List(m_path, "PLATFORM"), std::string("Width\0Name\0", 11));
}

TEST_P(ProfileUtf16, WritesKeepTheFileUtf16AndReadBack) {
    const std::string changed = Ansi(u"na\u00EFve");
    for (const auto& [section, key, value] :
         {std::tuple<const char*, const char*, std::string>{"PLATFORM", "Width", "180"},
          {"PLATFORM", "Label", changed},
          {"LONGINFO", "FileSize", "2"}}) {
        SCOPED_TRACE(key);
        const platform::FileResult written =
            platform::WriteProfileEntry(section, key, value.c_str(), m_path.c_str());
        ASSERT_TRUE(written.Ok()) << written.reason;
        EXPECT_EQ(Read(m_path, section, key), value);
    }
    EXPECT_EQ(Read(m_path, "PLATFORM", "Name"), Ansi(u"caf\u00E9"));
    EXPECT_EQ(Read(m_path, "MACHINE", "Speed"), "100");

    const std::u16string text = Utf16Text(TempDirectory::Read(m_path), BigEndian());
#ifdef _WIN32
    // Windows' functions may write the lines they do not change anew: only their text stays.
    for (const std::u16string_view line :
         {u"Width=180", u"Label=na\u00EFve", u"[LONGINFO]", u"FileSize=2", u"; kept as it is"}) {
        EXPECT_NE(text.find(line), std::u16string::npos);
    }
#else
    // Every line the writes do not change stays unit for unit.
    EXPECT_EQ(text, u"[PLATFORM]\r\n"
                    u"Width=180\r\n"
                    u"Name = caf\u00E9 \r\n"
                    u"; kept as it is\r\n"
                    u"Label=na\u00EFve\r\n"
                    u"[MACHINE]\r\n"
                    u"Speed=100\r\n"
                    u"[LONGINFO]\r\n"
                    u"FileSize=2\r\n");
#endif
}

TEST_P(ProfileUtf16, DeletesKeepTheFileUtf16) {
    ASSERT_TRUE(platform::WriteProfileEntry("PLATFORM", "Width", nullptr, m_path.c_str()).Ok());
    ASSERT_TRUE(platform::WriteProfileEntry("MACHINE", nullptr, nullptr, m_path.c_str()).Ok());
    EXPECT_EQ(Read(m_path, "PLATFORM", "Width"), "DEF");
    EXPECT_EQ(Read(m_path, "MACHINE", "Speed"), "DEF");
    EXPECT_EQ(Read(m_path, "PLATFORM", "Name"), Ansi(u"caf\u00E9"));
    // Windows' functions may write the blanks around "=" anew: the name and value stay.
    const std::u16string text = Utf16Text(TempDirectory::Read(m_path), BigEndian());
    EXPECT_NE(text.find(u"caf\u00E9"), std::u16string::npos);
    EXPECT_EQ(text.find(u"Width"), std::u16string::npos);
    EXPECT_EQ(text.find(u"MACHINE"), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ProfileUtf16, testing::ValuesIn(kByteOrders),
                         [](const testing::TestParamInfo<ByteOrder>& info) {
                             return std::string(info.param.name);
                         });

#ifndef _WIN32

// Units that are no text (an unpaired surrogate) and a last byte that is no unit are the
// file's own: a write elsewhere leaves them as they were.
TEST(ProfileUtf16Units, WhatIsNoTextIsKeptByteForByte) {
    TempDirectory dir;
    const std::string path = dir.File("odd.ini");
    const std::u16string before = u"[A]\r\nlone=\xD800x\r\nb=1\r\n";
    TempDirectory::Write(path, Utf16Bytes(before, false) + "\x7F");

    ASSERT_TRUE(platform::WriteProfileEntry("A", "b", "2", path.c_str()).Ok());
    EXPECT_EQ(TempDirectory::Read(path),
              Utf16Bytes(u"[A]\r\nlone=\xD800x\r\nb=2\r\n", false) + "\x7F");
}

#endif

} // namespace
