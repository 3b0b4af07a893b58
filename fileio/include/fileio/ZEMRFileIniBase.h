#pragma once

#include <fileio/ZEMRFileIOExport.h>

#include <string>
#include <vector>

// Typed access to the values of one INI file through the private-profile functions.
// Every read and write goes to the file; nothing is cached. The results of the six value
// operations are always 0; the write forms with a why argument tell whether it worked.
class ZEMRFILEIO_EXPORT ZEMRFileIniBase {
public:
    // Empty path; a derived class sets it.
    ZEMRFileIniBase();
    ZEMRFileIniBase(const ZEMRFileIniBase& other);
    ZEMRFileIniBase& operator=(const ZEMRFileIniBase& other);
    ~ZEMRFileIniBase();

    // value = the stored text (at most 259 characters), "" when missing.
    int GetIniProfileString(const std::string& section, const std::string& key, std::string& value);
    // values = the stored text of each key (as GetIniProfileString), the file read once.
    int GetIniProfileStrings(const std::string& section, const std::vector<std::string>& keys,
                             std::vector<std::string>& values);
    // value = the leading decimal integer of the stored text, 0 when there is none.
    int GetIniProfileInt(const std::string& section, const std::string& key, int& value);
    // value = the leading decimal number of the stored text, 0.0 when there is none.
    int GetIniProfileDouble(const std::string& section, const std::string& key, double& value);
    // Stores the text unchanged.
    int WriteIniProfileString(const std::string& section, const std::string& key,
                              const std::string& value);
    // Stores the value as "%d" writes it.
    int WriteIniProfileInt(const std::string& section, const std::string& key, int value);
    // Stores the value as "%.2f" writes it, in full however long.
    int WriteIniProfileDouble(const std::string& section, const std::string& key, double value);

    // As the writes above, but 1 when the value is stored, or 0 with the system's reason
    // (such as "Permission denied") in why, the file left as it was; why is cleared on success.
    int WriteIniProfileString(const std::string& section, const std::string& key,
                              const std::string& value, std::string& why);
    int WriteIniProfileInt(const std::string& section, const std::string& key, int value,
                           std::string& why);
    int WriteIniProfileDouble(const std::string& section, const std::string& key, double value,
                              std::string& why);
    // As WriteIniProfileString with why; notes gets, one sentence each, what of the old
    // file the write could not keep (its mode, an extended attribute).
    int WriteIniProfileString(const std::string& section, const std::string& key,
                              const std::string& value, std::string& why,
                              std::vector<std::string>& notes);

protected:
    std::string m_filePath;
};
