#include <fileio/ZEMRFileIniBase.h>

#include <platform/LeadingNumber.h>
#include <platform/Profile.h>

#include <charconv>
#include <utility>

namespace {

constexpr unsigned kValueBufferSize = 260; // at most 259 characters of a value
constexpr int kDoubleDecimals = 2;

} // namespace

ZEMRFileIniBase::ZEMRFileIniBase() = default;

ZEMRFileIniBase::ZEMRFileIniBase(const ZEMRFileIniBase& other) = default;

ZEMRFileIniBase& ZEMRFileIniBase::operator=(const ZEMRFileIniBase& other) = default;

ZEMRFileIniBase::~ZEMRFileIniBase() = default;

int ZEMRFileIniBase::GetIniProfileString(const std::string& section, const std::string& key,
                                         std::string& value) {
    char buffer[kValueBufferSize] = {};
    platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, kValueBufferSize,
                                       m_filePath.c_str());
    value = buffer;
    return 0;
}

int ZEMRFileIniBase::GetIniProfileStrings(const std::string& section,
                                          const std::vector<std::string>& keys,
                                          std::vector<std::string>& values) {
    values = platform::GetPrivateProfileStrings(section.c_str(), keys, kValueBufferSize,
                                                m_filePath.c_str());
    return 0;
}

int ZEMRFileIniBase::GetIniProfileInt(const std::string& section, const std::string& key,
                                      int& value) {
    std::string text;
    GetIniProfileString(section, key, text);
    value =
        static_cast<int>(platform::ReadLeadingNumber(text, platform::NumberRule::Integer).value);
    return 0;
}

int ZEMRFileIniBase::GetIniProfileDouble(const std::string& section, const std::string& key,
                                         double& value) {
    std::string text;
    GetIniProfileString(section, key, text);
    value = platform::ReadLeadingNumber(text, platform::NumberRule::Decimal).value;
    return 0;
}

int ZEMRFileIniBase::WriteIniProfileString(const std::string& section, const std::string& key,
                                           const std::string& value) {
    std::string why;
    WriteIniProfileString(section, key, value, why);
    return 0;
}

int ZEMRFileIniBase::WriteIniProfileInt(const std::string& section, const std::string& key,
                                        int value) {
    std::string why;
    WriteIniProfileInt(section, key, value, why);
    return 0;
}

int ZEMRFileIniBase::WriteIniProfileDouble(const std::string& section, const std::string& key,
                                           double value) {
    std::string why;
    WriteIniProfileDouble(section, key, value, why);
    return 0;
}

int ZEMRFileIniBase::WriteIniProfileString(const std::string& section, const std::string& key,
                                           const std::string& value, std::string& why) {
    std::vector<std::string> notes;
    return WriteIniProfileString(section, key, value, why, notes);
}

int ZEMRFileIniBase::WriteIniProfileString(const std::string& section, const std::string& key,
                                           const std::string& value, std::string& why,
                                           std::vector<std::string>& notes) {
    platform::FileResult result = platform::WriteProfileEntry(section.c_str(), key.c_str(),
                                                              value.c_str(), m_filePath.c_str());
    why = result.reason;
    notes = std::move(result.notes);
    return result.Ok() ? 1 : 0;
}

int ZEMRFileIniBase::WriteIniProfileInt(const std::string& section, const std::string& key,
                                        int value, std::string& why) {
    char text[16];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return WriteIniProfileString(section, key, std::string(text, written.ptr), why);
}

int ZEMRFileIniBase::WriteIniProfileDouble(const std::string& section, const std::string& key,
                                           double value, std::string& why) {
    // Large enough for every double in fixed notation with two decimals.
    char text[400];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kDoubleDecimals);
    return WriteIniProfileString(section, key, std::string(text, written.ptr), why);
}
