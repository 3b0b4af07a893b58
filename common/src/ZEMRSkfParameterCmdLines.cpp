#include <common/ZEMRSkfParameterCmdLines.h>

#include <geometry/ZEMRGeFloat.h>
#include <modelop/ZEMRTextConversion.h>
#include <platform/LeadingNumber.h>
#include <platform/Module.h>
#include <platform/WindowsArgument.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string_view>

ZEMRSkfParameterCmdLines* ZEMRSkfParameterCmdLines::m_instance = nullptr;

namespace {

// Edge width over height = 0.27 / height * 1.4814814814814814 (together 0.4 / height).
constexpr double kWidthNumerator = 0.27;
constexpr double kWidthScale = 1.4814814814814814;
static_assert(std::bit_cast<std::uint64_t>(kWidthNumerator) == 0x3FD147AE147AE148u);
static_assert(std::bit_cast<std::uint64_t>(kWidthScale) == 0x3FF7B425ED097B42u);
constexpr int kRatioDecimals = 8;

constexpr bool kWindowsPaths = platform::kPathSeparator == u'\\';
constexpr const char16_t* kPythonPath =
    kWindowsPaths ? u"C:\\Python27\\python.exe" : u"/usr/bin/python2.7";

// The parts joined with the native separator, with one after the last if asked.
CString NativePath(std::initializer_list<const char16_t*> parts, bool trailingSeparator) {
    CString path;
    bool first = true;
    for (const char16_t* part : parts) {
        if (!first) {
            path += platform::kPathSeparator;
        }
        path += part;
        first = false;
    }
    if (trailingSeparator) {
        path += platform::kPathSeparator;
    }
    return path;
}

CString TrueFalse(bool value) {
    return value ? CString(u"true") : CString(u"false");
}

CString CapitalTrueFalse(bool value) {
    return value ? CString(u"True") : CString(u"False");
}

// Sets ratio to the edge width over the height; false when the height has no
// positive finite value or the ratio is not finite.
bool WidthRatio(const CString& layerHeight, float& ratio) {
    const std::u16string_view units(layerHeight.GetString(),
                                    static_cast<std::size_t>(layerHeight.GetLength()));
    const float height = ZEMRCAD::NearestFloat(
        platform::ReadLeadingNumber(units, platform::NumberRule::Decimal).value);
    if (!(height > 0.0f) || !std::isfinite(height)) {
        return false;
    }
    double product = kWidthNumerator / static_cast<double>(height);
    product = product * kWidthScale;
    ratio = ZEMRCAD::NearestFloat(product);
    return std::isfinite(ratio);
}

CString FormatRatio(float ratio) {
    char buffer[64] = {};
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer) - 1, static_cast<double>(ratio),
                      std::chars_format::fixed, kRatioDecimals);
    CString text;
    for (const char* p = buffer; p < result.ptr; ++p) {
        text += static_cast<char16_t>(*p);
    }
    return text;
}

} // namespace

ZEMRSkfParameterCmdLines* ZEMRSkfParameterCmdLines::getInstance() {
    static std::once_flag created;
    std::call_once(created, [] { m_instance = new ZEMRSkfParameterCmdLines(); });
    return m_instance;
}

ZEMRSkfParameterCmdLines::ZEMRSkfParameterCmdLines()
    : m_pythonPath(kPythonPath)
    , m_appDirectory(ZEMRCAD::getFileDirPath())
    , m_skeinforgeScript(m_appDirectory + NativePath({u"skein_engines", u"skeinforge-50",
                                                      u"skeinforge_application", u"skeinforge.py"},
                                                     false))
    , m_prefsDirectory(m_appDirectory + NativePath({u"skein_engines", u"skeinforge-50",
                                                    u"skeinforge_application", u"prefs"},
                                                   true)) {}

ZEMRSkfParameterCmdLines::ZEMRSkfParameterCmdLines(const ZEMRSkfParameterCmdLines& other) = default;

ZEMRSkfParameterCmdLines&
ZEMRSkfParameterCmdLines::operator=(const ZEMRSkfParameterCmdLines& other) = default;

ZEMRSkfParameterCmdLines::~ZEMRSkfParameterCmdLines() = default;

void ZEMRSkfParameterCmdLines::SetSkeinforgePrameter(const SkeinforgeParameter& parameter) {
    m_parameter = parameter;
}

SkeinforgeParameter ZEMRSkfParameterCmdLines::GetSkeinforgeParameter() {
    return m_parameter;
}

void ZEMRSkfParameterCmdLines::SetSkeinforgeRaftAndSupport(int raft, SupportType support) {
    m_parameter.Raft = raft;
    m_parameter.Support = support;
}

int ZEMRSkfParameterCmdLines::GetEdgeWidthoverHeight(CString layerHeight, CString& ratio) {
    float value = 0.0f;
    if (!WidthRatio(layerHeight, value)) {
        // No usable height: the ratio of the default layer height.
        WidthRatio(SkeinforgeParameter().LayerHeight, value);
    }
    ratio = FormatRatio(value);
    return 1;
}

std::vector<ZEMRSkfParameterCmdLines::Argument> ZEMRSkfParameterCmdLines::BuildArguments() {
    const SkeinforgeParameter& p = m_parameter;
    std::vector<Argument> args;
    auto option = [&args](const char16_t* setting, const CString& value) {
        args.push_back({CString(u"--option"), false});
        args.push_back({CString(setting) + value, true});
    };

    args.push_back({m_pythonPath, false});
    args.push_back({CString(u"-u"), false});
    args.push_back({m_skeinforgeScript, true});
    args.push_back({CString(u"-p"), false});
    args.push_back({m_prefsDirectory + p.ProfileName, true});

    option(u"raft.csv:Add Raft, Elevate Nozzle, Orbit:=", TrueFalse(p.Raft != 0));
    if (p.Support == SupportNone || p.Support == SupportExteriorOnly ||
        p.Support == SupportEverywhere) {
        option(u"raft.csv:None=", TrueFalse(p.Support == SupportNone));
        option(u"raft.csv:Empty Layers Only=", TrueFalse(false));
        option(u"raft.csv:Everywhere=", TrueFalse(p.Support == SupportEverywhere));
        option(u"raft.csv:Exterior Only=", TrueFalse(p.Support == SupportExteriorOnly));
    }

    CString ratio;
    GetEdgeWidthoverHeight(p.LayerHeight, ratio);
    option(u"fill.csv:Infill Solidity (ratio):=", p.InfillSolidity);
    option(u"speed.csv:Feed Rate (mm/s):=", p.FeedRate);
    option(u"speed.csv:Travel Feed Rate (mm/s):=", CString(u"80"));
    option(u"speed.csv:Flow Rate Setting (float):=", p.FeedRate);
    option(u"dimension.csv:Filament Diameter (mm):=", CString(u"1.75"));
    option(u"carve.csv:Edge Width over Height (ratio):=", ratio);
    option(u"inset.csv:Infill Width over Thickness (ratio):=", ratio);
    option(u"carve.csv:Layer Height (mm):=", p.LayerHeight);
    option(u"fill.csv:Extra Shells on Alternating Solid Layer (layers):=", p.ExtraShells);
    option(u"fill.csv:Extra Shells on Base (layers):=", p.ExtraShells);
    option(u"fill.csv:Extra Shells on Sparse Layer (layers):=", p.ExtraShells);

    const bool perimeterFirst = p.PerimeterFirst != 0;
    option(u"fill.csv:Infill > Loops > Perimeter=", CapitalTrueFalse(false));
    option(u"fill.csv:Infill > Perimeter > Loops=", CapitalTrueFalse(false));
    option(u"fill.csv:Loops > Infill > Perimeter=", CapitalTrueFalse(false));
    option(u"fill.csv:Loops > Perimeter > Infill=", CapitalTrueFalse(!perimeterFirst));
    option(u"fill.csv:Perimeter > Infill > Loops=", CapitalTrueFalse(false));
    option(u"fill.csv:Perimeter > Loops > Infill=", CapitalTrueFalse(perimeterFirst));
    return args;
}

CString ZEMRSkfParameterCmdLines::GetSkeinforgeCmdLiens() {
    CString line;
    bool first = true;
    for (const Argument& arg : BuildArguments()) {
        if (!first) {
            line += u' ';
        }
        line += arg.quoted ? platform::QuoteWindowsArgument(arg.text) : arg.text;
        first = false;
    }
    return line;
}

std::vector<CString> ZEMRSkfParameterCmdLines::GetSkeinforgeCmdArgs() {
    std::vector<CString> args;
    for (const Argument& arg : BuildArguments()) {
        args.push_back(arg.text);
    }
    return args;
}
