#include <common/ZEMRMessages.h>

#include <common/ZEMRMultiLanguageIni.h>
#include <geometry/ZEMRGeFloat.h>
#include <modelop/ZEMRTextConversion.h>
#include <platform/LeadingNumber.h>
#include <platform/MessageBox.h>

#include <string>
#include <string_view>

namespace {

// One OK button, no icon; no help context.
constexpr unsigned kMessageBoxOk = 0;
constexpr unsigned kNoHelpContext = 0;

float ReadSingle(const CString& text) {
    const std::u16string_view units(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    return ZEMRCAD::NearestFloat(
        platform::ReadLeadingNumber(units, platform::NumberRule::Decimal).value);
}

bool InRange(float value, float low, float high) {
    return low <= value && value <= high;
}

} // namespace

namespace ZEMRCAD {

CString GetStringMulti_Language(int id) {
    std::string text;
    ZEMRMultiLanguageIni::GetFileIniObject()->GetControlName(id, text);
    return MultiByteToWideChar_ZEMR(text.c_str());
}

void MessageBox_ZEMR(CString text) {
    AfxMessageBox(text, kMessageBoxOk, kNoHelpContext);
}

void MessageBox_ZEMR(int id, CString text) {
    if (ZEMRMultiLanguageIni::GetFileIniObject()->IsChinese() != 0) {
        MessageBox_ZEMR(text);
    } else {
        MessageBox_ZEMR(GetStringMulti_Language(id));
    }
}

int CheckPrintHeightandTemperature(CString height, CString temperature,
                                   CheckType_HeightorTemperature type) {
    const bool heightPasses = InRange(ReadSingle(height), kPrintHeightMin, kPrintHeightMax);
    const bool temperaturePasses =
        InRange(ReadSingle(temperature), kPrintTemperatureMin, kPrintTemperatureMax);
    switch (type) {
    case CheckHeight:
        return heightPasses ? 1 : 0;
    case CheckTemperature:
        return temperaturePasses ? 1 : 0;
    default:
        return (heightPasses && temperaturePasses) ? 1 : 0;
    }
}

int CheckPrintHeightandTemperature(CString height, CString /*second*/, CString third) {
    const bool heightPasses = InRange(ReadSingle(height), kPrintHeightMin, kPrintHeightMax);
    const bool thirdPasses = InRange(ReadSingle(third), kThirdValueMin, kThirdValueMax);
    return (heightPasses && thirdPasses) ? 1 : 0;
}

} // namespace ZEMRCAD
