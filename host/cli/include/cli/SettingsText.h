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

// The value zemr uses for a setting the file does not hold, when zemr uses the setting
// (section and key in any case).
std::optional<std::string> DefaultSetting(const std::string& section, const std::string& key);

} // namespace zemrcli
