#pragma once

#include <common/ZEMRCommonExport.h>

#include <platform/CString.h>

#include <vector>

// The support-material variant of the slicer. Other values are stored as they
// are and select no support option at all.
enum SupportType : int { SupportNone = 0, SupportExteriorOnly = 1, SupportEverywhere = 2 };

// The user's slicing choices. Numbers are kept as text and go into the command
// line as they stand.
struct SkeinforgeParameter {
    CString ProfileName = u"MINI"; // preference profile, a folder under the preference directory
    int Raft = 1;                  // non-zero: raft on
    SupportType Support = SupportNone;
    CString InfillSolidity = u"20"; // infill solidity ratio
    CString LayerHeight = u"0.2";   // layer height in mm, also read for the width ratios
    CString ExtraShells = u"1";     // extra shells, used for three settings
    CString FeedRate = u"60";       // feed rate in mm/s, also the flow rate setting
    int PerimeterFirst = 1;         // non-zero: perimeter first, zero: loops first
};

// Builds the command line that runs the slicer script under the Python 2.7
// interpreter with the current slicing choices.
//
// Every quoted argument is quoted by the Windows argument rules (those of
// CommandLineToArgvW): a '"' inside is written \" and the backslashes right
// before a '"' (an inner one or the closing one) are doubled, so a value can
// never end its argument early. Text without '"' and without a trailing
// backslash stands in its quotes unchanged.
//
// When the layer height does not read as a positive number whose width ratio
// is finite (0, empty, no number, negative, too large or too small), both
// ratio options carry the ratio of the default layer height, 2.00000000.
class ZEMRCOMMON_EXPORT ZEMRSkfParameterCmdLines {
public:
    // The one instance.
    static ZEMRSkfParameterCmdLines* getInstance();

    ZEMRSkfParameterCmdLines(const ZEMRSkfParameterCmdLines& other);
    ZEMRSkfParameterCmdLines& operator=(const ZEMRSkfParameterCmdLines& other);
    ~ZEMRSkfParameterCmdLines();

    // Replaces all eight fields of the slicing choices.
    void SetSkeinforgePrameter(const SkeinforgeParameter& parameter);
    // A copy of the slicing choices.
    SkeinforgeParameter GetSkeinforgeParameter();
    // Sets the raft flag and the support variant only.
    void SetSkeinforgeRaftAndSupport(int raft, SupportType support);
    // The command line, built afresh from the current choices.
    CString GetSkeinforgeCmdLiens();
    // The same command as separate arguments, the interpreter first, each one
    // exactly as the program receives it (no quoting), for starting the
    // process without a command line to parse.
    std::vector<CString> GetSkeinforgeCmdArgs();

private:
    ZEMRSkfParameterCmdLines();

    // One argument of the command and whether the line puts it in quotes.
    struct Argument {
        CString text;
        bool quoted;
    };
    std::vector<Argument> BuildArguments();
    // Writes the edge-width-over-height ratio for the layer height text into
    // ratio. Returns 1.
    int GetEdgeWidthoverHeight(CString layerHeight, CString& ratio);

    static ZEMRSkfParameterCmdLines* m_instance;

    CString m_pythonPath;
    CString m_appDirectory;
    CString m_skeinforgeScript;
    CString m_prefsDirectory;
    SkeinforgeParameter m_parameter;
};
