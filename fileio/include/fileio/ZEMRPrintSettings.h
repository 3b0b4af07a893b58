#pragma once

#include <fileio/ZEMRFileIOExport.h>

#include <string>
#include <vector>

class ZEMRFileIniBase;

// The platform settings of the print-parameter file (section "PLATFORM": the platform's
// Width, Depth and Height, and the Spacing between arranged models), read from the file in
// one go, with the value used for each and the problems found in the text written.
struct ZEMRPrintSettings {
    // A setting that cannot be used as written, and the value used instead.
    struct Problem {
        enum class Kind {
            NotANumber,        // a side whose text is no number
            NotAboveZero,      // a side of 0 or below
            BeyondLargest,     // a side beyond kMaxPlatformSide (limit), infinity included
            NotAFiniteNumber,  // a spacing whose text is no finite number
            BelowZero,         // a spacing below 0
            WiderThanPlatform, // a spacing wider than the narrower side (limit)
        };
        Kind kind = Kind::NotANumber;
        std::string key;    // "Width", "Depth", "Height" or "Spacing"
        std::string text;   // as the file holds it
        double used = 0.0;  // the value used instead
        double limit = 0.0; // WiderThanPlatform: the narrower of width and depth;
                            // BeyondLargest: kMaxPlatformSide
    };

    static constexpr const char* kSection = "PLATFORM";
    static constexpr double kDefaultPlatformSide = 200.0;
    static constexpr double kDefaultSpacing = 5.0;
    // The largest side a printer's platform can have, in millimetres: 10 m.
    static constexpr double kMaxPlatformSide = 10000.0;

    // A side is the number its text begins with when that is above 0 and at most
    // kMaxPlatformSide, else the default.
    double width = kDefaultPlatformSide;
    double depth = kDefaultPlatformSide;
    double height = kDefaultPlatformSide;
    // The number its text begins with when that is finite and at least 0, else the default.
    double spacing = kDefaultSpacing;
    // In the order Width, Depth, Height, Spacing; a key that is not set has none.
    std::vector<Problem> problems;

    // The settings of the print-parameter file (ZEMRFileIni), the file read once.
    ZEMRFILEIO_EXPORT static ZEMRPrintSettings Read();
    // The settings of the INI file behind ini, the file read once.
    ZEMRFILEIO_EXPORT static ZEMRPrintSettings Read(ZEMRFileIniBase& ini);
    // The settings the four texts give (Width, Depth, Height, Spacing; "" for a key that is
    // not set), with the problems found in them.
    ZEMRFILEIO_EXPORT static ZEMRPrintSettings FromTexts(const std::string& width,
                                                         const std::string& depth,
                                                         const std::string& height,
                                                         const std::string& spacing);
    // True when key (any case) is one of the four settings.
    ZEMRFILEIO_EXPORT static bool IsSetting(const std::string& key);
    // The problems text would have as the value of key (any case) alone, the others not
    // set: what a value must not be, whatever the other settings are (a spacing wider than
    // the platform depends on them and is not told).
    ZEMRFILEIO_EXPORT static std::vector<Problem> CheckValue(const std::string& key,
                                                             const std::string& text);
};
