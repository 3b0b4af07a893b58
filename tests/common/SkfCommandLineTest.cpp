/*
 * Checks how a skeinforge parameter record becomes a command line and an argument list. A test
 * stores a record in the shared ZEMRSkfParameterCmdLines object, reads back the line, the
 * arguments or both, and looks up single options by the text they start with.
 * SplitWindowsCommandLine serves as an independent judge: splitting the line must give exactly the
 * argument list, whatever quotes, backslashes or blanks the values hold. The splitter is itself
 * tested against a fixed table first, and the fixture restores the default record around each of
 * its tests, because the object outlives them.
 */
#include "WindowsCommandLine.h"

#include <common/ZEMRSkfParameterCmdLines.h>

#include <platform/CString.h>
#include <platform/Module.h>

#include <gtest/gtest.h>

#include "CStringUnits.h"

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The program directory as the platform gives it, ending in its separator.
std::u16string ProgramDirectory() {
    // Searches for either kind of separator, and cut + 1 keeps the one it finds. A path without a
    // separator gives an empty directory, so names appended to it stay relative.
    const std::u16string program = Units(platform::ProgramFilePath());
    const std::size_t cut = program.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : program.substr(0, cut + 1);
}

std::u16string Interpreter() {
    return platform::kPathSeparator == u'\\' ? u"C:\\Python27\\python.exe" : u"/usr/bin/python2.7";
}

void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. Without this, turning a backslash into a backslash, as happens
    // where that is the separator, would never end. The searched text must not be empty, since
    // that matches everywhere.
    for (std::size_t at = text.find(from); at != std::u16string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The line for the default record with the program in C:\App\, moved
// to this platform: interpreter, program directory and separators.
std::u16string ExpectedDefaultLine() {
    std::u16string line =
        uR"(C:\Python27\python.exe -u "C:\App\skein_engines\skeinforge-50\skeinforge_application\skeinforge.py" -p "C:\App\skein_engines\skeinforge-50\skeinforge_application\prefs\MINI" --option "raft.csv:Add Raft, Elevate Nozzle, Orbit:=true" --option "raft.csv:None=true" --option "raft.csv:Empty Layers Only=false" --option "raft.csv:Everywhere=false" --option "raft.csv:Exterior Only=false" --option "fill.csv:Infill Solidity (ratio):=20" --option "speed.csv:Feed Rate (mm/s):=60" --option "speed.csv:Travel Feed Rate (mm/s):=80" --option "speed.csv:Flow Rate Setting (float):=60" --option "dimension.csv:Filament Diameter (mm):=1.75" --option "carve.csv:Edge Width over Height (ratio):=2.00000000" --option "inset.csv:Infill Width over Thickness (ratio):=2.00000000" --option "carve.csv:Layer Height (mm):=0.2" --option "fill.csv:Extra Shells on Alternating Solid Layer (layers):=1" --option "fill.csv:Extra Shells on Base (layers):=1" --option "fill.csv:Extra Shells on Sparse Layer (layers):=1" --option "fill.csv:Infill > Loops > Perimeter=False" --option "fill.csv:Infill > Perimeter > Loops=False" --option "fill.csv:Loops > Infill > Perimeter=False" --option "fill.csv:Loops > Perimeter > Infill=False" --option "fill.csv:Perimeter > Infill > Loops=False" --option "fill.csv:Perimeter > Loops > Infill=True")";
    // The two machine-specific paths are parked behind placeholders first, so that the separator
    // change touches just the fixed remainder, and they are filled in last. For example,
    // C:\App\skein_engines\skeinforge-50 passes through <directory>skein_engines/skeinforge-50
    // where the separator is a slash. Filling them in earlier would also change any backslash
    // inside the real paths.
    ReplaceAll(line, uR"(C:\Python27\python.exe)", u"<interpreter>");
    ReplaceAll(line, uR"(C:\App\)", u"<directory>");
    ReplaceAll(line, u"\\", std::u16string(1, platform::kPathSeparator));
    ReplaceAll(line, u"<interpreter>", Interpreter());
    ReplaceAll(line, u"<directory>", ProgramDirectory());
    return line;
}

// The text after the setting in the option argument that starts with it.
std::optional<std::u16string> OptionValue(const std::vector<std::u16string>& args,
                                          const std::u16string& setting) {
    // Stays empty when the setting is absent, which keeps a missing option apart from one given
    // with an empty value. A repeated setting fails the test, and the last value is returned.
    std::optional<std::u16string> found;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An rfind from position 0 can match just at the start, so this is a prefix test.
        // Requiring --option in front keeps a value elsewhere in the list from being taken for a
        // setting.
        if (args[i - 1] == u"--option" && args[i].rfind(setting, 0) == 0) {
            EXPECT_FALSE(found) << "setting given twice";
            found = args[i].substr(setting.size());
        }
    }
    return found;
}

// Matches by prefix like OptionValue but accepts repeats, so a beginning shared by several
// settings counts them all.
int CountOptions(const std::vector<std::u16string>& args, const std::u16string& setting) {
    int count = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        count += (args[i - 1] == u"--option" && args[i].rfind(setting, 0) == 0) ? 1 : 0;
    }
    return count;
}

// The record lives in an object shared by the whole process. Resetting it beforehand gives a test
// the defaults it compares with, and resetting it afterwards keeps its values from reaching other
// suites.
class SkfCommandLine : public ::testing::Test {
protected:
    void SetUp() override { cmd->SetSkeinforgePrameter(SkeinforgeParameter()); }
    void TearDown() override { cmd->SetSkeinforgePrameter(SkeinforgeParameter()); }

    std::vector<std::u16string> Args() { return Units(cmd->GetSkeinforgeCmdArgs()); }

    ZEMRSkfParameterCmdLines* cmd = ZEMRSkfParameterCmdLines::getInstance();
};

TEST(WindowsCommandLineSplitter, FollowsTheRecordedWindowsRules) {
    struct Case {
        std::u16string line;
        std::vector<std::u16string> args;
    };
    // The second and third cases show why a trailing backslash matters. In "C:\x\prefs\" the
    // single backslash turns the closing quote into a literal one, so the argument runs on and
    // swallows --option; doubled, it gives one backslash and the quote closes. In the last case
    // the leading blanks end the program name at once, which leaves it empty.
    const Case cases[] = {
        {uR"(a.exe -p "C:\x\prefs\MINI" --option "k:=v")",
         {u"a.exe", u"-p", uR"(C:\x\prefs\MINI)", u"--option", u"k:=v"}},
        {uR"(a.exe -p "C:\x\prefs\" --option "k:=v")",
         {u"a.exe", u"-p", uR"(C:\x\prefs" --option k:=v)"}},
        {uR"(a.exe -p "C:\x\prefs\\" --option "k:=v")",
         {u"a.exe", u"-p", uR"(C:\x\prefs\)", u"--option", u"k:=v"}},
        {uR"(a.exe "say \"hi\" now")", {u"a.exe", uR"(say "hi" now)"}},
        {uR"(a.exe say\"hi)", {u"a.exe", uR"(say"hi)"}},
        {uR"(a.exe "" b)", {u"a.exe", u"", u"b"}},
        {uR"(a.exe "a""b")", {u"a.exe", uR"(a"b)"}},
        {uR"(a.exe "a"""b")", {u"a.exe", uR"(a"b)"}},
        {uR"(a.exe a""b)", {u"a.exe", u"ab"}},
        {uR"(a.exe "unterminated arg)", {u"a.exe", u"unterminated arg"}},
        {uR"(a.exe a\\b \\\\"c")", {u"a.exe", uR"(a\\b)", uR"(\\c)"}},
        {uR"("C:\Program Files\a.exe" x)", {uR"(C:\Program Files\a.exe)", u"x"}},
        {uR"(C:\dir\"a.exe x)", {uR"(C:\dir\"a.exe)", u"x"}},
        {u"  a.exe x", {u"", u"a.exe", u"x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitWindowsCommandLine(c.line), c.args);
    }
}

// Compares the complete text, so the order of the options, their spacing and their quoting are
// fixed along with the values.
TEST_F(SkfCommandLine, DefaultRecordGivesTheReferenceLine) {
    EXPECT_EQ(Units(cmd->GetSkeinforgeCmdLiens()), ExpectedDefaultLine());
}

TEST_F(SkfCommandLine, ArgumentsAreTheLineSplitByTheWindowsRules) {
    const std::vector<std::u16string> args = Args();
    const std::u16string sep(1, platform::kPathSeparator);
    const std::u16string application = ProgramDirectory() + u"skein_engines" + sep +
                                       u"skeinforge-50" + sep + u"skeinforge_application" + sep;

    EXPECT_EQ(SplitWindowsCommandLine(Units(cmd->GetSkeinforgeCmdLiens())), args);
    // Stops the test before the indexes 0 to 4 below could run past the end of a shorter list.
    ASSERT_GE(args.size(), 5u);
    EXPECT_EQ(args[0], Interpreter());
    EXPECT_EQ(args[1], u"-u");
    EXPECT_EQ(args[2], application + u"skeinforge.py");
    EXPECT_EQ(args[3], u"-p");
    EXPECT_EQ(args[4], application + u"prefs" + sep + u"MINI");
}

// The first text would, if put in unescaped, close its quote and add a second --option with the
// value 99. The others end in backslashes, mix these with quotes, hold blanks or are empty.
TEST_F(SkfCommandLine, HostileValuesStayInsideTheirOwnArguments) {
    const std::u16string hostile[] = {
        uR"(20" --option "fill.csv:Infill Solidity (ratio):=99)",
        uR"(a\)",
        uR"(\)",
        uR"(a\\"b)",
        u"",
        u"with space",
        uR"(")",
        uR"(\\\")",
        uR"(trail\\)",
        u"tab\there",
    };
    // Taken while the default record is still set. An equal count later shows that no value was
    // split in two, merged with its neighbour or dropped for being empty.
    const std::size_t defaultCount = Args().size();
    for (const std::u16string& value : hostile) {
        SkeinforgeParameter p;
        const CString text(value.c_str(), static_cast<int>(value.size()));
        p.ProfileName = text;
        p.InfillSolidity = text;
        p.LayerHeight = text;
        p.ExtraShells = text;
        p.FeedRate = text;
        cmd->SetSkeinforgePrameter(p);

        const std::vector<std::u16string> args = Args();
        const std::vector<std::u16string> split =
            SplitWindowsCommandLine(Units(cmd->GetSkeinforgeCmdLiens()));

        EXPECT_EQ(split, args);
        EXPECT_EQ(args.size(), defaultCount);
        ASSERT_GE(args.size(), 5u);
        // The profile name is the last part of this path, so the argument must end with it. The
        // size is compared first because the unsigned subtraction would wrap round if the argument
        // were shorter than the value.
        EXPECT_TRUE(args[4].size() >= value.size() &&
                    args[4].compare(args[4].size() - value.size(), value.size(), value) == 0);
        EXPECT_EQ(OptionValue(args, u"fill.csv:Infill Solidity (ratio):="), value);
        EXPECT_EQ(OptionValue(args, u"carve.csv:Layer Height (mm):="), value);
    }
}

TEST_F(SkfCommandLine, RandomTextsOfQuotesBackslashesAndBlanksSplitBackUnchanged) {
    // The characters that mean something to the splitter, plus two plain letters, so short texts
    // often hit runs such as backslashes before a quote.
    const char16_t alphabet[] = {u'a', u' ', u'\t', u'"', u'\\', u'x'};
    // A fixed seed repeats the same texts on every run with the same standard library, so a round
    // number from a failure can be reproduced.
    std::mt19937 random(20261222u);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(alphabet)) - 1);
    // Length 0 is included, so empty values turn up among the random ones too.
    std::uniform_int_distribution<int> length(0, 8);
    for (int round = 0; round < 300; ++round) {
        std::u16string texts[3];
        for (std::u16string& text : texts) {
            for (int n = length(random); n > 0; --n) {
                text += alphabet[pick(random)];
            }
        }
        SkeinforgeParameter p;
        p.ProfileName = CString(texts[0].c_str(), static_cast<int>(texts[0].size()));
        p.InfillSolidity = CString(texts[1].c_str(), static_cast<int>(texts[1].size()));
        p.FeedRate = CString(texts[2].c_str(), static_cast<int>(texts[2].size()));
        cmd->SetSkeinforgePrameter(p);

        const std::vector<std::u16string> args = Args();

        // Stops at the first round that differs. The profile text is covered by this comparison
        // alone; the other two are also looked up by their settings below.
        ASSERT_EQ(SplitWindowsCommandLine(Units(cmd->GetSkeinforgeCmdLiens())), args)
            << "round " << round;
        EXPECT_EQ(OptionValue(args, u"fill.csv:Infill Solidity (ratio):="), texts[1]);
        EXPECT_EQ(OptionValue(args, u"speed.csv:Feed Rate (mm/s):="), texts[2]);
    }
}

TEST_F(SkfCommandLine, PlainValuesStandUnchangedInTheirQuotes) {
    SkeinforgeParameter p;
    p.InfillSolidity = uR"(a\b c\d)";
    cmd->SetSkeinforgePrameter(p);

    const std::u16string line = Units(cmd->GetSkeinforgeCmdLiens());

    // Backslashes not followed by a quote need no doubling, so a\b c\d must appear as typed. The
    // blanks at both ends of the searched text show that the option is a separate item with others
    // around it.
    EXPECT_NE(line.find(uR"( --option "fill.csv:Infill Solidity (ratio):=a\b c\d" )"),
              std::u16string::npos);
}

TEST_F(SkfCommandLine, RaftFlagAnyNonZeroIsTrue) {
    const std::pair<int, const char16_t*> cases[] = {
        {0, u"false"}, {1, u"true"}, {2, u"true"}, {-5, u"true"}};
    for (const auto& [raft, expected] : cases) {
        // The raft value is an int and not a flag: 2 and -5 must read as true just like 1, so a
        // comparison with 1 would fail here.
        cmd->SetSkeinforgeRaftAndSupport(raft, SupportNone);

        EXPECT_EQ(OptionValue(Args(), u"raft.csv:Add Raft, Elevate Nozzle, Orbit:="),
                  std::u16string(expected))
            << raft;
    }
}

TEST_F(SkfCommandLine, SupportSelectsItsOptionsOrNone) {
    struct Case {
        int support;
        const char16_t* none;
        const char16_t* everywhere;
        const char16_t* exterior;
    };
    // Support 0 sets None, 1 sets Exterior Only and 2 sets Everywhere, so exactly one option is
    // true in each row. Empty Layers Only has no column because it is false for all three.
    const Case cases[] = {{0, u"true", u"false", u"false"},
                          {1, u"false", u"false", u"true"},
                          {2, u"false", u"true", u"false"}};
    for (const Case& c : cases) {
        cmd->SetSkeinforgeRaftAndSupport(1, static_cast<SupportType>(c.support));
        const std::vector<std::u16string> args = Args();

        EXPECT_EQ(OptionValue(args, u"raft.csv:None="), std::u16string(c.none)) << c.support;
        EXPECT_EQ(OptionValue(args, u"raft.csv:Empty Layers Only="), u"false") << c.support;
        EXPECT_EQ(OptionValue(args, u"raft.csv:Everywhere="), std::u16string(c.everywhere))
            << c.support;
        EXPECT_EQ(OptionValue(args, u"raft.csv:Exterior Only="), std::u16string(c.exterior))
            << c.support;
    }
}

TEST_F(SkfCommandLine, UnknownSupportDropsAllFourSupportOptions) {
    // Values just outside the known range 0 to 2, one on either side.
    for (int support : {3, -1}) {
        cmd->SetSkeinforgeRaftAndSupport(1, static_cast<SupportType>(support));

        const std::u16string line = Units(cmd->GetSkeinforgeCmdLiens());

        EXPECT_EQ(line.find(u"raft.csv:None="), std::u16string::npos) << support;
        EXPECT_EQ(line.find(u"raft.csv:Empty Layers Only="), std::u16string::npos) << support;
        EXPECT_EQ(line.find(u"raft.csv:Everywhere="), std::u16string::npos) << support;
        EXPECT_EQ(line.find(u"raft.csv:Exterior Only="), std::u16string::npos) << support;
        // The raft option must be followed directly by the infill option, which shows that the
        // four support options leave no gap or stray text and that the line carries on behind
        // them.
        EXPECT_NE(line.find(u"Orbit:=true\" --option \"fill.csv:Infill Solidity (ratio):=20\""),
                  std::u16string::npos)
            << support;
    }
}

TEST_F(SkfCommandLine, FillOrderHasExactlyOneTrue) {
    const std::u16string orders[] = {u"Infill > Loops > Perimeter", u"Infill > Perimeter > Loops",
                                     u"Loops > Infill > Perimeter", u"Loops > Perimeter > Infill",
                                     u"Perimeter > Infill > Loops", u"Perimeter > Loops > Infill"};
    // PerimeterFirst chooses between two of the six orders: 0 gives Loops > Perimeter > Infill,
    // and 1, 7 and -1 all give Perimeter > Loops > Infill. The other four orders stay False
    // throughout.
    const std::pair<int, std::u16string> cases[] = {{0, u"Loops > Perimeter > Infill"},
                                                    {1, u"Perimeter > Loops > Infill"},
                                                    {7, u"Perimeter > Loops > Infill"},
                                                    {-1, u"Perimeter > Loops > Infill"}};
    for (const auto& [perimeterFirst, trueOrder] : cases) {
        SkeinforgeParameter p;
        p.PerimeterFirst = perimeterFirst;
        cmd->SetSkeinforgePrameter(p);
        const std::vector<std::u16string> args = Args();

        for (const std::u16string& order : orders) {
            // These values are written True and False with a capital, unlike the lower-case ones
            // of the raft options, and the comparison depends on the case.
            EXPECT_EQ(OptionValue(args, u"fill.csv:" + order + u"="),
                      order == trueOrder ? u"True" : u"False")
                << perimeterFirst;
        }
    }
}

// A layer height as typed and the ratio text expected for it, with eight decimals.
struct RatioCase {
    const char16_t* layerHeight;
    const char16_t* ratio;
};

// Among the unusable heights, 1e39 is beyond single precision, and 1e-45 is so small there that
// dividing by it overflows. Both therefore fall back to 2.00000000, just as 0 and plain text do.
class WidthRatio : public SkfCommandLine, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(WidthRatio, BothRatioOptionsCarryItAndTheHeightStaysAsTyped) {
    SkeinforgeParameter p;
    p.LayerHeight = GetParam().layerHeight;
    cmd->SetSkeinforgePrameter(p);

    const std::vector<std::u16string> args = Args();

    EXPECT_EQ(OptionValue(args, u"carve.csv:Edge Width over Height (ratio):="), GetParam().ratio);
    EXPECT_EQ(OptionValue(args, u"inset.csv:Infill Width over Thickness (ratio):="),
              GetParam().ratio);
    // The height option carries the typed text and not the parsed number: "  0.2mm" keeps its
    // blanks and unit here, although the ratio is worked out from 0.2.
    EXPECT_EQ(OptionValue(args, u"carve.csv:Layer Height (mm):="), GetParam().layerHeight);
}

// The ratios fit 0.4 divided by the height in single precision: 0.4 / 0.2 = 2 and 0.4 / 0.1 = 4,
// while 0.15 gives 2.66666651 and not 2.66666667. Calculating in double precision would change
// these last digits.
INSTANTIATE_TEST_SUITE_P(
    Heights, WidthRatio,
    ::testing::Values(RatioCase{u"0.2", u"2.00000000"}, RatioCase{u"0.20", u"2.00000000"},
                      RatioCase{u"0.15", u"2.66666651"}, RatioCase{u"0.3", u"1.33333325"},
                      RatioCase{u"0.25", u"1.60000002"}, RatioCase{u"0.1", u"4.00000000"},
                      RatioCase{u"  0.2mm", u"2.00000000"}, RatioCase{u"2e-1", u"2.00000000"}));

// A height with no positive finite ratio gives the default height's ratio.
INSTANTIATE_TEST_SUITE_P(
    Unusable, WidthRatio,
    ::testing::Values(RatioCase{u"0", u"2.00000000"}, RatioCase{u"", u"2.00000000"},
                      RatioCase{u"abc", u"2.00000000"}, RatioCase{u"-0.2", u"2.00000000"},
                      RatioCase{u"1e400", u"2.00000000"}, RatioCase{u"1e39", u"2.00000000"},
                      RatioCase{u"1e-45", u"2.00000000"}));

TEST_F(SkfCommandLine, FeedRateTwiceAndExtraShellsThriceWithTheSameText) {
    SkeinforgeParameter p;
    p.FeedRate = u"45.5";
    p.ExtraShells = u"3";
    cmd->SetSkeinforgePrameter(p);
    const std::vector<std::u16string> args = Args();

    EXPECT_EQ(OptionValue(args, u"speed.csv:Feed Rate (mm/s):="), u"45.5");
    EXPECT_EQ(OptionValue(args, u"speed.csv:Flow Rate Setting (float):="), u"45.5");
    // The travel rate does not follow FeedRate: it stays at 80 while the feed and flow rates both
    // become 45.5.
    EXPECT_EQ(OptionValue(args, u"speed.csv:Travel Feed Rate (mm/s):="), u"80");
    EXPECT_EQ(CountOptions(args, u"fill.csv:Extra Shells on "), 3);
    EXPECT_EQ(OptionValue(args, u"fill.csv:Extra Shells on Alternating Solid Layer (layers):="),
              u"3");
    EXPECT_EQ(OptionValue(args, u"fill.csv:Extra Shells on Base (layers):="), u"3");
    EXPECT_EQ(OptionValue(args, u"fill.csv:Extra Shells on Sparse Layer (layers):="), u"3");
}

TEST_F(SkfCommandLine, RecordRoundTripsAndRaftAndSupportChangeOnlyTheirFields) {
    // The values are chosen to differ from the defaults seen in the reference line, such as FAST
    // for MINI and 35 for 20, so a field that was lost or reset would show.
    SkeinforgeParameter p;
    p.ProfileName = u"FAST";
    p.Raft = 0;
    p.Support = SupportEverywhere;
    p.InfillSolidity = u"35";
    p.LayerHeight = u"0.3";
    p.ExtraShells = u"2";
    p.FeedRate = u"40";
    p.PerimeterFirst = 0;
    cmd->SetSkeinforgePrameter(p);

    // Copied before the second change, so it still holds the first record when both are compared
    // below.
    const SkeinforgeParameter stored = cmd->GetSkeinforgeParameter();
    cmd->SetSkeinforgeRaftAndSupport(5, SupportExteriorOnly);
    const SkeinforgeParameter changed = cmd->GetSkeinforgeParameter();

    EXPECT_EQ(stored.ProfileName, p.ProfileName);
    EXPECT_EQ(stored.Raft, 0);
    EXPECT_EQ(stored.Support, SupportEverywhere);
    EXPECT_EQ(stored.PerimeterFirst, 0);
    // The raft value comes back as the 5 that was passed in; it is turned into true or false in
    // the command line, not in the record.
    EXPECT_EQ(changed.Raft, 5);
    EXPECT_EQ(changed.Support, SupportExteriorOnly);
    EXPECT_EQ(changed.ProfileName, p.ProfileName);
    EXPECT_EQ(changed.InfillSolidity, p.InfillSolidity);
    EXPECT_EQ(changed.LayerHeight, p.LayerHeight);
    EXPECT_EQ(changed.ExtraShells, p.ExtraShells);
    EXPECT_EQ(changed.FeedRate, p.FeedRate);
    EXPECT_EQ(changed.PerimeterFirst, 0);
}

} // namespace
