#pragma once

#include <common/ZEMRCommonExport.h>

#include <platform/CString.h>

// What the two-value check tests; any other value acts as CheckHeightAndTemperature.
enum CheckType_HeightorTemperature : int {
    CheckHeight = 0,
    CheckTemperature = 1,
    CheckHeightAndTemperature = 2,
};

// Texts in the user's language, message boxes and print value checks.
//
// Check texts are read as the C library's wcstod reads a decimal number:
// leading white space (ASCII and U+00A0) is skipped, the longest prefix that
// forms [sign] digits [. digits] [exponent] is read, anything after it is
// ignored, and text with no number reads as 0. Hexadecimal, "inf" and "nan"
// read as 0. The value is then rounded to single precision.
namespace ZEMRCAD {

inline constexpr float kPrintHeightMin = 138.0f;
inline constexpr float kPrintHeightMax = 148.0f;
inline constexpr float kPrintTemperatureMin = 200.0f;
inline constexpr float kPrintTemperatureMax = 300.0f;
inline constexpr float kThirdValueMin = 0.0f;
inline constexpr float kThirdValueMax = 100.0f;

// The text for the id in the current language; empty when there is none.
ZEMRCOMMON_EXPORT CString GetStringMulti_Language(int id);
// Shows the text in a message box with one OK button.
ZEMRCOMMON_EXPORT void MessageBox_ZEMR(CString text);
// Shows the text when the language is Chinese, otherwise the id's text.
ZEMRCOMMON_EXPORT void MessageBox_ZEMR(int id, CString text);
// 1 when the height (CheckHeight), the temperature (CheckTemperature) or both
// (any other type) lie in their ranges, else 0. Both texts are always read.
ZEMRCOMMON_EXPORT int CheckPrintHeightandTemperature(CString height, CString temperature,
                                                     CheckType_HeightorTemperature type);
// 1 when the height and the third value lie in their ranges, else 0. The
// second text plays no part.
ZEMRCOMMON_EXPORT int CheckPrintHeightandTemperature(CString height, CString second, CString third);

} // namespace ZEMRCAD
