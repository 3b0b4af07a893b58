#include <fileio/ZEMRFileIniBase.h>

#include <platform/Profile.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

constexpr unsigned kValueBufferSize = 260; // at most 259 characters of a value
constexpr int kDoubleDecimals = 2;

std::string_view SkipLeadingSpace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    return text;
}

// Skips leading white space and one sign; true when the sign was a minus.
bool TakeLeadingSign(std::string_view& text) {
    text = SkipLeadingSpace(text);
    if (text.empty() || (text.front() != '+' && text.front() != '-')) {
        return false;
    }
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

// The leading decimal integer of text, clamped to int; 0 when there is none.
int LeadingInteger(std::string_view text) {
    const bool negative = TakeLeadingSign(text);
    long long magnitude = 0;
    const std::from_chars_result parsed =
        std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (parsed.ptr == text.data() || magnitude < 0) {
        return 0; // no digits (a second sign is no digit either)
    }
    if (parsed.ec == std::errc::result_out_of_range) {
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

// The leading decimal number of text; 0.0 when there is none. Independent of the locale.
double LeadingNumber(std::string_view text) {
    const bool negative = TakeLeadingSign(text);
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return 0.0;
    }
    double magnitude = 0.0;
    const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(),
                                                          magnitude, std::chars_format::general);
    if (parsed.ptr == text.data()) {
        return 0.0;
    }
    if (parsed.ec == std::errc::result_out_of_range) {
        const std::string number(text.data(), parsed.ptr);
        magnitude = std::strtod(number.c_str(), nullptr);
    }
    return negative ? -magnitude : magnitude;
}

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

int ZEMRFileIniBase::GetIniProfileInt(const std::string& section, const std::string& key,
                                      int& value) {
    std::string text;
    GetIniProfileString(section, key, text);
    value = LeadingInteger(text);
    return 0;
}

int ZEMRFileIniBase::GetIniProfileDouble(const std::string& section, const std::string& key,
                                         double& value) {
    std::string text;
    GetIniProfileString(section, key, text);
    value = LeadingNumber(text);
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
    const platform::FileResult result = platform::WriteProfileEntry(
        section.c_str(), key.c_str(), value.c_str(), m_filePath.c_str());
    why = result.reason;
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
