#include <cli/Commands.h>
#include <cli/JsonOutput.h>
#include <cli/Text.h>

#include <common/ZEMRCommon.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

namespace zemrcli {

namespace {

class CheckCommand : public Command {
public:
    void Define(CLI::App& app) override {
        app.add_option("--height", m_height)->required();
        m_temperatureOption = app.add_option("--temperature", m_temperatureText);
        m_thirdOption = app.add_option("--third", m_thirdText);
        app.add_flag("--json", m_json);
    }
    int Run(const CLI::App& app, const CommandContext& context) override;

private:
    std::string m_height, m_temperatureText, m_thirdText;
    CLI::Option* m_temperatureOption = nullptr;
    CLI::Option* m_thirdOption = nullptr;
    bool m_json = false;
};

} // namespace

std::unique_ptr<Command> MakeCheckCommand() {
    return std::make_unique<CheckCommand>();
}

int CheckCommand::Run(const CLI::App& /*app*/, const CommandContext& context) {
    if (!m_operands.empty()) {
        context.Fail("unknown argument '" + m_operands.front() + "' (see zemr check --help)");
    }
    // The library reads the texts as they stand; each must be, as a whole, a finite decimal
    // number.
    NumberOption(context, "--height", m_height);
    std::optional<std::string> temperature, third;
    if (m_temperatureOption->count() > 0) {
        NumberOption(context, "--temperature", m_temperatureText);
        temperature = m_temperatureText;
    }
    if (m_thirdOption->count() > 0) {
        NumberOption(context, "--third", m_thirdText);
        third = m_thirdText;
    }
    // The height (and temperature) are checked alone as the host checks
    // them; the overall result is the library's answer for the values given together.
    const CString h = Widen(m_height);
    const CString t = Widen(temperature.value_or(""));
    const bool heightPasses = ZEMRCAD::CheckPrintHeightandTemperature(h, t, CheckHeight) == 1;
    std::optional<bool> temperaturePasses;
    bool passes = heightPasses;
    if (third) {
        passes = ZEMRCAD::CheckPrintHeightandTemperature(h, t, Widen(*third)) == 1;
    } else if (temperature) {
        temperaturePasses = ZEMRCAD::CheckPrintHeightandTemperature(h, t, CheckTemperature) == 1;
        passes = ZEMRCAD::CheckPrintHeightandTemperature(h, t, CheckHeightAndTemperature) == 1;
    }

    // The ranges are the check library's own.
    const auto range = [](float low, float high) { return Json::array({low, high}); };
    if (m_json) {
        Json out = {{"height", m_height},
                    {"height_passes", heightPasses},
                    {"height_range", range(ZEMRCAD::kPrintHeightMin, ZEMRCAD::kPrintHeightMax)}};
        if (temperaturePasses) {
            out["temperature"] = *temperature;
            out["temperature_passes"] = *temperaturePasses;
            out["temperature_range"] =
                range(ZEMRCAD::kPrintTemperatureMin, ZEMRCAD::kPrintTemperatureMax);
        }
        if (third) {
            out["third"] = *third;
            out["third_range"] = range(ZEMRCAD::kThirdValueMin, ZEMRCAD::kThirdValueMax);
        }
        out["passes"] = passes;
        std::printf("%s\n", JsonText(out).c_str());
    } else {
        std::printf("height %s mm: %s (allowed: %g to %g mm, the print checks' fixed range)\n",
                    m_height.c_str(), heightPasses ? "pass" : "fail",
                    static_cast<double>(ZEMRCAD::kPrintHeightMin),
                    static_cast<double>(ZEMRCAD::kPrintHeightMax));
        if (temperaturePasses) {
            std::printf(
                "temperature %s degrees Celsius: %s (allowed: %g to %g, the print checks' fixed "
                "range)\n",
                temperature->c_str(), *temperaturePasses ? "pass" : "fail",
                static_cast<double>(ZEMRCAD::kPrintTemperatureMin),
                static_cast<double>(ZEMRCAD::kPrintTemperatureMax));
        }
        if (third) {
            std::printf(
                "third value %s (allowed with the height: %g to %g, the print checks' fixed "
                "range)\n",
                third->c_str(), static_cast<double>(ZEMRCAD::kThirdValueMin),
                static_cast<double>(ZEMRCAD::kThirdValueMax));
        }
        std::printf("%s\n", passes ? "check passed" : "check failed");
    }
    return passes ? kExitSuccess : kExitFailure;
}

} // namespace zemrcli
