// Reads each input as an INI file, then checks that a write reads back.
#include "FuzzFile.h"

#include <fileio/ZEMRFileIniBase.h>
#include <platform/Profile.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class FuzzIni : public ZEMRFileIniBase {
public:
    explicit FuzzIni(const std::string& path) { m_filePath = path; }
};

// A section or key name taken from the input: printable, no brackets, '=' or ';'.
std::string NameFrom(const std::uint8_t* data, std::size_t size, std::size_t from) {
    std::string name;
    for (std::size_t i = from; i < size && name.size() < 8; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c > ' ' && c < 0x7F && c != '[' && c != ']' && c != '=' && c != ';') {
            name += c;
        }
    }
    return name.empty() ? std::string("K") : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = FuzzFilePath("zemr-fuzz-ini");
    if (!WriteFuzzFile(path, data, size)) {
        return 0;
    }
    FuzzIni ini(path);
    const std::string section = NameFrom(data, size, 0);
    const std::string key = NameFrom(data, size, size / 2);

    std::string text;
    int number = 0;
    double real = 0.0;
    ini.GetIniProfileString(section, key, text);
    ini.GetIniProfileInt(section, key, number);
    ini.GetIniProfileDouble(section, key, real);
    if (text.size() > 259) {
        std::abort();
    }

    // Lists of sections and keys, into a small buffer.
    char list[16];
    std::memset(list, 'x', sizeof list);
    const unsigned count =
        platform::GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, path.c_str());
    if (count > sizeof list - 1 || list[count] != '\0') {
        std::abort();
    }
    platform::GetPrivateProfileStringA(section.c_str(), nullptr, "", list, sizeof list,
                                       path.c_str());

    // A value written under any name reads back as written.
    ini.WriteIniProfileInt(section, key, 4711);
    int back = 0;
    ini.GetIniProfileInt(section, key, back);
    if (back != 4711) {
        std::abort();
    }
    return 0;
}
