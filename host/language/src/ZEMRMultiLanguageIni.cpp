#include <common/ZEMRMultiLanguageIni.h>

#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/Module.h>
#include <platform/Profile.h>

#include <mutex>
#include <vector>

ZEMRMultiLanguageIni* ZEMRMultiLanguageIni::m_language = nullptr;

namespace {

constexpr const char* kLanguageSection = "Language";
constexpr const char* kCurrentKey = "Current";
constexpr const char* kDefaultLanguage = "English";
constexpr const char* kChinese = "Chinese";
constexpr unsigned kTextBufferSize = 4096;

std::string ReadValue(const std::string& path, const std::string& section, const std::string& key) {
    std::vector<char> buffer(kTextBufferSize, '\0');
    platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                       kTextBufferSize, path.c_str());
    return std::string(buffer.data());
}

bool EqualsIgnoringAsciiCase(const std::string& left, const std::string& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(left[i]) != lower(right[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

ZEMRMultiLanguageIni* ZEMRMultiLanguageIni::GetFileIniObject() {
    static std::once_flag created;
    std::call_once(created, [] { m_language = new ZEMRMultiLanguageIni(); });
    return m_language;
}

ZEMRMultiLanguageIni::ZEMRMultiLanguageIni()
    : m_path(DefaultLanguageFile()) {}

int ZEMRMultiLanguageIni::GetControlName(int id, std::string& text) {
    const auto found = m_texts.find(id);
    if (found != m_texts.end()) {
        text = found->second;
        return 1;
    }
    const std::string value = ReadValue(m_path, CurrentLanguage(), std::to_string(id));
    if (value.empty()) {
        text.clear();
        return 0;
    }
    text = value;
    return 1;
}

int ZEMRMultiLanguageIni::IsChinese() {
    if (m_chinese) {
        return *m_chinese ? 1 : 0;
    }
    return EqualsIgnoringAsciiCase(CurrentLanguage(), kChinese) ? 1 : 0;
}

void ZEMRMultiLanguageIni::SetText(int id, const std::string& text) {
    m_texts[id] = text;
}

void ZEMRMultiLanguageIni::SetChinese(bool chinese) {
    m_chinese = chinese;
}

void ZEMRMultiLanguageIni::SetLanguageFile(const std::string& path) {
    m_path = path;
    m_texts.clear();
    m_chinese.reset();
}

const std::string& ZEMRMultiLanguageIni::GetLanguageFile() const {
    return m_path;
}

std::string ZEMRMultiLanguageIni::DefaultLanguageFile() {
    platform::CString path = platform::ProgramDirectory();
    path += u"language";
    path += platform::kPathSeparator;
    path += u"Language.ini";
    return platform::WideToAnsiString(path);
}

std::string ZEMRMultiLanguageIni::CurrentLanguage() const {
    const std::string current = ReadValue(m_path, kLanguageSection, kCurrentKey);
    return current.empty() ? std::string(kDefaultLanguage) : current;
}
