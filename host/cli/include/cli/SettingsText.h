#pragma once

#include <fileio/ZEMRPrintSettings.h>

#include <optional>
#include <string>
#include <vector>

namespace zemrcli {

// The print-parameter file (ini/PrintParameter.ini of the program directory).
std::string PrintParameterFile();

// One warning line (without the command's name) for each problem of the settings: it names
// the file, section and key, and the value used instead.
std::vector<std::string> SettingWarnings(const ZEMRPrintSettings& settings);

// A setting of the print-parameter file that zemr reads as a number.
struct NumericSetting {
    const char* section;
    const char* key;
    const char* what; // what the number is, for messages ("the platform's width in mm")
    double fallback;  // the value used when it is not set
};

// Every setting zemr reads as a number, in the order param list shows them.
const std::vector<NumericSetting>& NumericSettings();

// The numeric setting of that section and key (in any case), or null for another.
const NumericSetting* FindNumericSetting(const std::string& section, const std::string& key);

// The value zemr uses for a setting the file does not hold, when zemr uses the setting
// (section and key in any case).
std::optional<std::string> DefaultSetting(const std::string& section, const std::string& key);

// Why value cannot be stored as the setting (section and key in any case), when zemr reads
// it as a number and the value is not one it can use; empty otherwise.
std::string SettingValueWhy(const std::string& section, const std::string& key,
                            const std::string& value);

// Why the value stored for a numeric setting cannot be used, or empty; the settings read
// together (for the platform's) are the library's word.
std::string StoredValueWhy(const NumericSetting& setting, const std::string& value,
                           const ZEMRPrintSettings& settings);

} // namespace zemrcli
