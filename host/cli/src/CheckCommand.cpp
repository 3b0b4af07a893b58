#include "Commands.h"
#include "JsonWriter.h"
#include "Text.h"

#include <common/ZEMRCommon.h>

#include <cstdio>
#include <optional>

namespace zemrcli {

int RunCheck(ArgumentCursor& args) {
    std::optional<std::string> height, temperature, third;
    bool json = false;
    while (!args.AtEnd()) {
        const std::string& arg = args.Take();
        if (arg == "--height") {
            height = args.TakeValue(arg);
        } else if (arg == "--temperature") {
            temperature = args.TakeValue(arg);
        } else if (arg == "--third") {
            third = args.TakeValue(arg);
        } else if (arg == "--json") {
            json = true;
        } else {
            args.Fail("unknown argument '" + arg + "' (see zemr check --help)");
        }
    }
    if (!height) {
        args.Fail("--height is required");
    }

    // The height (and temperature) are checked alone as the host checks
    // them; the overall result is the library's answer for the values given together.
    const CString h = Widen(*height);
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

    if (json) {
        JsonWriter out;
        out.BeginObject();
        out.Key("height").String(*height).Key("heightPasses").Bool(heightPasses);
        if (temperaturePasses) {
            out.Key("temperature").String(*temperature);
            out.Key("temperaturePasses").Bool(*temperaturePasses);
        }
        if (third) {
            out.Key("third").String(*third);
        }
        out.Key("passes").Bool(passes).EndObject();
        std::printf("%s\n", out.Text().c_str());
    } else {
        std::printf("height %s: %s\n", height->c_str(), heightPasses ? "pass" : "fail");
        if (temperaturePasses) {
            std::printf("temperature %s: %s\n", temperature->c_str(),
                        *temperaturePasses ? "pass" : "fail");
        }
        if (third) {
            std::printf("third value %s\n", third->c_str());
        }
        std::printf("%s\n", passes ? "check passed" : "check failed");
    }
    return passes ? kExitSuccess : kExitFailure;
}

} // namespace zemrcli
