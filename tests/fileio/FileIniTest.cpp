/*
 * Checks how text, whole numbers and decimals are written to an INI file and read back, including
 * odd number texts, missing files and failed writes. The tests write through a TestIni on a
 * temporary file and often read the raw text with StoredText, so that a mistake made alike in
 * writing and reading cannot hide. A last test looks at the shared instance and its path. Plain
 * reads and writes return 0 whatever happens; only the writes that take a reason string report
 * success.
 */
#include "ExpectedProgramDirectory.h"
#include "TempDirectory.h"

#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRFileIniBase.h>
#include <platform/Module.h>
#include <platform/Profile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// An INI file of the test's own.
class TestIni : public ZEMRFileIniBase {
public:
    // Setting the inherited path points all reads and writes at the temporary file instead of the
    // program's own.
    explicit TestIni(const std::string& path) { m_filePath = path; }
};

// Reads the path of the process-wide instance.
class IniPath : public ZEMRFileIni {
public:
    // Copying the instance gives access to its protected path without changing the instance.
    explicit IniPath(const ZEMRFileIni& ini)
        : ZEMRFileIni(ini) {}
    std::string Path() const { return m_filePath; }
};

std::string StoredText(const std::string& path, const char* section, const char* key) {
    char buffer[512] = {};
    // The default text tells a missing key from one stored with an empty value.
    platform::GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, path.c_str());
    return buffer;
}

class FileIni : public testing::Test {
protected:
    // Members are initialised in this order, and each needs the one before it: the directory, the
    // path in it, then the INI object on that path.
    TempDirectory dir;
    std::string path = dir.File("PrintParameter.ini");
    TestIni ini{path};
};

struct DoubleCase {
    double value;
    const char* stored;
};

// Values are rounded from their binary form: -1.005 is stored slightly nearer to zero and gives
// -1.00, while the exact ties 0.125 and 0.375 go to the even digit, 0.12 and 0.38. Large values
// such as 1e20 are written out without an exponent.
TEST_F(FileIni, DoublesAreStoredWithTwoDecimalsInFull) {
    for (const DoubleCase c :
         {DoubleCase{3.0, "3.00"}, DoubleCase{0.2, "0.20"}, DoubleCase{-1.005, "-1.00"},
          DoubleCase{99999999.0, "99999999.00"}, DoubleCase{-12345678.9, "-12345678.90"},
          DoubleCase{1e20, "100000000000000000000.00"}, DoubleCase{0.125, "0.12"},
          DoubleCase{0.375, "0.38"}}) {
        EXPECT_EQ(ini.WriteIniProfileDouble("Print", "Value", c.value), 0);
        EXPECT_EQ(StoredText(path, "Print", "Value"), c.stored) << c.value;
        double back = 0.0;
        EXPECT_EQ(ini.GetIniProfileDouble("Print", "Value", back), 0);
        // The value read is the rounded one, so 0.125 comes back as 0.12.
        EXPECT_EQ(back, std::stod(c.stored));
    }
}

TEST_F(FileIni, IntegersAreStoredInFull) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    for (const int value : {-5, 0, 42, 123456789, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(ini.WriteIniProfileInt("Print", "Count", value), 0);
        EXPECT_EQ(StoredText(path, "Print", "Count"), std::to_string(value));
        int back = 1;
        EXPECT_EQ(ini.GetIniProfileInt("Print", "Count", back), 0);
        EXPECT_EQ(back, value);
    }
}

struct ConversionCase {
    const char* stored;
    int asInt;
    double asDouble;
};

// Reading stops at the first character that no longer fits. "-.5e+2x" has no digit before the
// point, so the int is 0, while the double is -50. An exponent without digits is ignored, hex and
// "inf" are not recognised, and a number too large for an int gives the largest int.
TEST_F(FileIni, NumbersAreTheLeadingDecimalNumberOfTheText) {
    for (const ConversionCase c :
         {ConversionCase{"2.9", 2, 2.9}, ConversionCase{"12 mm", 12, 12.0},
          ConversionCase{"  -7x", -7, -7.0}, ConversionCase{"+8", 8, 8.0},
          ConversionCase{"abc", 0, 0.0}, ConversionCase{"", 0, 0.0},
          ConversionCase{"-.5e+2x", 0, -50.0}, ConversionCase{"+ 3", 0, 0.0},
          ConversionCase{"0x1A", 0, 0.0}, ConversionCase{"1e", 1, 1.0},
          ConversionCase{"inf", 0, 0.0}, ConversionCase{"-nan", 0, 0.0},
          ConversionCase{"1e400", 1, std::numeric_limits<double>::infinity()},
          ConversionCase{"99999999999", 2147483647, 99999999999.0}}) {
        ini.WriteIniProfileString("Conv", "Key", c.stored);
        // Starting at 5 shows that texts without a number really set the result to 0.
        int asInt = 5;
        double asDouble = 5.0;
        ini.GetIniProfileInt("Conv", "Key", asInt);
        ini.GetIniProfileDouble("Conv", "Key", asDouble);
        EXPECT_EQ(asInt, c.asInt) << c.stored;
        EXPECT_EQ(asDouble, c.asDouble) << c.stored;
    }
}

TEST_F(FileIni, MissingFileReadsEmptyAndZeroAndIsNotCreated) {
    // The outputs start with other values because a read that finds nothing must overwrite them,
    // not leave them alone.
    std::string text = "x";
    int number = 3;
    double real = 3.0;
    EXPECT_EQ(ini.GetIniProfileString("LONGINFO", "FileName", text), 0);
    EXPECT_EQ(ini.GetIniProfileInt("LONGINFO", "FileSize", number), 0);
    EXPECT_EQ(ini.GetIniProfileDouble("LONGINFO", "Speed", real), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(real, 0.0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileIni, WriteCreatesFileSectionAndKeyAndReadsBackAnyCase) {
    EXPECT_EQ(ini.WriteIniProfileString("Print", "Material", "PLA white"), 0);
    std::string text;
    // Section and key are spelled in another case than when written and must still match.
    ini.GetIniProfileString("PRINT", "material", text);
    EXPECT_EQ(text, "PLA white");
}

TEST_F(FileIni, LongValuesReadCutTo259Characters) {
    // Of the 400 characters written, the read returns the first 259 and drops the other 141.
    ini.WriteIniProfileString("S", "Long", std::string(400, 'a'));
    std::string text;
    ini.GetIniProfileString("S", "Long", text);
    EXPECT_EQ(text, std::string(259, 'a'));
}

TEST_F(FileIni, WriteIntoMissingDirectoryChangesNothingAndReturnsZero) {
    TestIni lost(dir.File("no/ini/PrintParameter.ini"));
    // The result is 0 here just as after a successful write, so the caller cannot see the failure
    // from it.
    EXPECT_EQ(lost.WriteIniProfileInt("S", "k", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
}

// With a reason string the result changes meaning: 1 for success and 0 for failure. The string is
// emptied on success, so text from an earlier failure does not linger.
TEST_F(FileIni, WriteWithWhyTellsSuccessOrTheReasonOfTheFailure) {
    const std::string readOnly = dir.File("read-only.ini");
    TempDirectory::Write(readOnly, "[S]\nk=old\n");
    // The file exists but may only be read, which gives a second cause of failure besides the
    // missing directory.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    TestIni lost(dir.File("no/ini/PrintParameter.ini"));
    TestIni locked(readOnly);

    const struct {
        const char* name;
        std::function<int(TestIni&, std::string&)> write;
    } writes[] = {
        {"String", [](TestIni& at,
                      std::string& why) { return at.WriteIniProfileString("S", "k", "v", why); }},
        {"Int",
         [](TestIni& at, std::string& why) { return at.WriteIniProfileInt("S", "k", 7, why); }},
        {"Double", [](TestIni& at,
                      std::string& why) { return at.WriteIniProfileDouble("S", "k", 0.2, why); }},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        std::string why = "stale";
        EXPECT_EQ(write.write(ini, why), 1);
        EXPECT_EQ(why, "");
        std::vector<TestIni*> failing = {&lost};
#ifndef _WIN32
        // Windows' own function decides this one; wine, running as root, writes the file.
        failing.push_back(&locked);
#endif
        for (TestIni* at : failing) {
            EXPECT_EQ(write.write(*at, why), 0);
            EXPECT_FALSE(why.empty());
        }
    }
    // The three writers share one key, so the text of the last one, the double, is what remains.
    EXPECT_EQ(StoredText(path, "S", "k"), "0.20");
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
#ifndef _WIN32
    // A refused write must leave the old contents whole, not truncated.
    EXPECT_EQ(TempDirectory::Read(readOnly), "[S]\nk=old\n");
    std::string why;
    lost.WriteIniProfileString("S", "k", "v", why);
    EXPECT_EQ(why, "No such file or directory");
    locked.WriteIniProfileString("S", "k", "v", why);
    EXPECT_EQ(why, "Permission denied");
#endif
    // Windows does not delete read-only files, so write permission is given back before the
    // clean-up.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// The original sees the copy's write because values are read from the file on each call and not
// kept in the object.
TEST_F(FileIni, CopiesShareThePath) {
    TestIni copy = ini;
    copy.WriteIniProfileInt("S", "k", 17);
    int back = 0;
    ini.GetIniProfileInt("S", "k", back);
    EXPECT_EQ(back, 17);
}

TEST(FileIniInstance, PathIsBelowTheProgramDirectory) {
    const std::string directory = ExpectedProgramDirectory();

    ZEMRFileIni* instance = ZEMRFileIni::GetFileIniObject();
    EXPECT_EQ(instance, ZEMRFileIni::GetFileIniObject());
    // The directory already ends in a separator, so none is added before "ini".
    EXPECT_EQ(IniPath(*instance).Path(),
              directory + "ini" + platform::kNativeSeparator + "PrintParameter.ini");
}

} // namespace
