#pragma once

#include <common/ZEMRLanguageExport.h>

#include <map>
#include <optional>
#include <string>

// The language singleton: user-interface texts by numeric id in the current
// language. The texts live in an INI file, by default language/Language.ini
// below the program directory (native separator):
//
//   [Language]
//   Current=English        the current language; "Chinese" (any case) is Chinese
//   [English]
//   1001=text for id 1001  texts of a language, keyed by the id in decimal
//
// Texts are in the system's ANSI code page. The file is read on every call.
class ZEMRLANGUAGE_EXPORT ZEMRMultiLanguageIni {
public:
    // The one instance.
    static ZEMRMultiLanguageIni* GetFileIniObject();

    // text = the id's text in the current language, empty when there is
    // none. Returns 1 when a text was found, else 0.
    int GetControlName(int id, std::string& text);
    // 1 when the current language is Chinese, else 0.
    int IsChinese();

    // Gives the id this text in every language, ahead of the file.
    void SetText(int id, const std::string& text);
    // Makes the current language Chinese or not, ahead of the file.
    void SetChinese(bool chinese);
    // Reads the file at path from now on; drops what SetText and SetChinese set.
    void SetLanguageFile(const std::string& path);
    // The file read now.
    const std::string& GetLanguageFile() const;
    // The default file below the program directory.
    static std::string DefaultLanguageFile();

    ZEMRMultiLanguageIni(const ZEMRMultiLanguageIni&) = delete;
    ZEMRMultiLanguageIni& operator=(const ZEMRMultiLanguageIni&) = delete;

private:
    ZEMRMultiLanguageIni();
    std::string CurrentLanguage() const;

    static ZEMRMultiLanguageIni* m_language;

    std::string m_path;
    std::map<int, std::string> m_texts;
    std::optional<bool> m_chinese;
};
