#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <string>

namespace platform {

// Wide string of the exported interfaces: UTF-16 code units on every platform.
class ZEMRPLATFORM_EXPORT CString {
public:
    // Empty string.
    CString();
    // Copy of the units up to the first NUL; a null pointer gives an empty string.
    CString(const char16_t* text);
    // Copy of exactly length units, NULs included; a null pointer or length <= 0 gives empty.
    CString(const char16_t* text, int length);

    // Number of UTF-16 units.
    int GetLength() const;
    // The units, always NUL-terminated.
    const char16_t* GetString() const;
    // True when the string holds no units.
    bool IsEmpty() const;

    // Appends in place and returns this string.
    CString& operator+=(const CString& other);
    CString& operator+=(const char16_t* other);
    CString& operator+=(char16_t unit);

    friend ZEMRPLATFORM_EXPORT CString operator+(const CString& left, const CString& right);
    friend ZEMRPLATFORM_EXPORT CString operator+(const CString& left, const char16_t* right);
    friend ZEMRPLATFORM_EXPORT CString operator+(const char16_t* left, const CString& right);
    friend ZEMRPLATFORM_EXPORT CString operator+(const CString& left, char16_t right);
    friend ZEMRPLATFORM_EXPORT CString operator+(char16_t left, const CString& right);

    friend ZEMRPLATFORM_EXPORT bool operator==(const CString& left, const CString& right);
    friend ZEMRPLATFORM_EXPORT bool operator!=(const CString& left, const CString& right);
    friend ZEMRPLATFORM_EXPORT bool operator==(const CString& left, const char16_t* right);
    friend ZEMRPLATFORM_EXPORT bool operator!=(const CString& left, const char16_t* right);

private:
    std::u16string m_units;
};

} // namespace platform

using platform::CString;
